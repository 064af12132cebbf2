#pragma once
// Each table, view and (on a server) function this build makes, held to its kind by its name.
// A copy, a hand edit or another program can put an object of another kind in its place: a
// view named t_user_info over a renamed table, a table named like the view t_stock_detail.
// Every check that asks whether a table is there takes such a view for the table, and every
// statement that makes the view fails on the table; so the restore (core/admin/backup.h) and
// the login (core/login/upgrade.h) put each in its place first:
//   - rows where a table goes (a view; on a server also a materialized view or a foreign
//     table): the table is made as this build makes it (schema.sql's statement and indexes)
//     with every row the object reads carried across, and the object dropped; a kept table,
//     or one a kept table counts, is then counted anew. Rows are carried whole or not at all
//     (MisplacedRowsNotCarried): the object must read a row unless the table's rows are
//     counted anew from the documents (a kept table), as nothing else holds them; every
//     column of the table (but a generated one) must be among the object's, by name, where
//     it reads any row, as a column renamed would leave its values behind and the table's
//     column empty (the object's further columns are none of the table's: they stay where
//     it read them); and the table must then hold as many rows as it read;
//   - a table where a view goes: renamed aside, "<name>_was" (its rows stay, a table this
//     build does not make);
//   - an object of no rows (an index; on a server also a sequence, a type of any kind: a
//     composite one, a domain, an enum..., a procedure or aggregate of a function's name):
//     dropped, a type not with what uses it; a table's place is then empty, as is that of a
//     table simply missing (MissingTables): the login makes one whose rows the shop can do
//     without or counts again (MakeMissingTable) and refuses for any other
//     (MissingTableRefused, core/login/upgrade.h).
// SQLite's triggers have names of their own; a server's trigger is the trigger of its table.
//
//     if (!MisplacedObjects(db).isEmpty()) notes << PutObjectsInTheirPlaces(db);

#include "core/data/db.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace syt {

struct MisplacedObject {
    QString name;    // as this build names it
    QString wanted;  // "table", "view" or "function"
    QString held;    // the kind the database holds under the name, in its words ("view", "index"...)
};

// The objects of this build whose names the database holds as another kind, in the order
// schema.sql makes them. One read of the catalogue. Throws DbError.
QVector<MisplacedObject> MisplacedObjects(Db& db);

// A view (on a server also a materialized view or a foreign table) in a table's place whose
// rows cannot all be carried into the table, said in the shop's words: "t_user_info 应是数据表，
// 却是视图，读不出它的数据"; the database's own words, where it gave any, go to the error log.
class MisplacedRowsNotCarried : public DbError {
public:
    enum class Why {
        Unreadable,      // reading it fails (it reads a table that is gone, say)
        ColumnsMissing,  // columns of the table are not among its own (other names)
        NoRows,          // it reads no row, and nothing else holds the table's rows
        RowsLost,        // the table took fewer rows than it read
    };
    MisplacedRowsNotCarried(const MisplacedObject& o, Why why, const QStringList& missing = {}, qint64 read = 0, qint64 carried = 0);
    const MisplacedObject& object() const { return m_object; }
    Why why() const { return m_why; }
    // Why, after the object's name and kind: "读不出它的数据", "没有数据表的列 userid、userbh
    // 等 15 列，它的数据带不过来", "读不出一行数据", "读出 12 行，只带入了 10 行".
    QString reason() const { return m_reason; }

private:
    MisplacedObject m_object;
    Why m_why;
    QString m_reason;
};

// Puts each object MisplacedObjects finds in its place, as above, in one transaction under
// the write lock (where they are read again) unless the caller has one open; writes nothing
// when there is none. What it did goes to the error log and is returned, a line each in the
// shop's words ("…已按本版建立数据表，并带入了它的数据（12 行）"). Throws TableRowsRefused
// (core/data/tabledefinitions.h), naming the table, when the rows break a rule of this build's
// table, MisplacedRowsNotCarried when they cannot all be carried (the transaction it opened
// then wrote nothing; a caller's is the caller's to roll back), DbError otherwise.
QStringList PutObjectsInTheirPlaces(Db& db);

// The restore's refusal of such a copy: "所选文件中的 t_user_info 是视图，不是本软件的数据表，
// 读不出它的数据，不能用来恢复".
QString MisplacedCopyText(const MisplacedRowsNotCarried& e);

// The tables of schema.sql the database holds under no kind of rows: none under the name, or
// an object of no rows (a sequence, a type, a domain...), in schema.sql's order. One read of
// the catalogue. Throws DbError.
QStringList MissingTables(Db& db);

// A table of schema.sql the database lacks whose rows are the shop's records: made empty, it
// would let the shop post on as if they had never been. "数据库中没有数据表 t_bill_detail（原处
// 是枚举类型）：本店的数据原在其中，不能另建空表接着记账，请从备份恢复"; held: the kind that
// holds its name, if any.
class MissingTableRefused : public DbError {
public:
    MissingTableRefused(const QString& table, const QString& held);
    const QString& table() const { return m_table; }

private:
    QString m_table;
};

// Makes the missing table as this build makes it, empty, with its indexes, inside the caller's
// transaction; a kept table, or one a kept table counts, is counted anew. Returns what it did
// in the shop's words. Throws DbError.
QString MakeMissingTable(Db& db, const QString& table);

}  // namespace syt
