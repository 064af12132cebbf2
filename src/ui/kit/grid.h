#pragma once
// The grid of every list, document and report screen: a read-only table over a snapshot
// of rows, with the indicator column ("序号", row numbers, the focused row in bold),
// footer items (counts and sums), header-click sorting, merged equal cells, column
// layouts in Layout/<name>.ini, export of the whole grid, and grouping with group sums.
//
//     grid->setColumns({{"代号", "goodsid", 40, "", true}, {"数量", "total", 50, "0.00"}});
//     grid->setFooterItems({{FooterItem::Count, "", "记录:0", "goodsid"},
//                           {FooterItem::Sum, "total", "0.00", "total"}});
//     grid->loadStatement(sql, params);   // a core statement on the program's connection
//     grid->currentValue("goodsid");   // the focused row, handed to the next screen
//
// Grouping (always expanded): each group shows a group row (caption, value and the group's
// sums) above its rows and a group footer with the sums under their columns below them.
//     grid->setGrouping({"收支类别", "szlb", {{FooterItem::Sum, "sr", "0.00", "sr"},
//                                             {FooterItem::Sum, "zc", "0.00", "zc"}}});
// Row indexes of the grid's API (currentRowIndex, rows()->value, row numbers) count the rows
// of data only, in the order shown; group rows are no rows of data.
//
// A list of more rows than the view's window (millions of lines) shows the view a window of
// them at a time, moved as the grid scrolls, with a scroll bar of its own over every row: the
// view keeps a few bytes for each row it is shown, so its memory stays that of the window,
// however long the list. Screen rows (screenRowCount, screenRow, screenRowAt) count every
// row on screen, group rows and footers included, in the whole list.

#include "core/data/db.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QScrollBar>
#include <QStringList>
#include <QTableView>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>

namespace syt::ui {

struct GridColumn {
    QString caption;
    QString field;       // the rows' column, matched ignoring letter case
    int width = 80;      // pixels
    QString format;      // number pattern for FormatFloat ("0.00"), or a date pattern
                         // ("yyyy-MM-dd"); empty: the value as stored, numbers in the
                         // general format
    bool merge = false;  // merge equal adjacent cells, text vertically centred
    Qt::Alignment align = {};  // empty: numbers right, everything else left
    bool visible = true;
};

struct FooterItem {
    enum Kind { Count, Sum };
    Kind kind = Sum;
    QString field;        // summed field (Sum)
    QString format = QStringLiteral("0.00");
    QString column;       // field of the column it shows under; empty: shown nowhere
};

// A group of rows that a source reads by itself: the value, the number of rows and the sums
// of its rows by field (an invalid value where no row has one).
struct GridSourceGroup {
    QVariant value;
    int count = 0;
    QHash<QString, QVariant> sums;  // by field, in lower case
};

// Rows that come on demand: the count is known at once, a row's values when a view, a
// footer, an export or a print first asks for them, a page at a time. For lists too long to
// read whole (100,000 goods, millions of lines). The grid keeps a few pages and reads the
// others again when they are asked for again.
class GridRowSource {
public:
    virtual ~GridRowSource() = default;
    virtual QStringList fields() const = 0;
    virtual int count() const = 0;
    // The values of rows [first, first + n), each in fields() order.
    virtual QVector<QVector<QVariant>> fetch(int first, int n) const = 0;
    // The sum of a field over every row when the source knows it without the rows (an
    // invalid value when no row has one); none: a footer sum reads the rows.
    virtual std::optional<QVariant> sum(const QString& field) const
    {
        Q_UNUSED(field);
        return std::nullopt;
    }
    // Whether sum() has its sums still to read, which costs a read of every row: the footer
    // then shows the rows first and its sums once they are read.
    virtual bool sumsPending() const { return false; }
    // Grouped by field, when the source reads the rows of each group by itself: its groups
    // with their counts and sums, in any order. None: grouping reads every row and orders
    // them itself.
    virtual std::optional<QVector<GridSourceGroup>> groups(const QString& field) const
    {
        Q_UNUSED(field);
        return std::nullopt;
    }
    // Rows [first, first + n) of the group of that value (from groups()), in fields() order.
    virtual QVector<QVector<QVariant>> fetchGroup(const QVariant& value, int first, int n) const
    {
        Q_UNUSED(value);
        Q_UNUSED(first);
        Q_UNUSED(n);
        return {};
    }
    // The same rows (count, sums and groups alike) ordered by field, within their groups when
    // grouped, which the source orders itself (in the database). None: it cannot, and a sort
    // reads every row and orders them in the grid.
    virtual std::shared_ptr<const GridRowSource> sorted(const QString& field, Qt::SortOrder order) const
    {
        Q_UNUSED(field);
        Q_UNUSED(order);
        return nullptr;
    }
};

// The colours of a highlighted row; an invalid colour keeps the grid's own.
struct GridRowStyle {
    QColor background;
    QColor foreground;
};
class GridModel;
// Asked for every row drawn: its highlight, or none.
using GridRowStyler = std::function<std::optional<GridRowStyle>(const GridModel& rows, int row)>;

// Grouping of a grid's rows by the values of one field, groups in the ascending order of
// their values (Chinese collation, empty first).
struct GridGrouping {
    QString caption;           // the grouping column's caption, "收支类别"
    QString field;             // empty: no grouping
    QVector<FooterItem> sums;  // per group, shown in the group row and under their columns in
                               // the group footer
};

// A group: its value and its rows of data (contiguous, in the order shown).
struct GridGroup {
    QVariant value;
    int first = 0;
    int count = 0;
};

// A row on screen: a row of data (index: its row), or a group's row or footer (index: the
// group).
struct GridScreenRow {
    enum Kind { Data, GroupRow, GroupFooter };
    Kind kind = Data;
    int index = 0;
};

// Rows of a grid. Row r of the model is the r-th row of data on screen: sorting reorders the
// rows themselves (within their groups when grouped), so row numbers follow the current order.
class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GridModel(QObject* parent = nullptr);

