#pragma once
// Named migrations: steps that bring a file written by an earlier build to this one (tables
// it lacks, rows it wrote wrongly), each run once per database. t_migration keeps the name
// and time of every step applied. After a successful login the steps not yet applied run in
// their order, each in its own transaction, which re-reads the table under the write lock (the
// file's; on a server the advisory lock every writing transaction takes), so that two
// programs logging in at once never both run a step. A step's name is written once, in
// core/data/migrationnames.h, from which a new server database has every step of this build
// marked applied. A long step works in slices,
// each a transaction of its own that tills can post between, and resumes where the last
// slice left off. A step that fails is rolled back, logged (error log and t_log) and tried
// again at the next login; the steps after it wait for it. A file with every step applied
// costs one read of t_migration per step and is not written.
//
//     const MigrationRun r = RunMigrations(db, userid, now, progress);  // r.notes: what the steps changed

#include "core/data/db.h"
#include "core/data/migrationnames.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <exception>
#include <QStringList>
#include <functional>

namespace syt {

// What a step changed.
struct MigrationNote {
    MigrationNote(QString note = QString()) : text(std::move(note)) {}  // NOLINT: a step may return its text alone
    MigrationNote(QString note, int rows, bool ownLogLine) : text(std::move(note)), changed(rows), logged(ownLogLine) {}
    QString text;         // for the user and t_log ("[数据维护]" + text); "" when nothing worth saying
    int changed = 0;      // rows it changed, where it counts them
    bool logged = false;  // the step wrote its own t_log line: the text is only shown
};

// One slice of a long step, run inside the slice's transaction: it picks up where the last
// slice left off (the step keeps its own marker: in the file where a login that stops
// halfway must go on from there, in memory where starting over comes to the same).
struct MigrationSlice {
    bool finished = false;
    int percent = 0;  // how far the step is, for the login window
    MigrationNote note;  // once finished
};

struct Migration {
    QString name;
    // A step of one transaction.
    std::function<MigrationNote(Db& db)> run;
    // What the login window says while it runs ("建立汇总数据").
    QString title = QString();
    // A long step instead of run: its slices run until one says it is finished.
    std::function<MigrationSlice(Db& db)> slice = {};
    // What the step does before its transaction, outside any, each time the step is due and
    // before each slice of a long step: a server's index built while the tills go on posting,
    // or reads that need no lock (in a ReadSnapshot where they must agree with each other).
    // It may run in two programs at once and must leave the step's own work to find what it
    // left undone.
    std::function<void(Db& db)> unlocked = {};
};

// The steps of this build, in the order they run, for a run by userid at now (the time and
// operator of the t_log lines they write).
QVector<Migration> Migrations(int userid, const QDateTime& now);

// The title of a step by its name ("建立汇总数据" for "kept-totals"), as the login window says
// it; "按本版规则重算汇总数据" for the count anew ("kept-count"); the name where it has none.
QString MigrationTitle(const QString& name);

// The text of the login window while a step runs: "正在整理数据…（title）", with the
// percent of a sliced step once it has one ("正在整理数据…（title 40%）").
QString MigrationWaitText(const QString& title, int percent = -1);

// Told the wait text before each step and after each slice.
using MigrationProgress = std::function<void(const QString& text)>;

struct MigrationRun {
    QStringList applied;           // names of the steps run now
    QStringList notes;             // what they changed, in words
    QHash<QString, int> changed;   // rows each step changed, where it counts them
    QString failed;                // the step that failed ("" when none)
    QString failure;               // why, in the shop's words (FailureReason)
    bool failureLogged = true;     // the error log took the whole error
    std::exception_ptr error;      // what failed
};
// Runs the steps the file has not applied. Never throws: a file that cannot be written runs
// none (failed names the first step).
MigrationRun RunMigrations(Db& db, int userid, const QDateTime& now, const MigrationProgress& progress = {});
MigrationRun RunMigrations(Db& db, int userid, const QDateTime& now, const QVector<Migration>& steps,
                           const MigrationProgress& progress = {});

// The kept tables counted by other rules than this build's (KeptTablesToCount,
// core/login/kepttotals.h) counted anew, a slice a transaction as a long step's, at every login
// after the named migrations (which build a table a file lacks); what it counted goes into
// t_log and notes. Reads only where every table was counted by this build's rules. Never
// throws: a failure is logged (failed "kept-count") and the count starts over at the next login.
MigrationRun RunKeptCounts(Db& db, int userid, const QDateTime& now, const MigrationProgress& progress = {});

// A maintenance failure the login goes on after ("数据维护(…)失败" as what): into the error
// log, and into t_log as userid's at when, where the database takes it.
// Returns whether the error log took it (a full disk takes nothing).
bool LogMaintenanceFailure(Db& db, const QString& what, const std::exception& e, int userid, const QDateTime& when);

// Whether the step is recorded as applied in the file.
bool MigrationApplied(Db& db, const QString& name);

// The headers whose partners one slice of "partner-totals-from-documents" recomputes (10,000
// unless a test set fewer; a partner with more is a slice of its own). Returns the number it
// replaces.
int SetPartnerTotalsSliceRows(int rows);
// The documents one slice of "money-in-whole-cents" brings to whole cents (5,000 unless a
// test set fewer). Returns the number it replaces.
int SetWholeCentsSliceRows(int rows);

}  // namespace syt
