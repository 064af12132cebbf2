#include "gen/yardstick.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <time.h>

namespace syt::bench {

namespace {

// ---- what a posting wrote

struct Change {
    std::string table;
    qint64 rowid;
};

void onUpdate(void* ctx, int op, const char*, const char* table, sqlite3_int64 rowid)
{
    auto* changes = static_cast<std::vector<std::pair<Change, int>>*>(ctx);
    changes->push_back({{table, rowid}, op});
}

// A row's columns as "name=value", times of day (the entry time, taken by each side
// separately) left out.
QString rowText(sqlite3_stmt* st)
{
    static const QRegularExpression clock(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d (?!00:00:00)\\d\\d:\\d\\d:\\d\\d$"));
    QStringList cols;
    for (int c = 0; c < sqlite3_column_count(st); ++c) {
        const char* v = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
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
    if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n%s\n", sqlite3_errmsg(h), sql);
        std::exit(1);
    }
    for (int i = 0; i < params.size(); ++i) {
        const QByteArray u = params[i].toUtf8();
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
        const std::string sql = "select * from \"" + key.first + "\" where rowid=" + std::to_string(key.second);
        for (const QString& r : rowsOf(h, sql.c_str()))
            out << where + r;
    }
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
    static const QRegularExpression numbered(QStringLiteral(":\\d+"));
    static_cast<QStringList*>(ctx)->append(
        QString::fromUtf8(static_cast<const char*>(x)).simplified().replace(numbered, QStringLiteral("?")));
    return 0;
}

struct Work {
    QStringList rows;
    QStringList statements;
};

Work watched(Db& db, const QString& kind, const std::function<void()>& post)
{
    std::vector<std::pair<Change, int>> changes;
    Work w;
    sqlite3_update_hook(db.raw(), onUpdate, &changes);
    sqlite3_trace_v2(db.raw(), SQLITE_TRACE_STMT, traceStatement, &w.statements);
    post();
    sqlite3_trace_v2(db.raw(), 0, nullptr, nullptr);
    sqlite3_update_hook(db.raw(), nullptr, nullptr);
    w.rows = written(db.raw(), changes, kind);
    return w;
}

// A copy of db's file through SQLite's backup, beside it.
QString copyOf(Db& db, const QString& suffix)
{
    const QString path = db.path() + suffix;
    for (const char* s : {"", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(s));
    sqlite3* to = nullptr;
    bool ok = sqlite3_open(path.toUtf8().constData(), &to) == SQLITE_OK;
    if (ok) {
        sqlite3_backup* b = sqlite3_backup_init(to, "main", db.raw(), "main");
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

template <class T>
int firstDifference(const T& a, const T& b)
{
    for (int i = 0; i < std::max(a.size(), b.size()); ++i)
        if (a.value(i) != b.value(i))
            return i;
    return -1;
}

}  // namespace

void RequireSameWork(const PostingYardstick& y, Db& shop)
{
    // One posting by the program first, so that what a first posting makes (the walk-in
    // customer, stock rows) is there for both sides.
    std::mt19937 warm(98);
    y.fill(shop, warm);
    y.program(shop);

    Work sides[2];
    const QString paths[2] = {copyOf(shop, QStringLiteral(".program")), copyOf(shop, QStringLiteral(".raw"))};
    for (int side = 0; side < 2; ++side) {
        Db db(QStringLiteral("yardstick-check-%1").arg(side));
        db.ConnectDatabase(paths[side]);
        std::mt19937 rng(99);
        y.fill(db, rng);
        if (side == 0) {
            sides[0] = watched(db, y.kind, [&] { y.program(db); });
        } else {
            Raw raw(db.raw());
            sides[1] = watched(db, y.kind, [&] { y.raw(db, raw); });
        }
        db.close();
        removeFile(paths[side]);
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
    if (const int i = firstDifference(program.statements, raw.statements); i >= 0) {
        std::fprintf(stderr, "the raw statements differ from the program's %s (%d against %d), first at %d:\n"
                             "  program: %s\n  raw:     %s\n",
                     qPrintable(y.name), int(raw.statements.size()), int(program.statements.size()), i,
                     qPrintable(program.statements.value(i)), qPrintable(raw.statements.value(i)));
        same = false;
    }
    if (!same)
        std::exit(1);
    std::fprintf(stderr, "the program's %s and the raw statements write the same %d rows through the same %d statements\n",
                 qPrintable(y.name), int(program.rows.size()), int(program.statements.size()));
}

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

void TimeInterleaved(benchmark::State& state, PostingYardstick& y, Db& db)
{
    static std::mt19937 rng(7);
    Raw kept(db.raw());
    int turn = 0;
    for (auto _ : state) {
        double programSeconds = 0;
        // Each side in turn goes first, so that none always follows the same one.
        for (int i = 0; i < 3; ++i) {
            const int side = (turn + i) % 3;
            y.fill(db, rng);
            QElapsedTimer t;
            timespec c0{}, c1{};
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &c0);
            t.start();
            if (side == 0) {
                benchmark::DoNotOptimize(y.program(db));
            } else if (side == 1) {
                benchmark::DoNotOptimize(y.raw(db, kept));
            } else {
                Raw fresh(db.raw());
                benchmark::DoNotOptimize(y.raw(db, fresh));
            }
            const double seconds = double(t.nsecsElapsed()) / 1e9;
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &c1);
            y.cpu[side].push_back(double(c1.tv_sec - c0.tv_sec) * 1e3 + double(c1.tv_nsec - c0.tv_nsec) / 1e6);
            y.times[side].push_back(seconds * 1000);
            if (side == 0)
                programSeconds = seconds;
        }
        ++turn;
        state.SetIterationTime(programSeconds);
    }
    kept.clear();
    const double program = Median(y.times[0]), prepared = Median(y.times[1]);
    state.counters["program_ms"] = program;
    state.counters["prepared_ms"] = prepared;
    state.counters["fresh_ms"] = Median(y.times[2]);
    state.counters["ratio"] = prepared > 0 ? program / prepared : 0;
    const double programCpu = Median(y.cpu[0]), preparedCpu = Median(y.cpu[1]);
    state.counters["cpu_program_ms"] = programCpu;
    state.counters["cpu_prepared_ms"] = preparedCpu;
    state.counters["cpu_ratio"] = preparedCpu > 0 ? programCpu / preparedCpu : 0;
}

void PrintRatio(const PostingYardstick& y)
{
    const double program = Median(y.times[0]), prepared = Median(y.times[1]);
    const double programCpu = Median(y.cpu[0]), preparedCpu = Median(y.cpu[1]);
    if (program <= 0 || prepared <= 0 || preparedCpu <= 0)
        return;
    std::printf("%s, medians of %d: program / raw statements kept prepared: %.3f ms / %.3f ms = %.2fx "
                "(raw statements prepared anew: %.3f ms; bar: 1.25x); processor time: %.3f ms / %.3f ms = %.2fx\n",
                qPrintable(y.name), int(y.times[0].size()), program, prepared, program / prepared, Median(y.times[2]),
                programCpu, preparedCpu, programCpu / preparedCpu);
}

}  // namespace syt::bench
