#pragma once
// The kept tables checked against the rows they count. A bucket changed by hand, a table
// emptied, rows written while a trigger was away: the record of the rules the table was
// counted by (core/data/keptsql.h) still says this build's, and no login counts it anew. The
// administrator's upkeep (优化, core/admin/backup.h) counts each such table into a copy of its
// own by this build's rules, compares, and counts anew in slices what differs, so that a
// damaged or hand-edited shop has a way back.
//
//     const MigrationRun r = CountAnewWhatDiffers(db, userid, Now(), progress);  // r.notes: what was counted anew

#include "core/data/db.h"
#include "core/login/migrations.h"

#include <QDateTime>
#include <QStringList>

namespace syt {

// The kept tables recorded as counted by this build's rules whose buckets differ from a count
// of their rows by those rules: a bucket more or less, another count of rows, a figure off by
// half a cent or more (the sums a trigger adds row by row and a count adds at once may differ
// in their last binary places), another lowest or highest price. Each is counted in one read
// (a snapshot: the tills post meanwhile) into a temporary table of the connection's, which
// takes as long as the table's build (about 30 s at 1,000,000 lines) and locks nothing. A
// table missing, being built or counted by other rules is left to the login. Throws DbError.
QStringList KeptTablesOffTheirRows(Db& db);

// Those tables counted anew from their rows, with any counted by other rules, in slices the
// tills post between (RunKeptCounts); what it counted goes into t_log as userid's at now, and
// into notes. Never throws: a failure is in failed and failure, and in the error log.
MigrationRun CountAnewWhatDiffers(Db& db, int userid, const QDateTime& now, const MigrationProgress& progress = {});

}  // namespace syt
