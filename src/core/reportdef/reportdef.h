#pragma once
// A report screen as data: what the reusable report window shows and which statement it
// runs for each trigger. A new report is a ReportDef and the function that builds its
// statements; the window (ui/kit/reportwindow.h) does the rest.

#include "core/data/db.h"
#include "core/reportdef/classfilter.h"
#include "core/reportdef/periods.h"
#include "core/reportdef/search.h"
#include "core/shell/rights.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>

namespace syt::reports {

enum class ReportKind { Summary, Detail };

struct ReportColumn {
    QString caption;
    QString field;
    int width = 80;
    QString format;      // "0.00"; empty: as stored
    bool merge = false;  // equal adjacent cells merged ("代号")
};

// The goods' columns every goods report starts with: 代号 (merged), 品牌/品名, 规格/型号, 单位,
// 厂家/产地, 色号, 等级.
QVector<ReportColumn> GoodsColumns();

// A money column ("0.00") and the margin-rate column ("毛利率", "0.00%").
ReportColumn MoneyColumn(const QString& caption, const QString& field, int width = 80);
ReportColumn MarginRateColumn(const QString& field);

struct ReportFooterItem {
    enum Kind { Count, Sum };
    Kind kind = Sum;
    QString field;                                // summed field
    QString format = QStringLiteral("0.00");      // "记录:0" for counts
    QString column;                               // field of the column it shows under
};

// A sum under each of the fields' own columns.
// The footer's "记录:0" count, shown under column.
ReportFooterItem FooterCount(const QString& column);
QVector<ReportFooterItem> FooterSums(const QStringList& fields, const QString& format = QStringLiteral("0.00"));

// What the opener hands to a report screen.
struct ReportOpen {
    int mode = 1;                  // the screen's open mode; 1: the menu
    std::optional<Period> period;  // drill-down: the summary's period bar as it stands
    QVariant key;                  // drill-down: the row's key; other callers: their text
    int callerEntry = -1;          // pickers: the caller's search-mode entry (-1: none)
};

enum class Trigger {
    Open,        // the first query, by the open mode
    Query,       // "查询" or Enter in the search text
    ClassClick,  // a class node other than "全部"
};

struct SearchState {
    int key = -1;  // index into ReportDef::searchKeys; -1: the combo shows a typed text
    MatchMode match = MatchMode::Fuzzy;
    QString text;  // as typed
};

struct ReportRequest {
    Trigger trigger = Trigger::Open;
    ReportOpen open;
    Period period;       // the period bar
    SearchState search;  // detail reports
    QString className;   // ClassClick: the node's name
    QVariantMap extra;   // what a screen adds of its own controls (ReportWindow::extendRequest)
};

// A statement with its parameters; run false: nothing is queried and the grid stays as it is.
struct ReportStatement {
    QString sql;
    Params params;
    bool run = true;
    // The same rows' count and summed fields from a cheaper statement with the same
    // parameters (the lines without the joins that only name them, the rows unsorted);
    // empty: from sql.
    QString totalsSql;
    // A grouped report's groups from totals kept beside the rows, in table keptTable: a row
    // per value of the grouping field, "syt_group", "syt_rows" and each summed field by its
    // own name. Empty, or the table absent or counted by other rules than this build's (a
    // file no login could upgrade, a login still counting it anew: core/login/kepttotals.h):
    // counted from the rows.
    QString keptGroupsSql;
    QString keptTable;
    // The count and summed fields as one row ("syt_rows" and each by its own name) from the
    // same table, in place of totalsSql.
    QString keptTotalsSql;
    // What the kept statements bind besides params.
    Params keptParams;
    // The same rows as sql without its ORDER BY, which a page reads instead (it orders them
    // itself; a server sorts every row of a subquery that has one before it can narrow it).
    QString unorderedSql;
    // The same rows from their own table alone (no record joined to name what a row shows),
    // with the columns keyColumns, one of them sql's unique key, and params: a page whose order
    // and conditions name only these reads its keys there, where an index can hold all it reads.
    QString keysSql;
    QStringList keyColumns;
    // The same keys written so that a page sorted by walkField walks that field's index and
    // checks the other conditions on the way, instead of ordering every row they leave: read
    // in place of keysSql where walkWhen (one value, with walkParams) gives 1, i.e. where those
    // conditions leave so many rows that a page finds its rows early in the walk, and the
    // database has walkIndex (a shop of an earlier build may not have it yet: without it the
    // walk would order every row of the kind, more than keysSql's of the period).
    QString walkField;
    QString walkIndex;
    QString walkKeysSql;
    QString walkWhen;
    Params walkParams;
    // The same rows without the search condition, run in place of this statement when
    // plainWhen (one row, one value, no parameters) gives 1: a search that leaves out only the
    // rows whose column is empty where no row's column is.
    std::shared_ptr<const ReportStatement> plain;
    QString plainWhen;
};

struct DrillDown {
    QString screen;   // form class of the detail report, "Tt_buy_detail"
    QString right;    // the right checked first
    RefusalWording wording = RefusalWording::A;
    int mode = 1;     // the detail's open mode
    QString keyField; // field of the focused row handed over as an integer (0 without rows)
    bool keyAsInteger = true;  // false: the value as it stands (a day's fsrq), null without rows
};

// Grouping of a report's rows by one field, with sums per group (the grid shows a group row
// and a group footer for each value of the field).
struct ReportGrouping {
    QString caption;                    // "收支类别"
    QString field;                      // empty: no grouping
    QVector<ReportFooterItem> sums;     // shown in each group row and under their columns
};

struct ReportDef {
    QString screen;          // form class, "Tt_buy_hz"
    QString title;           // cxlbl5 as opened from the menu
    QString right;           // the right its openers check
    RefusalWording wording = RefusalWording::A;
    ReportKind kind = ReportKind::Summary;
    QString templateName;    // X of "<X>设计" / "<X>打印"
    QString templateFile;    // the template when it is not X.frf; empty: X
    QString designEntry = QStringLiteral("N1");  // the print menu entries' names
    QString printEntry = QStringLiteral("N3");
    ClassTreeKind classTree = ClassTreeKind::None;

