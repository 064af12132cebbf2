#pragma once
// A write that fails on purpose, on the file and on a server alike: the tests' stand-in for a
// full disk or another program's lock in the middle of an operation, so that a test can see
// that nothing of the operation stays.
//
//     FailWrites(db(), "no_log", "insert", "t_member_gz");          // every insert fails
//     FailWrites(db(), "stop", "update of store", "t_sale_ck");      // updates naming the column
//     FailWrites(db(), "stop", "update", "t_sale", "old.ID=7");      // only where the condition holds
//     StopFailingWrites(db(), "no_log", "t_member_gz");
//
// On the file it is a trigger that raises an abort; on a server a row trigger calling a
// function that raises an exception. Either way the statement throws DbError.

#include "core/data/db.h"

#include <QString>

namespace syt::test {

// event: "insert", "update", "update of <column>" or "delete"; when: a condition over the
// old and new row in SQL both engines read, empty for every row. name is a plain identifier.
// state: the server's SQLSTATE of the failure ("53100" a full disk), a raised exception
// (P0001) when empty; the file's failure is a refusal whatever it stands for.
void FailWrites(Db& db, const QString& name, const QString& event, const QString& table, const QString& when = {},
                const QString& state = {});
void StopFailingWrites(Db& db, const QString& name, const QString& table);

// On a server: the first such write (one only: the next goes through) ends its connection as
// a server that went away would, the session terminated in the middle of the statement.
// Nothing on a file, which has no connection to lose.
void CutConnectionAt(Db& db, const QString& name, const QString& event, const QString& table);

}  // namespace syt::test
