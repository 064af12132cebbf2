// The workbook import's first stage: a goods sheet of 100,000 rows staged, hostile workbooks
// refused, and a till posting on another connection while a sheet is read.
//
// Each import runs in a child process of its own, so that its peak memory (the child's
// maximum resident set, the program's own pages included) is the import's alone; the
// benchmark time is the import as the child timed it. The workbooks are written on first use
// into bench-import/ beside the benchmark programs (or in $SYT_BENCH_DIR); a smoke run writes
// a thousandth of each into bench-import-smoke/.
#include "core/admin/import.h"
#include "core/data/db.h"
#include "gen/shopgen.h"
#include "../tests/core/admin/xlsx_writer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace syt;
using namespace syt::admin;
using syt::test::ColumnLetters;
using syt::test::FixedPart;
using syt::test::InlineCell;
using syt::test::InlineRow;
using syt::test::RepeatedPart;
using syt::test::WriteRawXlsx;

namespace {

constexpr int kSheetRows = 1048576;

QString workbookDir()
{
    const QString dir = bench::BenchFolder() +
                        (bench::SmokeRun() ? QStringLiteral("/bench-import-smoke/") : QStringLiteral("/bench-import/"));
    QDir().mkpath(dir);
    return dir;
}

QByteArray headerRow(ImportKind kind)
{
    QStringList headers;
    for (const ImportColumn& c : ImportSpecOf(kind).columns)
        headers << c.header;
    return InlineRow(1, headers);
}

// A goods sheet as a shop fills the template: 21 columns, names, prices, barcodes; shared
// strings as spreadsheet programs write them (inline strings for the largest, to keep the
// writer's memory small).
void writeGoods(const QString& path, int rows)
{
    lxw_workbook_options options = {};
    options.constant_memory = rows > 200000 ? LXW_TRUE : LXW_FALSE;
    lxw_workbook* wb = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    lxw_worksheet* ws = workbook_add_worksheet(wb, "商品导入");
    const QVector<ImportColumn>& cols = ImportSpecOf(ImportKind::Goods).columns;
    for (int c = 0; c < cols.size(); ++c)
        worksheet_write_string(ws, 0, lxw_col_t(c), cols[c].header.toUtf8().constData(), nullptr);
    static const char* const classes[] = {"抛光砖", "仿古砖", "木地板", "卫浴", "瓷片"};
    static const char* const makers[] = {"佛山", "淄博", "晋江", "南浔", "夹江"};
    for (int r = 1; r <= rows; ++r) {
        const auto row = lxw_row_t(r);
        const auto s = [&](int c, const QString& v) { worksheet_write_string(ws, row, lxw_col_t(c), v.toUtf8().constData(), nullptr); };
        const auto n = [&](int c, double v) { worksheet_write_number(ws, row, lxw_col_t(c), v, nullptr); };
        s(0, QString::fromUtf8(classes[r % 5]));
        s(1, QString::fromUtf8(makers[r % 5]));
        s(2, QStringLiteral("%1x%1").arg(300 + 100 * (r % 6)));
        s(3, r % 3 ? QStringLiteral("优等品") : QStringLiteral("一等品"));
        s(4, QStringLiteral("A%1").arg(r % 97, 2, 10, QLatin1Char('0')));
        s(5, QStringLiteral("金雅陶%1号").arg(r));
        s(6, QStringLiteral("片"));
        n(7, 20 + r % 50);
        n(8, 100 + r % 900);
        n(9, 38.5 + r % 60);
        n(10, 35 + r % 60);
        n(11, 30 + r % 60);
        n(12, 1.5);
        n(13, 500);
        n(14, 10);
        n(15, 2);
        s(16, r % 2 ? QStringLiteral("是") : QStringLiteral("否"));
        s(17, QStringLiteral("H-%1").arg(r % 400));
        n(18, 6900000000000.0 + r);
        s(19, QStringLiteral("ZB%1").arg(r));
        s(20, r % 10 ? QString() : QStringLiteral("客厅用砖，防滑"));
    }
    workbook_close(wb);
}

// Rows of 21 cells of a blank shared text; with valueAtEnd a value in the last row.
void writeBlanks(const QString& path, int rows, bool valueAtEnd)
{
    WriteRawXlsx(path, QStringLiteral("商品导入"),
                 RepeatedPart(headerRow(ImportKind::Goods), rows,
                              [rows, valueAtEnd](qint64 i) {
                                  const QByteArray r = QByteArray::number(i + 2);
                                  QByteArray row = "<row r=\"" + r + "\">";
                                  for (int c = 0; c < 21; ++c)
                                      row += "<c r=\"" + ColumnLetters(c) + r + "\" t=\"s\"><v>0</v></c>";
                                  if (valueAtEnd && i + 1 == rows)
                                      row += InlineCell("V" + r, QStringLiteral("最后"));
                                  return row + "</row>";
                              },
                              QByteArray()),
                 FixedPart("<si><t xml:space=\"preserve\"> </t></si>"));
}

// One cell of the given megabytes.
void writeHugeCell(const QString& path, int megabytes)
{
    WriteRawXlsx(path, QStringLiteral("商品导入"),
                 RepeatedPart(headerRow(ImportKind::Goods) + "<row r=\"2\"><c r=\"F2\" t=\"inlineStr\"><is><t>", megabytes,
                              [](qint64) { return QByteArray(1 << 20, 'a'); }, "</t></is></c></row>"));
}

struct Workbook {
    const char* name;
    ImportKind kind;
    void (*write)(const QString& path);
};

const Workbook kWorkbooks[] = {
    {"goods-100k.xlsx", ImportKind::Goods, [](const QString& p) { writeGoods(p, bench::Scaled(100000)); }},
    {"goods-1m.xlsx", ImportKind::Goods, [](const QString& p) { writeGoods(p, bench::Scaled(kSheetRows - 1)); }},
    // Every row of the sheet down to the last full of blank texts, a value at the very end.
    {"blanks.xlsx", ImportKind::Goods, [](const QString& p) { writeBlanks(p, bench::Scaled(kSheetRows - 1), true); }},
    {"huge-cell.xlsx", ImportKind::Goods, [](const QString& p) { writeHugeCell(p, bench::Scaled(1024)); }},
    // Within the bound on the unpacked sheet, so that the reading meets them: a cell of 300 MB,
    // 400,000 rows of blank texts.
    {"huge-cell-300m.xlsx", ImportKind::Goods, [](const QString& p) { writeHugeCell(p, bench::Scaled(300)); }},
    {"blanks-400k.xlsx", ImportKind::Goods, [](const QString& p) { writeBlanks(p, bench::Scaled(400000), false); }},
    // Half a gigabyte of empty shared strings.
    {"empty-strings.xlsx", ImportKind::Goods,
     [](const QString& p) {
         WriteRawXlsx(p, QStringLiteral("商品导入"), RepeatedPart(headerRow(ImportKind::Goods), 0, {}, QByteArray()),
                      RepeatedPart(QByteArray(), (qint64(bench::Scaled(500)) << 20) / 13,
                                   [](qint64) { return QByteArray("<si><t/></si>"); }, QByteArray()));
     }},
    // A value in the last column (XFD) of every row.
    {"far-column.xlsx", ImportKind::Goods,
     [](const QString& p) {
         WriteRawXlsx(p, QStringLiteral("商品导入"),
                      RepeatedPart(headerRow(ImportKind::Goods), bench::Scaled(kSheetRows - 1),
                                   [](qint64 i) {
                                       const QByteArray r = QByteArray::number(i + 2);
                                       return "<row r=\"" + r + "\"><c r=\"XFD" + r + "\"><v>1</v></c></row>";
                                   },
                                   QByteArray()));
     }},
};

QString workbook(const Workbook& w)
{
    const QString path = workbookDir() + QString::fromLatin1(w.name);
    if (!QFileInfo::exists(path)) {
        std::fprintf(stderr, "writing %s ...\n", qPrintable(path));
        w.write(path + QStringLiteral(".part"));
        QFile::rename(path + QStringLiteral(".part"), path);
    }
    return path;
}

struct Outcome {
    double seconds = 0;
    double writeSeconds = 0;  // of seconds, the transaction that wrote the rows
    long peakMb = 0;
    double cpuSeconds = 0;  // the child's, user and system: the figure a busy machine changes least
    int staged = -1;
    QString message;
};

// Runs job in a child process, which writes its outcome to the pipe; peak memory from wait4.
Outcome inChild(const std::function<Outcome()>& job)
{
    int fds[2];
    if (::pipe(fds) != 0)
        std::abort();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        // A runaway import is stopped well before it takes the machine down.
        const rlimit memory{rlim_t(12) << 30, rlim_t(12) << 30};
        ::setrlimit(RLIMIT_AS, &memory);
        Outcome o;
        try {
            o = job();
        } catch (const std::exception& e) {
            o.message = ErrorText(e);
        }
        const QByteArray text = QByteArray::number(o.seconds, 'f', 6) + ' ' + QByteArray::number(o.writeSeconds, 'f', 6) +
                                '\n' + QByteArray::number(o.staged) + '\n' + o.message.toUtf8();
        if (::write(fds[1], text.constData(), size_t(text.size())) < 0)
            _exit(2);
        _exit(0);
    }
    ::close(fds[1]);
    QByteArray text;
    char buf[4096];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
        text.append(buf, n);
    ::close(fds[0]);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    Outcome o;
    const QList<QByteArray> parts = text.split('\n');
    o.seconds = parts.value(0).split(' ').value(0).toDouble();
    o.writeSeconds = parts.value(0).split(' ').value(1).toDouble();
    o.staged = parts.value(1).toInt();
    o.message = QString::fromUtf8(text.mid(parts.value(0).size() + parts.value(1).size() + 2));
    if (parts.size() < 2)
        o.message = QStringLiteral("(child ended with status %1)").arg(status);
    o.peakMb = usage.ru_maxrss / 1024;
    o.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return o;
}

