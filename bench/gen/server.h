#pragma once
// The benchmarks on a PostgreSQL server: a throw-away cluster the program starts itself
// (tests/support/pg_cluster.h, as the tests' server: initdb in a folder of $TMPDIR, listening
// on a unix socket in that folder only), stopped when the program ends and by the system when
// the program dies; and the generated shop copied into a database on it. The server keeps its
// defaults (fsync and synchronous commit on), as a shop's does.

#include "core/data/dialect.h"

#include <QString>
#include <memory>
#include <vector>

struct pg_conn;

namespace syt::test {
class ThrowAwayCluster;
}

namespace syt::bench {

// The engines the posting benchmarks run on: $SYT_BENCH_ENGINE "file" (the default), "pg"
// (the server) or "both".
std::vector<Engine> BenchEngines();
// "file" or "pg".
const char* EngineName(Engine e);

class PgCluster {
public:
    // The program's cluster, made and started at the first call; exits the program with the
    // reason when it cannot.
    static PgCluster& instance();

    // A database's address in Db::ConnectDatabase's form.
    QString address(const QString& database) const;
    // A libpq connection to a database of the cluster; exits the program when it cannot.
    pg_conn* connect(const QString& database) const;
    // One statement on the maintenance database; exits the program when it fails.
    void admin(const QString& sql) const;
    // A database copied from another one, to which nobody may be connected.
    void copyDatabase(const QString& name, const QString& from) const;
    void drop(const QString& name) const;

    ~PgCluster();
    PgCluster(const PgCluster&) = delete;
    PgCluster& operator=(const PgCluster&) = delete;

private:
    PgCluster();
    std::unique_ptr<test::ThrowAwayCluster> m_cluster;
};

// The shop file's rows in a database of the cluster, made anew: the schema by
// Db::CreateDatabase, then every table's rows copied (the triggers off, so that the kept
// totals are the file's), each identity column's sequence set past the copied keys as the
// file's would go on, and the database analysed. A file of a release before the database
// recorded its generation (no t_schema_state) or had the writers' rule (core/data/writerguard.h)
// leaves the copy without them too, as that release's server held its shop. Returns its address.
QString ServerCopyOfShop(const QString& file, const QString& database);

// A copy of the shared benchmark shop for postings to change: <name>.db beside it on a file,
// or the database <name> on the cluster. Returns the file's path or the database's address.
QString PostingShopCopy(Engine e, const QString& name);

}  // namespace syt::bench