    void setColumns(const QVector<GridColumn>& columns);
    const QVector<GridColumn>& columns() const { return m_columns; }
    int columnOf(const QString& field) const;  // first column showing field, or -1

    void setRows(const QStringList& fields, QVector<QVector<QVariant>> rows);
    // Reads every remaining row of an executed query.
    void load(Query& q);
    // Rows fetched from source as they are needed; setRows, load and clear end it. A sort
    // takes the source's own sorted rows (column and order: the sort it already has), or
    // reads every row when the source cannot sort.
    void setRowSource(std::shared_ptr<const GridRowSource> source, int sortColumn = -1,
                      Qt::SortOrder order = Qt::AscendingOrder);
    // The source's own sum of a field, while the rows come from a source that knows it.
    std::optional<QVariant> sourceSum(const QString& field) const;
    // Whether the source has its sums still to read (GridRowSource::sumsPending).
    bool sourceSumsPending() const { return m_source && m_source->sumsPending(); }
    // The source's own sum of a field over group g, while the source keeps the groups.
    std::optional<QVariant> sourceGroupSum(int g, const QString& field) const;
    // Whether rows are still read from a source as they are asked for.
    bool readsOnDemand() const { return bool(m_source); }
    // The pages of a source's rows held now (a few, whatever the rows).
    int pagesHeld() const { return int(m_pages.size()); }
    void clear();

    const QStringList& fields() const { return m_fields; }
    int fieldIndex(const QString& field) const;  // ignoring case, or -1
    QVariant value(int row, const QString& field) const;
    const QVector<QVariant>& rowValues(int row) const;
    // The text a cell shows.
    QString text(int row, int column) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Stable sort by the column's stored values; numbers compare as numbers, texts by
    // the locale's collation, empty values first. column < 0 leaves the order. Rows from a
    // source that sorts come in the source's order (the database's: empty values first,
    // texts by their characters' codes) from the first row, the focus on it.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // Highlights rows by their values (the stock alarm); an empty styler highlights none.
    void setRowStyler(GridRowStyler styler);
    // Keeps the rows ordered by the field's groups; empty: no grouping.
    void setGroupField(const QString& field);
    const QString& groupField() const { return m_groupField; }
    // Empty when not grouped or the rows lack the field.
    const QVector<GridGroup>& groups() const { return m_groups; }

