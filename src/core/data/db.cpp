#include "core/data/db.h"

#include "core/data/apppaths.h"
#include "core/data/billsums.h"
#include "core/data/kindsql.h"
#include "core/data/movedmark.h"
#include "core/data/openmarks.h"
#include "core/data/pgschema.h"
#include "core/data/serverprobe.h"
#include "core/data/workstation.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlResult>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QTemporaryFile>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <libpq-fe.h>
#include <algorithm>
#include <fcntl.h>
#include <poll.h>
#include <sqlite3.h>
#include <unistd.h>

namespace syt {

namespace {

bool isBusy(int code)
{
    return (code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED;
}

// The server's codes of a write that waited too long for a lock or lost a race with another
// program's (lock_not_available, serialization_failure, deadlock_detected): nothing was
// written, and trying again is all there is to do.
bool isServerBusy(const QString& state)
{
    return state == QLatin1String("55P03") || state == QLatin1String("40001") || state == QLatin1String("40P01");
}

bool isBusyError(const QSqlError& e)
{
    const QString code = e.nativeErrorCode();
    bool number = false;
    const int n = code.toInt(&number);
    return number ? isBusy(n) : isServerBusy(code);
}

// The program's one lock that serialises writing transactions on a server, as the file's
// write lock does: numbers drawn inside are never drawn twice.
constexpr qint64 kWriteLock = 0x5359540001LL;

// How long a try to reach a lost server waits for it to let a session in, and the pause after
// a try before the next. A server on the shop's network answers in milliseconds; one that
// restarts is let in again within a second of being back.
constexpr int kProbeTryMs = 2000;
constexpr int kProbePauseMs = 1000;

QString errorText(const QSqlError& e)
{
    QString t = e.databaseText();
    if (t.isEmpty())
        t = e.text();
    return t;
}

// The code of SQLite's failure of the same kind as a server's, by its SQLSTATE: what the
// user is told depends on the kind alone (core/data/failurelog.h).
int sqliteCodeOf(const QString& state)
{
    // A refused row: a key, a check, a trigger's refusal (SQLite's raise(abort) is one too).
    if (state.startsWith(QLatin1String("23")) || state == QLatin1String("P0001"))
        return SQLITE_CONSTRAINT;
    if (state == QLatin1String("53100"))
        return SQLITE_FULL;
    if (state == QLatin1String("53200"))
        return SQLITE_NOMEM;
    if (state == QLatin1String("25006"))
        return SQLITE_READONLY;
    if (state == QLatin1String("42501") || state.startsWith(QLatin1String("28")))
        return SQLITE_PERM;
    if (state == QLatin1String("58030"))
        return SQLITE_IOERR;
    if (state == QLatin1String("XX001") || state == QLatin1String("XX002"))
        return SQLITE_CORRUPT;
    return SQLITE_ERROR;
}

// The server's codes of a session it ended or lost: a connection failure (08...), the server
// shutting down or crashing (57P01, 57P02), a session ended for waiting too long inside a
// transaction (25P03) or idle (57P05).
bool isLostState(const QString& state)
{
    return state.startsWith(QLatin1String("08")) || state == QLatin1String("57P01") || state == QLatin1String("57P02")
           || state == QLatin1String("57P03") || state == QLatin1String("25P03") || state == QLatin1String("57P05");
}

// A failed statement: busy as DbBusy, anything else with its statement text.
[[noreturn]] void throwQueryError(const QSqlError& e, const QString& sql, Engine engine)
{
    const QString state = e.nativeErrorCode();
    if (engine == Engine::Postgres) {
        if (state == QLatin1String("40001") || state == QLatin1String("40P01"))
            throw DbConflict();
        if (isServerBusy(state))
            throw DbBusy();
        throw DbError(errorText(e) + QStringLiteral("\n") + sql, sqliteCodeOf(state), state);
    }
    if (isBusyError(e))
        throw DbBusy();
    throw DbError(errorText(e) + QStringLiteral("\n") + sql, state.toInt());
}

// The statements of a script for a server, each without its ';': split at the semicolons
// outside quotes, comments and dollar-quoted bodies ($$ ... $$, $tag$ ... $tag$). A piece
// of nothing but blanks and comments is no statement.
QStringList scriptStatements(const QString& sql)
{
    QStringList out;
    const int n = int(sql.size());
    int start = 0;
    bool solid = false;  // the current piece holds more than blanks and comments
    const auto identifier = [](QChar c) { return c.isLetterOrNumber() || c == u'_'; };
    for (int i = 0; i < n; ++i) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"') {
            int j = i + 1;
            while (j < n && !(sql[j] == c && !(j + 1 < n && sql[j + 1] == c)))
                j += sql[j] == c ? 2 : 1;
            i = j;
            solid = true;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            const int eol = int(sql.indexOf(u'\n', i));
            i = eol < 0 ? n : eol;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const int end = int(sql.indexOf(QStringLiteral("*/"), i + 2));
            i = end < 0 ? n : end + 1;
        } else if (c == u'$' && (i == 0 || !identifier(sql[i - 1]))) {
            int j = i + 1;
            while (j < n && identifier(sql[j]) && !(j == i + 1 && sql[j].isDigit()))
                ++j;
            if (j < n && sql[j] == u'$') {
                const QString tag = sql.mid(i, j - i + 1);
                const int end = int(sql.indexOf(tag, j + 1));
                i = end < 0 ? n : end + int(tag.size()) - 1;
            }
            solid = true;
        } else if (c == u';') {
            if (solid)
                out << sql.mid(start, i - start).trimmed();
            start = i + 1;
            solid = false;
        } else if (!c.isSpace()) {
            solid = true;
        }
    }
    if (solid)
        out << sql.mid(start).trimmed();
    return out;
}

// Whether the server can prepare the statement: PREPARE takes select, insert, update, delete
// and values only; create, drop, alter, comment and the like run as they are.
bool preparable(const QString& sql)
{
    static const QRegularExpression first(QStringLiteral("^\\s*(?:--[^\\n]*\\n\\s*)*\\(*\\s*(\\w+)"));
    const QString word = first.match(sql).captured(1).toLower();
    return word.isEmpty() || word == QLatin1String("select") || word == QLatin1String("insert") || word == QLatin1String("update")
           || word == QLatin1String("delete") || word == QLatin1String("with") || word == QLatin1String("values");
}

// Rewrites ":name" placeholders to "?" (outside quotes and comments), listing the names.
QString rewritePlaceholders(const QString& sql, QStringList& names)
{
    QString out;
    out.reserve(sql.size());
    const int n = int(sql.size());
    int i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            const QChar close = (c == u'[') ? QChar(u']') : c;
            int j = i + 1;
            while (j < n) {
                if (sql[j] == close) {
                    if (close != u']' && j + 1 < n && sql[j + 1] == close) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            out += QStringView(sql).mid(i, std::min(j + 1, n) - i);
            i = j + 1;
            continue;
        }
        if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            int j = int(sql.indexOf(u'\n', i));
            if (j < 0)
                j = n;
            out += QStringView(sql).mid(i, j - i);
            i = j;
            continue;
        }
        if (c == u':' && i + 1 < n && (sql[i + 1].isLetter() || sql[i + 1] == u'_')) {
            int j = i + 1;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == u'_'))
                ++j;
            names << sql.mid(i, j - i).toLower();
            out += u'?';
            i = j;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

QVariant storable(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::QString:
        if (v.toString().contains(QChar(0))) {
            // A NUL typed or pasted is nothing the user sees, and a server's driver writes the
            // value into the statement, where it would end the text: no text bound keeps one,
            // on either engine, so both answer a search as the text reads.
            QString text = v.toString();
            text.remove(QChar(0));
            return text;
        }
        return v;
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
    case QMetaType::Bool:
        return v.toBool() ? 1 : 0;
    default:
        return v;
    }
}

