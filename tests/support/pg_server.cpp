#include "support/pg_server.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QThread>
#include <csignal>
#include <grp.h>
#include <pwd.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace syt::test {

namespace {

const QString kBin = QStringLiteral("/usr/lib/postgresql/15/bin/");

// The user the server runs as: postgres when this program runs as root.
struct RunAs {
    uid_t uid = 0;
    gid_t gid = 0;
    bool change = false;
};

RunAs runAs()
{
    RunAs r;
    if (geteuid() != 0)
        return r;
    const passwd* pw = getpwnam("postgres");
    if (!pw)
        throw std::runtime_error("PostgreSQL refuses to run as root and there is no user postgres");
    r.uid = pw->pw_uid;
    r.gid = pw->pw_gid;
    r.change = true;
    return r;
}

// Runs a server program as that user; the child ends when this program ends.
void prepare(QProcess& p, const RunAs& as)
{
    p.setChildProcessModifier([as] {
        if (as.change) {
            setgroups(0, nullptr);
            if (setgid(as.gid) != 0 || setuid(as.uid) != 0)
                _exit(127);
        }
        prctl(PR_SET_PDEATHSIG, SIGTERM);
    });
    p.setProcessChannelMode(QProcess::MergedChannels);
}

void chownTree(const QString& dir, const RunAs& as)
{
    if (as.change && chown(dir.toLocal8Bit().constData(), as.uid, as.gid) != 0)
        throw std::runtime_error("cannot give the server's folder to the user postgres");
}

int freePort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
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
{
    // Not under /tmp/<QTemporaryDir> of the test: its folder must outlive every TempShop.
    char tmpl[] = "/tmp/syt-pg-XXXXXX";
    if (!mkdtemp(tmpl))
        throw std::runtime_error("no temp folder for the server");
    m_dir = QString::fromLocal8Bit(tmpl);
    const RunAs as = runAs();
    chownTree(m_dir, as);
    QProcess init;
    prepare(init, as);
    init.start(kBin + QStringLiteral("initdb"), {QStringLiteral("-D"), m_dir + QStringLiteral("/data"), QStringLiteral("-U"), user(),
                                                  QStringLiteral("--auth=trust"), QStringLiteral("-E"), QStringLiteral("UTF8"),
                                                  QStringLiteral("--locale=C.UTF-8"), QStringLiteral("-N")});
    if (!init.waitForFinished(120000) || init.exitCode() != 0)
        throw std::runtime_error("initdb failed: " + init.readAll().toStdString());
    start(false);
}

void PgServer::start(bool tcp)
{
    const RunAs as = runAs();
    if (tcp && m_tcpPort == 0)
        m_tcpPort = freePort();
    QStringList args{QStringLiteral("-D"), m_dir + QStringLiteral("/data"), QStringLiteral("-k"), m_dir, QStringLiteral("-F"),
                     QStringLiteral("-c"), tcp ? QStringLiteral("listen_addresses=127.0.0.1") : QStringLiteral("listen_addresses="),
                     QStringLiteral("-p"), QString::number(tcp ? m_tcpPort : 5432), QStringLiteral("-c"),
                     QStringLiteral("full_page_writes=off"), QStringLiteral("-c"), QStringLiteral("synchronous_commit=off"),
                     QStringLiteral("-c"), QStringLiteral("max_connections=200")};
    auto* p = new QProcess;  // lives as long as the server; the server dies with this program
    prepare(*p, as);
    p->setStandardOutputFile(m_dir + QStringLiteral("/server.log"), QIODevice::Append);
    p->start(kBin + QStringLiteral("postgres"), args);
    if (!p->waitForStarted(10000))
        throw std::runtime_error("postgres did not start");
    m_pid = p->processId();
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 60000) {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("pg-ready"));
            db.setHostName(m_dir);
            db.setPort(tcp ? m_tcpPort : 5432);
            db.setUserName(user());
            db.setDatabaseName(QStringLiteral("postgres"));
            const bool up = db.open();
            db.close();
            if (up)
                break;
        }
        QSqlDatabase::removeDatabase(QStringLiteral("pg-ready"));
        QThread::msleep(50);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("pg-ready"));
}

void PgServer::stop()
{
    if (m_pid <= 0)
        return;
    ::kill(pid_t(m_pid), SIGINT);  // fast shutdown
    for (int i = 0; i < 200 && ::kill(pid_t(m_pid), 0) == 0; ++i) {
        waitpid(pid_t(m_pid), nullptr, WNOHANG);
        QThread::msleep(25);
    }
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
    // SIGINT is the fast shutdown, SIGQUIT the immediate one.
    ::kill(pid_t(m_pid), how == Shutdown::Fast ? SIGINT : SIGQUIT);
    // The next start needs the folder free: wait as long as it takes (the test's hang guard
    // ends a server that never stops).
    while (::kill(pid_t(m_pid), 0) == 0) {
        waitpid(pid_t(m_pid), nullptr, WNOHANG);
        QThread::msleep(10);
    }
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

PgServer::~PgServer()
{
    stop();
    QDir(m_dir).removeRecursively();
}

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
