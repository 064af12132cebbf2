/*
 * Starts a throw-away PostgreSQL cluster once per program, hands out libpq connections and
 * addresses to its databases, and copies a generated SQLite shop file into a fresh database on it.
 * ServerCopyOfShop drives the copy. It creates the schema through Db::CreateDatabase and turns
 * user triggers off table by table. It reads each base table's columns from information_schema and
 * keeps those the file also has. It empties and fills those tables with COPY, moves identity
 * sequences on, then restores the triggers, commits, vacuums and checkpoints. Every failure goes
 * through die, which prints and exits, so no helper returns an error to its caller.
 * PostingShopCopy chooses between this server copy and a plain file copy by engine.
 */
#include "gen/server.h"
#include "gen/shopgen.h"

#include "core/data/db.h"
#include "core/data/writerguard.h"
#include "support/pg_cluster.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QStringList>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <libpq-fe.h>
#include <map>
#include <sqlite3.h>
#include <stdexcept>
#include <string>

namespace syt::bench {

namespace {

// The cluster's folder: in $TMPDIR (a roomier or faster disk than /tmp), else /tmp.
QString folderPrefix()
{
    return QDir::tempPath() + QStringLiteral("/syt-bench-pg-");
}

// Every helper below ends the whole benchmark at the first failure, with the message on stderr;
// std::exit still runs the destructors of statics already built, such as the cluster.
[[noreturn]] void die(const QString& what)
{
    std::fprintf(stderr, "%s\n", qPrintable(what));
    std::exit(1);
}

// Accepts both a command result and a row result, so a select such as setval can be sent through
// it as well. The result is freed on both paths, and on failure the server's message and the
// statement's text go to die.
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
    // Unlike run, only PGRES_TUPLES_OK passes here, so a statement that returns no rows counts as
    // a failure.
    PGresult* r = PQexec(c, sql.toUtf8().constData());
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        const QString err = QString::fromUtf8(PQresultErrorMessage(r));
        PQclear(r);
        die(QStringLiteral("%1\n%2").arg(err.trimmed(), sql));
    }
    std::vector<QStringList> out;
    // One QStringList per row, in column order; PQgetisnull is asked first because PQgetvalue
    // gives an empty text for NULL as well.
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
    // The four forms appendValue can write; any server type not matched in ServerCopyOfShop stays
    // Text.
    enum Type { Integer, Real, Text, Bytes } type = Text;
};

QString quoted(const QString& name)
{
    // Double quotes keep a mixed-case or reserved name as it stands on the server.
    return u'"' + name + u'"';
}

