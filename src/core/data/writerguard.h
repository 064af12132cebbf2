#pragma once
// Every table of the shop refuses a row that a program of an earlier generation writes, once
// a build of this generation has made the shop its own. A program stays logged in for days,
// and a till of an earlier release that was open before the upgrade, or one without the
// generation check at its login, would otherwise go on posting by its own rules (money to a
// fraction of a cent, its own kept totals) long after the shop became this build's. A login
// check cannot stop a program that never logs in again; the database itself can.
//
// The rule is a check constraint named in the shop's words, in every table of schema.sql:
//   - on a file it calls a function this build registers on each of its connections, which
//     gives this build's generation, with the table's columns, so that an update of any of
//     them is checked: a program that lacks the function cannot prepare an insert or update of
//     the table ("unknown function: 数据已由新版程序升级，请先升级本机程序()"), one of an older
//     generation fails the check;
//   - on a server it reads the session's setting syt.generation, which every connection of
//     this build sets (core/data/db.cpp): a session without it, or with an older one, fails
//     the check ("violates check constraint \"数据已由新版程序升级，请先升级本机程序\"").
// Reading is never refused, nor a delete (nothing a posting writes is a delete alone).
//
// schema.sql's tables carry the clause as a new shop is made (WithWriterGuard); a database of
// an earlier build gets it, or a later generation's, with the record of this build's
// generation at the end of the login, in one transaction (HoldWriterGuard): on a file by
// rewriting the table's stored statement in place, which changes no row and no page of the
// table (a rebuild of a million lines would hold the writers' lock for many seconds); on a
// server by "alter table ... add constraint ... not valid", which reads no row either.
// The comparison of table definitions (core/data/tabledefinitions.h) leaves the clause to
// this module.
//
//     db.execScript(WithWriterGuard(script));           // a script's create table statements
//     if (!TablesOutsideWriterGuard(db).isEmpty()) ...   // read only
//     HoldWriterGuard(db);                               // inside the caller's transaction

#include "core/data/db.h"
#include "core/data/schemastate.h"

#include <QString>
#include <QStringList>

namespace syt {

// The constraint's name, which is what a refused program shows: "数据已由新版程序升级，请先升级本机程序".
QString WriterGuardName();

// The clause as a table of this build's generation carries it, for the engine; on a file it
// calls the rule with the table's columns (SQLite checks a rule at an update only where the
// rule names a column the update sets).
QString WriterGuardClause(Engine engine, int generation = kSchemaGeneration, const QStringList& columns = {});

// The script with the clause added to every "create table name (...)" statement, before its
// closing bracket.
QString WithWriterGuard(const QString& script);

// The statement with the engine's clause in place of a file's (the server's tables are made
// from schema.sql's statements).
QString WithServerWriterGuard(const QString& sqliteStatement);

// The statement without the clause of any generation: what the comparison of table
// definitions compares.
QString WithoutWriterGuard(const QString& create);

// The file's stored statement with this build's clause in place of whatever it had.
QString GuardedStatement(const QString& create);

// The tables of schema.sql the database holds without this build's clause (with none, or an
// earlier generation's), in schema.sql's order. One read of the catalogue. Throws DbError.
QStringList TablesOutsideWriterGuard(Db& db);

// Gives each of them this build's clause, inside the caller's transaction (RequireTransaction).
// Returns how many tables it changed. Throws DbError.
int HoldWriterGuard(Db& db);

// Registers the function the file's clause calls on a connection of this build (with the
// other functions the schema calls, core/data/billsums.h).
void RegisterShopFunctions(sqlite3* db);

// The session setting a server's clause reads, and its value for this build: "syt.generation", "3".
QString WriterGenerationSetting();
QString WriterGenerationValue();

// Whether the failure is a refusal by the clause: a newer build has made the shop its own.
bool RefusedByWriterGuard(const DbError& e);

}  // namespace syt
