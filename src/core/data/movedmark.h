#pragma once
// A shop file that was moved onto a server (core/admin/servermove.h) says so in itself: the
// table t_server_move, made by the move in the file's last transaction, holds one row naming
// the server (host, port, database, user) and when the shop moved. From then on the server
// holds the shop and the file takes no write of any kind: the login names the server instead
// of logging in, and a write that reaches the file anyway (a program that had it open while
// it moved) is refused under the file's write lock, before it writes (Transaction, and a
// writing Query outside one: core/data/db.h). A file without the table is like any other.
// Going back to the file on purpose drops the table, in the one transaction allowed to write
// on a marked file (Transaction::OnMovedFile::Write).
//
//     if (const std::optional<MovedMark> m = MovedFileMark(db)) ... MovedFileText(*m, path)
//
// Nothing here opens the file but through db (SQLite).

#include "core/data/db.h"
#include "core/util/error.h"

#include <QString>
#include <optional>

namespace syt {

struct MovedMark {
    ServerAddress server;
    QString moved;  // when the move was committed, "yyyy-MM-dd hh:mm:ss"
};

// The mark of db's file, none for an unmarked file or a server's database. On a file it is
// one look into the schema (and one read of the row when the table is there): cheap enough
// for every posting. Inside a transaction it sees what another program committed last.
std::optional<MovedMark> MovedFileMark(Db& db);

// Writes the mark (the table when missing, its one row). Inside the caller's transaction.
void MarkFileMoved(Db& db, const MovedMark& mark);
// Drops the mark. Inside the caller's transaction, begun with Transaction::OnMovedFile::Write.
void UnmarkFileMoved(Db& db);

// "此数据文件已于 2025-03-02 09:30:15 迁移到服务器 192.168.1.10:5432/shiyuntong" (no
// full stop), the first half of every message about a moved file.
QString MovedFileText(const MovedMark& mark);

// A write refused on a moved file: nothing was written. No failure of the program (shown as a
// warning, not logged). Its message is MovedFileText and "，本次没有保存：请重新登录，改用该服务器".
class MovedFileRefusal : public InputRefusal {
public:
    explicit MovedFileRefusal(const MovedMark& mark);
};

}  // namespace syt