// COPY's text form reads backslash, tab, newline and carriage return as escapes or separators, so
// each one is written as a backslash sequence. For example, a<TAB>b goes out as a\tb and is read
// back as one value holding a tab, not as two columns. Every other byte, multibyte UTF-8 included,
// passes through unchanged.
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
    // Goes by the storage class of this one value, not by the file's declared column, because a
    // SQLite column can hold a different type in each row.
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_NULL:
        // \N is COPY's NULL marker and fits a column of any type.
        out += "\\N";
        return true;
    case SQLITE_INTEGER:
        out += std::to_string(sqlite3_column_int64(st, i));
        return t != Column::Bytes;
    case SQLITE_FLOAT: {
        const double v = sqlite3_column_double(st, i);
        if (t == Column::Integer) {
            // A float goes into an integer column only when it is whole. 3.0 survives the round
            // trip through qint64 and is written as 3; 3.5 becomes 3, fails the comparison and is
            // refused.
            if (v != double(qint64(v)))
                return false;
            out += std::to_string(qint64(v));
            return true;
        }
        // The shortest text that reads back as the same double, e.g. 0.1 rather than
        // 0.10000000000000001.
        out += QByteArray::number(v, 'g', QLocale::FloatingPointShortest).toStdString();
        return t != Column::Bytes;
    }
    case SQLITE_BLOB:
        if (t == Column::Bytes) {
            static const char hex[] = "0123456789abcdef";
            const auto* b = static_cast<const unsigned char*>(sqlite3_column_blob(st, i));
            // The bytea hex form is \x followed by hex digits, and the backslash is doubled
            // because COPY unescapes once. Bytes 0x0a 0xff go into the stream as \\x0aff, and the
            // column receives \x0aff.
            out += "\\\\x";
            for (int k = 0; k < sqlite3_column_bytes(st, i); ++k) {
                out += hex[b[k] >> 4];
                out += hex[b[k] & 15];
            }
            return true;
        }
        // A blob meant for any column other than bytea goes on as its bytes read as text.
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
            // Without the emptiness test an empty text would pass, since end stays at its start,
            // which already holds the terminator. With it, "12" passes, "12a" stops at 'a' and is
            // refused, and a number too large sets errno and is refused.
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
    // One column list serves both the select and the COPY, so the i-th value read from the file is
    // the i-th column COPY expects.
    QStringList names;
    for (const Column& col : columns)
        names << quoted(col.name);
    const QString list = names.join(u',');
    sqlite3_stmt* st = nullptr;
    const QByteArray select = QStringLiteral("select %1 from %2").arg(list, quoted(table)).toUtf8();
    if (sqlite3_prepare_v2(file, select.constData(), -1, &st, nullptr) != SQLITE_OK)
        die(QStringLiteral("%1\n%2").arg(QString::fromUtf8(sqlite3_errmsg(file)), QString::fromUtf8(select)));
    // From here until PQputCopyEnd the connection is in copy-in state and takes nothing but copy
    // data.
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
        // Rows are buffered and sent once the buffer passes 1 << 20 = 1048576 bytes. Each chunk
        // therefore ends on a row boundary and holds one or more whole rows.
        if (buf.size() > (1 << 20)) {
            if (PQputCopyData(c, buf.data(), int(buf.size())) != 1)
                die(QString::fromUtf8(PQerrorMessage(c)));
            buf.clear();
        }
    }
    sqlite3_finalize(st);
    // The rest of the buffer goes out first; PQputCopyEnd with no error text ends the copy
    // normally.
    if ((!buf.empty() && PQputCopyData(c, buf.data(), int(buf.size())) != 1) || PQputCopyEnd(c, nullptr) != 1)
        die(QString::fromUtf8(PQerrorMessage(c)));
    // COPY's outcome is known only after its end; results are read until PQgetResult returns null,
    // which leaves the connection free for the next statement.
    while ((r = PQgetResult(c))) {
        if (PQresultStatus(r) != PGRES_COMMAND_OK)
            die(QStringLiteral("copy of %1: %2").arg(table, QString::fromUtf8(PQresultErrorMessage(r))));
        PQclear(r);
    }
    return n;
}

