/*
 * Checks and times a posting by the program against raw statements that should do the same work,
 * on an SQLite file or a PostgreSQL server. RequireSameWork warms the shop up with one posting. It
 * then posts each side on its own copy with the same random fill, records the rows written, the
 * statements run and, on a server, the row counts, and exits on any difference. TimeInterleaved
 * counts each side's statements once through countWork and times three sides in rotating order:
 * the program, raw statements kept prepared, and raw statements on a fresh Raw. It stores wall and
 * thread processor milliseconds in the yardstick and reports their medians. PrintRatio and
 * PrintEngines print those medians afterwards.
 */
#include "gen/yardstick.h"

#include "core/data/writerguard.h"
#include "gen/server.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <libpq-fe.h>
#include <memory>
#include <map>
#include <set>
#include <string>
#include <sqlite3.h>
#include <time.h>

namespace syt::bench {

namespace {

// ---- what a posting wrote

struct Change {
    std::string table;
    qint64 rowid;
};

// This is the update hook. It appends each change in firing order, so a row changed twice appears
// twice until written keeps only its last operation.
void onUpdate(void* ctx, int op, const char*, const char* table, sqlite3_int64 rowid)
{
    auto* changes = static_cast<std::vector<std::pair<Change, int>>*>(ctx);
    changes->push_back({{table, rowid}, op});
}

// A row's columns as "name=value", times of day (the entry time, taken by each side
// separately) left out.
QString rowText(sqlite3_stmt* st)
{
    // This matches a date with a time other than midnight. So "2025-03-04 10:11:12" becomes <now>,
    // while a plain date stored as "2025-03-04 00:00:00" is still compared.
    static const QRegularExpression clock(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d (?!00:00:00)\\d\\d:\\d\\d:\\d\\d$"));
    QStringList cols;
    for (int c = 0; c < sqlite3_column_count(st); ++c) {
        const char* v = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
        // A NULL column reads as the text NULL, so it stays distinct from an empty string.
        QString text = v ? QString::fromUtf8(v) : QStringLiteral("NULL");
        if (clock.match(text).hasMatch())
            text = QStringLiteral("<now>");
        cols << QString::fromUtf8(sqlite3_column_name(st, c)) + u'=' + text;
    }
    return cols.join(u'|');
}

QStringList rowsOf(sqlite3* h, const char* sql, const QStringList& params = {})
{
    sqlite3_stmt* st = nullptr;
    // A statement that cannot be prepared ends the program, printing the error and the SQL.
    if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n%s\n", sqlite3_errmsg(h), sql);
        std::exit(1);
    }
    for (int i = 0; i < params.size(); ++i) {
        const QByteArray u = params[i].toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, because u is gone at the end of each
        // iteration.
        sqlite3_bind_text(st, i + 1, u.constData(), int(u.size()), SQLITE_TRANSIENT);
    }
    QStringList out;
    while (sqlite3_step(st) == SQLITE_ROW)
        out << rowText(st);
    sqlite3_finalize(st);
    return out;
}

// Every row the posting changed (the update hook's rowid tables) as it stands afterwards,
// and the summary buckets of the posting's kind on its day, month and year (kept in tables
// without rowid, which the hook does not see).
QStringList written(sqlite3* h, const std::vector<std::pair<Change, int>>& changes, const QString& kind)
{
    // The map keeps one entry per table and rowid and orders them that way. Both sides then list
    // their rows in the same order, whatever order they wrote them in. Both copies start from one
    // file, so equal work gives equal rowids.
    std::map<std::pair<std::string, qint64>, int> last;
    for (const auto& [c, op] : changes)
        last[{c.table, c.rowid}] = op;
    QStringList out;
    for (const auto& [key, op] : last) {
        const QString where = QString::fromStdString(key.first) + u'#' + QString::number(key.second) + u' ';
        if (op == SQLITE_DELETE) {
            out << where + QStringLiteral("deleted");
            continue;
        }
        // The row is read as it stands after the posting, with the table name quoted.
        const std::string sql = "select * from \"" + key.first + "\" where rowid=" + std::to_string(key.second);
        for (const QString& r : rowsOf(h, sql.c_str()))
            out << where + r;
    }
    // The buckets are looked up by today's date, since the posting is dated now. The day grain
    // compares only the first 10 characters of yf.
    const QDate today = QDate::currentDate();
    const QStringList when = {kind, today.toString(QStringLiteral("yyyy-MM-dd")), today.toString(QStringLiteral("yyyy-MM")),
                              today.toString(QStringLiteral("yyyy"))};
    for (const char* table : {"t_bill_sums", "t_header_sums"}) {
        const std::string sql = std::string("select * from ") + table +
                                " where ywlx=?1 and ((grain='d' and substr(yf, 1, 10)=?2) or (grain='m' and yf=?3) or "
                                "(grain='y' and yf=?4)) order by dim, grain, yf, k";
        for (const QString& r : rowsOf(h, sql.c_str(), when))
            out << QString::fromLatin1(table) + u' ' + r;
    }
    return out;
}

// ---- the statements a posting ran

// Qt hands SQLite its placeholders as :0, :1, ...; the raw statements use ?.
int traceStatement(unsigned, void* ctx, void*, void* x)
{
    // Whitespace is collapsed and each :N becomes ?, so a statement the program ran through Qt
    // compares equal in text to the raw one.
    static const QRegularExpression numbered(QStringLiteral(":\\d+"));
    static_cast<QStringList*>(ctx)->append(
        QString::fromUtf8(static_cast<const char*>(x)).simplified().replace(numbered, QStringLiteral("?")));
    return 0;
}

struct Work {
    QStringList rows;
    QStringList statements;
    // Only the server side fills counts.
    QStringList counts;  // the rows of each table afterwards (a server's deleted rows show there)
};

// What post wrote and ran on the connection h.
Work watched(sqlite3* h, const QString& kind, const std::function<void()>& post)
{
    std::vector<std::pair<Change, int>> changes;
    Work w;
    // The hooks are on only while post runs. The selects that written issues afterwards are
    // therefore neither traced nor recorded as changes.
    sqlite3_update_hook(h, onUpdate, &changes);
    sqlite3_trace_v2(h, SQLITE_TRACE_STMT, traceStatement, &w.statements);
    post();
    sqlite3_trace_v2(h, 0, nullptr, nullptr);
    sqlite3_update_hook(h, nullptr, nullptr);
    w.rows = written(h, changes, kind);
    return w;
}

// A copy of db's file through SQLite's backup, beside it.
QString copyOf(Db& db, const QString& suffix)
{
    // An old copy and its -wal and -shm files are removed first, so no leftover journal is opened
    // with the new copy.
    const QString path = db.path() + suffix;
    for (const char* s : {"", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(s));
    sqlite3* to = nullptr;
    bool ok = sqlite3_open(path.toUtf8().constData(), &to) == SQLITE_OK;
    if (ok) {
        sqlite3_backup* b = sqlite3_backup_init(to, "main", db.raw(), "main");
        // A step of -1 copies every page at once. The backup is finished even when the step
        // failed, and ok needs both the step and the finish to succeed.
        ok = b && sqlite3_backup_step(b, -1) == SQLITE_DONE;
        ok = sqlite3_backup_finish(b) == SQLITE_OK && ok;
    }
    sqlite3_close(to);
    if (!ok) {
        std::fprintf(stderr, "cannot copy the shop to %s\n", qPrintable(path));
        std::exit(1);
    }
    return path;
}

void removeFile(const QString& path)
{
    for (const char* s : {"", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(s));
}

// ---- the same on a server

// Every message libpq sends while it lives, as PQtrace writes them.
class PgTrace {
public:
    explicit PgTrace(PGconn* c) : m_c(c)
    {
        // The trace text gathers in a growing memory buffer. m_buf and m_size are only complete
        // after a flush or fclose, which is why sent() stops tracing first.
        m_f = open_memstream(&m_buf, &m_size);
        PQtrace(m_c, m_f);
        // Without timestamps, each trace line begins with its direction and length, which is what
        // sent() splits on.
        PQsetTraceFlags(m_c, PQTRACE_SUPPRESS_TIMESTAMPS);
    }
    ~PgTrace()
    {
        stop();
        std::free(m_buf);
    }
    // The messages sent to the server: "Query\t \"BEGIN\"", "Bind\t \"\" \"s1\" ...".
    QStringList sent()
    {
        stop();
        // The split happens only at a newline followed by a direction, tab and length. A message
        // whose text spans lines therefore stays whole. Only F lines, sent by the client, are
        // kept, with their direction and length cut off.
        static const QRegularExpression message(QStringLiteral("\n(?=[FB]\t\\d+\t)"));
        QStringList out;
        for (const QString& m : QString::fromUtf8(m_buf, qsizetype(m_size)).split(message, Qt::SkipEmptyParts))
            if (m.startsWith(QLatin1String("F\t")))
                out << m.section(u'\t', 2);
        return out;
    }

private:
    void stop()
    {
        // stop runs once. The destructor after sent() does not untrace or close the stream again.
        if (!m_f)
            return;
        PQuntrace(m_c);
        std::fclose(m_f);
        m_f = nullptr;
    }
    PGconn* m_c;
    FILE* m_f = nullptr;
    char* m_buf = nullptr;
    size_t m_size = 0;
};

// What one side sent for a posting: the statements it ran (a prepared one by its text) and
// its round trips (each simple query, each extended query's Sync).
struct Sent {
    QStringList statements;
    int roundTrips = 0;
};

std::vector<QStringList> pgRows(PGconn* c, const QString& sql)
{
    PGresult* r = PQexec(c, sql.toUtf8().constData());
    // Any result other than rows ends the program, so this is used only for queries that return
    // rows.
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        std::fprintf(stderr, "%s\n%s\n", PQresultErrorMessage(r), qPrintable(sql));
        std::exit(1);
    }
    std::vector<QStringList> out;
    for (int i = 0; i < PQntuples(r); ++i) {
        QStringList row;
        for (int j = 0; j < PQnfields(r); ++j)
            row << (PQgetisnull(r, i, j) ? QStringLiteral("NULL") : QString::fromUtf8(PQgetvalue(r, i, j)));
        out.push_back(row);
    }
    PQclear(r);
    return out;
}

Sent sentOf(PGconn* c, const QStringList& messages)
{
    // The program's driver prepares with "PREPARE name AS text" and runs "EXECUTE name (values)";
    // libpq's statements are prepared under their name.
    std::map<QString, QString> prepared;
    static const QRegularExpression sqlPrepare(QStringLiteral("^PREPARE\\s+(\\S+)\\s+AS\\s+"), QRegularExpression::CaseInsensitiveOption);
    // Each name prepared on the connection maps to its bare SQL, with a leading "PREPARE name AS"
    // removed. Driver and libpq preparations then both resolve to the statement text.
    for (const QStringList& r : pgRows(c, QStringLiteral("select name, statement from pg_prepared_statements")))
        prepared[r[0]] = QString(r[1]).remove(sqlPrepare).simplified();
    static const QRegularExpression quoted(QStringLiteral("\"([^\"]*)\""));
    Sent s;
    for (const QString& m : messages) {
        const QString type = m.section(u'\t', 0, 0);
        // A Sync ends one extended query, so it counts as one round trip. A simple Query counts as
        // one round trip too.
        if (type == QLatin1String("Sync")) {
            ++s.roundTrips;
        } else if (type == QLatin1String("Query")) {
            ++s.roundTrips;
            // The statement is the text between the message's first and last double quote.
            const qsizetype open = m.indexOf(u'"');
            const QString text = m.mid(open + 1, m.lastIndexOf(u'"') - open - 1).simplified();
            // A PREPARE costs a round trip, already counted above, but is not one of the
            // statements. Only its EXECUTEs are.
            if (text.startsWith(QLatin1String("PREPARE "), Qt::CaseInsensitive))
                continue;
            if (text.startsWith(QLatin1String("EXECUTE "), Qt::CaseInsensitive))
                s.statements << prepared[text.section(u' ', 1, 1)];
            else
                s.statements << text;
        } else if (type == QLatin1String("Bind")) {
            // A Bind's first quoted field is the portal and its second the statement name, as in
            // "Bind\t \"\" \"s1\"". A Bind without a second field counts as an empty statement.
            auto it = quoted.globalMatch(m);
            it.next();
            s.statements << (it.hasNext() ? prepared[it.next().captured(1)] : QString());
        }
    }
    return s;
}

// A row of the server as "name=value|...", times of day left out as on the file.
QString pgRowText(const QStringList& names, const QStringList& values)
{
    static const QRegularExpression clock(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d (?!00:00:00)\\d\\d:\\d\\d:\\d\\d$"));
    QStringList cols;
    for (int c = 0; c < names.size(); ++c)
        cols << names[c] + u'=' + (clock.match(values[c]).hasMatch() ? QStringLiteral("<now>") : values[c]);
    return cols.join(u'|');
}

qint64 pgTransactionNumber(PGconn* c)
{
    // Each call runs as its own transaction and takes a new transaction id. Any transaction of the
    // posting then gets an id strictly between two such readings.
    return pgRows(c, QStringLiteral("select txid_current()"))[0][0].toLongLong();
}

// Every row a transaction numbered between after and before wrote (inserted or updated), and
// the rows each table holds (which shows the deleted ones).
void writtenOnServer(PGconn* c, qint64 after, qint64 before, Work& w)
{
    for (const QStringList& t : pgRows(c, QStringLiteral("select table_name from information_schema.tables "
                                                         "where table_schema=current_schema() and table_type='BASE TABLE' "
                                                         "order by table_name"))) {
        const QString table = t[0];
        QStringList names;
        for (const QStringList& n : pgRows(c, QStringLiteral("select column_name from information_schema.columns where "
                                                             "table_schema=current_schema() and table_name='%1' "
                                                             "order by ordinal_position")
                                                  .arg(table)))
            names << n[0];
        QStringList rows;
        // xmin is the id of the transaction that inserted or last updated a row. Rows whose xmin
        // falls in the open range are the ones the posting wrote.
        for (const QStringList& r : pgRows(c, QStringLiteral("select * from \"%1\" where xmin::text::bigint > %2 "
                                                             "and xmin::text::bigint < %3")
                                                  .arg(table)
                                                  .arg(after)
                                                  .arg(before)))
            rows << table + u' ' + pgRowText(names, r);
        // The server returns rows in no given order, so they are sorted within each table. The
        // tables themselves come in name order.
        rows.sort();
        w.rows << rows;
        // Deleted rows leave nothing to select by xmin, so only the count of each table shows
        // them.
        w.counts << table + QStringLiteral(" rows=") + pgRows(c, QStringLiteral("select count(*) from \"%1\"").arg(table))[0][0];
    }
}

// What post wrote and sent on the connection c.
Work watchedOnServer(PGconn* c, const std::function<void()>& post)
{
    // The id is read before tracing starts, so this query is not among the messages.
    const qint64 after = pgTransactionNumber(c);
    QStringList messages;
    {
        PgTrace trace(c);
        post();
        messages = trace.sent();
    }
    const qint64 before = pgTransactionNumber(c);
    Work w;
    // sentOf runs after the posting, so pg_prepared_statements also holds the statements the
    // posting prepared.
    w.statements = sentOf(c, messages).statements;
    writtenOnServer(c, after, before, w);
    return w;
}

QString databaseOf(const Db& db)
{
    return ServerAddress::parse(db.path())->database;
}

// Returns the index of the first differing entry, or -1 when the lists are equal. It runs to the
// longer length, and value() past the end is empty, so a longer list differs at the shorter one's
// end.
template <class T>
int firstDifference(const T& a, const T& b)
{
    for (int i = 0; i < std::max(a.size(), b.size()); ++i)
        if (a.value(i) != b.value(i))
            return i;
    return -1;
}

}  // namespace

// On a server this opens a second connection to the shop's database. On a file it opens a separate
// SQLite handle on the same file.
RawConnection::RawConnection(const Db& db)
{
    if (db.engine() == Engine::Postgres) {
        m_server = PgCluster::instance().connect(ServerAddress::parse(db.path())->database);
        return;
    }
    // The journal mode is the file's own (the program made it WAL) and the functions its
    // statements and tables call (shown, micro, the writers' rule); the rest SQLite's defaults, synchronous FULL among them,
    // as the program's.
    if (sqlite3_open_v2(db.path().toUtf8().constData(), &m_file, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK
        || sqlite3_exec(m_file, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "cannot open %s for the raw statements: %s\n", qPrintable(db.path()),
                     m_file ? sqlite3_errmsg(m_file) : "out of memory");
        std::exit(1);
    }
    // Waits up to ten seconds for locks held by the program's own connection on the same file.
    sqlite3_busy_timeout(m_file, 10000);
    RegisterShopFunctions(m_file);
}

RawConnection::~RawConnection()
{
    if (m_server)
        PQfinish(m_server);
    if (m_file)
        sqlite3_close_v2(m_file);
}

std::unique_ptr<Raw> RawConnection::raw(bool kept) const
{
    if (m_server)
        return std::make_unique<PgRaw>(m_server, kept);
    return std::make_unique<SqliteRaw>(m_file);
}

// Exits the program unless the raw statements write the same rows, leave the same row counts and
// run the same statement texts as the program's posting.
void RequireSameWork(const PostingYardstick& y, Db& shop)
{
    // One posting by the program first, so that what a first posting makes (the walk-in
    // customer, stock rows) is there for both sides.
    std::mt19937 warm(98);
    y.fill(shop, warm);
    y.program(shop);

    Work sides[2];
    if (shop.engine() == Engine::Postgres) {
        // Copies of the shop's database, to which nobody may be connected meanwhile.
        PgCluster& cluster = PgCluster::instance();
        const QString address = shop.path();
        const QString names[2] = {databaseOf(shop) + QStringLiteral("_check_program"), databaseOf(shop) + QStringLiteral("_check_raw")};
        // The shop is closed while the copies are made and reopened right after.
        shop.close();
        for (const QString& name : names)
            cluster.copyDatabase(name, ServerAddress::parse(address)->database);
        shop.ConnectDatabase(address);
        for (int side = 0; side < 2; ++side) {
            {
                // Each Db lives in its own block, so its connection is gone before the copy is
                // dropped.
                Db db(QStringLiteral("yardstick-check-%1").arg(side));
                db.ConnectDatabase(cluster.address(names[side]));
                // Both sides get the same seed on identical copies, so they post the same lines.
                std::mt19937 rng(99);
                y.fill(db, rng);
                if (side == 0) {
                    sides[0] = watchedOnServer(PgConnection(db), [&] { y.program(db); });
                } else {
                    const RawConnection plain(db);
                    const std::unique_ptr<Raw> raw = plain.raw(true);
                    sides[1] = watchedOnServer(plain.server(), [&] { y.raw(db, *raw); });
                }
            }
            cluster.drop(names[side]);
        }
    } else {
        // Both copies are made before either side posts, so each starts from the same state.
        const QString paths[2] = {copyOf(shop, QStringLiteral(".program")), copyOf(shop, QStringLiteral(".raw"))};
        for (int side = 0; side < 2; ++side) {
            Db db(QStringLiteral("yardstick-check-%1").arg(side));
            db.ConnectDatabase(paths[side]);
            std::mt19937 rng(99);
            y.fill(db, rng);
            if (side == 0) {
                sides[0] = watched(db.raw(), y.kind, [&] { y.program(db); });
            } else {
                const RawConnection plain(db);
                const std::unique_ptr<Raw> raw = plain.raw(true);
                sides[1] = watched(plain.file(), y.kind, [&] { y.raw(db, *raw); });
            }
            // The connection is closed before the file and its journals are removed.
            db.close();
            removeFile(paths[side]);
        }
    }
    const Work& program = sides[0];
    const Work& raw = sides[1];
    bool same = true;
    if (const int i = firstDifference(program.rows, raw.rows); i >= 0) {
        std::fprintf(stderr, "the raw statements write other rows than the program's %s (%d rows against %d), first at %d:\n"
                             "  program: %s\n  raw:     %s\n",
                     qPrintable(y.name), int(raw.rows.size()), int(program.rows.size()), i, qPrintable(program.rows.value(i)),
                     qPrintable(raw.rows.value(i)));
        same = false;
    }
    if (const int i = firstDifference(program.counts, raw.counts); i >= 0) {
        std::fprintf(stderr, "the raw statements leave other rows than the program's %s, first at %d:\n"
                             "  program: %s\n  raw:     %s\n",
                     qPrintable(y.name), i, qPrintable(program.counts.value(i)), qPrintable(raw.counts.value(i)));
        same = false;
    }
    if (const int i = firstDifference(program.statements, raw.statements); i >= 0) {
        std::fprintf(stderr, "the raw statements differ from the program's %s (%d against %d), first at %d:\n"
                             "  program: %s\n  raw:     %s\n",
                     qPrintable(y.name), int(raw.statements.size()), int(program.statements.size()), i,
                     qPrintable(program.statements.value(i)), qPrintable(raw.statements.value(i)));
        same = false;
    }
    // All three comparisons are printed before the program exits on any difference.
    if (!same)
        std::exit(1);
    std::fprintf(stderr, "the program's %s and the raw statements write the same %d rows through the same %d statements (%s)\n",
                 qPrintable(y.name), int(program.rows.size()), int(program.statements.size()), EngineName(shop.engine()));
    if (qEnvironmentVariableIsSet("SYT_BENCH_STATEMENTS")) {
        // Each text with the times it ran, in the order of its first run: where the round
        // trips go.
        QStringList order;
        std::map<QString, int> runs;
        for (const QString& st : program.statements)
            if (runs[st]++ == 0)
                order << st;
        for (const QString& st : order)
            std::fprintf(stderr, "%4d  %s\n", runs[st], qPrintable(st));
    }
}

// The vector is taken by value, so nth_element leaves the caller's order alone. For an even size
// it averages the middle element and the largest below it. For {4,1,3,2} that is (3+2)/2 = 2.5. An
// empty vector gives 0.
double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    const auto mid = v.begin() + std::ptrdiff_t(v.size() / 2);
    std::nth_element(v.begin(), mid, v.end());
    if (v.size() % 2)
        return *mid;
    return (*mid + *std::max_element(v.begin(), mid)) / 2;
}

namespace {

// A statement the posting ran; a trigger's, which SQLite reports as a comment, is none.
int countStatement(unsigned, void* ctx, void*, void* x)
{
    if (std::strncmp(static_cast<const char*>(x), "--", 2) != 0)
        ++*static_cast<int*>(ctx);
    return 0;
}

// One posting of each side after one that prepared its statements, both of the same lines:
// the statements each ran, and on a server its round trips.
void countWork(PostingYardstick& y, Db& db, const RawConnection& plain, std::mt19937& rng)
{
    // The raw side keeps its statements prepared across both of its postings and clears them at
    // the end.
    std::unique_ptr<Raw> raw = plain.raw(true);
    for (int side = 0; side < 2; ++side) {
        const std::function<void()> post = [&] {
            if (side == 0)
                y.program(db);
            else
                y.raw(db, *raw);
        };
        // The first posting, on a random fill, prepares what each side needs. Only the second, on
        // a fill from seed 4242, is counted, so both sides count over the same lines.
        y.fill(db, rng);
        post();
        std::mt19937 same(4242);
        y.fill(db, same);
        if (db.engine() == Engine::Postgres) {
            PGconn* c = side == 0 ? PgConnection(db) : plain.server();
            QStringList messages;
            {
                PgTrace trace(c);
                post();
                messages = trace.sent();
            }
            const Sent sent = sentOf(c, messages);
            // A side's count is the statements resolved from its messages, and its round trips are
            // its Syncs and simple queries.
            y.statements[side] = int(sent.statements.size());
            y.roundTrips[side] = sent.roundTrips;
        } else {
            sqlite3* h = side == 0 ? db.raw() : plain.file();
            int n = 0;
            sqlite3_trace_v2(h, SQLITE_TRACE_STMT, countStatement, &n);
            post();
            sqlite3_trace_v2(h, 0, nullptr, nullptr);
            y.statements[side] = n;
        }
    }
    raw->clear();
}

}  // namespace

void TimeInterleaved(benchmark::State& state, PostingYardstick& y, Db& db)
{
    // The generator is static, so each benchmark carries on the sequence of the one before instead
    // of restarting it.
    static std::mt19937 rng(7);
    y.engine = db.engine();
    const RawConnection plain(db);
    // Statements and round trips are counted only while statements[0] is still negative.
    if (y.statements[0] < 0)
        countWork(y, db, plain, rng);
    std::unique_ptr<Raw> kept = plain.raw(true);
    int turn = 0;
    for (auto _ : state) {
        double programSeconds = 0;
        // Each side in turn goes first, so that none always follows the same one.
        for (int i = 0; i < 3; ++i) {
            // The order rotates with turn: 0,1,2, then 1,2,0, then 2,0,1.
            const int side = (turn + i) % 3;
            // Each posting gets a new fill, which is outside the timed span.
            y.fill(db, rng);
            QElapsedTimer t;
            timespec c0{}, c1{};
            // Thread processor time leaves out waiting for the disk or the server process, unlike
            // the wall time beside it.
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &c0);
            t.start();
            if (side == 0) {
                benchmark::DoNotOptimize(y.program(db));
            } else if (side == 1) {
                benchmark::DoNotOptimize(y.raw(db, *kept));
            } else {
                // Side 2 makes a new Raw for every posting, so nothing prepared earlier is reused.
                std::unique_ptr<Raw> fresh = plain.raw(false);
                benchmark::DoNotOptimize(y.raw(db, *fresh));
            }
            const double seconds = double(t.nsecsElapsed()) / 1e9;
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &c1);
            // Seconds and nanoseconds become milliseconds: 0 s and 2,500,000 ns give 2.5. When the
            // nanoseconds went down across a second, the seconds term makes up for it.
            y.cpu[side].push_back(double(c1.tv_sec - c0.tv_sec) * 1e3 + double(c1.tv_nsec - c0.tv_nsec) / 1e6);
            y.times[side].push_back(seconds * 1000);
            if (side == 0)
                programSeconds = seconds;
        }
        ++turn;
        // Only the program's posting is reported as the iteration's time. The raw sides show in
        // the counters.
        state.SetIterationTime(programSeconds);
    }
    kept->clear();
    const double program = Median(y.times[0]), prepared = Median(y.times[1]);
    state.counters["program_ms"] = program;
    state.counters["prepared_ms"] = prepared;
    state.counters["fresh_ms"] = Median(y.times[2]);
    // The ratio is 0 when the prepared median is 0, so there is no division by zero.
    state.counters["ratio"] = prepared > 0 ? program / prepared : 0;
    const double programCpu = Median(y.cpu[0]), preparedCpu = Median(y.cpu[1]);
    state.counters["cpu_program_ms"] = programCpu;
    state.counters["cpu_prepared_ms"] = preparedCpu;
    state.counters["cpu_ratio"] = preparedCpu > 0 ? programCpu / preparedCpu : 0;
    state.counters["statements"] = y.statements[0];
    if (y.engine == Engine::Postgres) {
        state.counters["round_trips"] = y.roundTrips[0];
        state.counters["raw_round_trips"] = y.roundTrips[1];
        // Adds kNetworkMs for each round trip to the local median, estimating the posting over a
        // network.
        state.counters["program_net_ms"] = program + y.roundTrips[0] * kNetworkMs;
        state.counters["prepared_net_ms"] = prepared + y.roundTrips[1] * kNetworkMs;
    }
}

void PrintRatio(const PostingYardstick& y)
{
    const double program = Median(y.times[0]), prepared = Median(y.times[1]);
    const double programCpu = Median(y.cpu[0]), preparedCpu = Median(y.cpu[1]);
    // Nothing is printed until both sides have nonzero medians.
    if (program <= 0 || prepared <= 0 || preparedCpu <= 0)
        return;
    const bool server = y.engine == Engine::Postgres;
    std::printf("%s (%s), medians of %d: program / raw statements kept prepared on a connection of their own: "
                "%.3f ms / %.3f ms = %.2fx "
                "(raw statements %s: %.3f ms; bar: 1.25x); processor time: %.3f ms / %.3f ms = %.2fx\n",
                qPrintable(y.name), EngineName(y.engine), int(y.times[0].size()), program, prepared, program / prepared,
                server ? "unprepared" : "prepared anew", Median(y.times[2]), programCpu, preparedCpu, programCpu / preparedCpu);
    // A file reports statements per posting, and a server reports round trips instead.
    if (!server) {
        std::printf("%s (file): statements per posting: program %d, raw %d\n", qPrintable(y.name), y.statements[0], y.statements[1]);
        return;
    }
    const double programNet = program + y.roundTrips[0] * kNetworkMs, rawNet = prepared + y.roundTrips[1] * kNetworkMs;
    std::printf("%s (pg): round trips per posting: program %d, raw %d; at %.1f ms per round trip: program %.1f ms, raw %.1f ms "
                "= %.2fx",
                qPrintable(y.name), y.roundTrips[0], y.roundTrips[1], kNetworkMs, programNet, rawNet, programNet / rawNet);
    if (y.networkBarMs > 0)
        std::printf(" (bar: %.0f ms)", y.networkBarMs);
    std::printf("\n");
}

void PrintEngines(const PostingYardstick& file, const PostingYardstick& server, double bar)
{
    // Compares the program's own medians on the server and on the file. The bar is only printed.
    const double f = Median(file.times[0]), s = Median(server.times[0]);
    if (f <= 0 || s <= 0)
        return;
    std::printf("%s, the program's medians on the server / on the file: %.3f ms / %.3f ms = %.2fx (bar: %.0fx)\n",
                qPrintable(server.name), s, f, s / f, bar);
}

}  // namespace syt::bench
