#include "gen/server.h"
#include "gen/shopgen.h"

#include "core/data/db.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFile>
#include <QLocale>
#include <QStringList>
#include <QThread>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <libpq-fe.h>
#include <map>
#include <pwd.h>
#include <sqlite3.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace syt::bench {

namespace {

const char* const kBin = "/usr/lib/postgresql/15/bin/";
const char* const kUser = "syt";
// The cluster's folder: in $TMPDIR (a roomier or faster disk than /tmp), else /tmp.
QString folderPrefix()
{
    return QDir::tempPath() + QStringLiteral("/syt-bench-pg-");
}

[[noreturn]] void die(const QString& what)
{
    std::fprintf(stderr, "%s\n", qPrintable(what));
    std::exit(1);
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
        die(QStringLiteral("PostgreSQL refuses to run as root and there is no user postgres"));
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
        die(QStringLiteral("cannot start %1").arg(args.first()));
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
void removeOrphans()
{
    const QString prefix = folderPrefix();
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

QString connInfo(const QString& dir, const QString& database)
{
    return QStringLiteral("host=%1 port=5432 user=%2 dbname=%3 connect_timeout=5").arg(dir, QLatin1String(kUser), database);
}

void run(PGconn* c, const QString& sql)
{
    PGresult* r = PQexec(c, sql.toUtf8().constData());
    const ExecStatusType s = PQresultStatus(r);
    if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK) {
        const QString err = QString::fromUtf8(PQresultErrorMessage(r));
        PQclear(r);
        die(QStringLiteral("%1\n%2").arg(err.trimmed(), sql));
    }
    PQclear(r);
}

// Rows of a query as texts (NULL as a null QString).
std::vector<QStringList> rows(PGconn* c, const QString& sql)
{
    PGresult* r = PQexec(c, sql.toUtf8().constData());
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        const QString err = QString::fromUtf8(PQresultErrorMessage(r));
        PQclear(r);
        die(QStringLiteral("%1\n%2").arg(err.trimmed(), sql));
    }
    std::vector<QStringList> out;
    for (int i = 0; i < PQntuples(r); ++i) {
        QStringList row;
        for (int j = 0; j < PQnfields(r); ++j)
            row << (PQgetisnull(r, i, j) ? QString() : QString::fromUtf8(PQgetvalue(r, i, j)));
        out.push_back(row);
    }
    PQclear(r);
    return out;
}

// ---- the copy of a shop file

struct Column {
    QString name;
    enum Type { Integer, Real, Text, Bytes } type = Text;
};

QString quoted(const QString& name)
{
    return u'"' + name + u'"';
}

void appendEscaped(std::string& out, const char* s, int n)
{
    for (int i = 0; i < n; ++i) {
        const char c = s[i];
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
}

// One value of the file in COPY's text form for a column of type t; false when the value
// cannot go into that column.
bool appendValue(std::string& out, sqlite3_stmt* st, int i, Column::Type t)
{
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_NULL:
        out += "\\N";
        return true;
    case SQLITE_INTEGER:
        out += std::to_string(sqlite3_column_int64(st, i));
        return t != Column::Bytes;
    case SQLITE_FLOAT: {
        const double v = sqlite3_column_double(st, i);
        if (t == Column::Integer) {
            if (v != double(qint64(v)))
                return false;
            out += std::to_string(qint64(v));
            return true;
        }
        out += QByteArray::number(v, 'g', QLocale::FloatingPointShortest).toStdString();
        return t != Column::Bytes;
    }
    case SQLITE_BLOB:
        if (t == Column::Bytes) {
            static const char hex[] = "0123456789abcdef";
            const auto* b = static_cast<const unsigned char*>(sqlite3_column_blob(st, i));
            out += "\\\\x";
            for (int k = 0; k < sqlite3_column_bytes(st, i); ++k) {
                out += hex[b[k] >> 4];
                out += hex[b[k] & 15];
            }
            return true;
        }
        [[fallthrough]];
    default: {
        const char* s = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
        const int n = sqlite3_column_bytes(st, i);
        if (t == Column::Integer || t == Column::Real) {
            // A number kept as text; anything else has no place in a number column.
            const std::string text(s, size_t(n));
            char* end = nullptr;
            errno = 0;
            if (t == Column::Integer)
                std::strtoll(text.c_str(), &end, 10);
            else
                std::strtod(text.c_str(), &end);
            if (text.empty() || *end != 0 || errno != 0)
                return false;
        }
        appendEscaped(out, s, n);
        return true;
    }
    }
}

// The file's rows of table into the server's table, through COPY; the number of rows.
qint64 copyTable(sqlite3* file, PGconn* c, const QString& table, const std::vector<Column>& columns)
{
    QStringList names;
    for (const Column& col : columns)
        names << quoted(col.name);
    const QString list = names.join(u',');
    sqlite3_stmt* st = nullptr;
    const QByteArray select = QStringLiteral("select %1 from %2").arg(list, quoted(table)).toUtf8();
    if (sqlite3_prepare_v2(file, select.constData(), -1, &st, nullptr) != SQLITE_OK)
        die(QStringLiteral("%1\n%2").arg(QString::fromUtf8(sqlite3_errmsg(file)), QString::fromUtf8(select)));
    PGresult* r = PQexec(c, QStringLiteral("copy %1(%2) from stdin").arg(quoted(table), list).toUtf8().constData());
    if (PQresultStatus(r) != PGRES_COPY_IN)
        die(QStringLiteral("cannot copy into %1: %2").arg(table, QString::fromUtf8(PQerrorMessage(c))));
    PQclear(r);
    std::string buf;
    qint64 n = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int i = 0; i < int(columns.size()); ++i) {
            if (i)
                buf += '\t';
            if (!appendValue(buf, st, i, columns[size_t(i)].type))
                die(QStringLiteral("%1.%2 holds a value the server's column cannot take: %3")
                        .arg(table, columns[size_t(i)].name,
                             QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)))));
        }
        buf += '\n';
        ++n;
        if (buf.size() > (1 << 20)) {
            if (PQputCopyData(c, buf.data(), int(buf.size())) != 1)
                die(QString::fromUtf8(PQerrorMessage(c)));
            buf.clear();
        }
    }
    sqlite3_finalize(st);
    if ((!buf.empty() && PQputCopyData(c, buf.data(), int(buf.size())) != 1) || PQputCopyEnd(c, nullptr) != 1)
        die(QString::fromUtf8(PQerrorMessage(c)));
    while ((r = PQgetResult(c))) {
        if (PQresultStatus(r) != PGRES_COMMAND_OK)
            die(QStringLiteral("copy of %1: %2").arg(table, QString::fromUtf8(PQresultErrorMessage(r))));
        PQclear(r);
    }
    return n;
}

