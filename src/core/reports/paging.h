#pragma once
// Long report lists read a page at a time: the row count and the footer's sums come from one
// statement over the report's statement (each row as its column shows it, added in whole
// units, so that a footer is the sum of the rows on screen), the rows from the same statement
// a page at a time in an order that places every row: the definition's own (pageOrder, ending
// in a unique key of the rows), or a column the user sorts by and then that key. The database
// orders them, so a sort reads no more rows than a page. A page nearer the end than the start
// is read from the end, and a page that goes on from a page read before starts after that
// page's last row (or before its first) instead of skipping the rows before it, so that
// neither the last page nor reading on costs the rows in between where an index serves the
// order. A page's keys come from the statement's own table alone where it gives them
// (ReportStatement::keysSql), so that an index holds everything the page is ordered and
// narrowed by; the count and sums from totals kept beside the rows where the statement has
// them.

#include "core/reportdef/reportdef.h"

#include <optional>

namespace syt::reports {

// The order rows are read in: by a column of the statement (the grid's sort), or by the
// definition's own order when field is empty.
struct PageOrder {
    QString field;
    bool descending = false;
};

struct PagedStatement {
    ReportStatement totals;  // one row: "syt_rows" and each summed field by its own name
    ReportStatement count;   // one row: "syt_rows" alone
    ReportStatement keptTotals;  // the same from the statement's kept totals, when it has them
    QString keptTable;           // and the table that keeps them
    ReportStatement rows;    // the statement itself
    ReportStatement keys;    // its rows' keys from their own table, when it has them
    QStringList keyColumns;  // the columns of keys
    QString walkField;       // a sort by it reads its keys from walkKeys
    QString walkIndex;       // where the database has this index
    ReportStatement walkKeys;  // where walkWhen gives 1 (ReportStatement::walkKeysSql)
    ReportStatement walkWhen;
    QStringList order;       // its own order, columns of its rows, the last unique ("fsrq", "ID");
                             // empty: as the statement lists them, read by position only
    QStringList sumFields;
};

// The statement as it runs on db: its plain form where the check that comes with it finds that
// its search leaves out no row (ReportStatement::plain), else itself.
const ReportStatement& Settled(Db& db, const ReportStatement& st);

// The paged form of a report statement, with the definition's footer sums and page order.
PagedStatement Paged(const ReportDef& def, const ReportStatement& st);
// The fields a definition's footer sums.
QStringList FooterSumFields(const ReportDef& def);

// The order by one of the statement's fields (as fields, the statement's own columns, spell
// it; letter case ignored); none for a name that is not one of them.
std::optional<PageOrder> SortBy(const QStringList& fields, const QString& field, bool descending);

// The fields whose values place a row in an order: ReadPageFrom's anchor is a row's values of
// them, in this order. Empty when the statement has no order of its own.
QStringList OrderFields(const PagedStatement& p, const PageOrder& order);

// The totals of a paged statement, read once.
struct PagedTotals {
    int rows = 0;
    QVariantMap sums;  // an invalid value when no row has one
};
PagedTotals ReadTotals(Db& db, const PagedStatement& p);
// Whether the totals come from what is kept beside the rows, which costs no read of them.
bool TotalsKept(Db& db, const PagedStatement& p);
// The statement's rows counted alone (where the totals are not kept: the sums cost a read of
// every row, the count often none).
int ReadCount(Db& db, const PagedStatement& p);
// Rows [first, first + n) in order, each in fields order; count is the statement's rows (from
// its totals), so that a page nearer the end is read from there. fields receives the
// statement's columns (also when no row comes).
QVector<QVector<QVariant>> ReadPage(Db& db, const PagedStatement& p, const PageOrder& order, int first, int n,
                                    int count, QStringList* fields = nullptr);
// The n rows that follow the row whose OrderFields values are anchor (backward: the n rows
// that precede it, nearest first).
QVector<QVector<QVariant>> ReadPageFrom(Db& db, const PagedStatement& p, const PageOrder& order,
                                        const QVariantList& anchor, bool backward, int n);

// A grouped report read a page at a time: each group's count and sums from one statement,
// each group's rows from the statement narrowed to the group, in the page order.
struct GroupedPagedStatement {
    ReportStatement groups;      // a row per group: "syt_group", "syt_rows", each summed field
                                 // (over the statement's totalsSql where it has one)
    ReportStatement keptGroups;  // the same from the statement's kept totals, when it has them
    QString keptTable;           // and the table that keeps them
    QString field;               // the grouping field
    PagedStatement paged;        // every group's rows
};
// The grouping's and the footer's sums of the definition, over its grouping field.
GroupedPagedStatement GroupedPaged(const ReportDef& def, const ReportStatement& st);

struct PagedGroup {
    QVariant value;
    int rows = 0;
    QVariantMap sums;  // by field; an invalid value when no row has one
};
QVector<PagedGroup> ReadGroups(Db& db, const GroupedPagedStatement& p);
// ReadPage and ReadPageFrom within the group of that value (count: the group's rows).
QVector<QVector<QVariant>> ReadGroupPage(Db& db, const GroupedPagedStatement& p, const QVariant& group,
                                         const PageOrder& order, int first, int n, int count,
                                         QStringList* fields = nullptr);
QVector<QVector<QVariant>> ReadGroupPageFrom(Db& db, const GroupedPagedStatement& p, const QVariant& group,
                                             const PageOrder& order, const QVariantList& anchor, bool backward, int n);

}  // namespace syt::reports