PGconn* connOf(const QSqlDatabase& db)
{
    if (!db.isValid() || !db.driver())
        return nullptr;
    const QVariant h = db.driver()->handle();
    if (!h.isValid() || (qstrcmp(h.typeName(), "PGconn*") != 0 && qstrcmp(h.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn* const*>(h.constData());
}

// modeOf: a new file is made with that file's mode (SQLite's URI parameter "modeof"), from
// its first byte; the -wal and -shm SQLite makes later take the mode of the database file.
void openFile(QSqlDatabase& db, const QString& path, const QString& modeOf = QString())
{
    if (modeOf.isEmpty()) {
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    } else {
        // SQLite's URI: "file:" and the path, then the parameter, each %-encoded but for '/'.
        db.setDatabaseName(QString::fromLatin1("file:" + QUrl::toPercentEncoding(path, "/") + "?modeof=" +
                                               QUrl::toPercentEncoding(modeOf, "/")));
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000;QSQLITE_OPEN_URI"));
    }
    if (!db.open())
        throw DbError(errorText(db.lastError()), db.lastError().nativeErrorCode().toInt());
    QSqlQuery q(db);
    // A file that is not SQLite only fails at the first read.
    for (const char* pragma : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL", "PRAGMA foreign_keys=OFF"}) {
        if (!q.exec(QString::fromLatin1(pragma))) {
            const QString err = errorText(q.lastError());
            const int code = q.lastError().nativeErrorCode().toInt();
            q.finish();
            db.close();
            throw DbError(err, code);
        }
        q.finish();
    }
}

QString driverOf(Engine engine)
{
    return engine == Engine::Postgres ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE");
}

}  // namespace

// ---- server addresses ----

QString ServerAddress::text() const
{
    QUrl u;
    u.setScheme(QStringLiteral("postgresql"));
    u.setUserName(user);
    u.setPath(u'/' + database);
    if (host.startsWith(u'/')) {
        u.setHost(QString());
        QUrlQuery q;
        q.addQueryItem(QStringLiteral("host"), host);
        q.addQueryItem(QStringLiteral("port"), QString::number(port));
        u.setQuery(q);
        // QUrl drops the empty host of "postgresql://user@/db": write it by hand.
        return QStringLiteral("postgresql://%1@/%2?%3").arg(user, database, q.toString(QUrl::FullyEncoded));
    }
    u.setHost(host);
    u.setPort(port);
    return u.toString();
}

QString ServerAddress::display() const
{
    return QStringLiteral("服务器 %1:%2/%3").arg(host).arg(port).arg(database);
}

std::optional<ServerAddress> ServerAddress::parse(const QString& text)
{
    const QString t = text.trimmed();
    if (!t.startsWith(QLatin1String("postgresql://")) && !t.startsWith(QLatin1String("postgres://")))
        return std::nullopt;
    const QUrl u(t);
    if (!u.isValid())
        return std::nullopt;
    ServerAddress a;
    const QUrlQuery q(u);
    a.user = u.userName();
    a.host = q.hasQueryItem(QStringLiteral("host")) ? q.queryItemValue(QStringLiteral("host"), QUrl::FullyDecoded) : u.host();
    a.port = q.hasQueryItem(QStringLiteral("port")) ? q.queryItemValue(QStringLiteral("port")).toInt() : u.port(5432);
    a.database = u.path().mid(1);
    if (a.host.isEmpty() || a.database.isEmpty() || a.port <= 0)
        return std::nullopt;
    return a;
}

bool IsServerAddress(const QString& path)
{
    return ServerAddress::parse(path).has_value();
}

QString DatabaseDisplayName(const QString& path)
{
    const std::optional<ServerAddress> a = ServerAddress::parse(path);
    return a ? a->display() : path;
}

DbLost::DbLost(Cut cut, const QString& detail, const QString& state) : DbError(detail, SQLITE_IOERR, state), m_cut(cut)
{
}

QString DbLost::reason() const
{
    switch (m_cut) {
    case Cut::Transaction:
        return QStringLiteral("与数据库服务器的连接已断开，本次操作没有保存任何内容，连接恢复后请再做一次");
    case Cut::Commit:
        return QStringLiteral("与数据库服务器的连接在保存时断开，不能确定是否已保存，连接恢复后请先查看再决定是否重做");
    case Cut::Nothing:
        break;
    }
    return QStringLiteral("与数据库服务器的连接已断开，请检查网络和数据库服务器，恢复后再试");
}

Db::Db(const QString& connectionName) : m_name(connectionName)
{
    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
}

Db::~Db()
{
    release();
}

void Db::release()
{
    if (m_released)
        return;
    m_released = true;
    unmarkOpen();
    m_socketWatch.reset();
    m_probe.reset();
    m_probeWatch.reset();
    for (int& fd : m_wake)
        if (fd >= 0)
            ::close(std::exchange(fd, -1));
    m_statements.clear();
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

Db& Db::main()
{
    static Db db(QStringLiteral("syt"));
    static const bool hooked = [] {
        // The program's connection tells other programs that it has the file open.
        db.m_marksOpen = true;
        // The SQL driver goes with the application object; a static closed after that
        // would crash at exit. Whoever forgets to close, the application closes it.
        if (QCoreApplication::instance())
            qAddPostRoutine([] { db.release(); });
        return true;
    }();
    Q_UNUSED(hooked);
    if (db.m_released && QCoreApplication::instance()) {
        // A new application object after the old one was destroyed (test programs).
        db.m_released = false;
        db.m_engine = Engine::Sqlite;
        QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), db.m_name);
    }
    return db;
}

QSqlDatabase Db::handle() const
{
    if (m_released)
        return {};
    return QSqlDatabase::database(m_name, false);
}

sqlite3* Db::raw() const
{
    QVariant v = handle().driver()->handle();
    if (v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3**>(v.data());
    return nullptr;
}

void Db::useDriver(Engine engine, bool fresh)
{
    if (m_engine == engine && !m_released && !fresh)
        return;
    m_socketWatch.reset();
    // The kept statements end after their driver: with it gone they send nothing (a dead
    // connection would answer each with a warning).
    const auto old = std::exchange(m_statements, {});
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
    QSqlDatabase::addDatabase(driverOf(engine), m_name);
    m_engine = engine;
}

void Db::connectServer(const QString& text, int connectTimeoutS)
{
    const std::optional<ServerAddress> a = ServerAddress::parse(text);
    if (!a)
        throw DbError(QStringLiteral("数据库服务器地址不正确: %1").arg(text));
    // A new driver each time: one whose connection was lost keeps nothing worth keeping.
    useDriver(Engine::Postgres, true);
    QSqlDatabase db = handle();
    db.setHostName(a->host);
    db.setPort(a->port);
    db.setDatabaseName(a->database);
    db.setUserName(a->user);
    // A server that does not answer is said within seconds, never waited for; one that
    // stops answering later is found by the keepalives, and a statement sent to it by the
    // send time-out (on a TCP connection).
    db.setConnectOptions(QStringLiteral("connect_timeout=%1;application_name=shiyuntong;keepalives=1;keepalives_idle=%2;"
                                        "keepalives_interval=%3;keepalives_count=%4;tcp_user_timeout=%5")
                             .arg(connectTimeoutS)
                             .arg(m_limits.keepaliveIdleS)
                             .arg(m_limits.keepaliveIntervalS)
                             .arg(m_limits.keepaliveCount)
                             .arg(m_limits.sendTimeoutMs));
    db.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    if (!db.open())
        throw DbError(QStringLiteral("无法连接数据库服务器 %1:%2（%3）").arg(a->host).arg(a->port).arg(errorText(db.lastError()).trimmed()));
    // A new connection stands, whatever became of the one before.
    m_serverLost = false;
    applySession();
    watchSocket();
}

void Db::applySession()
{
    // A write waits for another program's as long as on a file, then says it is busy. A kept
    // statement is planned for its values outside a posting: after a few runs the server
    // would otherwise keep one plan for every period of a report, which reads a year's
    // lines as if they were a day's. A posting's transaction sets it back (see Transaction).
    // The limits end the session of a program that stopped answering (ServerLimits).
    serverExec(QStringLiteral("set lock_timeout = %1; set client_min_messages = warning; set plan_cache_mode = force_custom_plan; "
                              "set idle_in_transaction_session_timeout = %2; set tcp_keepalives_idle = %3; "
                              "set tcp_keepalives_interval = %4; set tcp_keepalives_count = %5; set tcp_user_timeout = %6")
                   .arg(std::max(m_lockWaitMs, 1))
                   .arg(std::max(m_limits.idleInTransactionMs, 0))
                   .arg(std::max(m_limits.keepaliveIdleS, 0))
                   .arg(std::max(m_limits.keepaliveIntervalS, 0))
                   .arg(std::max(m_limits.keepaliveCount, 0))
                   .arg(std::max(m_limits.serverSendTimeoutMs, 0)));
}

void Db::ConnectDatabase(const QString& path)
{
    close();
    const QString p = path.trimmed();
    if (p.isEmpty())
        throw DbError(QStringLiteral("没有指定数据库文件"));
    if (IsServerAddress(p)) {
        connectServer(p);
        m_path = p;
        if (!hasTable(QStringLiteral("t_jbsz"))) {
            close();
            throw DbError(QStringLiteral("不是本软件的数据库: %1").arg(DatabaseDisplayName(p)));
        }
        if (m_marksOpen) {
            MarkServerOpen(*this);
            m_serverMarked = true;
        }
        return;
    }
    useDriver(Engine::Sqlite);
    if (!QFileInfo(p).isFile())
        throw DbError(QStringLiteral("数据库文件不存在: %1").arg(p));
    QSqlDatabase db = handle();
    openFile(db, p);
    RegisterBillSums(raw());
    m_path = p;
    if (!hasTable(QStringLiteral("t_jbsz"))) {
        close();
        throw DbError(QStringLiteral("不是本软件的数据库: %1").arg(p));
    }
    if (m_marksOpen) {
        MarkDatabaseOpen(p);
        m_markedPath = p;
    }
}

void Db::ConnectServerDatabase(const QString& address)
{
    close();
    const QString p = address.trimmed();
    if (!IsServerAddress(p))
        throw DbError(QStringLiteral("数据库服务器地址不正确: %1").arg(p));
    connectServer(p);
    m_path = p;
}

void Db::close()
{
    unmarkOpen();
    m_socketWatch.reset();
    m_probe.reset();
    m_statements.clear();
    QSqlDatabase db = handle();
    if (db.isOpen())
        db.close();
    m_path.clear();
    m_inTransaction = false;
    m_markReadAt.reset();
    m_movedRefusal = nullptr;
    m_serverMarked = false;
    if (std::exchange(m_serverLost, false) && m_watch)
        m_watch(false);
}

QString Db::workstation()
{
    if (!m_workstation.isEmpty())
        return m_workstation;
    // Read once per program folder (tests move the folder between cases).
    const QString ini = AppPaths::configIni();
    if (m_folderWorkstation.isEmpty() || m_workstationIni != ini) {
        m_folderWorkstation = WorkstationKey();
        m_workstationIni = ini;
    }
    return m_folderWorkstation;
}

unsigned Db::fileDataVersion() const
{
    unsigned version = 0;
    if (sqlite3* h = raw())
        sqlite3_file_control(h, "main", SQLITE_FCNTL_DATA_VERSION, &version);
    return version;
}

void Db::refuseMovedFile()
{
    if (m_engine != Engine::Sqlite)
        return;
    const unsigned version = fileDataVersion();
    if (m_markReadAt != version) {
        const std::optional<MovedMark> mark = MovedFileMark(*this);
        m_movedRefusal = mark ? std::make_exception_ptr(MovedFileRefusal(*mark)) : nullptr;
        m_markReadAt = version;
    }
    if (m_movedRefusal)
        std::rethrow_exception(m_movedRefusal);
}

void Db::noteFailure()
{
    if (m_inTransaction)
        m_failedInTransaction = true;
}

void Db::unmarkOpen()
{
    if (m_markedPath.isEmpty())
        return;
    UnmarkDatabaseOpen(m_markedPath);
    m_markedPath.clear();
}

bool Db::connected() const
{
    if (m_engine == Engine::Postgres && !m_path.isEmpty())
        return true;
    return handle().isOpen();
}

void* Db::pgconn() const
{
    return m_engine == Engine::Postgres ? connOf(handle()) : nullptr;
}

bool Db::linkAlive() const
{
    PGconn* c = static_cast<PGconn*>(pgconn());
    if (!c || PQstatus(c) != CONNECTION_OK)
        return false;
    // Between statements the server sends nothing of its own accord but its last words: a
    // session it ends says why, then closes the socket. Readable now means one of them
    // (or a notice, read and let be); nothing to read costs one system call and no round trip.
    for (int i = 0; i < 4; ++i) {
        pollfd p{PQsocket(c), POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0)
            break;
        if (!PQconsumeInput(c))
            return false;
    }
    return PQstatus(c) == CONNECTION_OK;
}

void Db::markLost(bool silent)
{
    if (m_serverLost)
        return;
    m_serverLost = true;
    if (m_socketWatch)
        static_cast<QSocketNotifier*>(m_socketWatch.get())->setEnabled(false);
    startProbe(silent);
    if (m_watch)
        m_watch(true);
}

void Db::ensureLink()
{
    if (m_engine != Engine::Postgres) {
        if (!handle().isOpen())
            throw DbError(QStringLiteral("数据库未连接"));
        return;
    }
    m_statementClock.start();
    if (!m_serverLost && linkAlive())
        return;
    if (m_path.isEmpty() && !handle().isOpen())
        throw DbError(QStringLiteral("数据库未连接"));
    markLost();
    // Inside a transaction the server has undone what the transaction wrote: nothing to mend.
    if (m_inTransaction)
        throw DbLost(DbLost::Cut::Transaction, QStringLiteral("the connection to the server was lost inside a transaction"));
    if (m_path.isEmpty() || !mend())
        throw DbLost(DbLost::Cut::Nothing, QStringLiteral("the server cannot be reached again: %1").arg(m_linkError));
}

void Db::startProbe(bool silent)
{
    m_probe.reset();
    const std::optional<ServerAddress> a = ServerAddress::parse(m_path);
    if (m_engine != Engine::Postgres || !a)
        return;
    if (m_wake[0] < 0 && ::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0)
        m_wake[0] = m_wake[1] = -1;
    // The connection's own settings, as connectServer gives them to the driver.
    m_probe = std::make_unique<ServerProbe>(std::vector<std::pair<QByteArray, QByteArray>>{
                                                {"host", a->host.toUtf8()},
                                                {"port", QByteArray::number(a->port)},
                                                {"dbname", a->database.toUtf8()},
                                                {"user", a->user.toUtf8()},
                                                {"application_name", "shiyuntong"},
                                                {"tcp_user_timeout", QByteArray::number(m_limits.sendTimeoutMs)},
                                            },
                                            kProbeTryMs, kProbePauseMs, m_wake[1],
                                            silent ? ServerProbe::Finding{ServerProbe::Reach::Silent,
                                                                          QStringLiteral("no answer to the last statement")}
                                                   : ServerProbe::Finding{});
    watchProbe();
}

bool Db::mend()
{
    if (m_inTransaction || m_reconnecting)
        return false;
    if (!m_probe)
        startProbe();
    if (!m_probe)
        return false;
    // A server that did not answer the last try is not waited for; one that refused it (it
    // restarts) or has not been tried yet gets the next try's time.
    ServerProbe::Finding found = m_probe->finding();
    if (found.reach != ServerProbe::Reach::Answered && found.reach != ServerProbe::Reach::Silent)
        found = m_probe->nextFinding(kProbeTryMs + kProbeTryMs / 2);
    if (found.reach != ServerProbe::Reach::Answered) {
        m_linkError = found.why;
        return false;
    }
    // Let in a moment ago: the driver's own connection, on this thread, is let in as soon.
    m_reconnecting = true;
    const bool up = openAgain();
    m_reconnecting = false;
    if (!up) {
        startProbe();
        return false;
    }
    m_probe.reset();
    m_serverLost = false;
    if (m_watch)
        m_watch(false);
    return true;
}

bool Db::openAgain()
{
    try {
        connectServer(m_path, 2);
        // Settings and the open mark on the new session; a failure here is one more try.
        m_serverLost = false;
        if (m_serverMarked)
            MarkServerOpen(*this);
        return true;
    } catch (const DbError& e) {
        m_linkError = e.message();
        m_serverLost = true;
        m_socketWatch.reset();
        return false;
    }
}

Db::ServerWatch Db::setServerWatch(ServerWatch watch)
{
    ServerWatch old = std::exchange(m_watch, std::move(watch));
    watchSocket();
    watchProbe();
    return old;
}

void Db::watchProbe()
{
    // Only where an event loop can deliver it: the program's own thread. Made once: the same
    // pipe serves every probe of this connection.
    if (m_probeWatch || !m_watch || m_wake[0] < 0 || !QThread::currentThread()->eventDispatcher())
        return;
    auto* n = new QSocketNotifier(m_wake[0], QSocketNotifier::Read);
    QObject::connect(n, &QSocketNotifier::activated, n, [this, n] {
        char bytes[16];
        while (::read(m_wake[0], bytes, sizeof bytes) > 0) {
        }
        // Only a probe let in is acted on here: anything else would wait for a try.
        if (!m_serverLost || !m_probe || m_probe->finding().reach != ServerProbe::Reach::Answered)
            return;
        // Inside a transaction (a posting's wait window) the mend waits for its end.
        if (m_inTransaction || m_reconnecting) {
            QTimer::singleShot(250, n, [this] {
                if (m_probeWatch && m_wake[1] >= 0) {
                    const char byte = 'a';
                    [[maybe_unused]] const ssize_t w = ::write(m_wake[1], &byte, 1);
                }
            });
            return;
        }
        mend();
    });
    m_probeWatch.reset(n);
}

void Db::watchSocket()
{
    m_socketWatch.reset();
    PGconn* c = static_cast<PGconn*>(pgconn());
    // Only where an event loop can deliver it: the program's own thread.
    if (!m_watch || !c || PQsocket(c) < 0 || !QThread::currentThread()->eventDispatcher())
        return;
    auto* n = new QSocketNotifier(PQsocket(c), QSocketNotifier::Read);
    QObject::connect(n, &QSocketNotifier::activated, n, [this] {
        if (!m_inTransaction && !linkAlive())
            markLost();
    });
    m_socketWatch.reset(n);
}

QStringList Db::tableNames()
{
    ensureLink();
    QStringList names;
    QSqlQuery q(handle());
    const QString sql = m_engine == Engine::Postgres
                            ? QStringLiteral("select table_name from information_schema.tables where table_schema=current_schema() "
                                             "order by table_name")
                            : QStringLiteral("select name from sqlite_master where type in ('table','view') and name not like "
                                             "'sqlite\\_%' escape '\\' order by name");
    if (!q.exec(sql))
        schemaFailed(q.lastError(), sql);
    while (q.next())
        names << q.value(0).toString();
    return names;
}

bool Db::holdsNothing()
{
    if (m_engine != Engine::Postgres)
        return tableNames().isEmpty();
    ensureLink();
    return scalar(QStringLiteral("select count(*) from pg_class c join pg_namespace n on n.oid=c.relnamespace "
                                 "where c.relkind in ('r','p','v','m','S','f') and c.relpersistence<>'t' "
                                 "and n.nspname not in ('pg_catalog','information_schema','pg_toast')"))
               .toLongLong() == 0;
}

QStringList Db::columnNames(const QString& table)
{
    ensureLink();
    QStringList cols;
    QSqlQuery q(handle());
    q.prepare(m_engine == Engine::Postgres
                  ? QStringLiteral("select column_name from information_schema.columns where table_schema=current_schema() "
                                   "and table_name=lower(?) order by ordinal_position")
                  : QStringLiteral("select name from pragma_table_info(?)"));
    q.addBindValue(table);
    if (!q.exec())
        schemaFailed(q.lastError(), q.lastQuery());
    while (q.next())
        cols << q.value(0).toString();
    return cols;
}

bool Db::hasTable(const QString& name)
{
    return tableNames().contains(name, Qt::CaseInsensitive);
}

bool Db::hasColumn(const QString& table, const QString& column)
{
    return columnNames(table).contains(column, Qt::CaseInsensitive);
}

bool Db::hasIndex(const QString& name)
{
    ensureLink();
    QSqlQuery q(handle());
    q.prepare(m_engine == Engine::Postgres
                  ? QStringLiteral("select 1 from pg_indexes where schemaname=current_schema() and indexname=lower(?)")
                  : QStringLiteral("select 1 from sqlite_master where type='index' and name=? collate nocase"));
    q.addBindValue(name);
    if (!q.exec())
        schemaFailed(q.lastError(), q.lastQuery());
    return q.next();
}

bool Db::isView(const QString& name)
{
    ensureLink();
    QSqlQuery q(handle());
    q.prepare(m_engine == Engine::Postgres
                  ? QStringLiteral("select 1 from information_schema.views where table_schema=current_schema() and table_name=lower(?)")
                  : QStringLiteral("select 1 from sqlite_master where type='view' and name=? collate nocase"));
    q.addBindValue(name);
    if (!q.exec())
        schemaFailed(q.lastError(), q.lastQuery());
    return q.next();
}

void Db::setLockWait(int ms)
{
    m_lockWaitMs = ms;
    execScript(m_engine == Engine::Postgres ? QStringLiteral("set lock_timeout = %1").arg(std::max(ms, 1))
                                            : QStringLiteral("PRAGMA busy_timeout=%1").arg(std::max(ms, 0)));
}

void Db::serverExec(const QString& sql)
{
    ensureLink();
    PGconn* c = static_cast<PGconn*>(pgconn());
    if (!c)
        throw DbError(QStringLiteral("数据库未连接"));
    PGresult* r = PQexec(c, sql.toUtf8().constData());
    const ExecStatusType status = PQresultStatus(r);
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
        PQclear(r);
        return;
    }
    const QString state = QString::fromLatin1(r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr);
    const QString text = QString::fromUtf8(r ? PQresultErrorMessage(r) : PQerrorMessage(c)).trimmed();
    PQclear(r);
    failed(QSqlError(QString(), text, QSqlError::StatementError, state), sql);
}

void Db::schemaFailed(const QSqlError& e, const QString& sql)
{
    if (m_engine == Engine::Postgres)
        failed(e, sql);
    throw DbError(errorText(e), e.nativeErrorCode().toInt());
}

void Db::failed(const QSqlError& e, const QString& sql)
{
    noteFailure();
    if (m_engine == Engine::Postgres) {
        const QString state = e.nativeErrorCode();
        PGconn* c = static_cast<PGconn*>(pgconn());
        // The driver's own text says it ("server closed the connection unexpectedly") without
        // a code; libpq's state of the connection says it whatever the text.
        if (isLostState(state) || !c || PQstatus(c) != CONNECTION_OK) {
            // Gone without a word after longer than a try waits: a try now would wait as long.
            markLost(!isLostState(state) && m_statementClock.isValid() && m_statementClock.elapsed() >= kProbeTryMs);
            throw DbLost(m_inTransaction ? DbLost::Cut::Transaction : DbLost::Cut::Nothing,
                         errorText(e).trimmed() + QStringLiteral("\n") + sql, state);
        }
    }
    throwQueryError(e, sql, m_engine);
}

void Db::execScript(const QString& sql)
{
    if (m_engine == Engine::Postgres) {
        // One statement at a time: the server's driver reads the answer to the first
        // statement of a text only, and would lose the failure of a later one.
        for (const QString& statement : scriptStatements(sql)) {
            ensureLink();
            QSqlQuery q(handle());
            if (!q.exec(statement))
                failed(q.lastError(), statement);
        }
        return;
    }
    sqlite3* h = raw();
    if (!h)
        throw DbError(QStringLiteral("数据库未连接"));
    char* err = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    const int rc = sqlite3_exec(h, utf8.constData(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        if (isBusy(rc)) {
            sqlite3_free(err);
            throw DbBusy();
        }
        const QString msg = QString::fromUtf8(err ? err : "sqlite3_exec failed");
        sqlite3_free(err);
        throw DbError(msg, sqlite3_extended_errcode(h));
    }
}

int Db::exec(const QString& sql, const Params& params)
{
    Query q(*this, sql);
    q.bind(params).exec();
    return q.rowsAffected();
}

QVariant Db::scalar(const QString& sql, const Params& params)
{
    Query q(*this, sql);
    q.bind(params).exec();
    if (!q.next())
        return {};
    return q.value(0);
}

qint64 Db::lastInsertId()
{
    if (m_engine == Engine::Postgres)
        return scalar(QStringLiteral("select lastval()")).toLongLong();
    return sqlite3_last_insert_rowid(raw());
}

QString Db::schemaSql()
{
    // The build's own script, with the kinds of the table of kinds written in: read once.
    static const QString script = SchemaScript(QStringLiteral(":/core/schema.sql"));
    return script;
}

void Db::CreateDatabase(const QString& path, const std::function<void(Db&)>& seed)
{
    if (const std::optional<ServerAddress> a = ServerAddress::parse(path)) {
        // The name goes into SQL as an identifier: letters, digits and underscores only.
        static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
        if (!plain.match(a->database).hasMatch())
            throw DbError(QStringLiteral("数据库名只能由字母、数字和下划线组成: %1").arg(a->database));
        ServerAddress maintenance = *a;
        maintenance.database = QStringLiteral("postgres");
        bool made = false;
        {
            Db admin(QStringLiteral("syt-create-admin-") + path);
            admin.connectServer(maintenance.text());
            // A database that exists is filled only while it holds nothing (the one the
            // server's set-up made for the shop, scripts/server.sh); it is checked below.
            if (!admin.scalar(QStringLiteral("select 1 from pg_database where datname=:n"), {{QStringLiteral(":n"), a->database}})
                     .isValid()) {
                // Byte order, as the file compares text.
                admin.execScript(QStringLiteral("create database \"%1\" template template0 encoding 'UTF8' "
                                                "lc_collate 'C.UTF-8' lc_ctype 'C.UTF-8'")
                                     .arg(a->database));
                made = true;
            }
        }
        try {
            Db db(QStringLiteral("syt-create-") + path);
            db.connectServer(path);
            db.m_path = path;
            db.execScript(QStringLiteral("BEGIN"));
            if (!made) {
                // Two computers filling the same empty database: the second waits, then finds it full.
                db.execScript(QStringLiteral("select pg_advisory_xact_lock(%1)").arg(kWriteLock));
                if (!db.holdsNothing())
                    throw DbError(QStringLiteral("数据库已存在: %1").arg(a->display()));
            }
            db.execScript(PostgresSchemaSql());
            if (seed)
                seed(db);
            db.execScript(QStringLiteral("COMMIT"));
        } catch (...) {
            // Only a database made here is dropped; an empty one found is left empty.
            if (made) {
                Db admin(QStringLiteral("syt-create-admin-") + path);
                admin.connectServer(maintenance.text());
                admin.execScript(QStringLiteral("drop database if exists \"%1\"").arg(a->database));
            }
            throw;
        }
        return;
    }
    if (QFileInfo::exists(path))
        throw DbError(QStringLiteral("文件已存在: %1").arg(path));
    const QString tmp = path + QStringLiteral(".new");
    QFile::remove(tmp);
    {
        // The shop's data is for the shop's user alone from the file's first byte, whatever
        // the umask: SQLite makes it with the mode of this private file of ours (no umask of
        // the whole program changed meanwhile, which other threads' new files would take).
        QTemporaryFile privateMode(tmp + QStringLiteral(".mode-XXXXXX"));
        if (!privateMode.open() || !privateMode.setPermissions(QFile::ReadOwner | QFile::WriteOwner))
            throw DbError(QStringLiteral("无法创建数据库文件: %1（%2）").arg(path, privateMode.errorString()));
        Db db(QStringLiteral("syt-create-") + path);
        QSqlDatabase h = db.handle();
        openFile(h, tmp, privateMode.fileName());
        try {
            db.execScript(QStringLiteral("BEGIN;") + schemaSql());
            db.m_path = tmp;
            if (seed)
                seed(db);
            db.execScript(QStringLiteral("COMMIT;"));
        } catch (...) {
            h.close();
            QFile::remove(tmp);
            throw;
        }
        // Leave the file self-contained before it is renamed into place.
        db.execScript(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE);"));
        h.close();
    }
    QFile::remove(tmp + QStringLiteral("-wal"));
    QFile::remove(tmp + QStringLiteral("-shm"));
    if (!QFile::rename(tmp, path)) {
        QFile::remove(tmp);
        throw DbError(QStringLiteral("无法创建数据库文件: %1").arg(path));
    }
}

// ---- Query ----

std::shared_ptr<Db::Statement> Db::statement(const QString& sql)
{
    ensureLink();
    const auto it = m_statements.constFind(sql);
    if (it != m_statements.cend() && !(*it)->inUse) {
        (*it)->inUse = true;
        return *it;
    }
    auto st = std::make_shared<Statement>();
    st->query = QSqlQuery(handle());
    // A server's forward-only query reads its rows one at a time, and loses the rest when
    // another statement runs on the connection meanwhile (a loop that writes per row): there
    // a query takes its whole result at once.
    st->query.setForwardOnly(m_engine == Engine::Sqlite);
    QString converted = rewritePlaceholders(sql, st->names);
    if (m_engine == Engine::Postgres) {
        converted = ToPostgres(converted);
        if (!preparable(converted)) {
            if (!st->names.isEmpty())
                throw DbError(QStringLiteral("此语句不能带参数: %1").arg(sql), SQLITE_MISUSE);
            st->direct = converted;
        }
    }
    if (st->direct.isEmpty() && !st->query.prepare(converted))
        failed(st->query.lastError(), sql);
    if (m_engine == Engine::Sqlite) {
        // SQLite says whether the statement may write; a statement it does not show us is
        // taken as one that may.
        const QSqlResult* result = st->query.result();
        const QVariant h = result ? result->handle() : QVariant();
        st->writes = !(h.isValid() && qstrcmp(h.typeName(), "sqlite3_stmt*") == 0 &&
                       sqlite3_stmt_readonly(*static_cast<sqlite3_stmt* const*>(h.constData())));
    }
    for (int i = 0; i < st->names.size(); ++i)
        st->places[st->names[i]].append(i);
    st->inUse = true;
    if (it == m_statements.cend()) {
        // Texts made at run time (reports) would grow the cache without end: start afresh.
        constexpr int kMaxStatements = 400;
        if (m_statements.size() >= kMaxStatements)
            m_statements.clear();
        m_statements.insert(sql, st);
    }
    return st;
}

Query::Query(Db& db, const QString& sql)
    : m_db(db), m_sql(sql), m_statement(db.statement(sql)), m_names(m_statement->names), m_query(m_statement->query)
{
    m_values.resize(m_names.size());
    m_bound.fill(false, m_names.size());
}

Query::~Query()
{
    // Ends the statement, so that it holds no read snapshot and can serve the next Query.
    m_query.finish();
    m_statement->inUse = false;
}

Query& Query::bind(const QString& name, const QVariant& value)
{
    QString key = name.toLower();
    if (!key.startsWith(u':'))
        key.prepend(u':');
    const auto at = m_statement->places.constFind(key);
    if (at == m_statement->places.cend())
        throw DbError(QStringLiteral("参数 %1 不在语句中: %2").arg(name, m_sql), SQLITE_MISUSE);
    const QVariant v = storable(value);
    for (const int i : *at) {
        m_values[i] = v;
        m_bound[i] = true;
    }
    return *this;
}

Query& Query::bind(const Params& params)
{
    for (const auto& [name, value] : params)
        bind(name, value);
    return *this;
}

Query& Query::exec()
{
    for (int i = 0; i < m_names.size(); ++i) {
        if (!m_bound[i])
            throw DbError(QStringLiteral("参数 %1 没有赋值: %2").arg(m_names[i], m_sql), SQLITE_MISUSE);
        m_query.bindValue(i, m_values[i]);
    }
    const auto run = [this] {
        m_db.m_statementClock.start();
        if (!(m_statement->direct.isEmpty() ? m_query.exec() : m_query.exec(m_statement->direct)))
            m_db.failed(m_query.lastError(), m_sql);
    };
    if (m_statement->writes && !m_db.m_inTransaction && sqlite3_get_autocommit(m_db.raw())) {
        // A write outside a transaction (a till's cart line, a setting) takes the file's write
        // lock in a transaction of its own, as SQLite would, where a moved file refuses it.
        // A lock it cannot take fails as the statement would have, naming it.
        std::optional<Transaction> t;
        try {
            t.emplace(m_db);
        } catch (const DbBusy&) {
            throw;
        } catch (const DbError& e) {
            throw DbError(e.message() + QStringLiteral("\n") + m_sql, e.code(), e.state());
        }
        run();
        t->commit();
    } else {
        run();
    }
    m_columnsRead = false;
    m_executed = true;
    return *this;
}

bool Query::next()
{
    return m_query.next();
}

const QStringList& Query::columns() const
{
    if (m_columnsRead || !m_executed)
        return m_columns;
    m_columns.clear();
    const QSqlResult* result = m_query.result();
    const QVariant h = result ? result->handle() : QVariant();
    if (m_query.isActive() && h.isValid() && (qstrcmp(h.typeName(), "PGresult*") == 0 || qstrcmp(h.typeName(), "pg_result*") == 0)) {
        // The names straight from the server's answer: QPSQL's record() would look up the
        // table of every column in the catalogue, a round trip per table.
        const PGresult* r = *static_cast<PGresult* const*>(h.constData());
        const int n = r ? PQnfields(r) : 0;
        for (int i = 0; i < n; ++i)
            m_columns << QString::fromUtf8(PQfname(r, i));
    } else {
        const QSqlRecord rec = m_query.record();
        for (int i = 0; i < rec.count(); ++i)
            m_columns << rec.fieldName(i);
    }
    m_columnsRead = true;
    return m_columns;
}

QStringList Query::fieldNames() const
{
    return columns();
}

bool Query::hasField(const QString& name) const
{
    return index(name, false) >= 0;
}

int Query::index(const QString& column, bool required) const
{
    const QStringList& names = columns();
    int i = -1;
    for (int c = 0; c < names.size() && i < 0; ++c)
        if (names[c].compare(column, Qt::CaseInsensitive) == 0)
            i = c;
    // "table.column" names a column by its table, which only the driver's record knows.
    if (i < 0 && column.contains(u'.'))
        i = m_query.record().indexOf(column);
    if (i < 0 && required)
        throw DbError(QStringLiteral("没有字段 %1: %2").arg(column, m_sql), SQLITE_MISUSE);
    return i;
}

QVariant Query::value(const QString& column) const
{
    return m_query.value(index(column));
}

QVariant Query::value(int i) const
{
    return m_query.value(i);
}

QString Query::str(const QString& column) const
{
    return value(column).toString();
}

int Query::toInt(const QString& column) const
{
    return int(value(column).toLongLong());
}

qint64 Query::toInt64(const QString& column) const
{
    return value(column).toLongLong();
}

double Query::dbl(const QString& column) const
{
    return value(column).toDouble();
}

bool Query::flag(const QString& column) const
{
    return value(column).toLongLong() != 0;
}

bool Query::isNull(const QString& column) const
{
    return value(column).isNull();
}

DbBusy::DbBusy() : DbError(QStringLiteral("数据库正被另一个程序使用，请稍后再试"), SQLITE_BUSY)
{
}

// ---- Transaction ----

Transaction::Transaction(Db& db, OnMovedFile moved) : m_db(db)
{
    if (db.m_inTransaction)
        throw DbError(QStringLiteral("事务不能嵌套"));
    if (db.engine() == Engine::Postgres) {
        // A connection lost since the last statement is mended before the transaction begins.
        db.ensureLink();
        db.m_inTransaction = true;
        db.m_failedInTransaction = false;
        m_open = true;
        try {
            // BEGIN and the lock in one message, one round trip: libpq's PQexec answers with
            // the first failure of the message, which the driver's query would not. A
            // posting's statements look up keys: one plan each, kept, saves planning per run.
            db.serverExec(QStringLiteral("BEGIN; set local plan_cache_mode = auto; select pg_advisory_xact_lock(%1)").arg(kWriteLock));
        } catch (...) {
            // No destructor runs for a constructor that throws: end the transaction here, or
            // the lock's failure leaves it open and refusing every later statement.
            rollback();
            throw;
        }
        return;
    }
    db.execScript(QStringLiteral("BEGIN IMMEDIATE"));
    db.m_inTransaction = true;
    m_open = true;
    if (moved == OnMovedFile::Refuse) {
        try {
            db.refuseMovedFile();
        } catch (...) {
            rollback();
            throw;
        }
    }
}

Transaction::~Transaction()
{
    if (m_open) {
        try {
            rollback();
        } catch (...) {
            // A failed rollback leaves nothing more to do here; SQLite undoes the
            // open transaction when the connection closes.
        }
    }
}

void Transaction::commit()
{
    if (!m_open)
        throw DbError(QStringLiteral("事务未开始"));
    if (m_db.engine() != Engine::Postgres) {
        // Under the lock nothing but this transaction changed the file: a mark read before
        // still holds after its commit, unless the transaction changed the mark itself.
        const bool markKnown = m_db.m_markReadAt == m_db.fileDataVersion();
        m_db.execScript(QStringLiteral("COMMIT"));
        m_open = false;
        m_db.m_inTransaction = false;
        if (markKnown)
            m_db.m_markReadAt = m_db.fileDataVersion();
        return;
    }
    // A connection lost before the COMMIT took the transaction with it: the server undid it
    // (ensureLink throws, the destructor ends the transaction here).
    m_db.ensureLink();
    // A server ends a transaction in which a statement failed at its first failure, and
    // answers COMMIT with a rollback that is no error: that is said, not taken as success.
    if (m_db.m_failedInTransaction) {
        rollback();
        throw DbError(QStringLiteral("事务中有语句失败，全部已撤销"), SQLITE_ABORT);
    }
    try {
        m_db.execScript(QStringLiteral("COMMIT"));
    } catch (const DbLost& e) {
        // Lost on the COMMIT's way: whether the server committed is not known.
        m_open = false;
        m_db.m_inTransaction = false;
        throw DbLost(DbLost::Cut::Commit, e.message(), e.state());
    }
    m_open = false;
    m_db.m_inTransaction = false;
}

void Transaction::rollback()
{
    if (!m_open)
        return;
    m_open = false;
    m_db.m_inTransaction = false;
    if (m_db.engine() == Engine::Postgres) {
        // A server whose connection was lost has undone the transaction with the session.
        if (m_db.serverLost() || !m_db.linkAlive())
            return;
        try {
            m_db.execScript(QStringLiteral("ROLLBACK"));
        } catch (const DbLost&) {
            // Lost on the way: undone all the same.
        }
    } else if (sqlite3_get_autocommit(m_db.raw()) == 0)
        m_db.execScript(QStringLiteral("ROLLBACK"));
}

ReadSnapshot::ReadSnapshot(Db& db) : m_db(db)
{
    if (db.m_inTransaction)
        throw DbError(QStringLiteral("事务不能嵌套"));
    if (db.engine() == Engine::Postgres)
        db.ensureLink();
    db.m_inTransaction = true;
    db.m_failedInTransaction = false;
    try {
        db.execScript(db.engine() == Engine::Postgres ? QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ, READ ONLY")
                                                      : QStringLiteral("BEGIN"));
    } catch (...) {
        db.m_inTransaction = false;
        throw;
    }
}

ReadSnapshot::~ReadSnapshot()
{
    m_db.m_inTransaction = false;
    try {
        if (m_db.engine() == Engine::Postgres) {
            if (!m_db.serverLost() && m_db.linkAlive())
                m_db.execScript(QStringLiteral("ROLLBACK"));
        } else if (sqlite3_get_autocommit(m_db.raw()) == 0) {
            m_db.execScript(QStringLiteral("ROLLBACK"));
        }
    } catch (...) {
        // Nothing was written: a view that cannot be ended here ends with the connection.
    }
}

QStringList FirstColumn(Db& db, const QString& sql)
{
    QStringList out;
    Query q(db, sql);
    q.exec();
    while (q.next())
        out << q.value(0).toString();
    return out;
}

QString NormalisedSql(const QString& sql)
{
    QString out;
    out.reserve(sql.size());
    const int n = int(sql.size());
    bool blank = false;
    for (int i = 0; i < n; ++i) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            blank = true;
            continue;
        }
        if (blank && !out.isEmpty())
            out += u' ';
        blank = false;
        if (c == u'\'' || c == u'"') {
            // Quoted text as it stands, doubled quotes included.
            int j = i + 1;
            while (j < n && !(sql[j] == c && !(j + 1 < n && sql[j + 1] == c)))
                j += sql[j] == c ? 2 : 1;
            out += QStringView(sql).mid(i, std::min(j + 1, n) - i);
            i = j;
            continue;
        }
        out += c.toLower();
    }
    while (out.endsWith(u';') || out.endsWith(u' '))
        out.chop(1);
    return out;
}