QStringList fileColumns(sqlite3* file, const QString& table)
{
    QStringList out;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(file, "select name from pragma_table_info(?)", -1, &st, nullptr);
    const QByteArray t = table.toUtf8();
    sqlite3_bind_text(st, 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
    while (sqlite3_step(st) == SQLITE_ROW)
        out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return out;
}

// The key SQLite's AUTOINCREMENT last gave in table (it never gives one again, even when
// that row is gone), 0 when none.
qint64 lastKey(sqlite3* file, const QString& table)
{
    sqlite3_stmt* st = nullptr;
    qint64 seq = 0;
    if (sqlite3_prepare_v2(file, "select seq from sqlite_sequence where name=?", -1, &st, nullptr) == SQLITE_OK) {
        const QByteArray t = table.toUtf8();
        sqlite3_bind_text(st, 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(st) == SQLITE_ROW)
            seq = sqlite3_column_int64(st, 0);
    }
    sqlite3_finalize(st);
    return seq;
}

}  // namespace

std::vector<Engine> BenchEngines()
{
    const QString e = qEnvironmentVariable("SYT_BENCH_ENGINE").trimmed().toLower();
    if (e.isEmpty() || e == QLatin1String("file") || e == QLatin1String("sqlite"))
        return {Engine::Sqlite};
    if (e == QLatin1String("pg") || e == QLatin1String("server") || e == QLatin1String("postgres"))
        return {Engine::Postgres};
    if (e == QLatin1String("both"))
        return {Engine::Sqlite, Engine::Postgres};
    die(QStringLiteral("SYT_BENCH_ENGINE=%1: file, pg or both").arg(e));
}