    // Detail reports: the search bar.
    QVector<SearchKey> searchKeys;
    QString searchLabel = QStringLiteral("汇总方式:");
    QString searchIniKey;            // config.ini [CHAXUN] key
    bool writeFirstKeyBack = false;  // FormShow writes the first entry back when nothing is remembered
    QMap<int, QString> modeTitles;   // cxlbl5 by open mode, where a mode sets it
    QVector<int> waitModes;          // open modes whose first query shows the wait window
    QVector<int> periodFromOpener;   // open modes that take the opener's period
    QVector<int> periodFromKey;      // open modes whose period is the day of the handed key (a day row)
    int openingDays = 1;             // summaries: the days up to today the window opens on

    QVector<ReportColumn> columns;
    QVector<ReportFooterItem> footer;
    ReportGrouping grouping;
    // Rows read a page at a time (core/reports/paging.h), for lists too long to read whole;
    // grouped, each group's rows a page at a time.
    bool paged = false;
    // The columns that order a paged list, the last a unique key of a row ("fsrq, ID"); a
    // sort orders by its column, then that key. Empty: read by position.
    QString pageOrder;
    int indicatorWidth = 40;
    std::optional<DrillDown> drillDown;

    std::function<ReportStatement(const ReportRequest&)> statement;

    QString titleFor(int mode) const { return modeTitles.value(mode, title); }
};

// A summary's definition with its screen, title, right and template set, the rest as a
// ReportDef starts.
ReportDef SummaryDef(const QString& screen, const QString& title, const QString& right, const QString& templateName);

// The two entries of the print menu.
QString DesignEntryText(const QString& templateName);  // "<X>设计"
QString PrintEntryText(const QString& templateName);   // "<X>打印"

// The text the wait window shows around a detail report's first query.
QString QueryWaitText();

// The period a window opens with: the opener's (drill-down) for the def's modes that take
// it, the key's day for the modes that take that, else the def's opening days up to today;
// times at 00:00:00 and 23:59:59 in every case.
Period OpeningPeriod(const ReportDef& def, const ReportOpen& open, const QDateTime& now);

// Statement helpers for definitions.
// :a and :b bound to the period (the names the summary statements use).
Params PeriodParams(const Period& p, const QString& a = QStringLiteral(":a"), const QString& b = QStringLiteral(":b"));

}  // namespace syt::reports
