#pragma once
// What only a server has, for the copies of a whole shop (core/admin/servercopy.h,
// core/admin/servermove.h): the address PostgreSQL's programs reach it by, its catalogue of tables, columns and identities, its roles, and
// a shop's rows put into its tables through libpq's COPY on the program's own connection.
// Each function works on a server's database and throws DbError on a file.

#include "core/data/db.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <memory>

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

// The address db's connection was opened with, for PostgreSQL's programs to reach the same
// database. Throws DbError on a file.
ServerAddress ServerAddressOf(const Db& db);

// Whether db's connection has superuser rights.
bool ServerSuperuser(Db& db);

// The bytes db's database takes on the server's disk (pg_database_size).
qint64 ServerDatabaseSize(Db& db);

// A part of the rows names a column its table lacks.
class UnknownServerColumn : public DbError {
public:
    UnknownServerColumn(const QString& table, const QString& column);
    QString table, column;
};

// A shop's rows put into db's schema public in one transaction of libpq's on db's
// connection, as they come (a table's rows in COPY's text form, a sequence's value):
//
//     ServerRowsLoad load(db);                 // schema public made anew, still uncommitted
//     load.beginCopy(table, columns); load.copyData(lines); load.endCopy();
//     load.setSequence(name, value, called);
//     load.commit();                           // or the object goes: the database as it was
//
// The settings of the role and of the database are an administrator's and stay as they are.
class ServerRowsLoad {
public:
    // Drops schema public and makes it as a new database has it, with the program's schema
    // (core/data/pgschema.h); empties its tables and turns their triggers off (the rows
    // already hold what the triggers keep). begun is told the transaction's id. Throws DbError.
    explicit ServerRowsLoad(Db& db, const std::function<void(qint64)>& begun = {});
    // Rolls back unless committed.
    ~ServerRowsLoad();
    ServerRowsLoad(const ServerRowsLoad&) = delete;
    ServerRowsLoad& operator=(const ServerRowsLoad&) = delete;

    // Whether the program's schema has the table or sequence (a name as the server keeps it).
    bool hasTable(const QString& name) const;
    bool hasSequence(const QString& name) const;

    // A table's rows: its columns (throws UnknownServerColumn for one it lacks), then its
    // data in pieces of whole lines, then the end, where the server says what it refused
    // (DbError with its SQLSTATE).
    void beginCopy(const QString& table, const QStringList& columns);
    void copyData(const QByteArray& lines);
    void endCopy();
    void setSequence(const QString& name, qint64 value, bool called);
    // Writes a row of t_schema_state (core/data/schemastate.h) over the archive's.
    void setSchemaState(const QString& name, const QString& value);

    // Turns the triggers on, moves each identity on past the highest key of its table (a
    // sequence behind its rows would hand out a key twice at the next posting), takes the
    // planner's statistics of every table (ANALYZE), runs beforeCommit and commits. Throws
    // DbError; the database is then as it was.
    void commit(const std::function<void()>& beforeCommit = {});

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace syt