namespace {

// A server's object of a kind StoredSql names, as the catalogue of comments knows it: its
// oid and catalogue, or none.
std::optional<std::pair<qint64, QString>> serverObject(Db& db, const QString& type, const QString& name)
{
    Query q(db, type == QLatin1String("trigger")
                    ? QStringLiteral("select cast(oid as bigint) as o, 'pg_trigger' as c from pg_trigger "
                                     "where tgname=lower(:n) and not tgisinternal")
                : type == QLatin1String("function")
                    ? QStringLiteral("select cast(p.oid as bigint) as o, 'pg_proc' as c from pg_proc p join pg_namespace s "
                                     "on s.oid=p.pronamespace where s.nspname=current_schema() and p.proname=lower(:n) "
                                     "order by p.oid limit 1")
                    : QStringLiteral("select cast(c.oid as bigint) as o, 'pg_class' as c from pg_class c join pg_namespace s "
                                     "on s.oid=c.relnamespace where s.nspname=current_schema() and c.relname=lower(:n) "
                                     "and c.relkind=:k"));
    q.bind(QStringLiteral(":n"), name);
    if (type != QLatin1String("trigger") && type != QLatin1String("function"))
        q.bind(QStringLiteral(":k"), type == QLatin1String("view")    ? QStringLiteral("v")
                                     : type == QLatin1String("index") ? QStringLiteral("i")
                                                                      : QStringLiteral("r"));
    q.exec();
    if (!q.next())
        return std::nullopt;
    return std::pair{q.toInt64(QStringLiteral("o")), q.str(QStringLiteral("c"))};
}

}  // namespace

