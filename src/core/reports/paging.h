#pragma once
// Long report lists read a page at a time: the row count and the footer's sums come from one
// statement over the report's statement, the rows from the same statement a page at a time
// in its order (which the statement fixes with its "order by").

#include "core/reports/reportdef.h"

namespace syt::reports {

struct PagedStatement {
    ReportStatement totals;  // one row: "syt_rows" and each summed field by its own name
    ReportStatement page;    // rows [:syt_offset, :syt_offset + :syt_limit) of the statement
    QStringList sumFields;
};

// The paged form of a report statement; sumFields are the def's fields (fixed names).
PagedStatement Paged(const ReportStatement& st, const QStringList& sumFields);
// The fields a definition's footer sums.
QStringList FooterSumFields(const ReportDef& def);

// The totals of a paged statement, read once.
struct PagedTotals {
    int rows = 0;
    QVariantMap sums;  // an invalid value when no row has one
};
PagedTotals ReadTotals(Db& db, const PagedStatement& p);
// Rows [first, first + n), each in fields order; fields receives the statement's columns.
QVector<QVector<QVariant>> ReadPage(Db& db, const PagedStatement& p, int first, int n, QStringList* fields = nullptr);

}  // namespace syt::reports
