#pragma once
// Reading a report statement's rows back for assertions.

#include "core/data/db.h"
#include "core/reportdef/reportdef.h"

#include <QList>
#include <QStringList>

namespace syt::test {

// Rows of a statement (which must run), in its order: the given fields of each row joined by
// '|', numbers to six significant digits, null as "-".
QStringList ReportRows(Db& db, const reports::ReportStatement& st, const QStringList& fields);
// The sorted bseqid of every row.
QList<int> ReportSeqs(Db& db, const reports::ReportStatement& st);

}  // namespace syt::test
