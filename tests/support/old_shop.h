#pragma once
// A shop database as an earlier release left it: without the tables and columns that the
// schema upgrade adds, and with the version column missing, empty or set.

#include <QString>
#include <QMap>
#include <QStringList>
#include <functional>

namespace syt {
class Db;
}

namespace syt::test {

enum class OldVersion { Missing, Empty, V235, NotANumber };

struct OldShopOptions {
    OldVersion version = OldVersion::Empty;
    // Keeps the schedule table, under the name "T_RC" and without its column mr.
    bool upperCaseScheduleTable = false;
    // Drops t_sale as well, so that adding its columns fails.
    bool withoutSaleTable = false;
    // Every password as the old program kept it: in plain ("666" for the administrator 001).
    bool plainPasswords = false;
    // Statements run on the old file last: rows it was written with.
    QString script;
};

// The tables and "table.column"s the upgrade brings back.
QStringList UpgradeTables();
QStringList UpgradeColumns();

// Writes the old database to path (a fresh shop, then taken back).
void MakeOldShop(const QString& path, const OldShopOptions& options = {});

// Every table's statement of the file db has open rewritten by fn, in place (SQLite's stored
// statements, no row touched), as an earlier build left them: without the writers' rule
// (WithoutWriterGuard, core/data/writerguard.h) or with another generation's.
void RewriteTableStatements(Db& db, const std::function<QString(const QString&)>& fn);

// The first page of each table of a file, by its name in lower case: a table made anew starts
// on another page. None on a server.
QMap<QString, QString> TablePages(Db& db);

}  // namespace syt::test
