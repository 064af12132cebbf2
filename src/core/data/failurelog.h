#pragma once
// What a failed operation tells the user, and the whole error kept for whoever mends it.
// A box shows the operation's fixed text and one line of Chinese (FailureReason), never the
// statement that failed; the full error goes to the error log beside the database file:
//
//     LogFailure(QStringLiteral("库存盘点失败"), e);   // data.db.error.log, appended
//     ShowMessage(QStringLiteral("库存盘点失败\n") + FailureReason(e));

#include <QString>
#include <exception>

namespace syt {

// One line in Chinese: for a database failure what kind it was (disk full, read-only file,
// damaged file, another program holding the file, the server's connection lost...), for the
// program's own errors their message, for anything else that the program failed inside.
QString FailureReason(const std::exception& e);

// The error log of a database file: beside it, its name with ".error.log" added; of a
// server's database: in the program folder, the database's name with ".error.log" added.
QString FailureLogPath(const QString& databasePath);

// Appends the time, what failed and the whole error (database code and statement included,
// and the system's words of an Error's detail) to the error log of the program's database (of the default database when none is open).
// Never throws: a log that cannot be written (a full disk) loses the entry, and says so by
// returning false.
bool LogFailure(const QString& what, const std::exception& e);

}  // namespace syt
