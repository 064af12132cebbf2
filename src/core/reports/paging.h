#pragma once
// Long report lists read a page at a time: the row count and the footer's sums come from one
// statement over the report's statement, the rows from the same statement a page at a time
// in its order (which the statement fixes with its "order by").

#include "core/reportdef/reportdef.h"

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

// A grouped report read a page at a time: each group's count and sums from one statement,
// each group's rows from the statement narrowed to the group, in the grouping's pageOrder.
struct GroupedPagedStatement {
    ReportStatement groups;     // a row per group: "syt_group", "syt_rows", each summed field
                                // (over the statement's totalsSql where it has one)
    ReportStatement keptGroups; // the same from the statement's kept totals, when it has them
    QString keptTable;          // and the table that keeps them
    ReportStatement groupPage;  // the rows of group :syt_group, [:syt_offset, + :syt_limit)
    ReportStatement page;       // every group's rows in that order, likewise
    QStringList sumFields;
};
// The grouping's and the footer's sums of the definition, over its grouping field.
GroupedPagedStatement GroupedPaged(const ReportDef& def, const ReportStatement& st);

struct PagedGroup {
    QVariant value;
    int rows = 0;
    QVariantMap sums;  // by field; an invalid value when no row has one
};
QVector<PagedGroup> ReadGroups(Db& db, const GroupedPagedStatement& p);
// Rows [first, first + n) of the group of that value; fields receives the columns.
QVector<QVector<QVariant>> ReadGroupPage(Db& db, const GroupedPagedStatement& p, const QVariant& group, int first, int n,
                                         QStringList* fields = nullptr);

}  // namespace syt::reports
