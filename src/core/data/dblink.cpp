// A server's connection that went away (db.h: serverLost, reconnect, setServerWatch): found
// before a statement without a round trip, or by the connection's socket while the program
// waits for the user; tried again beside the program's thread (core/data/serverprobe.h), so
// that no window waits for a server, or its name server, that does not answer; mended with the
// session's settings and the program's open mark once a try is let in, at the address it got
// in at (not while a restore has the shop closed, and a shop restored meanwhile refuses the
// program's writes), never inside a transaction, whose work the server has undone. A statement
// meanwhile is told the cause the last try found. A file's connection is never lost.
#include "core/data/db.h"

#include "core/data/dbparts.h"
#include "core/data/failurekind.h"
#include "core/data/openmarks.h"
#include "core/data/restoremark.h"
#include "core/data/serverprobe.h"

#include <QSocketNotifier>
#include <QSqlDriver>
#include <QThread>
#include <QTimer>
#include <fcntl.h>
#include <libpq-fe.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

namespace syt {

namespace {

PGconn* connOf(const QSqlDatabase& db)
{
    if (!db.isValid() || !db.driver())
        return nullptr;
    const QVariant h = db.driver()->handle();
    if (!h.isValid() || (qstrcmp(h.typeName(), "PGconn*") != 0 && qstrcmp(h.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn* const*>(h.constData());
}

}  // namespace

DbLost::DbLost(Cut cut, const QString& detail, const QString& state, LinkCause cause)
    : DbError(detail, SQLITE_IOERR, state), m_cut(cut), m_cause(cause)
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
    return ServerAwayText(m_cause);
}

void* Db::pgconn() const
{
    return m_engine == Engine::Postgres ? connOf(handle()) : nullptr;
}

bool Db::linkAlive(bool* timedOut) const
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
        // The system ended it itself: keepalives or data left unanswered are a silent server.
        if ((p.revents & POLLERR) && timedOut) {
            int error = 0;
            socklen_t size = sizeof error;
            if (::getsockopt(p.fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == ETIMEDOUT)
                *timedOut = true;
        }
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
    bool timedOut = false;
    if (!m_serverLost && linkAlive(&timedOut))
        return;
    if (m_path.isEmpty() && !handle().isOpen())
        throw DbError(QStringLiteral("数据库未连接"));
    markLost(timedOut);
    // Inside a transaction the server has undone what the transaction wrote: nothing to mend.
    if (m_inTransaction)
        throw DbLost(DbLost::Cut::Transaction, QStringLiteral("the connection to the server was lost inside a transaction"));
    if (m_path.isEmpty() || !mend())
        throw DbLost(DbLost::Cut::Nothing, QStringLiteral("the server cannot be reached again: %1").arg(m_linkError), QString(),
                     serverLostCause());
}

LinkCause Db::serverLostCause() const
{
    return m_serverLost && m_probe ? m_probe->finding().cause : LinkCause::Unknown;
}

namespace {

// A try's libpq keywords: the connection's own, as connectServer gives them to the driver.
std::vector<std::pair<QByteArray, QByteArray>> probeParams(const ServerAddress& a, const ServerLimits& limits)
{
    return {
        {"host", a.host.toUtf8()},
        {"port", QByteArray::number(a.port)},
        {"dbname", a.database.toUtf8()},
        {"user", a.user.toUtf8()},
        {"application_name", "shiyuntong"},
        {"tcp_user_timeout", QByteArray::number(limits.sendTimeoutMs)},
    };
}

}  // namespace

ServerReach ReachServer(const QString& address)
{
    const std::optional<ServerAddress> a = ServerAddress::parse(address);
    if (!a)
        return {false, {}, QStringLiteral("数据库服务器地址不正确: %1").arg(address)};
    ServerProbe::Timing timing;
    timing.tryMs = timing.lookupGraceMs = dbparts::kConnectTimeoutS * 1000;
    // One try: the probe ends with this function, before a second would begin.
    timing.pauseMs = timing.refusedPauseMs = timing.loginRefusedPauseMs = timing.tryMs;
    ServerProbe probe(probeParams(*a, ServerLimits{}), timing, -1, {});
    const ServerProbe::Finding f = probe.nextFinding(2 * timing.tryMs);
    if (f.reach == ServerProbe::Reach::Answered)
        return {true, f.hostaddr, {}};
    const QString why = f.reach == ServerProbe::Reach::None ? QStringLiteral("the name server did not answer within %1 ms").arg(timing.lookupGraceMs)
                                                            : f.why;
    return {false, {}, QStringLiteral("无法连接数据库服务器 %1:%2（%3）").arg(a->host).arg(a->port).arg(why)};
}

void Db::startProbe(bool silent)
{
    m_probe.reset();
    const std::optional<ServerAddress> a = ServerAddress::parse(m_path);
    if (m_engine != Engine::Postgres || !a)
        return;
    if (m_wake[0] < 0 && ::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0)
        m_wake[0] = m_wake[1] = -1;
    ServerProbe::Timing timing;
    timing.tryMs = dbparts::kProbeTryMs;
    timing.pauseMs = dbparts::kProbePauseMs;
    timing.refusedPauseMs = dbparts::kProbeRefusedPauseMs;
    timing.loginRefusedPauseMs = dbparts::kProbeLoginRefusedPauseMs;
    timing.lookupGraceMs = dbparts::kProbeLookupGraceMs;
    ServerProbe::Finding known;
    if (silent)
        known = {ServerProbe::Reach::Silent, LinkCause::NoAnswer, QStringLiteral("no answer to the last statement"), {}};
    m_probe = std::make_unique<ServerProbe>(probeParams(*a, m_limits), timing, m_wake[1], known);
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
    // A server that did not answer the last try is not waited for, nor one that refused it
    // for a reason of its own (a password, a database gone, a server full): the probe tries
    // again at its own pace, whatever the statements meanwhile. One that said it is down (it
    // restarts) or has not been tried yet gets the next try's time.
    ServerProbe::Finding found = m_probe->finding();
    if (found.reach == ServerProbe::Reach::None ||
        (found.reach == ServerProbe::Reach::Refused && found.cause == LinkCause::ServerDown))
        found = m_probe->nextFinding(dbparts::kProbeTryMs + dbparts::kProbeTryMs / 2);
    if (found.reach != ServerProbe::Reach::Answered) {
        m_linkError = found.why;
        return false;
    }
    // Let in a moment ago: the driver's own connection, on this thread, is let in as soon, at
    // the address the probe got in at (no name looked up here).
    m_reconnecting = true;
    const bool up = openAgain(found.hostaddr);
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

bool Db::openAgain(const QByteArray& hostaddr)
{
    try {
        connectServer(m_path, 2, hostaddr);
        // Settings and the open mark on the new session; a failure here is one more try, and
        // so is a shop closed by a restore. A shop restored since takes no write of this one.
        m_serverLost = false;
        if (m_serverMarked && !MarkServerOpen(*this))
            throw ShopRestoring();
        readRestoreMark();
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
        bool timedOut = false;
        if (!m_inTransaction && !linkAlive(&timedOut))
            markLost(timedOut);
    });
    m_socketWatch.reset(n);
}

}  // namespace syt