const char* EngineName(Engine e)
{
    return e == Engine::Postgres ? "pg" : "file";
}

PgCluster& PgCluster::instance()
{
    static PgCluster cluster;
    return cluster;
}

PgCluster::PgCluster()
{
    removeOrphans();
    QByteArray tmpl = (folderPrefix() + QStringLiteral("XXXXXX")).toLocal8Bit();
    if (!mkdtemp(tmpl.data()))
        die(QStringLiteral("no temp folder for the server"));
    m_dir = QString::fromLocal8Bit(tmpl);
    QFile owner(m_dir + QStringLiteral("/owner.pid"));
    if (owner.open(QIODevice::WriteOnly))
        owner.write(QByteArray::number(qint64(getpid())));
    owner.close();
    const RunAs as = runAs();
    if (as.change && chown(tmpl.constData(), as.uid, as.gid) != 0)
        die(QStringLiteral("cannot give the server's folder to the user postgres"));
    const QString log = m_dir + QStringLiteral("/server.log");
    QElapsedTimer timer;
    timer.start();
    const pid_t init = spawn(as,
                             {QString::fromLatin1(kBin) + QStringLiteral("initdb"), QStringLiteral("-D"), m_dir + QStringLiteral("/data"),
                              QStringLiteral("-U"), QString::fromLatin1(kUser), QStringLiteral("--auth=trust"), QStringLiteral("-E"),
                              QStringLiteral("UTF8"), QStringLiteral("--locale=C.UTF-8"), QStringLiteral("-N")},
                             log);
    int status = 0;
    if (waitpid(init, &status, 0) != init || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        die(QStringLiteral("initdb failed; see %1").arg(log));
    m_pid = spawn(as,
                  {QString::fromLatin1(kBin) + QStringLiteral("postgres"), QStringLiteral("-D"), m_dir + QStringLiteral("/data"),
                   QStringLiteral("-k"), m_dir, QStringLiteral("-c"), QStringLiteral("listen_addresses="), QStringLiteral("-p"),
                   QStringLiteral("5432")},
                  log);
    const QByteArray info = connInfo(m_dir, QStringLiteral("postgres")).toUtf8();
    while (PQping(info.constData()) != PQPING_OK) {
        if (timer.elapsed() > 120000 || waitpid(m_pid, &status, WNOHANG) == m_pid)
            die(QStringLiteral("the server did not start; see %1").arg(log));
        QThread::msleep(50);
    }
    std::fprintf(stderr, "started a PostgreSQL server in %s in %.1f s\n", qPrintable(m_dir), timer.elapsed() / 1000.0);
}

PgCluster::~PgCluster()
{
    if (m_pid > 0) {
        ::kill(m_pid, SIGINT);  // fast shutdown
        for (int i = 0; i < 1200 && waitpid(m_pid, nullptr, WNOHANG) == 0; ++i)
            QThread::msleep(25);
    }
    QDir(m_dir).removeRecursively();
}

QString PgCluster::address(const QString& database) const
{
    ServerAddress a;
    a.host = m_dir;
    a.port = 5432;
    a.database = database;
    a.user = QString::fromLatin1(kUser);
    return a.text();
}

PGconn* PgCluster::connect(const QString& database) const
{
    PGconn* c = PQconnectdb(connInfo(m_dir, database).toUtf8().constData());
    if (PQstatus(c) != CONNECTION_OK)
        die(QStringLiteral("cannot connect to the server: %1").arg(QString::fromUtf8(PQerrorMessage(c))));
    run(c, QStringLiteral("set client_min_messages = warning"));
    return c;
}

void PgCluster::admin(const QString& sql) const
{
    PGconn* c = connect(QStringLiteral("postgres"));
    run(c, sql);
    PQfinish(c);
}

void PgCluster::copyDatabase(const QString& name, const QString& from) const
{
    drop(name);
    // A file copy, not one written through the log: the shop is large.
    admin(QStringLiteral("create database \"%1\" template \"%2\" strategy file_copy").arg(name, from));
}

void PgCluster::drop(const QString& name) const
{
    admin(QStringLiteral("drop database if exists \"%1\" with (force)").arg(name));
}

QString ServerCopyOfShop(const QString& path, const QString& database)
{
    PgCluster& cluster = PgCluster::instance();
    QElapsedTimer timer;
    timer.start();
    cluster.drop(database);
    const QString address = cluster.address(database);
    try {
        Db::CreateDatabase(address);
    } catch (const DbError& e) {
        die(QStringLiteral("cannot make the server's shop: %1").arg(e.message()));
    }
    sqlite3* file = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &file, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        die(QStringLiteral("cannot open %1").arg(path));
    PGconn* c = cluster.connect(database);
    // The triggers stay off: the kept totals are copied as the file has them.
    run(c, QStringLiteral("set session_replication_role = replica"));
    run(c, QStringLiteral("begin"));
    std::map<QString, std::vector<Column>> tables;
    std::map<QString, QString> identities;
    for (const QStringList& r : rows(c, QStringLiteral("select c.table_name, c.column_name, c.data_type, c.is_identity, c.is_generated "
                                                       "from information_schema.columns c join information_schema.tables t "
                                                       "on t.table_schema=c.table_schema and t.table_name=c.table_name "
                                                       "where c.table_schema=current_schema() and t.table_type='BASE TABLE' "
                                                       "order by c.table_name, c.ordinal_position"))) {
        if (r[4] == QLatin1String("ALWAYS"))
            continue;  // computed by the server
        Column col;
        col.name = r[1];
        if (r[2] == QLatin1String("bigint") || r[2] == QLatin1String("integer") || r[2] == QLatin1String("smallint"))
            col.type = Column::Integer;
        else if (r[2] == QLatin1String("double precision") || r[2] == QLatin1String("real") || r[2] == QLatin1String("numeric"))
            col.type = Column::Real;
        else if (r[2] == QLatin1String("bytea"))
            col.type = Column::Bytes;
        tables[r[0]].push_back(col);
        if (r[3] == QLatin1String("YES"))
            identities[r[0]] = r[1];
    }
    // The fresh shop's rows go where the file has the table.
    QStringList copied;
    std::map<QString, std::vector<Column>> common;
    for (const auto& [table, columns] : tables) {
        const QStringList have = fileColumns(file, table);
        if (have.isEmpty())
            continue;
        for (const Column& col : columns)
            if (have.contains(col.name, Qt::CaseInsensitive))
                common[table].push_back(col);
        copied << quoted(table);
    }
    if (!copied.isEmpty())
        run(c, QStringLiteral("truncate ") + copied.join(u','));
    qint64 n = 0;
    for (const auto& [table, columns] : common)
        n += copyTable(file, c, table, columns);
    // Each identity goes on where the file's AUTOINCREMENT would.
    for (const auto& [table, column] : identities) {
        if (!common.count(table))
            continue;
        const qint64 seq = lastKey(file, table);
        run(c, QStringLiteral("select setval(pg_get_serial_sequence('%1', '%2'), greatest(coalesce(max(\"%2\"), 0), %3, 1), "
                              "coalesce(max(\"%2\"), 0) > 0 or %3 > 0) from \"%1\"")
                   .arg(table, column)
                   .arg(seq));
    }
    run(c, QStringLiteral("commit"));
    run(c, QStringLiteral("set session_replication_role = origin"));
    run(c, QStringLiteral("vacuum (analyze)"));
    run(c, QStringLiteral("checkpoint"));
    PQfinish(c);
    sqlite3_close(file);
    std::fprintf(stderr, "copied %lld rows of %d tables of %s to the server's database %s in %.1f s\n", n, int(common.size()),
                 qPrintable(path), qPrintable(database), timer.elapsed() / 1000.0);
    return address;
}

QString PostingShopCopy(Engine e, const QString& name)
{
    if (e == Engine::Postgres)
        return ServerCopyOfShop(BenchShopPath(), name);
    const QString copy = BenchFolder() + QLatin1Char('/') + name + QStringLiteral(".db");
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(copy + QLatin1String(suffix));
    if (!QFile::copy(BenchShopPath(), copy)) {
        std::fprintf(stderr, "cannot copy the benchmark shop\n");
        std::exit(1);
    }
    return copy;
}

}  // namespace syt::bench
