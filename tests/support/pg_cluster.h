#pragma once
// A throw-away PostgreSQL 15 cluster for tests: initdb in a temp folder and a server that
// listens on a unix socket in that folder only (no TCP), without fsync; stopped and removed
// with the object. PostgreSQL refuses to run as root: a test run as root runs both as the
// user postgres.

#include <QProcess>
#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace syt::test {

class PgCluster {
public:
    // Starts the cluster; ok() tells whether it runs, error() why not.
    PgCluster();
    ~PgCluster();
    PgCluster(const PgCluster&) = delete;
    PgCluster& operator=(const PgCluster&) = delete;

    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    QString socketDir() const;
    static constexpr int kPort = 5432;

    // Creates database name as a shop's database is created (core/data/pgschema.h: template0,
    // UTF8, C.UTF-8) and returns an open QPSQL connection to it under connectionName; an
    // invalid one (and error() set) on failure. Remove the connection before the cluster goes.
    QSqlDatabase createShopDatabase(const QString& name, const QString& connectionName);
    // An open QPSQL connection to database as the cluster's superuser.
    QSqlDatabase connect(const QString& database, const QString& connectionName);

private:
    bool run(const QString& program, const QStringList& args);
    void setUser(QProcess& p) const;
    void stop();

    std::unique_ptr<QTemporaryDir> m_dir;
    QProcess m_server;
    QString m_error;
    int m_uid = -1;  // the user the cluster runs as, -1 for this process's own
    int m_gid = -1;
};

}  // namespace syt::test
