#pragma once
// A throw-away PostgreSQL server for the tests (support/pg_cluster.h): made when a test
// program first asks for it, listening on a unix socket in its folder only (and on a free
// TCP port of 127.0.0.1 where a test asks for one), stopped and removed when the program
// ends, and stopped by the system when the program dies. One per test program.
//
// The tests run on it when SYT_TEST_SERVER is set (ctest runs the core programs a second
// time so, their names ending in OnPg): TempShop then makes each test's shop as a database
// of its own, copied from a fresh shop made once per program.

#include <QSqlDatabase>
#include <QString>
#include <memory>

namespace syt::test {

class ThrowAwayCluster;

// Whether this run puts the tests' shops on the server.
bool OnServer();

class PgServer {
public:
    // The program's server, started at the first call. Throws std::runtime_error when it
    // cannot start.
    static PgServer& instance();

    // The address of a database on the server (Db::ConnectDatabase's form).
    QString address(const QString& database) const;
    // The same over TCP on 127.0.0.1 (the port is opened at the first call).
    QString tcpAddress(const QString& database);
    // Runs one statement on the server's maintenance database (create, drop).
    void admin(const QString& sql) const;
    // A new database copied from a template database; dropped by drop().
    void copyDatabase(const QString& name, const QString& from) const;
    void drop(const QString& name) const;
    // A new empty database made as a shop's database is made (template0, UTF8, C.UTF-8).
    void createEmpty(const QString& name) const;
    // An open QPSQL connection to database as the server's user under connectionName;
    // throws std::runtime_error when it cannot open. Remove it before the program ends.
    QSqlDatabase connect(const QString& database, const QString& connectionName) const;

    // A server that goes away under the programs connected to it: stopped as pg_ctl stop
    // -m fast (every session told and ended) or -m immediate (the processes quit at once, the
    // next start recovers), and started again on the same folder, socket and port. Each
    // returns once the server is down, or accepts connections again.
    enum class Shutdown { Fast, Immediate };
    void shutDown(Shutdown how);
    void startAgain();
    void restart(Shutdown how)
    {
        shutDown(how);
        startAgain();
    }
    // Ends the server process of one connection (pg_terminate_backend) and returns once it
    // is gone.
    void terminate(qint64 backendPid) const;

    QString socketDir() const { return m_dir; }
    QString user() const { return QStringLiteral("syt"); }  // ThrowAwayCluster::user()

    ~PgServer();

private:
    PgServer();
    void start(bool tcp);
    void stop();
    std::unique_ptr<ThrowAwayCluster> m_cluster;
    QString m_dir;
    qint64 m_pid = 0;
    int m_tcpPort = 0;
};

}  // namespace syt::test
