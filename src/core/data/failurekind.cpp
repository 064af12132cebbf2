/*
 * Sorts database failures into the kinds the user is told about. FailureKindOf and the fallback of
 * RefusedWhatItWasGiven read SQLite's primary result code. RefusedWhatItWasGiven first uses a
 * SQLSTATE, taken from the error's state or, failing that, quoted in its message and found by
 * QuotedState. LinkCauseOf turns a failed connection's text into a LinkCause: first by SQLSTATE,
 * then by English or Chinese words. LinkCauseWords and ServerAwayText turn that cause into the
 * Chinese lines that are shown, and ServerRefusalText names two of the server's own refusals by
 * their SQLSTATE.
 */
#include "core/data/failurekind.h"

#include <QRegularExpression>
#include <sqlite3.h>

namespace syt {

namespace {

bool saysAny(const QString& text, std::initializer_list<const char*> words)
{
    // A case-insensitive substring test that returns true at the first word found; an empty list
    // gives false.
    for (const char* w : words)
        if (text.contains(QString::fromUtf8(w), Qt::CaseInsensitive))
            return true;
    return false;
}

QString stateOf(const DbError& e)
{
    // An empty state field falls back to the SQLSTATE quoted in the message, and is empty when
    // neither has one.
    return e.state().isEmpty() ? QuotedState(e.message()) : e.state();
}

}  // namespace

DbFailureKind FailureKindOf(const DbError& e)
{
    // Code 0 marks the program's own error rather than SQLite's.
    if (e.code() == 0)
        return DbFailureKind::Program;
    // The low byte is SQLite's primary code, so an extended code such as SQLITE_IOERR_READ (266 =
    // 10 + 256) lands on SQLITE_IOERR.
    switch (e.code() & 0xff) {
    case SQLITE_NOTADB:
        return DbFailureKind::NotADatabase;
    case SQLITE_CORRUPT:
        return DbFailureKind::Damaged;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return DbFailureKind::Busy;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
    case SQLITE_CANTOPEN:
        return DbFailureKind::NotWritable;
    case SQLITE_FULL:
        return DbFailureKind::DiskFull;
    case SQLITE_IOERR:
        return DbFailureKind::DiskError;
    default:
        return DbFailureKind::Other;
    }
}

bool RefusedWhatItWasGiven(const DbError& e)
{
    // When a SQLSTATE is present it decides alone, by its two-character class, and SQLite's code
    // is never read. For example, 23505 (class 23) gives true and 57014 gives false.
    if (const QString state = stateOf(e); !state.isEmpty()) {
        // Data, integrity, syntax and names, features, a check option, a function's raise.
        for (const char* cls : {"22", "23", "42", "0A", "44", "P0"})
            if (state.startsWith(QLatin1String(cls)))
                return true;
        return false;
    }
    switch (e.code() & 0xff) {
    case SQLITE_ERROR:       // no such table or column, a name taken, a statement that does not fit
    case SQLITE_CONSTRAINT:
    case SQLITE_MISMATCH:
    case SQLITE_TOOBIG:
        return true;
    default:
        return false;
    }
}

QString QuotedState(const QString& error)
{
    // Five digits and capitals, one digit at least: no severity ("FATAL:  28P01: ...").
    static const QRegularExpression verbose(QStringLiteral(":\\s+((?=[A-Z]*[0-9])[0-9A-Z]{5}):\\s"));
    static const QRegularExpression driver(QStringLiteral("^\\(((?=[A-Z]*[0-9])[0-9A-Z]{5})\\)$"), QRegularExpression::MultilineOption);
    // The verbose form is tried first. The driver's form must fill a whole line, e.g. "(25006)",
    // so a five-character word in parentheses inside a sentence is not taken.
    QRegularExpressionMatch m = verbose.match(error);
    if (!m.hasMatch())
        m = driver.match(error);
    return m.hasMatch() ? m.captured(1) : QString();
}

LinkCause LinkCauseOf(const QString& error)
{
    const QString state = QuotedState(error);
    // 28P01 is tested before the class-28 test below, which would otherwise name it LoginRefused.
    if (state == QLatin1String("28P01"))
        return LinkCause::Password;
    if (state.startsWith(QLatin1String("28")))
        return LinkCause::LoginRefused;
    if (state == QLatin1String("3D000"))
        return LinkCause::NoDatabase;
    if (state == QLatin1String("53300"))
        return LinkCause::ServerFull;
    if (state == QLatin1String("57P03"))
        return LinkCause::ServerDown;
    // No state: libpq's own words, or a server's that the driver gives without one.
    if (saysAny(error, {"password authentication failed", "Password 认证失败", "no password supplied", "没有提供口令"}))
        return LinkCause::Password;
    // A missing role or database needs both parts of the words to match, because the name between
    // them varies.
    if (saysAny(error, {"pg_hba.conf"}) || (saysAny(error, {"role \""}) && saysAny(error, {"does not exist"})) ||
        (saysAny(error, {"角色"}) && saysAny(error, {"不存在"})))
        return LinkCause::LoginRefused;
    if ((saysAny(error, {"database \""}) && saysAny(error, {"does not exist"})) ||
        (saysAny(error, {"数据库 \""}) && saysAny(error, {"不存在"})))
        return LinkCause::NoDatabase;
    if (saysAny(error, {"too many clients", "remaining connection slots are reserved", "too many connections for",
                        "已经有太多的客户", "已保留的连接位置", "的连接太多了"}))
        return LinkCause::ServerFull;
    if (saysAny(error, {"connection refused", "no such file or directory", "is starting up", "is shutting down",
                        "in recovery mode", "拒绝连接", "没有那个文件或目录", "数据库系统启动中", "数据库系统停止中"}))
        return LinkCause::ServerDown;
    if (saysAny(error, {"timeout expired", "timed out", "no route to host", "network is unreachable",
                        "temporary failure in name resolution", "超时", "没有到主机的路由", "网络不可达", "域名解析暂时失败"}))
        return LinkCause::NoAnswer;
    return LinkCause::Unknown;
}

QString LinkCauseWords(LinkCause cause)
{
    switch (cause) {
    case LinkCause::NoAnswer:
        return QStringLiteral("服务器没有应答");
    case LinkCause::ServerDown:
        return QStringLiteral("服务器没有开启");
    case LinkCause::Password:
        return QStringLiteral("口令已更改");
    case LinkCause::LoginRefused:
        return QStringLiteral("服务器拒绝登录");
    case LinkCause::NoDatabase:
        return QStringLiteral("数据库不存在");
    case LinkCause::ServerFull:
        return QStringLiteral("服务器连接数已满");
    case LinkCause::Unknown:
        break;
    }
    // Unknown, and any value outside the enum, gives an empty string.
    return {};
}

QString ServerAwayText(LinkCause cause)
{
    switch (cause) {
    case LinkCause::Password:
        return QStringLiteral("与数据库服务器的连接已断开，服务器不接受本机的口令（口令已更改）：请在本机用户的 ~/.pgpass "
                              "中写入新口令，程序会自动重新连接");
    case LinkCause::LoginRefused:
        return QStringLiteral("与数据库服务器的连接已断开，服务器拒绝本机的用户登录：请服务器管理员核对用户和 pg_hba.conf，"
                              "程序会自动重新连接");
    case LinkCause::NoDatabase:
        return QStringLiteral("与数据库服务器的连接已断开，服务器上的数据库不存在（已删除或改名）：请服务器管理员恢复，"
                              "程序会自动重新连接");
    case LinkCause::ServerFull:
        return QStringLiteral("与数据库服务器的连接已断开，服务器连接数已满：请关闭不用的程序或稍后再试，程序会自动重新连接");
    case LinkCause::Unknown:
    case LinkCause::NoAnswer:
    case LinkCause::ServerDown:
        break;
    }
    // Unknown, NoAnswer and ServerDown share the general line: check the network and the server.
    return QStringLiteral("与数据库服务器的连接已断开，请检查网络和数据库服务器，恢复后再试");
}

QString ServerRefusalText(const DbError& e)
{
    const QString state = stateOf(e);
    // query_canceled: an administrator's cancel, or a time-out the session did not set.
    if (state == QLatin1String("57014"))
        return QStringLiteral("服务器中止了该语句，本次操作没有完成，请再试一次");
    // read_only_sql_transaction: a server that takes no writes (a standby).
    if (state == QLatin1String("25006"))
        return QStringLiteral("数据库为只读，服务器不接受写入：请服务器管理员处理，恢复后再试");
    // Any other SQLSTATE, or none at all, gives an empty string, so a caller can test isEmpty and
    // fall back to its own words.
    return {};
}

}  // namespace syt
