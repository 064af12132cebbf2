#pragma once
// A generated shop for benchmarks: 10,000 goods in a three-level class tree, 300 partners,
// 20 employees, 2,000 members, 6 warehouses (each goods in one, or in storesPerGoods), and
// 1,000,000 posted document lines over two years across every business type, with their
// headers, settlement and cash-book rows.
// Deterministic: the same options give the same file.

#include <QString>

namespace syt::bench {

struct GenOptions {
    int goods = 10000;
    int storesPerGoods = 1;  // warehouses that hold each goods (its stock split between them)
    int partners = 300;
    int employees = 20;
    int members = 2000;
    int lines = 1000000;
    int linesPerDocument = 5;
    QString firstDay = QStringLiteral("2025-01-01");
    int days = 730;
};

// Writes a new database at path (which must not exist).
void GenerateShop(const QString& path, const GenOptions& options = {});

// Generated shops live in $SYT_BENCH_DIR, else beside the benchmark programs, and are made on
// first use (a program waits while another makes the same shop).
// The shared benchmark shop: $SYT_BENCH_DB, or bench-shop.db; generated on first use.
QString BenchShopPath();
// Another shop beside the benchmark programs, fileName generated with options on first use.
QString BenchShopPath(const QString& fileName, const GenOptions& options);

// A shop with 100,000 goods (and 100,000 document lines) for the goods list and pickers:
// $SYT_BENCH_GOODS_DB, or bench-goods-100k.db.
QString BenchGoodsShopPath();

// A shop of 100,000 document lines over 120 days, 2,000 goods, 100 partners, 500 members, as a
// shop moves onto a server or restores a copy: bench-move-100000.db (500 lines in a smoke run).
QString BenchShop100kPath();

// The smoke run ($SYT_BENCH_SMOKE=1, as ctest runs every program once): each program only
// shows that it still runs. Its shops are small ("smoke-" + the name, never $SYT_BENCH_DB
// and the like) and Runs(n) is 1 for the iterations and repetitions a benchmark fixes.
bool SmokeRun();
int Runs(int n);
// A size of what a benchmark writes itself (rows, megabytes): a thousandth in a smoke run.
int Scaled(int n);
// The folder of generated shops and files: $SYT_BENCH_DIR, else the programs' own.
QString BenchFolder();

}  // namespace syt::bench