    // The focused row, drawn bold in the indicator column.
    void setFocusRow(int row);
    int focusRow() const { return m_focusRow; }

    static QString formatValue(const QVariant& v, const QString& format);
    static bool isDateFormat(const QString& format);
    // A text stored as the program stores dates ("yyyy-MM-dd hh:mm:ss", a day alone as
    // "yyyy-MM-dd") as its date and time on the clock, in no time zone; invalid for any other.
    static QDateTime storedDateTime(const QString& text);
    static bool isNumber(const QVariant& v);

private:
    void mapColumns();
    // The row, fetched first when it comes from a source.
    const QVector<QVariant>& row(int r) const;
    // A page of a source's rows, read now when it was not read before.
    const QVector<QVector<QVariant>>& page(int p) const;
    void fetchAll();
    int groupFieldIndex() const;
    // Orders the rows by group (stable) and finds the groups.
    void regroup();
    // Takes the groups of a source that reads each group's rows itself; false: it does not.
    bool groupsFromSource(int field);
    void findGroups();
    QVector<GridColumn> m_columns;
    QVector<int> m_columnField;  // per column: index into m_fields or -1
    QStringList m_fields;
    QVector<QVector<QVariant>> m_rows;  // every row; while a source reads them: none
    std::shared_ptr<const GridRowSource> m_source;
    int m_sourceCount = 0;
    // The source's rows read, by page, the pages used last; node-based, so that a row handed
    // out stays put until many other pages were read.
    struct Page {
        QVector<QVector<QVariant>> rows;
        quint64 used = 0;
    };
    mutable std::unordered_map<int, Page> m_pages;
    mutable quint64 m_pageUses = 0;
    // The sort the source gives its rows in (column, order); -1: its own order.
    int m_sourceSortColumn = -1;
    Qt::SortOrder m_sourceSortOrder = Qt::AscendingOrder;
    QVector<GridSourceGroup> m_sourceGroups;  // parallel to m_groups while the source groups
    int m_focusRow = -1;
    GridRowStyler m_styler;
    QString m_groupField;
    QVector<GridGroup> m_groups;
};

class GridFooter;
class GridViewRows;
struct ExportTable;

class Grid : public QTableView {
    Q_OBJECT
public:
    explicit Grid(QWidget* parent = nullptr);

    GridModel* rows() const { return m_model; }
    void setColumns(const QVector<GridColumn>& columns);
    const QVector<GridColumn>& columns() const { return m_model->columns(); }
    void setRows(const QStringList& fields, QVector<QVector<QVariant>> rows);
    void load(Query& q);
    void setRowSource(std::shared_ptr<const GridRowSource> source);
    // The source's own sum of a field, while the rows come from a source that has one.
    std::optional<QVariant> sourceSum(const QString& field) const;
    // Runs a statement on the program's connection into the grid. A database error empties
    // the grid and is shown to the user; returns whether the rows came.
    bool loadStatement(const QString& sql, const Params& params = {});
    void clear();
    int rowCount() const { return m_model->rowCount(); }

    // The focused row (-1 when the grid is empty) and its values.
    int currentRowIndex() const;
    void setCurrentRowIndex(int row);
    QVariant currentValue(const QString& field) const;

    // Footer items, by index as the screens' texts name them.
    void setFooterItems(const QVector<FooterItem>& items);
    const QVector<FooterItem>& footerItems() const { return m_footerItems; }
    void setFooterVisible(bool on);
    bool footerVisible() const { return m_footerVisible; }
    // A sum adds the rows as their columns show them, each rounded to its column's decimals
    // and added in whole units (a field no number column shows: in millionths), so that the
    // footer is the sum of the texts above it. An entry screen's footer is instead the total
    // its posting books and settles, added exactly from the stored figures (in millionths):
    // rounded one by one, its rows can miss that total by a cent.
    void setFooterSumsStored(bool on);
    bool footerSumsStored() const { return m_footerSumsStored; }
    // Count: the number of rows. Sum: the total, or an invalid value when no row has a
    // value (the text is then empty, as the footer shows nothing).
    QVariant footerValue(int item) const;
    QString footerText(int item) const;
    // The footer text under a grid column (empty when no item is bound to it).
    QString footerTextForColumn(int column) const;
    // Whether the item under a grid column is a sum its source has still to read.
    bool footerPendingForColumn(int column) const;