QString freshShop(QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("data.db"));
    Db::CreateDatabase(path);
    return path;
}

void report(benchmark::State& state, const Outcome& o)
{
    state.SetIterationTime(o.seconds);
    state.counters["peak_MB"] = double(o.peakMb);
    state.counters["staged"] = o.staged;
    state.counters["write_ms"] = o.writeSeconds * 1000;
    state.counters["cpu_ms"] = o.cpuSeconds * 1000;
    state.SetLabel(o.message.left(60).toStdString());
}

void BM_Import(benchmark::State& state, const Workbook* w)
{
    const QString file = workbook(*w);
    for (auto _ : state) {
        QTemporaryDir dir;
        const QString shop = freshShop(dir);
        report(state, inChild([&] {
                   Db db(QStringLiteral("bench-import"));
                   db.ConnectDatabase(shop);
                   QElapsedTimer t;
                   t.start();
                   Outcome o;
                   try {
                       WorkbookRead read;
                       const StagedSheet sheet = ReadImportSheet(w->kind, file, read);
                       QElapsedTimer write;
                       write.start();
                       o.staged = WriteStagedSheet(db, sheet);
                       o.writeSeconds = double(write.nsecsElapsed()) / 1e9;
                   } catch (const std::exception& e) {
                       o.message = ErrorText(e);
                   }
                   o.seconds = double(t.nsecsElapsed()) / 1e9;
                   return o;
               }));
    }
}

