#include "core/data/failurelog.h"

#include "core/data/apppaths.h"
#include "core/data/db.h"
#include "core/data/failurekind.h"
#include "core/data/schemastate.h"
#include "core/data/writerguard.h"

#include <QDateTime>
#include <QFile>
#include <sqlite3.h>

namespace syt {

namespace {

// libpq's words for a connection that went, which carry no SQLSTATE.
bool saysConnectionLost(const QString& text)
{
    static const char* const words[] = {"server closed the connection unexpectedly", "no connection to the server",
                                        "connection to server was lost", "could not send data to server",
                                        "could not receive data from server", "terminating connection"};
    for (const char* w : words)
        if (text.contains(QLatin1String(w), Qt::CaseInsensitive))
            return true;
    return false;
}

QString databaseReason(const DbError& e)
{
    // A lost server connection says what it cut and what to do.
    if (const auto* lost = dynamic_cast<const DbLost*>(&e))
        return lost->reason();
    // SQLite says a spent key counter is a full disk: it is told as what it is.
    if (const QString spent = KeysSpent::ReasonOf(e); !spent.isEmpty())
        return spent;
    // No SQLite code: the program's own words ("数据库文件不存在: ...").
    if (e.code() == 0)
        return e.message();
    // A server that went away, shut down or ended the session, told by its code or by the
    // driver's words.
    const QString state = e.state();
    const QString lost = ServerAwayText(Db::main().serverLostCause());
    if (state.startsWith(QLatin1String("08")) || state.startsWith(QLatin1String("57P")) || state == QLatin1String("25P03")
        || saysConnectionLost(e.message()))
        return lost;
    // Every table refuses a writer of an earlier generation once a newer build has the shop.
    if (RefusedByWriterGuard(e))
        return NewerSchemaText();
    // The server refused the statement for a reason of its own (stopped it, takes no writes).
    if (const QString refusal = ServerRefusalText(e); !refusal.isEmpty())
        return refusal;
    switch (e.code() & 0xff) {
    case SQLITE_FULL:
        return QStringLiteral("磁盘空间已满，数据库文件不能再写入");
    case SQLITE_READONLY:
        return QStringLiteral("数据库文件是只读的，不能写入");
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return QStringLiteral("没有读写数据库文件的权限");
    case SQLITE_IOERR:
        return QStringLiteral("读写数据库文件时出错，请检查磁盘");
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return QStringLiteral("数据库文件已损坏，请从备份恢复");
    case SQLITE_CANTOPEN:
        return QStringLiteral("无法打开数据库文件");
    case SQLITE_NOMEM:
        return QStringLiteral("内存不足");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return DbBusy().message();
    case SQLITE_CONSTRAINT:
        return QStringLiteral("数据库拒绝了不合规则的数据");
    default:
        // Whatever failed while the program's server connection is lost failed for that.
        if (Db::main().engine() == Engine::Postgres && Db::main().serverLost())
            return lost;
        return QStringLiteral("数据库出错");
    }
}

}  // namespace

QString FailureReason(const std::exception& e)
{
    if (const auto* db = dynamic_cast<const DbError*>(&e))
        return databaseReason(*db);
    // The program's own errors are written for the user.
    if (const auto* own = dynamic_cast<const Error*>(&e))
        return own->message();
    return QStringLiteral("程序内部出错");
}

QString FailureLogPath(const QString& databasePath)
{
    // A server's database has no folder of its own here: its log goes to the program folder.
    if (const std::optional<ServerAddress> a = ServerAddress::parse(databasePath))
        return AppPaths::programDir() + a->database + QStringLiteral(".error.log");
    return databasePath + QStringLiteral(".error.log");
}

bool LogFailure(const QString& what, const std::exception& e)
{
    try {
        QString database = Db::main().path();
        if (database.isEmpty())
            database = AppPaths::defaultDatabase();
        QString entry = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) +
                        QStringLiteral("  ") + what.trimmed();
        if (const auto* db = dynamic_cast<const DbError*>(&e))
            entry += !db->state().isEmpty()             ? QStringLiteral("  [PostgreSQL %1]").arg(db->state())
                     : dynamic_cast<const DbLost*>(db) ? QStringLiteral("  [PostgreSQL connection lost]")
                                                        : QStringLiteral("  [SQLite %1]").arg(db->code());
        QString detail = ErrorText(e);
        if (const auto* own = dynamic_cast<const Error*>(&e); own && !own->detail().isEmpty())
            detail += QStringLiteral("\n") + own->detail();
        detail.replace(QLatin1Char('\n'), QStringLiteral("\n    "));
        entry += QStringLiteral("\n    ") + detail + QStringLiteral("\n");
        // A file of its own beside the database, appended; the database file is never opened.
        // Made for the owner alone: an entry may quote a value of the shop's data.
        QFile log(FailureLogPath(database));
        if (!log.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text, QFile::ReadOwner | QFile::WriteOwner))
            return false;
        const QByteArray bytes = entry.toUtf8();
        return log.write(bytes) == bytes.size() && log.flush();
    } catch (...) {
        // The box is shown all the same.
        return false;
    }
}

}  // namespace syt
