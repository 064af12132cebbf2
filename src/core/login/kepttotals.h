#pragma once
// The kept totals: the trade summaries' buckets (t_bill_sums, from the posted lines), the
// takings' buckets (t_header_sums, from the retail headers) and goods tracking's kinds
// (t_kind_sums, from the posted lines, in whole cents), kept from the posting on by the
// triggers written from their rules (core/data/keptsql.h). A file written before one of them
// came gets it built from its documents by the statements written from the same rules, in
// slices of a few thousand rows, each its own transaction, so that tills post between them:
//
//   - the first slice makes an empty copy of each missing table (<table>_build) and notes in
//     t_kept_totals_build the highest row of its source (the boundary) and the rows up to it;
//   - each slice adds the next rows up to the boundary to the copy;
//   - the last slice of a table adds the rows posted since the boundary, renames the copy
//     to the table and makes its triggers, which keep it from then on. A source that lost
//     rows meanwhile (the data initialisation on another computer) is counted anew.
//
// Until then the file has no such table and no trigger writes to it: the reports that read
// it say the table is missing rather than show part of the figures.

#include "core/data/db.h"

#include <QString>
#include <QStringList>

namespace syt {

// t_bill_sums, t_header_sums, t_kind_sums (t_ledger_sums is built by its own step, below). A
// new kept table is one more here and a new migration step running KeptTotalsSlice; a new
// summary dimension is a bucket in the kept tables' rules (core/data/keptsql.h), which write
// its triggers and its build, and a database that has the table gets it by its login, which
// counts a table recorded with other rules anew (KeptTablesToCount, below): no migration.
const QStringList& KeptTotalsTables();

struct KeptTotalsStep {
    bool finished = false;  // every kept table is there, nothing left to do
    bool changed = false;   // this slice wrote something
    int percent = 0;        // of the rows to add up, how many are
    QString note;           // once finished: what was built, in words ("" when nothing)
};

// One slice of the build, a step of its owner's transaction. On a file with every table
// (and the goods quarters, added up from the months on a file kept before they came) it
// writes nothing and says finished. Throws DbError.
KeptTotalsStep KeptTotalsSlice(Db& db);

// Whether the file lacks a kept table or the goods quarters, or is building one. Reads only.
bool KeptTotalsDue(Db& db);

// The partners' statement buckets (t_ledger_sums, from the statement kinds' headers), built
// month by month. A header's figures change when it is settled, so a build by rows would keep
// what a settlement between two slices changed in rows already added: instead the table and
// its triggers come first (a file that lacks them), so that every posting and settlement from
// then on moves the buckets, and each slice counts one month's buckets anew from its headers
// under the lock, whatever moved them before; the years are added up from the months last.
// The place reached is kept in progress, in memory: a login that stops halfway starts over,
// which comes to the same buckets. The summaries read the headers until the step is recorded.
struct LedgerSumsProgress {
    bool begun = false;
    bool made = false;   // this run made the table
    QString next;        // the business times from here on are still to count
    QString firstMonth;  // for the percent
    QString lastMonth;
};
KeptTotalsStep LedgerSumsSlice(Db& db, LedgerSumsProgress& progress);

// The kept tables counted by other rules than this build's: each records the digest of the
// rules its rows were counted by (KeptRulesDigest, core/data/keptsql.h); where it records
// another (a build whose rules differ, or none), or none because the login made anew triggers
// of the table that another build had put there (their rows were counted by those), the
// table is counted anew from its source, in slices, with this build's triggers keeping it
// meanwhile: a slice counts the buckets of one kind's month (each dim and grain of a month
// in turn, one of many buckets in shares of its keys' ranges, a month of many lines in several
// slices; no further one once the slice has held the lock a fifth of a second), then the
// quarters and years of each of its years from its months (a dimension of a grain at a time,
// a large one in shares of its keys' ranges), so that a posting between two slices moves
// buckets already counted as the count would and buckets still to count are counted with it.
// Each slice's percent is of the work done (KeptCountBegin), so that it grows with the time.
// The digest is recorded by the last slice, unless another build's triggers came back
// meanwhile. The place reached is kept in progress, in memory: a login that stops halfway
// starts over.
// A table being built (KeptTotalsSlice) or missing is left to its build.
QStringList KeptTablesToCount(Db& db);
struct KeptCountProgress {
    bool begun = false;
    QStringList tables;  // to count, in order
    int table = 0;
    QStringList kinds;  // of the table being counted
    int kind = 0;
    QString cursor;       // the kind's months before this are counted
    QString month;        // the month being counted, from its unit on (null: none)
    int unit = 0;
    qint64 monthLines = 0;
    QString lastYear;     // the year of the months counted since the last roll-up
    int rolled = 0;       // the parts of that year's roll-up done (a grain's dimension each)
    int share = 0;        // the shares of the unit or the part being counted done,
    int shares = 0;       // of so many: ranges of the buckets' keys, found at its first share,
    qint64 shareFrom = 0;   // the first up to shareFrom + shareWidth, each as wide
    qint64 shareWidth = 0;
    qint64 partMonths = 0;  // the months the part of a roll-up reads
    QStringList dims;     // of the kind's buckets, where its next month is looked for
    QString next;         // the month after the months counted (null: none), once found
    bool nextKnown = false;
    QString yearFrom;     // the kind's quarters and years before this are rolled up
    // The percent told is of the work done: the lines each unit of a month reads and the months
    // each share of a roll-up reads, of those the tables' count takes (found at its first
    // slice, from their lines and months).
    qint64 work = 0;
    qint64 worked = 0;
};
KeptTotalsStep KeptCountSlice(Db& db, KeptCountProgress& progress);
// The count's first step, which KeptCountSlice takes where it was not taken: the tables to
// count and the work their count takes, found by reads alone, so that a login takes it before
// its first slice, outside the lock.
void KeptCountBegin(Db& db, KeptCountProgress& progress);

// The rows of a source that one slice adds up (20,000 unless a test set fewer). Returns the
// number it replaces.
int SetKeptTotalsSliceRows(int rows);

}  // namespace syt
