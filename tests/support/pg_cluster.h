#pragma once
// A throw-away PostgreSQL 15 cluster, for the tests (support/pg_server.h) and the benchmarks
// (bench/gen/server.h) alike: made with initdb in a new folder, its server listening on a
// unix socket in that folder (and on 127.0.0.1 when asked), stopped and removed with this
// object, and ended by the system when the program that made it dies. PostgreSQL refuses to
// run as root: as root its programs run as the user postgres. Folders that a program which
// died left behind (of the same prefix) are removed when the next one is made.

#include <QString>
#include <QStringList>

namespace syt::test {

class ThrowAwayCluster {
public:
    // The superuser initdb makes, with trust on the socket and 127.0.0.1.
    static QString user() { return QStringLiteral("syt"); }

    // A new folder prefix + "XXXXXX", and a cluster in it (UTF8, C.UTF-8, no disk syncs while
    // it is made). Throws std::runtime_error, with the log's name, when it cannot.
    explicit ThrowAwayCluster(const QString& folderPrefix);
    ~ThrowAwayCluster();
    ThrowAwayCluster(const ThrowAwayCluster&) = delete;
    ThrowAwayCluster& operator=(const ThrowAwayCluster&) = delete;

    // Starts the server on port with the settings (each a "name=value" for -c); on 127.0.0.1
    // too when tcp. Returns once it answers; throws std::runtime_error when it ends first or
    // does not answer within the hang guard.
    void start(int port, bool tcp, const QStringList& settings = {}, bool noDiskSyncs = false);
    // Fast shutdown (connections ended, then the server) or immediate (the server quits at
    // once, as in a crash; the next start recovers); returns once the server has ended.
    // Nothing when it is not running.
    enum class Stop { Fast, Immediate };
    void stop(Stop how = Stop::Fast);

    QString dir() const { return m_dir; }
    QString logFile() const { return m_dir + QStringLiteral("/server.log"); }
    qint64 pid() const { return m_pid; }
    int port() const { return m_port; }
    // libpq's connection string for a database of the running server, on its socket.
    QString connInfo(const QString& database) const;

private:
    QString m_dir;
    qint64 m_pid = 0;
    int m_port = 0;
};

}  // namespace syt::test
