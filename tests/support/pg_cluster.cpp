#include "support/pg_cluster.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace syt::test {

namespace {

const QString kBin = QStringLiteral("/usr/lib/postgresql/15/bin/");

QString tail(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = f.readAll();
    return QString::fromUtf8(all.right(2000));
}

}  // namespace

PgCluster::PgCluster() : m_dir(std::make_unique<QTemporaryDir>())
{
    if (!m_dir->isValid()) {
        m_error = QStringLiteral("no temp folder");
        return;
    }
    if (!QFile::exists(kBin + QStringLiteral("initdb"))) {
        m_error = QStringLiteral("PostgreSQL 15 is not installed (scripts/deps.sh installs it)");
        return;
    }
    if (geteuid() == 0) {
        const passwd* pw = getpwnam("postgres");
        if (!pw) {
            m_error = QStringLiteral("no user postgres to run the server as");
            return;
        }
        m_uid = int(pw->pw_uid);
        m_gid = int(pw->pw_gid);
        if (chown(QFile::encodeName(m_dir->path()).constData(), pw->pw_uid, pw->pw_gid) != 0) {
            m_error = QStringLiteral("cannot hand the temp folder to postgres");
            return;
        }
    }
    const QString data = m_dir->filePath(QStringLiteral("data"));
    if (!run(kBin + QStringLiteral("initdb"), {QStringLiteral("-D"), data, QStringLiteral("-U"), QStringLiteral("postgres"),
                                              QStringLiteral("-A"), QStringLiteral("trust"), QStringLiteral("-E"),
                                              QStringLiteral("UTF8"), QStringLiteral("--locale=C.UTF-8"),
                                              QStringLiteral("--no-sync")}))
        return;
    const QString log = m_dir->filePath(QStringLiteral("server.log"));
    m_server.setProgram(kBin + QStringLiteral("postgres"));
    m_server.setArguments({QStringLiteral("-D"), data, QStringLiteral("-F"), QStringLiteral("-k"), m_dir->path(),
                           QStringLiteral("-p"), QString::number(kPort), QStringLiteral("-c"),
                           QStringLiteral("listen_addresses="), QStringLiteral("-c"), QStringLiteral("shared_buffers=16MB")});
    m_server.setWorkingDirectory(m_dir->path());
    m_server.setStandardOutputFile(log);
    m_server.setStandardErrorFile(log);
    setUser(m_server);
    m_server.start();
    if (!m_server.waitForStarted(10000)) {
        m_error = QStringLiteral("postgres did not start: ") + m_server.errorString();
        return;
    }
    // Ready once it takes a connection.
    const QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
        {
            QSqlDatabase db = connect(QStringLiteral("postgres"), QStringLiteral("pg-cluster-probe"));
            const bool open = db.isOpen();
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("pg-cluster-probe"));
            if (open)
                return;
        }
        if (m_server.state() == QProcess::NotRunning)
            break;
        QThread::msleep(100);
    }
    m_error = QStringLiteral("postgres did not take connections:\n") + tail(log);
    stop();
}

PgCluster::~PgCluster()
{
    stop();
}

QString PgCluster::socketDir() const
{
    return m_dir->path();
}

void PgCluster::setUser(QProcess& p) const
{
    const bool asRoot = m_uid >= 0;
    const uid_t uid = uid_t(m_uid);
    const gid_t gid = gid_t(m_gid);
    p.setChildProcessModifier([asRoot, uid, gid] {
        if (asRoot && (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0))
            _exit(126);
        // A test that dies (a crash, a killed run) takes its server with it: a fast shutdown.
        // Set after the change of user, which clears it.
        prctl(PR_SET_PDEATHSIG, SIGINT);
    });
}

bool PgCluster::run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.setProgram(program);
    p.setArguments(args);
    p.setWorkingDirectory(m_dir->path());
    p.setProcessChannelMode(QProcess::MergedChannels);
    setUser(p);
    p.start();
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        m_error = program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(p.readAll());
        return false;
    }
    return true;
}

void PgCluster::stop()
{
    if (m_server.state() == QProcess::NotRunning)
        return;
    // Fast shutdown: open sessions are ended, nothing is written to keep.
    ::kill(pid_t(m_server.processId()), SIGINT);
    if (!m_server.waitForFinished(30000)) {
        m_server.kill();
        m_server.waitForFinished(5000);
    }
}

QSqlDatabase PgCluster::connect(const QString& database, const QString& connectionName)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
    db.setHostName(m_dir->path());
    db.setPort(kPort);
    db.setUserName(QStringLiteral("postgres"));
    db.setDatabaseName(database);
    db.open();
    return db;
}

QSqlDatabase PgCluster::createShopDatabase(const QString& name, const QString& connectionName)
{
    const QString admin = connectionName + QStringLiteral("-admin");
    {
        QSqlDatabase db = connect(QStringLiteral("postgres"), admin);
        QSqlQuery q(db);
        if (!db.isOpen() || !q.exec(QStringLiteral("create database %1 template template0 encoding 'UTF8' "
                                                   "lc_collate 'C.UTF-8' lc_ctype 'C.UTF-8'")
                                        .arg(name)))
            m_error = QStringLiteral("create database failed: ") + (db.isOpen() ? q.lastError() : db.lastError()).text();
    }
    QSqlDatabase::removeDatabase(admin);
    if (!m_error.isEmpty())
        return {};
    QSqlDatabase db = connect(name, connectionName);
    if (!db.isOpen())
        m_error = QStringLiteral("cannot connect to ") + name + QStringLiteral(": ") + db.lastError().text();
    return db;
}

}  // namespace syt::test
