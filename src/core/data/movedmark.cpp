/*
 * Reads, writes and drops the mark a moved shop file keeps in the table t_server_move.
 * MovedFileMark first counts that table in sqlite_master and reads its newest row only when the
 * table is there. MarkFileMoved and UnmarkFileMoved each demand the caller's transaction and call
 * db.movedMarkChanged before they change the table. MovedFileText and MovedFileRefusal build their
 * messages from a mark.
 */
#include "core/data/movedmark.h"

namespace syt {

std::optional<MovedMark> MovedFileMark(Db& db)
{
    // A server's database, or a Db not connected, never has a mark.
    if (db.engine() != Engine::Sqlite || !db.connected())
        return std::nullopt;
    {
        // The schema's own table: one kept statement, no error to throw on every unmarked file.
        Query q(db, QStringLiteral("select count(*) from sqlite_master where type='table' and name='t_server_move'"));
        q.exec();
        // No table: unmarked, without running a query that would fail on it.
        if (!q.next() || q.value(0).toInt() == 0)
            return std::nullopt;
    }
    try {
        // The newest row by rowid; MarkFileMoved leaves only one.
        Query q(db, QStringLiteral("select host, port, dbname, dbuser, moved from t_server_move order by rowid desc limit 1"));
        q.exec();
        if (!q.next())
            return std::nullopt;
        MovedMark m;
        m.server.host = q.value(0).toString();
        m.server.port = q.value(1).toInt();
        m.server.database = q.value(2).toString();
        m.server.user = q.value(3).toString();
        m.moved = q.value(4).toString();
        return m;
    } catch (const DbError&) {
        // Dropped by another program between the two reads (outside a transaction): unmarked.
        return std::nullopt;
    }
}

void MarkFileMoved(Db& db, const MovedMark& mark)
{
    RequireTransaction(db, QStringLiteral("标记数据文件已迁移"));
    db.movedMarkChanged();
    db.execScript(QStringLiteral("create table if not exists t_server_move(host text, port integer, dbname text, dbuser text, moved text)"));
    // Every earlier row goes first, so the file holds one mark, the newest.
    db.exec(QStringLiteral("delete from t_server_move"));
    db.exec(QStringLiteral("insert into t_server_move(host, port, dbname, dbuser, moved) values(:h, :p, :d, :u, :m)"),
            {{QStringLiteral(":h"), mark.server.host},
             {QStringLiteral(":p"), mark.server.port},
             {QStringLiteral(":d"), mark.server.database},
             {QStringLiteral(":u"), mark.server.user},
             {QStringLiteral(":m"), mark.moved}});
}

void UnmarkFileMoved(Db& db)
{
    RequireTransaction(db, QStringLiteral("取消数据文件的迁移标记"));
    db.movedMarkChanged();
    // Dropping the table, not emptying it, leaves the file like one never marked.
    db.execScript(QStringLiteral("drop table if exists t_server_move"));
}

QString MovedFileText(const MovedMark& mark)
{
    return QStringLiteral("此数据文件已于 %1 迁移到%2").arg(mark.moved, mark.server.display());
}

MovedFileRefusal::MovedFileRefusal(const MovedMark& mark)
    : InputRefusal(MovedFileText(mark) + QStringLiteral("，本次没有保存：请重新登录，改用该服务器"))
{
}

}  // namespace syt
