#include "support/pg_cluster.h"

#include "support/waits.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <libpq-fe.h>
#include <pwd.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace syt::test {

namespace {

const char* const kBin = "/usr/lib/postgresql/15/bin/";

[[noreturn]] void fail(const QString& what)
{
    throw std::runtime_error(what.toStdString());
}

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
        fail(QStringLiteral("PostgreSQL refuses to run as root and there is no user postgres"));
    r.uid = pw->pw_uid;
    r.gid = pw->pw_gid;
    r.change = true;
    return r;
}

// Starts a server program as that user, its output appended to log; it gets SIGTERM when
// this program dies (set after the change of user, which clears it).
pid_t spawn(const RunAs& as, const QStringList& args, const QString& log)
{
    std::vector<QByteArray> bytes;
    for (const QString& a : args)
        bytes.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    const QByteArray logPath = log.toLocal8Bit();
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0)
        fail(QStringLiteral("cannot start %1").arg(args.first()));
    if (pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        const int fd = open(logPath.constData(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
            close(fd);
        }
        if (as.change) {
            setgroups(0, nullptr);
            if (setgid(as.gid) != 0 || setuid(as.uid) != 0)
                _exit(127);
        }
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(126);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

bool alive(pid_t pid)
{
    return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM);
}

// Folders of earlier runs that died before removing theirs: the owner's pid is in the folder.
void removeOrphans(const QString& prefix)
{
    const QDir tmp(QFileInfo(prefix).path());
    for (const QString& name : tmp.entryList({QFileInfo(prefix).fileName() + u'*'}, QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString dir = tmp.filePath(name);
        QFile owner(dir + QStringLiteral("/owner.pid"));
        if (!owner.open(QIODevice::ReadOnly))
            continue;
        const pid_t pid = pid_t(owner.readAll().trimmed().toInt());
        QFile server(dir + QStringLiteral("/data/postmaster.pid"));
        pid_t postmaster = 0;
        if (server.open(QIODevice::ReadOnly))
            postmaster = pid_t(server.readLine().trimmed().toInt());
        if (!alive(pid) && !alive(postmaster))
            QDir(dir).removeRecursively();
    }
}

}  // namespace

ThrowAwayCluster::ThrowAwayCluster(const QString& folderPrefix)
{
    removeOrphans(folderPrefix);
    QByteArray tmpl = (folderPrefix + QStringLiteral("XXXXXX")).toLocal8Bit();
    if (!mkdtemp(tmpl.data()))
        fail(QStringLiteral("no temp folder for the server"));
    m_dir = QString::fromLocal8Bit(tmpl);
    // Written whole under another name first: another program's look for orphans that read it
    // half written (empty: no owner alive) would remove the folder being made.
    QFile owner(m_dir + QStringLiteral("/owner.pid.new"));
    if (owner.open(QIODevice::WriteOnly))
        owner.write(QByteArray::number(qint64(getpid())));
    owner.close();
    QFile::rename(owner.fileName(), m_dir + QStringLiteral("/owner.pid"));
    const RunAs as = runAs();
    if (as.change && chown(tmpl.constData(), as.uid, as.gid) != 0)
        fail(QStringLiteral("cannot give the server's folder to the user postgres"));
    const pid_t init = spawn(as,
                             {QString::fromLatin1(kBin) + QStringLiteral("initdb"), QStringLiteral("-D"), m_dir + QStringLiteral("/data"),
                              QStringLiteral("-U"), user(), QStringLiteral("--auth=trust"), QStringLiteral("-E"), QStringLiteral("UTF8"),
                              QStringLiteral("--locale=C.UTF-8"), QStringLiteral("-N")},
                             logFile());
    int status = 0;
    if (waitpid(init, &status, 0) != init || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        fail(QStringLiteral("initdb failed; see %1").arg(logFile()));
}

ThrowAwayCluster::~ThrowAwayCluster()
{
    stop();
    QDir(m_dir).removeRecursively();
}

void ThrowAwayCluster::start(int port, bool tcp, const QStringList& settings, bool noDiskSyncs)
{
    stop();
    QStringList args{QString::fromLatin1(kBin) + QStringLiteral("postgres"), QStringLiteral("-D"), m_dir + QStringLiteral("/data"),
                     QStringLiteral("-k"), m_dir, QStringLiteral("-p"), QString::number(port), QStringLiteral("-c"),
                     tcp ? QStringLiteral("listen_addresses=127.0.0.1") : QStringLiteral("listen_addresses=")};
    if (noDiskSyncs)
        args << QStringLiteral("-F");
    for (const QString& s : settings)
        args << QStringLiteral("-c") << s;
    const pid_t pid = spawn(runAs(), args, logFile());
    m_pid = pid;
    m_port = port;
    // Until it answers on its socket, or ends: a start that fails ends at once.
    const QByteArray info = connInfo(QStringLiteral("postgres")).toUtf8();
    bool ended = false;
    const bool answered = WaitUntil([&] {
        int status = 0;
        ended = waitpid(pid, &status, WNOHANG) == pid;
        return ended || PQping(info.constData()) == PQPING_OK;
    });
    if (ended) {
        m_pid = 0;
        fail(QStringLiteral("the server ended as it started; see %1").arg(logFile()));
    }
    if (!answered)
        fail(QStringLiteral("the server did not answer within %1 minutes; see %2").arg(kHangGuardMs / 60000).arg(logFile()));
}

void ThrowAwayCluster::stop(Stop how)
{
    if (m_pid <= 0)
        return;
    const pid_t pid = pid_t(m_pid);
    m_pid = 0;
    ::kill(pid, how == Stop::Fast ? SIGINT : SIGQUIT);
    if (!WaitUntil([pid] { return waitpid(pid, nullptr, WNOHANG) != 0; })) {
        ::kill(pid, SIGKILL);  // the folder goes anyway
        waitpid(pid, nullptr, 0);
    }
}

QString ThrowAwayCluster::connInfo(const QString& database) const
{
    // A server of the tests' own, on its socket: it answers or refuses at once, and only a
    // hung one is waited for, up to the hang guard.
    return QStringLiteral("host=%1 port=%2 user=%3 dbname=%4 connect_timeout=%5")
        .arg(m_dir)
        .arg(m_port)
        .arg(user(), database)
        .arg(kHangGuardMs / 1000);
}

}  // namespace syt::test