QString StoredSql(Db& db, const QString& type, const QString& name)
{
    if (db.engine() == Engine::Postgres) {
        const auto object = serverObject(db, type, name);
        if (!object)
            return {};
        // The statement's line, without the digest RecordedSql puts under it.
        return db.scalar(QStringLiteral("select coalesce(obj_description(cast(:o as oid), :c), '')"),
                         {{QStringLiteral(":o"), object->first}, {QStringLiteral(":c"), object->second}})
            .toString()
            .section(u'\n', 0, 0);
    }
    return NormalisedSql(db.scalar(QStringLiteral("select sql from sqlite_master where type=:t and name=:n"),
                                   {{QStringLiteral(":t"), type}, {QStringLiteral(":n"), name}})
                             .toString());
}

QString RecordedSql(const QString& create, const QString& digest)
{
    const QString statement = NormalisedSql(create);
    return digest.isEmpty() ? statement : statement + u'\n' + digest;
}

QString ServerDigestSql(const QString& type, const QString& oid)
{
    if (type == QLatin1String("view"))
        return QStringLiteral("md5(pg_get_viewdef(%1))").arg(oid);
    if (type == QLatin1String("trigger"))
        return QStringLiteral("md5(pg_get_triggerdef(%1))").arg(oid);
    if (type == QLatin1String("function"))
        return QStringLiteral("md5(pg_get_functiondef(%1))").arg(oid);
    return {};
}