// A till posts (a write transaction, as a posting takes) every 20 ms on its own connection
// while the 100,000-row sheet is read and then written as the import screen does it. The
// longest wait of a posting that started during the read is till_wait_read_ms, of any
// posting till_wait_ms; write_ms is the transaction that wrote the rows.
void BM_TillWhileImporting(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const QString file = workbook(kWorkbooks[0]);
    for (auto _ : state) {
        QTemporaryDir dir;
        const QString shop = freshShop(dir);
        struct Posting {
            Clock::time_point start;
            double waitMs;
        };
        std::vector<Posting> postings;
        int refused = 0;
        std::atomic<bool> done{false};
        std::thread till([&] {
            Db db(QStringLiteral("bench-till"));
            db.ConnectDatabase(shop);
            while (!done) {
                const Clock::time_point start = Clock::now();
                try {
                    Transaction tx(db);
                    db.exec(QStringLiteral("insert into t_log(czrq, userid, czzy) values('2025-01-01 08:00:00', 1, '[零售]')"));
                    tx.commit();
                } catch (const DbBusy&) {
                    ++refused;
                }
                postings.push_back({start, std::chrono::duration<double, std::milli>(Clock::now() - start).count()});
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            db.close();
        });
        Db db(QStringLiteral("bench-import"));
        db.ConnectDatabase(shop);
        const Clock::time_point begin = Clock::now();
        WorkbookRead read;
        const StagedSheet sheet = ReadImportSheet(ImportKind::Goods, file, read);
        const Clock::time_point readEnd = Clock::now();
        WriteStagedSheet(db, sheet);
        const Clock::time_point end = Clock::now();
        done = true;
        till.join();
        db.close();
        state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
        double duringRead = 0;
        double longest = 0;
        for (const Posting& p : postings) {
            longest = std::max(longest, p.waitMs);
            if (p.start < readEnd)
                duringRead = std::max(duringRead, p.waitMs);
        }
        state.counters["read_ms"] = std::chrono::duration<double, std::milli>(readEnd - begin).count();
        state.counters["write_ms"] = std::chrono::duration<double, std::milli>(end - readEnd).count();
        state.counters["till_wait_read_ms"] = duringRead;
        state.counters["till_wait_ms"] = longest;
        state.counters["posted"] = double(postings.size());
        state.counters["refused"] = refused;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    for (const Workbook& w : kWorkbooks)
        benchmark::RegisterBenchmark((std::string("BM_Import/") + w.name).c_str(), BM_Import, &w)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    benchmark::RegisterBenchmark("BM_TillWhileImporting", BM_TillWhileImporting)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
