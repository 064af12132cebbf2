#pragma once
// The posting benchmarks' honest yardstick: the program's posting against the very same SQL
// statements run raw through the engine's C library (the SQLite C API on a file, libpq on a
// server), each statement prepared once and kept across postings as the program keeps its
// own. The raw statements run on a plain connection of their own to the same database
// (RawConnection: SQLite's defaults and the file's journal mode, libpq's on a server), so
// that whatever the program's connection adds (its settings, hooks, functions, or anything
// that makes its statements prepare anew) shows in the ratio. Before any time is taken both
// sides post the same document on two copies of the shop and must have written the same
// rows and run the same statement texts in the same order; the times are then taken
// interleaved (program, raw kept prepared, raw prepared anew) and compared as medians.
//
// On a server every statement is a round trip (so are BEGIN, the write lock and COMMIT): the
// round trips of one posting are counted on both sides, and the time a shop on a network
// would see is printed beside the median, at kNetworkMs per round trip.

#include "core/data/db.h"
#include "gen/raw.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace benchmark {
class State;
}

namespace syt::bench {

// The time a round trip takes on a shop's network.
constexpr double kNetworkMs = 0.5;

struct PostingYardstick {
    QString name;        // "receipt", "retail sale": the printed line's words
    QString kind;        // the document's ywlx, whose buckets the check compares
    double networkBarMs = 0;  // the bar of the program's posting at kNetworkMs per round trip
    std::function<void(Db&, std::mt19937&)> fill;  // the document's lines, untimed
    std::function<qint64(Db&)> program;            // the posting through the program
    std::function<qint64(Db&, Raw&)> raw;          // the same statements raw
    // Every time taken so far (ms): the program, the raw statements kept prepared, prepared
    // anew.
    std::vector<double> times[3];
    // The same as processor time of the posting thread (ms): what a busy machine changes
    // least, as the wall times also hold the waits for the disk and for the processor.
    std::vector<double> cpu[3];
    // One posting of the program and of the raw statements kept prepared, once both had
    // prepared theirs: the statements run, and on a server the round trips; -1 until counted.
    int statements[2] = {-1, -1};
    int roundTrips[2] = {-1, -1};
    Engine engine = Engine::Sqlite;
};

// A plain connection of the raw side's own to db's database: on a file SQLite's defaults and
// the journal mode the file is kept in (WAL), with the program's wait for the lock; on a
// server libpq's defaults. Exits the program when it cannot connect.
class RawConnection {
public:
    explicit RawConnection(const Db& db);
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    sqlite3* file() const { return m_file; }
    pg_conn* server() const { return m_server; }
    // The raw statements on it: kept prepared across postings, or prepared anew (each
    // statement sent with its values on a server).
    std::unique_ptr<Raw> raw(bool kept) const;

private:
    sqlite3* m_file = nullptr;
    pg_conn* m_server = nullptr;
};

// Posts one document through the program on shop (what a first posting makes is then there
// for both sides), then exits with the differences printed unless both sides, each posting
// the same lines on a copy of shop, write the same rows and run the same statement texts.
// The copies are removed afterwards.
void RequireSameWork(const PostingYardstick& y, Db& shop);

// Posts state's iterations of each side on db in turn, the time being the program's; the
// counters hold the medians of every time taken so far (wall and processor time) and the
// ratios of the program's to the kept statements'. Before its first iteration it counts the
// statements (and round trips) of a posting of each side, untimed.
void TimeInterleaved(benchmark::State& state, PostingYardstick& y, Db& db);

// "<name>, medians of n: program / raw statements kept prepared: a ms / b ms = r x (...)",
// and the same in processor time; then the statements of a posting, and on a server the
// round trips and the time at kNetworkMs per round trip.
void PrintRatio(const PostingYardstick& y);
// The same posting on the server against the file: the ratio of the program's medians.
void PrintEngines(const PostingYardstick& file, const PostingYardstick& server, double bar);

double Median(std::vector<double> v);

}  // namespace syt::bench
