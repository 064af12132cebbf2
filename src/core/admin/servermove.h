#pragma once
// Moving a shop kept in a file (data.db) onto a PostgreSQL server's database, as a shop does
// once when a second computer joins it.
//
//     const ServerMove m = MoveFileToServer(file, address, userid, progress);  // throws on any failure
//
// Refused (MoveRefused) while another program has the file open (core/data/openmarks.h), as a
// restore is: it would go on posting into the file. A file already moved (marked, below) is
// refused too.
//
// The file is first brought up to date as a login would: the version column, UpgradeSchema
// when its version asks for it, hashed passwords, the views and triggers of schema.sql, the
// named migrations. That writes to the file as its next login would; nothing else does.
// A step that fails refuses the move: among them a view in a table's place whose rows cannot
// all be carried (core/data/objectkinds.h), named. What was put in its place is written into
// the file's t_log, which moves with it, and said by ServerMoveText. A file without a user who
// can log in and restore (core/admin/backup.h: HoldsUserWhoCanRestore) is refused: nobody
// could log in to the shop on the server.
//
// The target is a database that exists on the server (made empty by the server's set-up, or
// by the login's 新建数据库). It takes the shop when it holds no tables at all (the server's
// schema is then made in the move's transaction) or the shop's schema and no more rows in any
// table than a new shop database holds (the settings row, the administrator and his rights,
// the tree roots, the cash account, the price strategies; t_migration, which says what the
// schema has applied, does not count). Any other target "holds data" and is refused
// (MoveRefused) before anything is written. The fresh rows are replaced by the file's.
//
// Everything happens in one transaction on the server: the schema when it is missing, every
// table's rows (bound values, many rows per insert, each statement prepared once; keys with
// their ids, after which every identity continues past the highest id), then the check. The
// summary triggers are off while the rows go in (their tables are copied as the file keeps
// them), so nothing is counted twice. The check compares every table's row count, and the
// sum of each of its number columns, between file and server: integers exactly, other
// numbers to 1e-6 (plus a millionth of a millionth of the column's absolute sum, the
// rounding of adding many doubles in another order). Any failure or difference rolls the
// whole back: the server's database is left as it was, the file as its login left it.
//
// The file is held for writing while its rows are read (its write lock), so what moves is
// one moment of the shop: a till posting into the file meanwhile waits, and is refused as
// busy if the move takes longer than the wait. Under that lock the other programs are
// counted again, and the file is marked as moved (core/data/movedmark.h) before the server
// commits; the file's transaction commits after the server's. A program that opened the
// file after the count cannot post before the mark is in, and is refused then: no posting
// reaches a file whose shop is on the server.

#include "core/data/db.h"
#include "core/data/movedmark.h"
#include "core/util/error.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <exception>
#include <functional>
#include <optional>

namespace syt {

// A target that holds data, a file that is no shop or cannot be brought up to date, or a
// table or column of the file that the server's schema lacks and that holds data. Nothing
// was written to the server.
class MoveRefused : public Error {
public:
    using Error::Error;
};

// The check after the copy found differences (each named in the message); rolled back.
class MoveCheckFailed : public Error {
public:
    MoveCheckFailed(const QString& message, int differences) : Error(message), m_differences(differences) {}
    int differences() const { return m_differences; }

private:
    int m_differences = 0;
};

// A statement of the move failed on the file or on the server: the failure as it came (its
// code, SQLSTATE and text, for the error log), where, and for a copied batch its table and
// rows. Nothing was written to the server.
enum class MoveSide { File, Server };
class MoveFailed : public DbError {
public:
    MoveFailed(const DbError& cause, MoveSide side, const QString& table = QString(), qint64 firstRow = 0, qint64 lastRow = 0);
    MoveSide side() const { return m_side; }
    QString table() const { return m_table; }
    qint64 firstRow() const { return m_first; }
    qint64 lastRow() const { return m_last; }

private:
    MoveSide m_side;
    QString m_table;
    qint64 m_first = 0;
    qint64 m_last = 0;
};

struct MovedTable {
    QString name;
    qint64 rows = 0;
};

struct ServerMove {
    QVector<MovedTable> tables;  // every table of the server's schema, in the order copied
    qint64 rows = 0;             // rows copied in all
    bool schemaMade = false;     // the target held no tables: the move made the schema
    QStringList mended;          // what bringing the file up to date put in its place, shown
    // The server committed but the file's mark did not (a full disk, say): said in
    // ServerMoveText, as the file is then still open to postings.
    QString markFailed;
};

// Told what the move is doing: "正在迁移 t_goods_info（12/98）…", the check, the commit.
using MoveProgress = std::function<void(const QString& text)>;

// file: the path of a shop file (never a server address); address: the server's database
// (ServerAddress::text()); userid: the operator of the t_log lines the file's migrations
// and its mark write (0 before anyone logged in). Throws MoveRefused, MoveCheckFailed, or
// MoveFailed for a failed statement.
ServerMove MoveFileToServer(const QString& file, const QString& address, int userid,
                            const MoveProgress& progress = {});

// "另有2个程序正在使用此数据文件，请先关闭它们再迁移".
QString MoveOtherProgramsText(int count);

// What the screen says when the move is done: the tables, the rows, "核对一致" and that the
// file takes no more postings.
QString ServerMoveText(const ServerMove& m, const QString& address);

// What the screen says of a failed move, after "迁移失败，服务器上的数据库没有改变：": one
// line in Chinese of what happened and what to do, never the driver's text or a statement
// (the error log has them: LogFailure).
QString MoveFailureText(const std::exception& e, const QString& address);

// The mark of a shop file (core/data/movedmark.h), read through a connection of its own;
// none for a file that is unmarked, missing or no database.
std::optional<MovedMark> MovedFileMarkOf(const QString& file);
// Going back to a moved file on purpose: drops its mark and says so in its t_log (userid:
// the operator, 0 before anyone logged in). Throws DbError.
void UnmarkMovedFile(const QString& file, int userid);

}  // namespace syt
