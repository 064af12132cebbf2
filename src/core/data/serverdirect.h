#pragma once
// What only a server has, for the copies of a whole shop (core/admin/servercopy.h,
// core/admin/servermove.h): its catalogue of tables, columns and identities, its roles, and
// a shop's rows put into its tables through libpq's COPY on the program's own connection.
// Each function works on a server's database and throws DbError on a file.

#include "core/data/db.h"

#include <QIODevice>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

namespace syt {

struct ServerColumn {
    QString name;  // as the server has it (lower case)
    bool identity = false;
    bool integer = false;  // bigint, integer, smallint
    bool number = false;   // any number type
};

struct ServerTable {
    QString name;
    QVector<ServerColumn> columns;  // in order; generated columns left out: the server computes them
};

// The base tables of the database's schema, by name, with their columns.
QVector<ServerTable> ServerTables(Db& db);

// Sets each identity column of the tables to go on past the highest id its table holds.
void ContinueIdentities(Db& db, const QVector<ServerTable>& tables);

// Whether db's connection has superuser rights.
bool ServerSuperuser(Db& db);

// One part of a script of rows (pg_restore's data-only script): a table's rows, the bytes
// [begin, end) of the script in COPY's text form, or a sequence's value.
struct ServerRows {
    bool copy = true;
    QString name;  // table or sequence, in schema public
    QStringList columns;
    qint64 begin = 0, end = 0;
    qint64 value = 0;
    bool called = true;
};

// A part of the script names a column its table lacks.
class UnknownServerColumn : public DbError {
public:
    UnknownServerColumn(const QString& table, const QString& column);
    QString table, column;
};

// In one transaction of libpq's on db's connection: drops schema public and makes it as a new
// database has it, with the program's schema (core/data/pgschema.h); empties its tables,
// puts each part's rows into its table with the table's triggers off (the rows already hold
// what the triggers keep), sets the sequences, and puts back the settings of the
// connection's role and of the database that anything may have set, but for settingsKept.
// A part of a table or sequence the schema lacks is left out; returns their names. begun is
// told the transaction's id once it has one, beforeCommit runs just before the commit.
// Throws UnknownServerColumn, or DbError (with the server's SQLSTATE); the database is then
// as it was.
QStringList ReplaceServerRows(Db& db, QIODevice& script, const QVector<ServerRows>& parts, const QStringList& settingsKept,
                              const std::function<void(qint64)>& begun = {}, const std::function<void()>& beforeCommit = {});

}  // namespace syt