// The texts a statement of the file gives for the table, bound as its one parameter.
QStringList fileTexts(sqlite3* file, const char* sql, const QString& table)
{
    // Takes column 0 of every row as text; a table name that matches nothing gives an empty list.
    QStringList out;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(file, sql, -1, &st, nullptr);
    const QByteArray t = table.toUtf8();
    sqlite3_bind_text(st, 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
    while (sqlite3_step(st) == SQLITE_ROW)
        out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return out;
}

QStringList fileColumns(sqlite3* file, const QString& table)
{
    return fileTexts(file, "select name from pragma_table_info(?)", table);
}

// The file's statement of the table, as SQLite keeps it.
QString fileStatement(sqlite3* file, const QString& table)
{
    // collate nocase, so that a name in the server's case still finds the file's table; value(0)
    // gives an empty text when there is no such table.
    return fileTexts(file, "select sql from sqlite_master where type='table' and name=? collate nocase", table).value(0);
}

// The key SQLite's AUTOINCREMENT last gave in table (it never gives one again, even when
// that row is gone), 0 when none.
qint64 lastKey(sqlite3* file, const QString& table)
{
    // sqlite_sequence exists only in a file that has an AUTOINCREMENT table. When it is absent the
    // prepare fails and seq stays 0, and sqlite3_finalize on a null statement does nothing.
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
    // Trimmed and lower-cased, so " PG " chooses the server; unset or empty means the file.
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

// A function-local static is built at the first call, once even across threads, and destroyed at
// exit, taking the cluster with it.
PgCluster& PgCluster::instance()
{
    static PgCluster cluster;
    return cluster;
}

PgCluster::PgCluster()
{
    QElapsedTimer timer;
    timer.start();
    try {
        m_cluster = std::make_unique<test::ThrowAwayCluster>(folderPrefix());
        // The server keeps its defaults (disk syncs on), as a shop's does.
        m_cluster->start(5432, false);
    } catch (const std::exception& e) {
        // Any exception from making or starting the cluster ends the program with its message.
        die(QString::fromLocal8Bit(e.what()));
    }
    std::fprintf(stderr, "started a PostgreSQL server in %s in %.1f s\n", qPrintable(m_cluster->dir()), timer.elapsed() / 1000.0);
}

PgCluster::~PgCluster() = default;

QString PgCluster::address(const QString& database) const
{
    // The host is the cluster's folder, where its unix socket lies.
    ServerAddress a;
    a.host = m_cluster->dir();
    a.port = m_cluster->port();
    a.database = database;
    a.user = test::ThrowAwayCluster::user();
    return a.text();
}

PGconn* PgCluster::connect(const QString& database) const
{
    // libpq takes connInfo's form; address gives the form Db::ConnectDatabase takes.
    PGconn* c = PQconnectdb(m_cluster->connInfo(database).toUtf8().constData());
    if (PQstatus(c) != CONNECTION_OK)
        die(QStringLiteral("cannot connect to the server: %1").arg(QString::fromUtf8(PQerrorMessage(c))));
    // Keeps notices below warning out of the output, such as those of drop if exists.
    run(c, QStringLiteral("set client_min_messages = warning"));
    // Written as the program writes: its generation is what every table's rule asks.
    run(c, QStringLiteral("set %1 = '%2'").arg(WriterGenerationSetting(), WriterGenerationValue()));
    return c;
}

void PgCluster::admin(const QString& sql) const
{
    // A new connection to the maintenance database for each call, since create and drop database
    // cannot run against the database they name, nor inside a transaction block.
    PGconn* c = connect(QStringLiteral("postgres"));
    run(c, sql);
    PQfinish(c);
}

void PgCluster::copyDatabase(const QString& name, const QString& from) const
{
    // Dropped first, so a copy onto an existing name does not fail.
    drop(name);
    // A file copy, not one written through the log: the shop is large.
    admin(QStringLiteral("create database \"%1\" template \"%2\" strategy file_copy").arg(name, from));
}

void PgCluster::drop(const QString& name) const
{
    // if exists makes dropping a missing database a no-op; with (force) ends the sessions still
    // connected to it.
    admin(QStringLiteral("drop database if exists \"%1\" with (force)").arg(name));
}

QString ServerCopyOfShop(const QString& path, const QString& database)
{
    PgCluster& cluster = PgCluster::instance();
    QElapsedTimer timer;
    timer.start();
    // Dropped and made again, so that each copy starts from the bare schema.
    cluster.drop(database);
    const QString address = cluster.address(database);
    try {
        Db::CreateDatabase(address);
    } catch (const DbError& e) {
        die(QStringLiteral("cannot make the server's shop: %1").arg(e.message()));
    }
    sqlite3* file = nullptr;
    // Read-only: the shop file is shared and this copy only reads it.
    if (sqlite3_open_v2(path.toUtf8().constData(), &file, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        die(QStringLiteral("cannot open %1").arg(path));
    PGconn* c = cluster.connect(database);
    // The whole copy runs in one transaction, so the trigger switches, the rows and the restored
    // triggers are committed together.
    run(c, QStringLiteral("begin"));
    // The triggers stay off: the kept totals are copied as the file has them. The schema's
    // fire in every session (whatever session_replication_role says), so each table's are
    // switched off for the copy and back as they were after it, in its transaction.
    const std::vector<QStringList> triggers =
        rows(c, QStringLiteral("select c.relname, t.tgname, t.tgenabled from pg_trigger t join pg_class c on c.oid = t.tgrelid "
                               "where not t.tgisinternal and c.relnamespace = current_schema()::regnamespace"));
    // Each table is switched once; disable trigger user covers all its non-internal triggers, and
    // the per-trigger rows are kept only to restore each trigger's own mode later.
    QStringList triggered;
    for (const QStringList& t : triggers)
        if (!triggered.contains(t[0])) {
            run(c, QStringLiteral("alter table %1 disable trigger user").arg(quoted(t[0])));
            triggered << t[0];
        }
    std::map<QString, std::vector<Column>> tables;
    std::map<QString, QString> identities;
    // Columns come in ordinal order per table; joining the tables with table_type 'BASE TABLE'
    // leaves views out.
    for (const QStringList& r : rows(c, QStringLiteral("select c.table_name, c.column_name, c.data_type, c.is_identity, c.is_generated "
                                                       "from information_schema.columns c join information_schema.tables t "
                                                       "on t.table_schema=c.table_schema and t.table_name=c.table_name "
                                                       "where c.table_schema=current_schema() and t.table_type='BASE TABLE' "
                                                       "order by c.table_name, c.ordinal_position"))) {
        // is_generated ALWAYS marks a generated column, which COPY cannot write.
        if (r[4] == QLatin1String("ALWAYS"))
            continue;  // computed by the server
        Column col;
        col.name = r[1];
        // The server's data_type text decides how appendValue writes each value; numeric is
        // treated as Real.
        if (r[2] == QLatin1String("bigint") || r[2] == QLatin1String("integer") || r[2] == QLatin1String("smallint"))
            col.type = Column::Integer;
        else if (r[2] == QLatin1String("double precision") || r[2] == QLatin1String("real") || r[2] == QLatin1String("numeric"))
            col.type = Column::Real;
        else if (r[2] == QLatin1String("bytea"))
            col.type = Column::Bytes;
        tables[r[0]].push_back(col);
        // One identity column is kept per table; if a table had several, the last one listed wins.
        if (r[3] == QLatin1String("YES"))
            identities[r[0]] = r[1];
    }
    // The fresh shop's rows go where the file has the table.
    QStringList copied;
    std::map<QString, std::vector<Column>> common;
    for (const auto& [table, columns] : tables) {
        // Tables the file lacks are neither cleared nor filled and keep what CreateDatabase put in
        // them; columns the file lacks are left out of the copy and take the server's defaults.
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
        // The next key continues past both the largest copied key and the file's last
        // AUTOINCREMENT key. Max 120 and seq 150 give setval 150 with is_called true, so the next
        // key is 151. An empty table with seq 0 gives greatest(0, 0, 1) = 1 with is_called false,
        // so the next key is 1.
        run(c, QStringLiteral("select setval(pg_get_serial_sequence('%1', '%2'), greatest(coalesce(max(\"%2\"), 0), %3, 1), "
                              "coalesce(max(\"%2\"), 0) > 0 or %3 > 0) from \"%1\"")
                   .arg(table, column)
                   .arg(seq));
    }
    // A file of a release before the database recorded its generation and rules records
    // nothing of itself, and one before the writers' rule holds its tables without it: the
    // server's copy the same, as that release's server left its shop.
    if (fileColumns(file, QStringLiteral("t_schema_state")).isEmpty())
        run(c, QStringLiteral("delete from t_schema_state"));
    // The guard's name is searched for in the file's create table text, as fileStatement returns
    // it.
    for (const auto& [table, columns] : common)
        if (!fileStatement(file, table).contains(WriterGuardName()))
            run(c, QStringLiteral("alter table %1 drop constraint if exists %2").arg(quoted(table), quoted(WriterGuardName())));
    for (const QStringList& t : triggers) {
        // tgenabled is O for enable, A for always, R for replica and D for disabled. Each trigger
        // gets back its own mode, and one that was D stays off after the blanket disable.
        const QString how = t[2] == QLatin1String("A")   ? QStringLiteral("enable always")
                            : t[2] == QLatin1String("R") ? QStringLiteral("enable replica")
                            : t[2] == QLatin1String("D") ? QString()
                                                         : QStringLiteral("enable");
        if (!how.isEmpty())
            run(c, QStringLiteral("alter table %1 %2 trigger %3").arg(quoted(t[0]), how, quoted(t[1])));
    }
    // Committed before vacuum, which cannot run inside a transaction block.
    run(c, QStringLiteral("commit"));
    // analyze gives the planner figures for the copied rows; the checkpoint writes the copy's
    // dirty pages before the function returns.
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
    // On the server each call copies the shop file anew into the database name, dropping any
    // database of that name.
    if (e == Engine::Postgres)
        return ServerCopyOfShop(BenchShopPath(), name);
    const QString copy = BenchFolder() + QLatin1Char('/') + name + QStringLiteral(".db");
    // Any WAL or shared-memory file left by an earlier copy of that name is removed, along with
    // the file itself.
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(copy + QLatin1String(suffix));
    // QFile::copy does not overwrite an existing file, which is why the old copy is removed just
    // above.
    if (!QFile::copy(BenchShopPath(), copy)) {
        std::fprintf(stderr, "cannot copy the benchmark shop\n");
        std::exit(1);
    }
    return copy;
}

}  // namespace syt::bench
