#include "support/pg_server.h"

#include "core/data/writerguard.h"
#include "support/pg_cluster.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <stdexcept>

namespace syt::test {

namespace {

// A port below the range the system hands out to connections (ip_local_port_range starts at
// 32768), so that no connection of a test running beside this one takes it between its choice
// and the server's start, as a port the system handed out once could be; each test program
// starts at a place of its own in that range.
int freePort()
{
    constexpr int kFirst = 20000;
    constexpr int kCount = 12000;
    static int next = kFirst + int((QCoreApplication::applicationPid() * 7919) % kCount);
    for (int tried = 0; tried < kCount; ++tried) {
        const int port = next;
        next = kFirst + (next - kFirst + 1) % kCount;
        QTcpServer s;
        if (s.listen(QHostAddress::LocalHost, quint16(port)))
            return port;
    }
    throw std::runtime_error("no free port for the test's server");
}

}  // namespace

bool OnServer()
{
    return qEnvironmentVariableIsSet("SYT_TEST_SERVER");
}

PgServer& PgServer::instance()
{
    static PgServer server;
    return server;
}

PgServer::PgServer()
    // Not under /tmp/<QTemporaryDir> of the test: its folder must outlive every TempShop.
    : m_cluster(std::make_unique<ThrowAwayCluster>(QStringLiteral("/tmp/syt-pg-")))
{
    m_dir = m_cluster->dir();
    start(false);
}

void PgServer::start(bool tcp)
{
    if (tcp && m_tcpPort == 0)
        m_tcpPort = freePort();
    // Throw-away data: no disk syncs.
    m_cluster->start(tcp ? m_tcpPort : 5432, tcp,
                     {QStringLiteral("full_page_writes=off"), QStringLiteral("synchronous_commit=off"),
                      QStringLiteral("max_connections=200")},
                     true);
    m_pid = m_cluster->pid();
}

void PgServer::stop()
{
    m_cluster->stop();
    m_pid = 0;
}

void PgServer::shutDown(Shutdown how)
{
    if (m_pid <= 0)
        return;
    // This server commits without waiting for the disk: what a shop's server would have kept
    // through a crash is written out first.
    if (how == Shutdown::Immediate)
        admin(QStringLiteral("checkpoint"));
    m_cluster->stop(how == Shutdown::Fast ? ThrowAwayCluster::Stop::Fast : ThrowAwayCluster::Stop::Immediate);
    m_pid = 0;
}

void PgServer::startAgain()
{
    if (m_pid <= 0)
        start(m_tcpPort > 0);
}

void PgServer::terminate(qint64 backendPid) const
{
    // With a time-out the call returns once the process has ended, not when it was told to.
    admin(QStringLiteral("select pg_terminate_backend(%1, 60000)").arg(backendPid));
}

PgServer::~PgServer() = default;

QString PgServer::address(const QString& database) const
{
    return QStringLiteral("postgresql://%1@/%2?host=%3&port=%4").arg(user(), database, m_dir).arg(m_tcpPort > 0 ? m_tcpPort : 5432);
}

QString PgServer::tcpAddress(const QString& database)
{
    if (m_tcpPort == 0) {
        stop();
        start(true);
    }
    return QStringLiteral("postgresql://%1@127.0.0.1:%2/%3").arg(user()).arg(m_tcpPort).arg(database);
}

QSqlDatabase PgServer::connect(const QString& database, const QString& connectionName) const
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
    db.setHostName(m_dir);
    db.setPort(m_tcpPort > 0 ? m_tcpPort : 5432);
    db.setUserName(user());
    db.setDatabaseName(database);
    if (!db.open())
        throw std::runtime_error("cannot reach the test server: " + db.lastError().text().toStdString());
    // It writes the shop's tables as the program does: of this build's generation.
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("set %1 = '%2'").arg(WriterGenerationSetting(), WriterGenerationValue())))
        throw std::runtime_error("cannot set the writers' generation: " + q.lastError().text().toStdString());
    return db;
}

void PgServer::createEmpty(const QString& name) const
{
    admin(QStringLiteral("create database \"%1\" template template0 encoding 'UTF8' lc_collate 'C.UTF-8' lc_ctype 'C.UTF-8'")
              .arg(name));
}

void PgServer::admin(const QString& sql) const
{
    {
        QSqlDatabase db = connect(QStringLiteral("postgres"), QStringLiteral("pg-admin"));
        QSqlQuery q(db);
        if (!q.exec(sql))
            throw std::runtime_error(sql.toStdString() + ": " + q.lastError().text().toStdString());
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("pg-admin"));
}

void PgServer::copyDatabase(const QString& name, const QString& from) const
{
    admin(QStringLiteral("create database \"%1\" template \"%2\"").arg(name, from));
}

void PgServer::drop(const QString& name) const
{
    admin(QStringLiteral("drop database if exists \"%1\" with (force)").arg(name));
}

}  // namespace syt::test