    // Grouping with group rows and group footers (see the top of this file).
    void setGrouping(const GridGrouping& grouping);
    const GridGrouping& grouping() const { return m_grouping; }
    int groupCount() const;
    const GridGroup& group(int g) const;
    // A group's sum item as FooterItem's: invalid (text empty) when no row has a value.
    QVariant groupSumValue(int group, int item) const;
    // Formatted; a group whose rows have no value reads 0 ("0.00").
    QString groupSumText(int group, int item) const;
    // The group footer's text under a grid column (empty when no sum item is bound to it).
    QString groupSumTextForColumn(int group, int column) const;
    // The text of the group row: "收支类别: 收入  (收入: 150.00  支出: 0.00)"; a sum whose
    // pattern carries its own words shows them alone ("(数量:-5.00  金额:-104.40)").
    QString groupRowText(int group) const;
    // Rows on screen, group rows and footers included, over the whole list.
    int screenRowCount() const;
    GridScreenRow screenRow(int row) const;
    // The screen row at y of the viewport, -1 below the last.
    int screenRowAt(int y) const;
    // The rows the view holds at once: a list longer than this is shown a window at a time.
    static int viewWindowRows();

    // Width of the indicator column ("序号" and row numbers); 0 hides it.
    void setIndicatorWidth(int width);
    QString indicatorCaption() const;

    // Column order, widths and visibility in AppPaths::layoutDir() + name + ".ini".
    // The default name is the screen's class name followed by the grid's objectName
    // ("Tt_store_fb" + "cxgrd1"). Restore ignores a missing file and unknown columns.
    // Every grid restores its default layout by itself the first time it is shown, when
    // its screen opens.
    QString layoutName() const;
    bool saveLayout(const QString& name = QString()) const;
    bool restoreLayout(const QString& name = QString());

    // Every row, the visible columns in their on-screen order, with the footer.
    ExportTable exportTable() const;
    // The same a piece at a time: the captions, patterns, widths and footer without rows; the
    // number of rows (on screen: group rows and footers included); rows [first, first + count)
    // of them, added to into.
    ExportTable exportHead() const;
    int exportRowCount() const;
    void exportRows(int first, int count, ExportTable& into) const;

Q_SIGNALS:
    void currentRowChanged(int row);
    // A double click anywhere in the grid; screens act on the focused row.
    void gridDoubleClicked();

protected:
    void paintEvent(QPaintEvent* e) override;
    void updateGeometries() override;
    void showEvent(QShowEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void afterReset();
    // Merges the equal cells of the rows on screen.
    void updateSpans();
    void invalidateFooter();
    // A footer item over rows first .. first + count - 1 of data.
    QVariant sumOf(const FooterItem& item, int first, int count) const;
    // The item of items shown under a grid column, or -1.
    int itemUnder(const QVector<FooterItem>& items, int column) const;
    QString layoutPath(const QString& name) const;
    // The visible columns in their on-screen order.
    QVector<int> exportColumns() const;
    // Screen row top at the viewport's top, the view's window moved to hold it (centred on it
    // when centre), and the row bar's range and value as the list stands.
    void showScreenRowAtTop(int top, bool centre = false);
    void syncRowBar();

    GridModel* m_model;
    GridViewRows* m_view;
    GridFooter* m_footer;
    GridGrouping m_grouping;
    QVector<FooterItem> m_footerItems;
    bool m_footerVisible = true;
    bool m_footerSumsStored = false;
    mutable QVector<QVariant> m_footerCache;
    mutable bool m_footerValid = false;
    mutable QVector<QVector<QVariant>> m_groupSumCache;  // per group, per sum item
    mutable bool m_groupSumsValid = false;
    bool m_layoutRestored = false;
    QScrollBar* m_rowBar;  // over every row, while the view shows a window of them
    bool m_movingWindow = false;
};

}  // namespace syt::ui
