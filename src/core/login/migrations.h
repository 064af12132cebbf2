#pragma once
// Named migrations: steps that mend what earlier builds wrote, each run once per database.
// t_migration keeps the name and time of every step applied. After a successful login the
// steps not yet applied run in their order, each in its own transaction, which re-reads the
// table under the write lock, so that two programs logging in at once never both run a step.
// A step that fails is rolled back, logged (error log and t_log) and tried again at the next
// login; the steps after it wait for it.
//
//     const MigrationRun r = RunMigrations(db, userid, now);  // r.notes: what the steps changed

#include "core/data/db.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

namespace syt {

struct Migration {
    QString name;
    // Runs inside the step's transaction; returns a note for the user and t_log ("" when it
    // changed nothing worth saying).
    std::function<QString(Db& db)> run;
};

// The steps of this build, in the order they run.
const QVector<Migration>& Migrations();

struct MigrationRun {
    QStringList applied;  // names of the steps run now
    QStringList notes;    // what they changed, in words
    QString failed;       // the step that failed ("" when none)
};
// Runs the steps the file has not applied. Never throws: a file that cannot be written runs
// none (failed names the first step).
MigrationRun RunMigrations(Db& db, int userid, const QDateTime& now);
MigrationRun RunMigrations(Db& db, int userid, const QDateTime& now, const QVector<Migration>& steps);

// Whether the step is recorded as applied in the file.
bool MigrationApplied(Db& db, const QString& name);

}  // namespace syt