void RecordStoredSql(Db& db, const QString& type, const QString& name, const QString& create)
{
    if (db.engine() != Engine::Postgres)
        return;
    const auto object = serverObject(db, type, name);
    if (!object)
        throw DbError(QStringLiteral("没有%1 %2")
                          .arg(type == QLatin1String("trigger")    ? QStringLiteral("触发器")
                               : type == QLatin1String("function") ? QStringLiteral("函数")
                               : type == QLatin1String("view")     ? QStringLiteral("视图")
                                                                   : QStringLiteral("对象"),
                               name));
    QString target = type + u' ' + name;
    if (type == QLatin1String("trigger")) {
        const QVariant table = db.scalar(QStringLiteral("select cast(cast(tgrelid as regclass) as text) from pg_trigger where oid=cast(:o as oid)"),
                                         {{QStringLiteral(":o"), object->first}});
        target += QStringLiteral(" on ") + table.toString();
    } else if (type == QLatin1String("function")) {
        // A function is named with its argument types.
        target = QStringLiteral("function ") +
                 db.scalar(QStringLiteral("select cast(cast(cast(:o as oid) as regprocedure) as text)"),
                           {{QStringLiteral(":o"), object->first}})
                     .toString();
    }
    // What the server made of the statement, read back now.
    const QString digestSql = ServerDigestSql(type, QStringLiteral("cast(:o as oid)"));
    const QString digest =
        digestSql.isEmpty() ? QString()
                            : db.scalar(QStringLiteral("select ") + digestSql, {{QStringLiteral(":o"), object->first}}).toString();
    // A comment takes no parameter: the program's own text, its quotes doubled.
    QString text = RecordedSql(create, digest);
    text.replace(u'\'', QStringLiteral("''"));
    db.execScript(QStringLiteral("comment on %1 is '%2'").arg(target, text));
}

void RequireTransaction(const Db& db, const QString& step)
{
    if (!db.inTransaction())
        throw DbError(QStringLiteral("%1 必须在过账事务中执行").arg(step));
}

QString InList(const QString& prefix, const QStringList& values, Params& params)
{
    if (values.isEmpty())
        return QStringLiteral("(null)");
    QStringList names;
    for (int i = 0; i < values.size(); ++i) {
        names << prefix + QString::number(i);
        params.append({names.last(), values[i]});
    }
    return u'(' + names.join(u',') + u')';
}

}  // namespace syt
