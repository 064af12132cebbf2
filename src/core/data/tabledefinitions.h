#pragma once
// A file's tables held to this build's definitions. A file carries its tables' statements with
// it: a copy whose t_bill_detail was made "unique(goodsid, ywlx) on conflict replace" would
// quietly drop every line of a goods after the first of its kind. Each table of schema.sql
// the file has is compared with schema.sql's statement of it; one that differs is made anew
// from that statement with its rows carried across, and an index of such a table that
// differs, is missing or is none of this build's is made as the build makes it or dropped.
//
// What is compared, token by token (letter case, layout and comments aside, so that a
// column an earlier release added by "alter table ... add", which SQLite appends to the
// stored statement, compares equal to the same column in schema.sql's):
//   - each column by name: its type, collation, not null, default, check, unique or primary
//     key with their conflict clauses, autoincrement, "generated always as" with its
//     expression; the columns' order is not (the program names every column it reads, and
//     every upgraded file has its added columns last);
//   - the table's constraints (primary key, unique, check, foreign key, each with its
//     conflict clause), in any order, and what follows its columns ("without rowid",
//     "strict");
//   - its indexes by name: unique or not, columns with their collation and order, and the
//     condition of a partial index.
// That is all SQLite knows of a table; its triggers are the login's (EnsureSchemaObjects,
// DropForeignSchemaObjects). A difference of wording that means the same ("default (0)" for
// "default 0") counts as a difference: it costs a rebuild, never a definition kept.
//
// Left alone: tables schema.sql does not make (the kept totals' build copies, t_stock_rule,
// t_server_move, a table of another program), a table of schema.sql the file lacks (the
// upgrade or a named migration makes it), and a page index the file lacks (ix_page_*: the
// login builds it when no till waits for it, EnsurePageIndexes). On a server nothing is
// compared: a restore there makes the schema from this build and takes only rows.
//
//     if (!DifferingTables(db).isEmpty()) MakeTablesAsBuilt(db);

#include "core/data/db.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace syt {

// A table of schema.sql whose definition in the file differs from this build's.
struct TableDifference {
    QString table;
    QString what;          // the first difference, in the words of the error log
    bool rebuild = false;  // the table itself differs; else only indexes on it
};

// The tables of schema.sql the file holds otherwise than this build makes them, in
// schema.sql's order. Reads the file's schema once; nothing on a server. Throws DbError.
QVector<TableDifference> DifferingTables(Db& db);

// The rows of a table break a rule of this build's definition of it (a unique key, a not
// null, a check, a key's type): the table cannot be made anew with them.
class TableRowsRefused : public DbError {
public:
    TableRowsRefused(const QString& table, const DbError& cause);
    const QString& table() const { return m_table; }
    // The rule the rows break, in the shop's words where the database names it ("store 列有
    // 重复的值"); empty where it does not.
    const QString& rule() const { return m_rule; }

private:
    QString m_table;
    QString m_rule;
};

// Makes each table DifferingTables finds anew from schema.sql's statement: its rows carried
// across (every column both have but a generated one), its keys and autoincrement counter
// kept, schema.sql's indexes on it built, the build's triggers on it made (a kept table's
// only where the file has that table, as the login makes them); an index alone that differs
// is made anew, one the file lacks built, one the build does not make dropped. All in one
// transaction under the write lock, where they are compared again, unless the caller has
// one open. Returns the tables it changed (none on a server). Throws TableRowsRefused,
// naming the table, when rows cannot be carried (its own transaction then wrote nothing; a
// caller's is the caller's to roll back); DbError otherwise.
QStringList MakeTablesAsBuilt(Db& db);

// The statements that make the table of schema.sql as this build makes it on db's engine: the
// table, then its indexes (on a server not the page indexes, which the login builds); none for
// a name that is no table of schema.sql.
QStringList BuiltTableSql(const Db& db, const QString& table);

// "所选文件的数据表 t_bill_detail 中有数据不符合本软件的表结构，不能用来恢复".
QString CopyTableRefusedText(const QString& table);

}  // namespace syt
