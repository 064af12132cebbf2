/*
 * Grid is a QTableView over two models. GridModel holds rows either in memory (setRows, load) or
 * from a GridRowSource read in pages of 128, with at most 32 pages kept. It keeps groups as runs
 * of adjacent rows ordered by a group field. GridViewRows sits between the model and the view:
 * when grouped it adds a group row before and a footer after each group, and it shows a movable
 * window of at most 65536 screen rows, with the grid's own row bar standing for the whole list.
 * The grid adds merged cells, a painted footer of totals, full-width group rows, a saved column
 * layout and export of every row as shown.
 */
#include "ui/kit/grid.h"

#include "core/data/apppaths.h"
#include "core/data/db.h"
#include "core/data/inifile.h"
#include "core/util/numbers.h"
#include "ui/kit/grid_export.h"
#include "ui/kit/msg.h"
#include "ui/kit/opener.h"

#include <QAbstractButton>
#include <QCollator>
#include <QDateTime>
#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QSaveFile>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyleOptionHeader>
#include <algorithm>
#include <numeric>

namespace syt::ui {

// ---- GridModel ----

namespace {

// Groups come in the order a Chinese reader expects (收入 before 支出), whatever the
// desktop's locale.
QCollator& groupCollator()
{
    // Made once and shared by every grid.
    static QCollator c{QLocale(QLocale::Chinese, QLocale::China)};
    return c;
}

// A null value and an empty text give the same text, so they fall in one group.
QString groupText(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

// Numbers compare as numbers only when both sides are numbers; otherwise texts are compared, with
// an empty text before any other and two empty texts equal. For example Int 2 comes before Int 10,
// and an empty value comes before "收入".
bool groupLess(const QVariant& a, const QVariant& b)
{
    if (GridModel::isNumber(a) && GridModel::isNumber(b))
        return a.toDouble() < b.toDouble();
    const QString x = groupText(a), y = groupText(b);
    if (x.isEmpty() || y.isEmpty())
        return x.isEmpty() && !y.isEmpty();
    return groupCollator().compare(x, y) < 0;
}

// Equal under groupLess, the test that both grouping and the in-group sort use to find a group's
// boundary.
bool sameGroup(const QVariant& a, const QVariant& b)
{
    return !groupLess(a, b) && !groupLess(b, a);
}

}  // namespace

GridModel::GridModel(QObject* parent) : QAbstractTableModel(parent) {}

// The reset makes the view read everything again; mapColumns matches the new columns to the
// current fields.
void GridModel::setColumns(const QVector<GridColumn>& columns)
{
    beginResetModel();
    m_columns = columns;
    mapColumns();
    endResetModel();
}

// Each column's index in m_fields, or -1 for an empty or unknown field. It has to be redone
// whenever fields or columns change, because text and data read m_columnField without checking it.
void GridModel::mapColumns()
{
    m_columnField.clear();
    for (const GridColumn& c : m_columns)
        m_columnField << fieldIndex(c.field);
}

// Searches columns, not fields, ignoring case; the first match wins and -1 means none.
int GridModel::columnOf(const QString& field) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int GridModel::fieldIndex(const QString& field) const
{
    if (field.isEmpty())
        return -1;
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Drops any row source with its pages, its sort and its groups. Each row is padded or cut to the
// number of fields, so every field index is in range for every row. Regrouping then sorts the rows
// by the group field, and the focus row is cleared, all inside one reset.
void GridModel::setRows(const QStringList& fields, QVector<QVector<QVariant>> rows)
{
    beginResetModel();
    m_source.reset();
    m_sourceCount = 0;
    m_pages.clear();
    m_sourceSortColumn = -1;
    m_sourceGroups.clear();
    m_fields = fields;
    m_rows = std::move(rows);
    for (auto& r : m_rows)
        r.resize(m_fields.size());
    mapColumns();
    regroup();
    m_focusRow = -1;
    endResetModel();
}

// An empty or unknown field leaves the model without groups; otherwise the rows are re-sorted into
// their groups.
void GridModel::setGroupField(const QString& field)
{
    beginResetModel();
    m_groupField = field;
    regroup();
    m_focusRow = -1;
    endResetModel();
}

int GridModel::groupFieldIndex() const
{
    return fieldIndex(m_groupField);
}

// The source's own groups are taken when it offers groups that cover every row; the rows then stay
// paged.
void GridModel::regroup()
{
    m_sourceGroups.clear();
    const int g = groupFieldIndex();
    if (g >= 0 && m_source && groupsFromSource(g))
        return;
    // Any other grouping needs all rows in memory: fetchAll drops the source and the model works
    // on m_rows from then on.
    if (g >= 0)
        fetchAll();  // groups need every row in place
    // The sort is stable, so rows with equal group values keep their previous order inside their
    // group.
    if (g >= 0)
        std::stable_sort(m_rows.begin(), m_rows.end(),
                         [g](const QVector<QVariant>& a, const QVector<QVariant>& b) { return groupLess(a[g], b[g]); });
    findGroups();
}

bool GridModel::groupsFromSource(int field)
{
    std::optional<QVector<GridSourceGroup>> groups = m_source->groups(m_fields[field]);
    if (!groups)
        return false;
    // Ordered by groupLess, the same order the in-memory path gives.
    std::stable_sort(groups->begin(), groups->end(),
                     [](const GridSourceGroup& a, const GridSourceGroup& b) { return groupLess(a.value, b.value); });
    int total = 0;
    for (const GridSourceGroup& gr : *groups)
        total += gr.count;
    // When the counts do not add up to the row count, false makes regroup fall back to reading
    // every row.
    if (total != m_sourceCount)
        return false;  // the groups do not cover the rows: group them here
    // Groups are laid back to back in source order; for example counts 3 and 5 give groups at rows
    // 0 and 3. page() then reads each range through fetchGroup, not by position.
    m_groups.clear();
    int first = 0;
    for (const GridSourceGroup& gr : *groups) {
        m_groups.push_back({gr.value, first, gr.count});
        first += gr.count;
    }
    m_sourceGroups = std::move(*groups);
    return true;
}

// A group starts wherever a row's value differs from the last group's. The rows must already be in
// group order, which regroup and sort keep; otherwise one value could form two groups.
void GridModel::findGroups()
{
    m_groups.clear();
    const int g = groupFieldIndex();
    if (g < 0)
        return;
    for (int r = 0; r < m_rows.size(); ++r) {
        if (m_groups.isEmpty() || !sameGroup(m_groups.last().value, m_rows[r][g]))
            m_groups.push_back({m_rows[r][g], r, 0});
        ++m_groups.last().count;
    }
}

// Reads every row of q into memory, with the query's field names and one value per field.
void GridModel::load(Query& q)
{
    const QStringList fields = q.fieldNames();
    QVector<QVector<QVariant>> rows;
    while (q.next()) {
        QVector<QVariant> r(fields.size());
        for (int i = 0; i < fields.size(); ++i)
            r[i] = q.value(i);
        rows << std::move(r);
    }
    setRows(fields, std::move(rows));
}

namespace {
// Row r of a source lives in page r / 128 at position r % 128; for example row 300 is position 44
// of page 2.
constexpr int kPageRows = 128;
// The pages of a source's rows kept: a few screens' worth, however long the list.
constexpr std::size_t kKeptPages = 32;
}

// Reads nothing but the fields and the count. sortColumn and order record the order the source
// already gives, so sort() can skip asking again. A null source gives an empty model. regroup may
// still read every row when the source has no usable groups.
void GridModel::setRowSource(std::shared_ptr<const GridRowSource> source, int sortColumn, Qt::SortOrder order)
{
    beginResetModel();
    m_fields = source ? source->fields() : QStringList();
    m_rows.clear();
    m_pages.clear();
    m_sourceSortColumn = source ? sortColumn : -1;
    m_sourceSortOrder = order;
    m_sourceCount = source ? source->count() : 0;
    m_source = std::move(source);
    mapColumns();
    regroup();
    m_focusRow = -1;
    endResetModel();
}

// nullopt without a source or when the source has no sum for the field; callers then add up the
// rows.
std::optional<QVariant> GridModel::sourceSum(const QString& field) const
{
    return m_source ? m_source->sum(field) : std::nullopt;
}

// The field name is lower-cased for the lookup, so a source's group sums are found only under
// lower-case keys. After fetchAll, m_sourceGroups is empty and every lookup gives nullopt.
std::optional<QVariant> GridModel::sourceGroupSum(int g, const QString& field) const
{
    if (g < 0 || g >= m_sourceGroups.size())
        return std::nullopt;
    const auto it = m_sourceGroups[g].sums.constFind(field.toLower());
    if (it == m_sourceGroups[g].sums.cend())
        return std::nullopt;
    return *it;
}

// Each read stamps its page with a rising use count, the age the eviction below goes by.
const QVector<QVector<QVariant>>& GridModel::page(int p) const
{
    auto it = m_pages.find(p);
    if (it != m_pages.end()) {
        it->second.used = ++m_pageUses;
        return it->second.rows;
    }
    // At 32 pages the least recently used page is dropped before the new one is read.
    if (m_pages.size() >= kKeptPages) {
        // The page used longest ago goes; it is read again when it is asked for again.
        auto oldest = std::min_element(m_pages.begin(), m_pages.end(),
                                       [](const auto& a, const auto& b) { return a.second.used < b.second.used; });
        m_pages.erase(oldest);
    }
    const int first = p * kPageRows;
    // The last page may be shorter: with 300 rows, page 2 has min(128, 300 - 256) = 44 rows.
    const int n = std::min(kPageRows, m_sourceCount - first);
    QVector<QVector<QVariant>> rows;
    try {
        if (m_sourceGroups.isEmpty()) {
            rows = m_source->fetch(first, n);
        } else {
            // Each group's part of the page from the group itself.
            auto g = std::upper_bound(m_groups.cbegin(), m_groups.cend(), first,
                                      [](int r, const GridGroup& gr) { return r < gr.first; });
            // upper_bound finds the first group starting after first; one step back gives the
            // group holding first. For example with groups at 0 (100 rows) and 100 (200 rows),
            // page 1 starts in the group at 100 and reads 128 of its rows from position 28.
            if (g != m_groups.cbegin())
                --g;
            for (; g != m_groups.cend() && g->first < first + n; ++g) {
                const int from = std::max(first, g->first);
                const int to = std::min(first + n, g->first + g->count);
                if (from >= to)
                    continue;
                QVector<QVector<QVariant>> part = m_source->fetchGroup(g->value, from - g->first, to - from);
                // A short answer from fetchGroup is padded with empty rows, so the next group's
                // rows still land at their positions.
                part.resize(to - from);
                rows += part;
            }
        }
    } catch (const std::exception& e) {
        // A view asks while painting, where nothing can be shown: the rows stay empty.
        qWarning("grid rows %d-%d could not be read: %s", first, first + n - 1, e.what());
        rows.clear();
    }
    // A failed or short read still gives n rows, each padded to the field count. The page is
    // stored either way, so a failed page stays empty until it is evicted or the model is reset.
    rows.resize(n);
    for (QVector<QVariant>& r : rows)
        r.resize(m_fields.size());
    return m_pages.emplace(p, Page{std::move(rows), ++m_pageUses}).first->second.rows;
}

void GridModel::fetchAll()
{
    if (!m_source)
        return;
    QVector<QVector<QVariant>> rows;
    rows.reserve(m_sourceCount);
    // Pages are read in order and each is copied before the next read can evict it.
    for (int p = 0; p * kPageRows < m_sourceCount; ++p)
        for (const QVector<QVariant>& r : page(p))
            rows.push_back(r);
    m_rows = std::move(rows);
    // From here on the model is in memory: sort and grouping work on m_rows, and source sums are
    // no longer asked.
    m_source.reset();
    m_sourceCount = 0;
    m_pages.clear();
    m_sourceSortColumn = -1;
    m_sourceGroups.clear();  // the groups stay as they were, their sums come from the rows
}

const QVector<QVariant>& GridModel::row(int r) const
{
    // A paged row is a reference into the page cache, valid only until a later read evicts its
    // page; callers copy what they need before reading more rows.
    if (m_source)
        return page(r / kPageRows)[r % kPageRows];
    return m_rows[r];
}

const QVector<QVariant>& GridModel::rowValues(int r) const
{
    return row(r);
}

// Keeps the fields and the columns, empties the rows, and drops any row source.
void GridModel::clear()
{
    setRows(m_fields, {});
}

QVariant GridModel::value(int r, const QString& field) const
{
    // An unknown field or a row out of range gives an invalid value.
    const int f = fieldIndex(field);
    if (r < 0 || r >= rowCount() || f < 0)
        return {};
    return row(r)[f];
}

// Any of these tokens marks a date pattern; "#,##0.00" has none and is formatted as a number. "mm"
// alone also counts.
bool GridModel::isDateFormat(const QString& format)
{
    for (const char* p : {"yy", "MM", "dd", "hh", "HH", "mm", "ss"}) {
        if (format.contains(QLatin1String(p)))
            return true;
    }
    return false;
}

// Accepts only "yyyy-MM-dd" (10 characters) and "yyyy-MM-dd hh:mm:ss" (19 characters); any other
// length fails before a character is read.
QDateTime GridModel::storedDateTime(const QString& s)
{
    // Read digit by digit, without the local time zone (which costs a look at the system's
    // zone files per value): a long list shows many, and most texts are told apart at once.
    if (s.size() != 10 && s.size() != 19)
        return {};
    // Parses n ASCII digits from position from; any other character gives false and leaves out
    // unchanged.
    auto digits = [&s](int from, int n, int* out) {
        int v = 0;
        for (int i = from; i < from + n; ++i) {
            const char16_t c = s[i].unicode();
            if (c < u'0' || c > u'9')
                return false;
            v = v * 10 + (c - u'0');
        }
        *out = v;
        return true;
    };
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
    if (!digits(0, 4, &y) || s[4] != u'-' || !digits(5, 2, &mo) || s[7] != u'-' || !digits(8, 2, &d))
        return {};
    if (s.size() == 19
        && (s[10] != u' ' || !digits(11, 2, &h) || s[13] != u':' || !digits(14, 2, &mi) || s[16] != u':'
            || !digits(17, 2, &sec)))
        return {};
    // A day that does not exist, such as month 2 day 30, fails QDate's check and gives an invalid
    // result.
    const QDate day(y, mo, d);
    const QTime time(h, mi, sec);
    if (!day.isValid() || !time.isValid())
        return {};
    // UTC avoids any time-zone lookup, and toString then shows the fields as stored.
    return QDateTime(day, time, Qt::UTC);
}

// Only these storage types count: a numeric text is not a number here, so it sorts, groups and
// aligns as text.
bool GridModel::isNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// Null or invalid gives an empty text. Without a format, doubles go through FloatToStr, date-times
// and dates use fixed dash-separated forms, and everything else uses toString.
QString GridModel::formatValue(const QVariant& v, const QString& format)
{
    if (v.isNull() || !v.isValid())
        return {};
    if (format.isEmpty()) {
        if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
            return FloatToStr(v.toDouble());
        if (v.typeId() == QMetaType::QDateTime)
            return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        if (v.typeId() == QMetaType::QDate)
            return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
        return v.toString();
    }
    // Texts try the fast digit reader first, then QVariant's conversion, then the two fixed text
    // forms; a value that is still no date is shown as it is.
    if (isDateFormat(format)) {
        QDateTime t = v.typeId() == QMetaType::QString ? storedDateTime(v.toString().trimmed()) : QDateTime();
        if (!t.isValid())
            t = v.toDateTime();
        if (!t.isValid()) {
            const QString s = v.toString().trimmed();
            t = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
            // The last try reads the first ten characters as a date at midnight.
            if (!t.isValid())
                t = QDateTime(QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
        }
        return t.isValid() ? t.toString(format) : v.toString();
    }
    // Numeric texts are parsed after trimming. For example the text " 12.5 " with format "0.00"
    // goes to FormatFloat with 12.5, and text that does not parse is shown unchanged.
    bool ok = isNumber(v);
    double d = v.toDouble();
    if (!ok)
        d = v.toString().trimmed().toDouble(&ok);
    return ok ? FormatFloat(format, d) : v.toString();
}

QString GridModel::text(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= m_columns.size())
        return {};
    // A column whose field is not among the current fields shows empty.
    const int f = m_columnField[column];
    if (f < 0)
        return {};
    return formatValue(this->row(row)[f], m_columns[column].format);
}

int GridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_source ? m_sourceCount : int(m_rows.size());
}

int GridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return text(index.row(), index.column());
    case Qt::TextAlignmentRole: {
        const GridColumn& c = m_columns[index.column()];
        if (c.align)
            return int(c.align | Qt::AlignVCenter);
        // Without a set alignment it is decided per cell, so a column mixing numbers and texts is
        // aligned cell by cell.
        const int f = m_columnField[index.column()];
        const bool number = f >= 0 && isNumber(row(index.row())[f]);
        return int((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    case Qt::BackgroundRole:
    case Qt::ForegroundRole: {
        if (!m_styler)
            return {};
        // The styler is called for each cell and each colour role; nullopt or an invalid colour
        // keeps the view's default.
        const std::optional<GridRowStyle> style = m_styler(*this, index.row());
        if (!style)
            return {};
        const QColor& c = role == Qt::BackgroundRole ? style->background : style->foreground;
        return c.isValid() ? QVariant(c) : QVariant();
    }
    default:
        return {};
    }
}

void GridModel::setRowStyler(GridRowStyler styler)
{
    m_styler = std::move(styler);
    // The whole table is marked changed, so the new colours are painted on every row.
    if (rowCount() > 0 && !m_columns.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, int(m_columns.size()) - 1));
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= m_columns.size())
            return {};
        if (role == Qt::DisplayRole)
            return m_columns[section].caption;
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
        return QString::number(section + 1);
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case Qt::ForegroundRole:
        return QColor(Qt::black);
    // Vertical sections are data rows here; the font comes from the model's parent when that is a
    // widget, bold for the focus row.
    case Qt::FontRole: {
        QFont f;
        if (auto* view = qobject_cast<QWidget*>(QObject::parent()))
            f = view->font();
        f.setBold(section == m_focusRow);
        return f;
    }
    default:
        return {};
    }
}

void GridModel::setFocusRow(int row)
{
    if (row == m_focusRow)
        return;
    const int old = m_focusRow;
    m_focusRow = row;
    // Only the old and the new row's numbers are repainted; rows out of range send nothing.
    if (old >= 0 && old < rowCount())
        Q_EMIT headerDataChanged(Qt::Vertical, old, old);
    if (row >= 0 && row < rowCount())
        Q_EMIT headerDataChanged(Qt::Vertical, row, row);
}

// With fewer than two rows, or on a column without a field, nothing happens.
void GridModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= m_columns.size() || rowCount() < 2)
        return;
    const int f = m_columnField[column];
    if (f < 0)
        return;
    if (m_source) {
        // The source is already in this order, so no row is read again.
        if (column == m_sourceSortColumn && order == m_sourceSortOrder)
            return;  // the source gives its rows in this order already
        // The source orders its rows itself: the grid reads only the rows it shows, from the
        // first, as after a reload.
        if (std::shared_ptr<const GridRowSource> sorted = m_source->sorted(m_fields[f], order)) {
            // The sorted source replaces the current one through a reset, and pages are read from
            // the first again.
            setRowSource(std::move(sorted), column, order);
            return;
        }
    }
    fetchAll();
    // The default locale, numeric mode off: the texts "10" and "9" compare as text, so "10" comes
    // first.
    QCollator collator;
    collator.setNumericMode(false);
    // Null values come first in ascending order, two numbers compare as numbers, and anything else
    // compares by text, so Int 5 against "abc" compares "5" with "abc".
    auto less = [&](const QVector<QVariant>& a, const QVector<QVariant>& b) {
        const QVariant& x = a[f];
        const QVariant& y = b[f];
        const bool xn = x.isNull(), yn = y.isNull();
        if (xn || yn)
            return xn && !yn;
        if (isNumber(x) && isNumber(y))
            return x.toDouble() < y.toDouble();
        return collator.compare(x.toString(), y.toString()) < 0;
    };

    // Grouped rows sort within their groups; the groups keep their order.
    const int g = groupFieldIndex();

    // The layout signals, with the persistent index move below, keep selection and the current
    // cell on their rows; GridViewRows relays them to the view.
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    QVector<int> perm(m_rows.size());
    std::iota(perm.begin(), perm.end(), 0);
    // A permutation is sorted rather than the rows, so each row's new position is known for the
    // persistent indexes. Descending swaps the arguments instead of negating, so equal keys still
    // keep their order and nulls go last.
    std::stable_sort(perm.begin(), perm.end(), [&](int i, int j) {
        if (g >= 0 && !sameGroup(m_rows[i][g], m_rows[j][g]))
            return groupLess(m_rows[i][g], m_rows[j][g]);
        return order == Qt::AscendingOrder ? less(m_rows[i], m_rows[j]) : less(m_rows[j], m_rows[i]);
    });
    QVector<QVector<QVariant>> sorted;
    sorted.reserve(m_rows.size());
    // newPos maps a row's old index to its new one.
    QVector<int> newPos(m_rows.size());
    for (int i = 0; i < perm.size(); ++i) {
        sorted << std::move(m_rows[perm[i]]);
        newPos[perm[i]] = i;
    }
    m_rows = std::move(sorted);
    // Every persistent index moves to its row's new position, in the same column.
    const QModelIndexList old = persistentIndexList();
    QModelIndexList moved;
    for (const QModelIndex& i : old)
        moved << index(newPos[i.row()], i.column());
    changePersistentIndexList(old, moved);
    if (m_focusRow >= 0)
        m_focusRow = newPos[m_focusRow];
    // The comparator orders groups first, so every group stays contiguous and findGroups finds the
    // same groups.
    findGroups();
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// ---- footer ----

class GridFooter : public QWidget {
public:
    // A child of the grid that updateGeometries places in the viewport's bottom margin.
    explicit GridFooter(Grid* grid) : QWidget(grid), m_grid(grid) { setObjectName(QStringLiteral("footer")); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().button());
        QHeaderView* h = m_grid->horizontalHeader();
        // Cells line up with the header sections through their viewport positions, shifted by the
        // row-number column, so horizontal scrolling and moved columns carry over to the footer.
        const int offset = m_grid->verticalHeader()->isVisible() ? m_grid->verticalHeader()->width() : 0;
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(0, 0, width(), 0);
        bool pending = false;
        for (int c = 0; c < h->count(); ++c) {
            if (h->isSectionHidden(c))
                continue;
            // Sums that cost a read of every row come after the rows are on screen.
            if (m_grid->footerPendingForColumn(c)) {
                // Pending columns are left blank on this paint.
                pending = true;
                continue;
            }
            const QString t = m_grid->footerTextForColumn(c);
            if (t.isEmpty())
                continue;
            const QRect cell(offset + h->sectionViewportPosition(c), 2, h->sectionSize(c), height() - 4);
            p.setPen(palette().color(QPalette::Mid));
            p.drawRect(cell.adjusted(0, 0, -1, -1));
            p.setPen(palette().color(QPalette::ButtonText));
            p.drawText(cell.adjusted(3, 0, -3, 0), Qt::AlignVCenter | Qt::AlignRight, t);
        }
        // One zero-delay timer per batch: m_reading keeps the paints in between from queueing
        // more.
        if (pending && !m_reading) {
            m_reading = true;
            QTimer::singleShot(0, this, [this] {
                m_reading = false;
                const QVector<FooterItem>& items = m_grid->footerItems();
                // Asking for one Sum fills the whole footer cache, so every pending sum is ready
                // when the repaint follows.
                const auto sum = std::find_if(items.cbegin(), items.cend(), [](const FooterItem& f) { return f.kind == FooterItem::Sum; });
                if (sum != items.cend())
                    m_grid->footerValue(int(sum - items.cbegin()));
                update();
            });
        }
    }

private:
    Grid* m_grid;
    bool m_reading = false;
};

// ---- rows on screen ----

// What the view shows: the rows of data, and when grouped a group row above and a group
// footer below each group's rows. Without groups it passes the model through unchanged.
class GridViewRows : public QAbstractTableModel {
public:
    using Entry = GridScreenRow;

    GridViewRows(GridModel* source, Grid* grid) : QAbstractTableModel(grid), m_source(source), m_grid(grid)
    {
        // Source resets become resets here, with the screen-row map rebuilt between their two
        // halves.
        connect(source, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
        connect(source, &QAbstractItemModel::modelReset, this, [this] {
            rebuild();
            endResetModel();
        });
        connect(source, &QAbstractItemModel::layoutAboutToBeChanged, this, [this] { aboutToRelayout(); });
        connect(source, &QAbstractItemModel::layoutChanged, this, [this] { relayout(); });
        // Horizontal header changes pass through unchanged; vertical ones are data rows and are
        // mapped to view rows.
        connect(source, &QAbstractItemModel::headerDataChanged, this,
                [this](Qt::Orientation o, int first, int last) {
                    if (o == Qt::Horizontal) {
                        Q_EMIT headerDataChanged(o, first, last);
                        return;
                    }
                    // A row outside the window has no view row and sends nothing.
                    for (int r = first; r <= last; ++r) {
                        const int v = viewRowOf(screenRowOf(r));
                        if (v >= 0)
                            Q_EMIT headerDataChanged(o, v, v);
                    }
                });
    }

    // The view is shown the screen rows [offset, offset + rowCount()): every row of a list up
    // to kWindowRows, a window of that many of a longer one.
    static constexpr int kWindowRows = 1 << 16;
    // With groups, group rows and footers count; without them it is the model's row count.
    int screenRows() const { return m_grouped ? m_screenRows : m_source->rowCount(); }
    int offset() const { return m_offset; }
    bool windowed() const { return screenRows() > kWindowRows; }
    int viewRowOf(int screenRow) const
    {
        const int v = screenRow - m_offset;
        return screenRow >= 0 && v >= 0 && v < rowCount() ? v : -1;
    }
    // Moves the window to start at screen row first (kept within the list); the view's
    // indexes follow their rows, those that leave the window become invalid.
    void setOffset(int first)
    {
        // The start is kept in [0, screenRows - window]; with 100000 screen rows and a 65536-row
        // window that is [0, 34464].
        first = std::clamp(first, 0, std::max(0, screenRows() - kWindowRows));
        if (first == m_offset)
            return;
        Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        const QModelIndexList saved = persistentIndexList();
        QModelIndexList moved;
        const int old = m_offset;
        m_offset = first;
        for (const QModelIndex& i : saved) {
            // The old view row plus the old offset is the screen row, which is then placed against
            // the new offset; rows that leave the window get an invalid index.
            const int v = viewRowOf(i.row() + old);
            moved << (v >= 0 ? index(v, i.column()) : QModelIndex());
        }
        changePersistentIndexList(saved, moved);
        Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }

    bool grouped() const { return m_grouped; }
    // Group g takes the screen rows from m_groupStart[g]: its group row, its rows of data,
    // its footer. Worked out, not listed, so that millions of rows cost nothing here.
    Entry entry(int screenRow) const
    {
        // Without groups a screen row is a data row of the same number.
        if (!m_grouped)
            return {Entry::Data, screenRow};
        // A row outside the list gives Data with index -1.
        if (screenRow < 0 || screenRow >= m_screenRows)
            return {Entry::Data, -1};
        // Groups of 2 and 3 rows start at screen rows 0 and 4 (9 in all). Screen row 6 is found in
        // group 1 at offset 2, its second row of data.
        const int g = int(std::upper_bound(m_groupStart.cbegin(), m_groupStart.cend(), screenRow) - m_groupStart.cbegin()) - 1;
        const GridGroup& gr = m_source->groups().at(g);
        const int offset = screenRow - m_groupStart[g];
        if (offset == 0)
            return {Entry::GroupRow, g};
        // Offsets 1 to count are data rows; count + 1 is the footer.
        if (offset <= gr.count)
            return {Entry::Data, gr.first + offset - 1};
        return {Entry::GroupFooter, g};
    }
    // The row of data a row of the view shows, -1 for a group's row or footer.
    int dataRowOf(int viewRow) const
    {
        if (viewRow < 0 || viewRow >= rowCount())
            return -1;
        const Entry e = entry(viewRow + m_offset);
        return e.kind == Entry::Data ? e.index : -1;
    }
    int screenRowOf(int dataRow) const
    {
        if (dataRow < 0 || dataRow >= m_source->rowCount())
            return -1;
        if (!m_grouped)
            return dataRow;
        const QVector<GridGroup>& groups = m_source->groups();
        // The data row's group, then that group's start, plus one for the group row, plus the
        // position in the group; in the example above data row 3 gives 4 + 1 + 1 = 6.
        const int g = int(std::upper_bound(groups.cbegin(), groups.cend(), dataRow,
                                           [](int r, const GridGroup& gr) { return r < gr.first; }) -
                          groups.cbegin()) -
                      1;
        return g < 0 ? -1 : m_groupStart[g] + 1 + (dataRow - groups[g].first);
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        if (parent.isValid())
            return 0;
        // A list longer than the window shows only kWindowRows rows; the offset decides which.
        return std::min(screenRows(), kWindowRows);
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : m_source->columnCount();
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        // Every role goes through the screen-row map, with the offset added to the view row.
        const Entry e = entry(index.row() + m_offset);
        switch (e.kind) {
        case Entry::Data:
            // Data rows pass through to the model, which gives texts, alignment and colours.
            return m_source->data(m_source->index(e.index, index.column()), role);
        case Entry::GroupRow:
            // The grid paints the group row's text across the whole row.
            return role == Qt::BackgroundRole ? QVariant(groupRowColour()) : QVariant();
        case Entry::GroupFooter:
            switch (role) {
            case Qt::DisplayRole:
                // The footer shows the group's sums under their bound columns.
                return m_grid->groupSumTextForColumn(e.index, index.column());
            case Qt::TextAlignmentRole:
                return int(Qt::AlignRight | Qt::AlignVCenter);
            case Qt::BackgroundRole:
                return groupFooterColour();
            default:
                return {};
            }
        }
        return {};
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        // Group rows and footers are enabled but cannot be selected.
        if (index.isValid() && entry(index.row() + m_offset).kind != Entry::Data)
            return Qt::ItemIsEnabled;
        return QAbstractTableModel::flags(index);
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal)
            return m_source->headerData(section, orientation, role);
        // A data row's number is the model's; group rows and footers get no number, and the grid's
        // own font so they are never bold.
        const Entry e = entry(section + m_offset);
        if (e.kind == Entry::Data)
            return m_source->headerData(e.index, orientation, role);
        switch (role) {
        case Qt::DisplayRole:
            return QString();
        case Qt::FontRole:
            return m_grid->font();
        default:
            return m_source->headerData(0, orientation, role);
        }
    }

    // The view's header clicks sort the model, whose layout signals come back through
    // aboutToRelayout and relayout.
    void sort(int column, Qt::SortOrder order) override { m_source->sort(column, order); }

    static QColor groupRowColour() { return QColor(230, 230, 230); }
    static QColor groupFooterColour() { return QColor(244, 244, 234); }

private:
    // Resets the offset to 0; each group takes its rows plus two screen rows.
    void rebuild()
    {
        m_offset = 0;
        m_groupStart.clear();
        m_screenRows = 0;
        const QVector<GridGroup>& groups = m_source->groups();
        m_grouped = !groups.isEmpty();
        for (const GridGroup& g : groups) {
            m_groupStart.push_back(m_screenRows);
            m_screenRows += g.count + 2;
        }
    }

    // Sorting keeps the focus on its row: the view's indexes follow their rows of data
    // through the model's own sort, group rows their group.
    void aboutToRelayout()
    {
        // Each persistent index is saved either as a persistent index into the model, which
        // GridModel::sort moves with its rows, or as its group's value. It must be followed by
        // relayout.
        Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        m_saved.clear();
        m_savedIndexes = persistentIndexList();
        for (const QModelIndex& i : m_savedIndexes) {
            const Entry e = entry(i.row() + m_offset);
            Saved s;
            s.kind = e.kind;
            s.column = i.column();
            if (e.kind == Entry::Data)
                s.source = QPersistentModelIndex(m_source->index(e.index, i.column()));
            else if (e.index >= 0 && e.index < m_source->groups().size())
                s.group = m_source->groups().at(e.index).value;
            m_saved.push_back(s);
        }
    }

    void relayout()
    {
        const int offset = m_offset;
        rebuild();
        // rebuild reset the offset, so the old one is restored within the new bounds.
        m_offset = std::clamp(offset, 0, std::max(0, screenRows() - kWindowRows));
        QModelIndexList moved;
        for (const Saved& s : m_saved) {
            int row = -1;
            if (s.kind == Entry::Data) {
                // A data row is found again through its moved model index.
                row = s.source.isValid() ? screenRowOf(s.source.row()) : -1;
            } else {
                const QVector<GridGroup>& groups = m_source->groups();
                // A group row or footer goes to the first group whose value matches; one whose
                // group is gone becomes invalid.
                for (int g = 0; g < groups.size() && row < 0; ++g)
                    if (sameGroup(groups[g].value, s.group))
                        row = s.kind == Entry::GroupRow ? m_groupStart[g] : m_groupStart[g] + groups[g].count + 1;
            }
            // Rows that ended outside the window also become invalid.
            row = viewRowOf(row);
            moved << (row >= 0 ? index(row, s.column) : QModelIndex());
        }
        changePersistentIndexList(m_savedIndexes, moved);
        m_saved.clear();
        m_savedIndexes.clear();
        Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }

    // What aboutToRelayout keeps for one view index until relayout places it again.
    struct Saved {
        Entry::Kind kind = Entry::Data;
        int column = 0;
        QPersistentModelIndex source;
        QVariant group;
    };

    GridModel* m_source;
    Grid* m_grid;
    bool m_grouped = false;
    QVector<int> m_groupStart;  // per group: the screen row of its group row
    int m_screenRows = 0;
    int m_offset = 0;  // the screen row the view's first row shows
    QVector<Saved> m_saved;
    QModelIndexList m_savedIndexes;
};

// ---- Grid ----

namespace {

// The corner button above the row numbers reads "序号".
class CornerPainter : public QObject {
public:
    using QObject::QObject;

protected:
    // Replaces the corner button's painting with one header-style section showing its text;
    // returning true skips the button's own paint.
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::Paint)
            return false;
        auto* btn = static_cast<QAbstractButton*>(o);
        QStyleOptionHeader opt;
        opt.initFrom(btn);
        opt.state = QStyle::State_Enabled | QStyle::State_Raised;
        opt.rect = btn->rect();
        opt.text = btn->text();
        opt.textAlignment = Qt::AlignCenter;
        opt.position = QStyleOptionHeader::OnlyOneSection;
        QPainter p(btn);
        btn->style()->drawControl(QStyle::CE_Header, &opt, &p, btn);
        return true;
    }
};

QAbstractButton* cornerButton(const QTableView* view)
{
    // QTableView's corner button is a private class, so it is found by class name among the view's
    // direct children; null when there is none.
    for (QAbstractButton* b : view->findChildren<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (b->inherits("QTableCornerButton"))
            return b;
    }
    return nullptr;
}

}  // namespace

Grid::Grid(QWidget* parent)
    : QTableView(parent),
      m_model(new GridModel(this)),
      m_view(new GridViewRows(m_model, this)),
      m_footer(new GridFooter(this)),
      m_rowBar(new QScrollBar(Qt::Vertical, this))
{
    m_rowBar->setObjectName(QStringLiteral("rowBar"));
    m_rowBar->hide();
    // During the grid's own window moves, m_movingWindow keeps the bar's value changes from moving
    // the window again.
    connect(m_rowBar, &QScrollBar::valueChanged, this, [this](int top) {
        if (!m_movingWindow)
            showScreenRowAtTop(top);
    });
    setModel(m_view);
    // One row per step makes the vertical bar's value the top view row, which syncRowBar relies
    // on.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(false);
    // Tab leaves the grid, as it leaves every control; Ctrl+Tab moves between its cells.
    setTabKeyNavigation(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setSortIndicatorShown(true);
    // No sort column at first, so afterReset does not sort until the user clicks a header.
    horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    setSortingEnabled(true);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    verticalHeader()->setHighlightSections(false);
    verticalHeader()->setSectionsClickable(false);
    setIndicatorWidth(40);
    // Left alone when the view has no corner button.
    if (QAbstractButton* corner = cornerButton(this)) {
        corner->setText(QStringLiteral("序号"));
        corner->installEventFilter(new CornerPainter(corner));
    }

    connect(m_view, &QAbstractItemModel::modelReset, this, &Grid::afterReset);
    connect(m_view, &QAbstractItemModel::layoutChanged, this, [this] {
        // A moving window is merged once it has moved, where the view then stands.
        if (m_movingWindow)
            return;
        // After a sort or a window move the merged cells, the footer and the row bar are redone
        // for the new order.
        updateSpans();
        m_footer->update();
        syncRowBar();
    });
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& cur) {
        // The current view row is mapped back to a data row; a group row or footer gives -1.
        const int row = cur.isValid() ? m_view->dataRowOf(cur.row()) : -1;
        m_model->setFocusRow(row);
        Q_EMIT currentRowChanged(row);
    });
    connect(horizontalHeader(), &QHeaderView::sectionResized, m_footer, qOverload<>(&QWidget::update));
    connect(horizontalHeader(), &QHeaderView::sectionMoved, m_footer, qOverload<>(&QWidget::update));
    connect(horizontalHeader(), &QHeaderView::sectionMoved, viewport(), qOverload<>(&QWidget::update));
}

void Grid::setColumns(const QVector<GridColumn>& columns)
{
    m_model->setColumns(columns);
    // Widths and visibility go by column index, the same index the model now uses.
    for (int i = 0; i < columns.size(); ++i) {
        setColumnWidth(i, columns[i].width);
        setColumnHidden(i, !columns[i].visible);
    }
}

void Grid::setRows(const QStringList& fields, QVector<QVector<QVariant>> rows)
{
    m_model->setRows(fields, std::move(rows));
}

void Grid::load(Query& q)
{
    m_model->load(q);
}

void Grid::setRowSource(std::shared_ptr<const GridRowSource> source)
{
    // A sorted grid asks the new rows in its order straight away, so that a reload reads no
    // page of the source's own order.
    const int column = horizontalHeader()->sortIndicatorSection();
    const Qt::SortOrder order = horizontalHeader()->sortIndicatorOrder();
    // The current sort column's field is asked of the new source. When the source gives no sorted
    // copy, afterReset's sort reads every row into memory and sorts there.
    if (source && column >= 0 && column < m_model->columnCount()) {
        if (std::shared_ptr<const GridRowSource> sorted = source->sorted(m_model->columns()[column].field, order)) {
            m_model->setRowSource(std::move(sorted), column, order);
            return;
        }
    }
    // Without a sort, or with a source that cannot sort, the source is used in its own order.
    m_model->setRowSource(std::move(source));
}

bool Grid::loadStatement(const QString& sql, const Params& params)
{
    // Any exception while preparing, binding, running or reading the query clears the grid, shows
    // the error and returns false.
    try {
        Query q(Db::main(), sql);
        q.bind(params).exec();
        load(q);
        return true;
    } catch (const std::exception& e) {
        clear();
        ShowError(e, window());
        return false;
    }
}

void Grid::clear()
{
    m_model->clear();
}

// Runs after every model reset: new rows, a new source, a new group field, a source's sorted copy.
void Grid::afterReset()
{
    invalidateFooter();
    m_groupSumsValid = false;
    // A reopened grid keeps its sort and focuses its first row.
    const int sortColumn = horizontalHeader()->sortIndicatorSection();
    // For a source already in this order the model's sort returns at once.
    if (sortColumn >= 0 && sortColumn < m_model->columnCount())
        m_model->sort(sortColumn, horizontalHeader()->sortIndicatorOrder());
    updateSpans();
    // Focuses the first data row; in a grouped list that is screen row 1, below its group row.
    if (m_model->rowCount() > 0)
        setCurrentRowIndex(0);
    else
        m_model->setFocusRow(-1);
    m_footer->update();
    syncRowBar();
}

int Grid::viewWindowRows()
{
    return GridViewRows::kWindowRows;
}

void Grid::showScreenRowAtTop(int top, bool centre)
{
    // shown is how many rows fit at the default row height, at least 1.
    const int shown = std::max(1, viewport()->height() / std::max(1, verticalHeader()->defaultSectionSize()));
    const int window = m_view->rowCount();
    if (window == 0)
        return;
    {
        const QScopedValueRollback<bool> moving(m_movingWindow, true);
        // The window moves only when asked to centre or when the rows to show fall outside it. For
        // example top 100000 with a 65536-row window gives offset 100000 - 32768 = 67232, kept
        // within the list.
        if (centre || top < m_view->offset() || top + shown > m_view->offset() + window)
            m_view->setOffset(top - window / 2);
        // The requested screen row as a row of the window, kept inside it.
        const int row = std::clamp(top - m_view->offset(), 0, window - 1);
        int column = 0;
        while (column < m_model->columnCount() - 1 && isColumnHidden(column))
            ++column;
        // The first column that is not hidden, or the last column; m_movingWindow holds the layout
        // handler back until spans and bar are redone below.
        scrollTo(m_view->index(row, column), QAbstractItemView::PositionAtTop);
    }
    updateSpans();
    syncRowBar();
}

void Grid::syncRowBar()
{
    // The row bar replaces the view's own bar only while the list is longer than the window.
    const bool windowed = m_view->windowed();
    // The policy and the geometry change only when the mode changes.
    if (windowed != !m_rowBar->isHidden()) {
        setVerticalScrollBarPolicy(windowed ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
        m_rowBar->setVisible(windowed);
        updateGeometries();
    }
    if (!windowed)
        return;
    // The view scrolls a row at a time: its own bar's value is its top row.
    const QScrollBar* own = verticalScrollBar();
    // The blocker keeps these settings from moving the window.
    const QSignalBlocker block(m_rowBar);
    // The range covers the top rows of the whole list. For example 100000 screen rows, a 65536-row
    // window and an own maximum of 65506 give 0 to 99970, and the value is the offset plus the own
    // value.
    m_rowBar->setRange(0, m_view->screenRows() - m_view->rowCount() + own->maximum());
    m_rowBar->setPageStep(own->pageStep());
    m_rowBar->setSingleStep(1);
    m_rowBar->setValue(m_view->offset() + own->value());
}

void Grid::updateSpans()
{
    clearSpans();
    const auto& cols = m_model->columns();
    const int n = m_view->rowCount();
    // Spans are view rows and are cleared and redone each time; without a merge column nothing is
    // merged.
    if (n == 0 || std::none_of(cols.begin(), cols.end(), [](const GridColumn& c) { return c.merge; }))
        return;
    // Only the rows on screen are merged (a long list is read a page at a time as it shows):
    // each run that reaches them is followed to its ends, but no further than a page beyond
    // the screen, so that a list of one goods' lines is not read whole. A grid not laid out
    // yet merges its first page.
    int first = std::max(0, rowAt(0));
    // A hidden grid has no visible last row, so the first page is merged instead.
    int last = isVisible() ? rowAt(viewport()->height() - 1) : -1;
    if (last < 0)
        last = std::min(n, first + kPageRows) - 1;
    // Runs of equal texts in rows of data; group rows end a run.
    auto data = [this](int r) { return m_view->dataRowOf(r) >= 0; };
    // Texts are the model's formatted texts, so cells merge when they look the same.
    auto text = [this](int r, int c) { return m_model->text(m_view->dataRowOf(r), c); };
    for (int c = 0; c < cols.size(); ++c) {
        if (!cols[c].merge)
            continue;
        // A run is followed at most one page above the first visible row and one page below the
        // last.
        const int from = std::max(0, first - kPageRows);
        const int to = std::min(n, last + 1 + kPageRows);
        int r = first;
        // Walks back to the start of a run that begins above the screen, so its span starts there.
        if (data(r)) {
            const QString t = text(r, c);
            while (r > from && data(r - 1) && text(r - 1, c) == t)
                --r;
        }
        // Runs that start up to the last visible row are measured; group rows end a run. For
        // example texts A, A, A, B give a span of three rows, and B alone gets none.
        while (r <= last) {
            if (!data(r)) {
                ++r;
                continue;
            }
            const QString t = text(r, c);
            int end = r + 1;
            while (end < to && data(end) && text(end, c) == t)
                ++end;
            if (end - r > 1)
                setSpan(r, c, end - r, 1);
            r = end;
        }
    }
}

int Grid::currentRowIndex() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? m_view->dataRowOf(i.row()) : -1;
}

void Grid::setCurrentRowIndex(int row)
{
    // A data row out of range does nothing.
    const int screen = m_view->screenRowOf(row);
    if (screen < 0)
        return;
    // A row outside the window recentres the window on it and redoes the spans.
    if (m_view->viewRowOf(screen) < 0) {
        {
            const QScopedValueRollback<bool> moving(m_movingWindow, true);
            m_view->setOffset(screen - m_view->rowCount() / 2);
        }
        updateSpans();
    }
    const int screenRow = m_view->viewRowOf(screen);
    int col = 0;
    while (col < m_model->columnCount() && isColumnHidden(col))
        ++col;
    // When every column is hidden column 0 is used.
    if (col >= m_model->columnCount())
        col = 0;
    setCurrentIndex(m_view->index(screenRow, col));
    // Sets the focus row directly as well, in case the current index did not change.
    m_model->setFocusRow(row);
}

QVariant Grid::currentValue(const QString& field) const
{
    return m_model->value(currentRowIndex(), field);
}

void Grid::setFooterItems(const QVector<FooterItem>& items)
{
    m_footerItems = items;
    invalidateFooter();
    // The footer's height depends on having items, so the geometry is redone.
    updateGeometries();
    m_footer->update();
}

void Grid::setFooterVisible(bool on)
{
    m_footerVisible = on;
    updateGeometries();
}

void Grid::setFooterSumsStored(bool on)
{
    // Both caches are dropped, because the rounding of every sum changes.
    m_footerSumsStored = on;
    invalidateFooter();
    m_groupSumsValid = false;
    m_footer->update();
}

void Grid::invalidateFooter()
{
    m_footerValid = false;
}

// A Count gives the number of rows in the range without reading one.
QVariant Grid::sumOf(const FooterItem& fi, int first, int count) const
{
    if (fi.kind == FooterItem::Count)
        return QVariant(count);
    const int f = m_model->fieldIndex(fi.field);
    // The rows as their column shows them (setFooterSumsStored).
    const int column = m_footerSumsStored ? -1 : m_model->columnOf(fi.field);
    // Sums are rounded to the decimals of the column's pattern, as the rows are shown. Stored
    // sums, or a field without a column, use ShownSum::kMillionths.
    ShownSum sum(column >= 0 ? PatternDecimals(m_model->columns()[column].format) : ShownSum::kMillionths);
    for (int r = first; f >= 0 && r < first + count; ++r) {
        const QVariant& v = m_model->rowValues(r)[f];
        // Null values are skipped; every row of the range is read, for a source page by page.
        if (!v.isNull())
            sum.add(v.toDouble());
    }
    // An invalid value when sum.any() is false, which the footer shows as empty.
    return sum.any() ? QVariant(sum.value()) : QVariant();
}

// While the cache is invalid and the source's sums are still pending, a Count is answered from the
// row count alone, without filling the cache, so it shows before the sums.
QVariant Grid::footerValue(int item) const
{
    if (item < 0 || item >= m_footerItems.size())
        return {};
    // A count while the source's sums are still to read: the rows' count alone.
    if (!m_footerValid && m_footerItems[item].kind == FooterItem::Count && m_model->sourceSumsPending())
        return sumOf(m_footerItems[item], 0, m_model->rowCount());
    // The cache is filled for every item at once and kept until invalidateFooter.
    if (!m_footerValid) {
        m_footerCache.clear();
        for (const FooterItem& fi : m_footerItems) {
            // A source sum, when there is one, saves reading every row; counts never ask the
            // source.
            const std::optional<QVariant> known =
                fi.kind == FooterItem::Count ? std::nullopt : m_model->sourceSum(fi.field);
            m_footerCache << (known ? *known : sumOf(fi, 0, m_model->rowCount()));
        }
        m_footerValid = true;
    }
    return m_footerCache.value(item);
}

QString Grid::footerText(int item) const
{
    // An invalid value gives an empty text instead of a formatted zero.
    const QVariant v = footerValue(item);
    if (!v.isValid())
        return {};
    return FormatFloat(m_footerItems[item].format, v.toDouble());
}

// An item shows under the grid column whose field equals its column name, ignoring case; the first
// match wins, and items with an empty column show under no column.
int Grid::itemUnder(const QVector<FooterItem>& items, int column) const
{
    if (column < 0 || column >= m_model->columnCount())
        return -1;
    const QString field = m_model->columns()[column].field;
    for (int i = 0; i < items.size(); ++i) {
        const QString& bound = items[i].column;
        if (!bound.isEmpty() && bound.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool Grid::footerPendingForColumn(int column) const
{
    // Pending only before the cache is filled and while the source's sums are still to read, and
    // only for Sum items; GridFooter paints these later.
    if (m_footerValid || !m_model->sourceSumsPending())
        return false;
    const int i = itemUnder(m_footerItems, column);
    return i >= 0 && m_footerItems[i].kind == FooterItem::Sum;
}

QString Grid::footerTextForColumn(int column) const
{
    const int i = itemUnder(m_footerItems, column);
    return i >= 0 ? footerText(i) : QString();
}

void Grid::setGrouping(const GridGrouping& grouping)
{
    m_grouping = grouping;
    m_groupSumsValid = false;
    // The model's reset triggers afterReset, which redoes the sort, spans and focus.
    m_model->setGroupField(grouping.field);
}

int Grid::groupCount() const
{
    return int(m_model->groups().size());
}

const GridGroup& Grid::group(int g) const
{
    return m_model->groups().at(g);
}

QVariant Grid::groupSumValue(int g, int item) const
{
    if (g < 0 || g >= groupCount() || item < 0 || item >= m_grouping.sums.size())
        return {};
    // Every group's sums are worked out at once and cached until the grouping, the rows or the
    // rounding changes.
    if (!m_groupSumsValid) {
        m_groupSumCache.clear();
        const QVector<GridGroup>& groups = m_model->groups();
        for (int i = 0; i < groups.size(); ++i) {
            QVector<QVariant> sums;
            for (const FooterItem& fi : m_grouping.sums) {
                // The source's group sums save reading the group's rows; otherwise the group's row
                // range is added up.
                const std::optional<QVariant> known =
                    fi.kind == FooterItem::Count ? std::nullopt : m_model->sourceGroupSum(i, fi.field);
                sums << (known ? *known : sumOf(fi, groups[i].first, groups[i].count));
            }
            m_groupSumCache << sums;
        }
        m_groupSumsValid = true;
    }
    return m_groupSumCache.value(g).value(item);
}

QString Grid::groupSumText(int g, int item) const
{
    if (item < 0 || item >= m_grouping.sums.size())
        return {};
    return FormatFloat(m_grouping.sums[item].format, groupSumValue(g, item).toDouble());
}

QString Grid::groupSumTextForColumn(int g, int column) const
{
    const int i = itemUnder(m_grouping.sums, column);
    return i >= 0 ? groupSumText(g, i) : QString();
}

// The text reads "caption: value", followed in parentheses by each sum with its label, two spaces
// apart.
QString Grid::groupRowText(int g) const
{
    if (g < 0 || g >= groupCount())
        return {};
    QString t = m_grouping.caption + QStringLiteral(": ") + GridModel::formatValue(group(g).value, QString());
    QStringList sums;
    for (int i = 0; i < m_grouping.sums.size(); ++i) {
        const FooterItem& fi = m_grouping.sums[i];
        // A pattern with words of its own ("数量:0.00;数量:-0.00") labels the sum itself;
        // a bare one gets the caption of the column it stands under.
        if (std::any_of(fi.format.cbegin(), fi.format.cend(), [](QChar ch) { return ch.isLetter() && ch != u'E' && ch != u'e'; })) {
            // Letters other than E and e, which are exponent markers in number patterns, count as
            // words, and the formatted sum already carries its label.
            sums << groupSumText(g, i);
            continue;
        }
        // The label is the caption of the column the item is bound to, or of its field's column;
        // without either it is the field name.
        const int c = m_model->columnOf(fi.column.isEmpty() ? fi.field : fi.column);
        const QString label = c >= 0 ? m_model->columns()[c].caption : fi.field;
        sums << label + QStringLiteral(": ") + groupSumText(g, i);
    }
    if (!sums.isEmpty())
        t += QStringLiteral("  (") + sums.join(QStringLiteral("  ")) + QStringLiteral(")");
    return t;
}

int Grid::screenRowCount() const
{
    return m_view->screenRows();
}

int Grid::screenRowAt(int y) const
{
    // The view row plus the window's offset; -1 below the last row.
    const int row = rowAt(y);
    return row < 0 ? -1 : row + m_view->offset();
}

GridScreenRow Grid::screenRow(int row) const
{
    return m_view->entry(row);
}

void Grid::setIndicatorWidth(int width)
{
    // Zero or less hides the row numbers, and with them the corner caption.
    verticalHeader()->setVisible(width > 0);
    if (width > 0)
        verticalHeader()->setFixedWidth(width);
}

QString Grid::indicatorCaption() const
{
    QAbstractButton* corner = cornerButton(this);
    // Empty while the row numbers are hidden.
    return corner && !verticalHeader()->isHidden() ? corner->text() : QString();
}

void Grid::updateGeometries()
{
    QTableView::updateGeometries();
    const bool show = m_footerVisible && !m_footerItems.isEmpty();
    // The footer takes the font height plus 8 pixels, and only while it is on and has items.
    const int h = show ? fontMetrics().height() + 8 : 0;
    QMargins m = viewportMargins();
    // A window of a long list: the row bar in place of the view's own scroll bar.
    const int bar = m_rowBar->isHidden() ? 0 : m_rowBar->sizeHint().width();
    // The margins are set only when they differ, so an unchanged layout is not disturbed.
    if (m.bottom() != h || m.right() != bar) {
        m.setBottom(h);
        m.setRight(bar);
        setViewportMargins(m);
    }
    if (bar > 0) {
        const QRect vp = viewport()->geometry();
        // The row bar sits in the right margin, as high as the viewport.
        m_rowBar->setGeometry(vp.right() + 1, vp.top(), bar, vp.height());
    }
    m_footer->setVisible(show);
    if (show) {
        const QRect vp = viewport()->geometry();
        // The footer starts under the row numbers when they show, so its cells line up with the
        // columns.
        const int left = !verticalHeader()->isHidden() ? verticalHeader()->geometry().left() : vp.left();
        m_footer->setGeometry(left, vp.bottom() + 1, vp.right() + 1 - left, h);
        m_footer->update();
    }
}

void Grid::paintEvent(QPaintEvent* e)
{
    QTableView::paintEvent(e);
    if (!m_view->grouped())
        return;
    // Group rows span the whole width, whatever the order of the columns.
    QPainter p(viewport());
    // After the normal painting, visible group rows are painted over across the whole width,
    // whatever the column order.
    const int first = std::max(0, rowAt(0));
    // Below the last row rowAt gives -1, and the window's last row is used instead.
    int last = rowAt(viewport()->height() - 1);
    if (last < 0)
        last = m_view->rowCount() - 1;
    for (int r = first; r <= last; ++r) {
        const GridScreenRow en = m_view->entry(r + m_view->offset());
        // Hidden rows are skipped and not painted over.
        if (en.kind != GridScreenRow::GroupRow || isRowHidden(r))
            continue;
        const QRect row(0, rowViewportPosition(r), viewport()->width(), rowHeight(r));
        p.fillRect(row, GridViewRows::groupRowColour());
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(row.bottomLeft(), row.bottomRight());
        QFont f = font();
        f.setBold(true);
        p.setFont(f);
        p.setPen(palette().color(QPalette::Text));
        p.drawText(row.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, groupRowText(en.index));
    }
}

void Grid::scrollContentsBy(int dx, int dy)
{
    // Horizontal scrolling moves the columns, so the footer repaints.
    QTableView::scrollContentsBy(dx, dy);
    if (dx)
        m_footer->update();
    // Vertical scrolling redoes the spans, except during the grid's own window moves, whose caller
    // redoes them.
    if (!dy || m_movingWindow)
        return;
    updateSpans();
    if (!m_view->windowed())
        return;
    // Near an end of the window that is no end of the list, the window moves on.
    const int top = std::max(0, rowAt(0));
    const int window = m_view->rowCount();
    // A quarter of the window is the margin; with 65536 rows that is 16384.
    const int margin = window / 4;
    const bool early = top < margin && m_view->offset() > 0;
    const bool late = top > window - margin && m_view->offset() + window < m_view->screenRows();
    // Near an end of the window that is not an end of the list, the window is centred on the top
    // row; otherwise only the row bar follows.
    if (early || late)
        showScreenRowAtTop(m_view->offset() + top, true);
    else
        syncRowBar();
}

void Grid::resizeEvent(QResizeEvent* e)
{
    QTableView::resizeEvent(e);
    updateSpans();
    syncRowBar();
}

QModelIndex Grid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    // Ctrl+Home and Ctrl+End go to the ends of the list, not of the window.
    if (m_view->windowed() && (modifiers & Qt::ControlModifier) && (action == MoveHome || action == MoveEnd)) {
        // The current column is kept, moved right past hidden columns.
        int column = currentIndex().isValid() ? currentIndex().column() : 0;
        while (column < m_model->columnCount() - 1 && isColumnHidden(column))
            ++column;
        {
            const QScopedValueRollback<bool> moving(m_movingWindow, true);
            // setOffset keeps the window within the list, so asking for screenRows places it at
            // the list's end.
            m_view->setOffset(action == MoveHome ? 0 : m_view->screenRows());
            // The view at the window's end before the spans are merged: they are then those of
            // the rows it shows, and no page the view never shows is read (in a sort no index
            // serves, a page in the middle costs a sort of every row).
            QScrollBar* bar = verticalScrollBar();
            bar->setValue(action == MoveHome ? bar->minimum() : bar->maximum());
        }
        updateSpans();
        // The first or last row of the moved window; every other key moves as QTableView does.
        return m_view->index(action == MoveHome ? 0 : m_view->rowCount() - 1, column);
    }
    return QTableView::moveCursor(action, modifiers);
}

void Grid::showEvent(QShowEvent* e)
{
    QTableView::showEvent(e);
    // Spans wait for the first show, since before it there are no visible rows to measure.
    updateSpans();
    // Once per grid: later shows keep what the user changed while the screen was open.
    if (!m_layoutRestored) {
        // Set before restoring, so a restore that fails is not tried again on a later show.
        m_layoutRestored = true;
        restoreLayout();
    }
}

void Grid::mouseDoubleClickEvent(QMouseEvent* e)
{
    QTableView::mouseDoubleClickEvent(e);
    // Emitted after the default handling, so the double-clicked row is already current.
    Q_EMIT gridDoubleClicked();
}

void Grid::keyPressEvent(QKeyEvent* e)
{
    // Ctrl+Tab and Ctrl+Shift+Tab move between the cells; plain Tab has left the grid before.
    const bool tab = e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab;
    // Backtab, or Tab with Shift, moves backwards; the whole row of the reached cell is selected.
    if (tab && (e->modifiers() & Qt::ControlModifier)) {
        const bool back = e->key() == Qt::Key_Backtab || (e->modifiers() & Qt::ShiftModifier);
        const QModelIndex cell = moveCursor(back ? MovePrevious : MoveNext, Qt::NoModifier);
        if (cell.isValid())
            selectionModel()->setCurrentIndex(cell, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        e->accept();
        return;
    }
    QTableView::keyPressEvent(e);
}

// ---- layouts ----

QString Grid::layoutName() const
{
    // Each screen class and grid object name have their own layout file; grids without a name
    // share one per screen.
    return ScreenClassName(*window()) + objectName();
}

QString Grid::layoutPath(const QString& name) const
{
    // An explicit name replaces the grid's own in the path.
    return AppPaths::layoutDir() + (name.isEmpty() ? layoutName() : name) + QStringLiteral(".ini");
}

namespace {
QString layoutSection(const GridColumn& c, int index)
{
    // A column without a field is stored by its position, such as Column3, so adding columns
    // before it moves its settings.
    return c.field.isEmpty() ? QStringLiteral("Column%1").arg(index) : c.field;
}
}  // namespace

bool Grid::saveLayout(const QString& name) const
{
    // Fails when the layout folder cannot be made.
    if (!QDir().mkpath(AppPaths::layoutDir()))
        return false;
    // QSaveFile replaces the file only on commit, so a failed write leaves the old layout in
    // place.
    QSaveFile f(layoutPath(name));
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QString text;
    const auto& cols = m_model->columns();
    for (int i = 0; i < cols.size(); ++i) {
        // A section per column with its visual position, width and visibility, in CRLF lines
        // written as UTF-8. A width of 0 is saved as the column's defined width.
        text += QStringLiteral("[%1]\r\nIndex=%2\r\nWidth=%3\r\nVisible=%4\r\n\r\n")
                    .arg(layoutSection(cols[i], i))
                    .arg(horizontalHeader()->visualIndex(i))
                    .arg(columnWidth(i) > 0 ? columnWidth(i) : cols[i].width)
                    .arg(isColumnHidden(i) ? 0 : 1);
    }
    f.write(text.toUtf8());
    return f.commit();
}

bool Grid::restoreLayout(const QString& name)
{
    // Without a file nothing changes and false is returned.
    const IniFile ini(layoutPath(name));
    if (!ini.exists())
        return false;
    const auto& cols = m_model->columns();
    QVector<std::pair<int, int>> order;  // wanted visual index, logical column
    for (int i = 0; i < cols.size(); ++i) {
        const QString sec = layoutSection(cols[i], i);
        if (!ini.SectionExists(sec))
            continue;
        // Columns missing from the file keep their defaults; only positive widths are applied.
        const int w = ini.ReadInteger(sec, QStringLiteral("Width"), -1);
        if (w > 0)
            setColumnWidth(i, w);
        setColumnHidden(i, !ini.ReadBool(sec, QStringLiteral("Visible"), true));
        const int idx = ini.ReadInteger(sec, QStringLiteral("Index"), -1);
        if (idx >= 0)
            order << std::pair{idx, i};
    }
    // Moves are applied in ascending wanted position, so each later move leaves the earlier
    // positions in place. For example column 2 wanted first and column 0 second moves column 2 to
    // 0, then column 0 to 1.
    std::sort(order.begin(), order.end());
    QHeaderView* h = horizontalHeader();
    for (const auto& [visual, logical] : order) {
        // Positions beyond the header's count are ignored.
        if (visual < h->count())
            h->moveSection(h->visualIndex(logical), visual);
    }
    m_footer->update();
    return true;
}

QVector<int> Grid::exportColumns() const
{
    QHeaderView* h = horizontalHeader();
    QVector<int> cols;
    // Columns in the order the user sees them, hidden ones left out.
    for (int v = 0; v < h->count(); ++v) {
        const int c = h->logicalIndex(v);
        if (!isColumnHidden(c))
            cols << c;
    }
    return cols;
}

ExportTable Grid::exportHead() const
{
    // Footer texts and values follow the exported columns.
    ExportTable t;
    const auto& defs = m_model->columns();
    bool anyFooter = false;
    for (int c : exportColumns()) {
        t.captions << defs[c].caption;
        t.formats << defs[c].format;
        t.widths << columnWidth(c);
        const int item = itemUnder(m_footerItems, c);
        const QString ft = item >= 0 ? footerText(item) : QString();
        anyFooter = anyFooter || !ft.isEmpty();
        t.footer << ft;
        t.footerValues << (ft.isEmpty() ? QVariant() : footerValue(item));
        t.footerFormats << (item >= 0 ? m_footerItems[item].format : QString());
    }
    // The footer lists are cleared when no column has a footer text or the footer is hidden, so an
    // export has a footer only when the screen would show one.
    if (!anyFooter || !m_footerVisible) {
        t.footer.clear();
        t.footerValues.clear();
        t.footerFormats.clear();
    }
    return t;
}

int Grid::exportRowCount() const
{
    return m_view->screenRows();
}

void Grid::exportRows(int first, int count, ExportTable& into) const
{
    // Every row as shown, groups expanded: a group row puts its text in the first column,
    // a group footer the texts of its sums under their columns.
    const QVector<int> cols = exportColumns();
    const auto& defs = m_model->columns();
    QVector<int> fields;
    // Each exported column's field index, -1 for a column whose field is unknown.
    for (int c : cols)
        fields << m_model->fieldIndex(defs[c].field);
    // The range is clipped to the screen rows and works on screen rows directly, so the view's
    // window does not limit it.
    const int last = std::min(first + count, m_view->screenRows());
    for (int v = std::max(first, 0); v < last; ++v) {
        // Every screen row, whether data, group row or footer, becomes one exported row.
        const GridScreenRow en = m_view->entry(v);
        QStringList texts;
        QVector<QVariant> values;
        for (int i = 0; i < cols.size(); ++i) {
            const int c = cols[i];
            switch (en.kind) {
            case GridScreenRow::Data:
                texts << m_model->text(en.index, c);
                values << (fields[i] >= 0 ? m_model->rowValues(en.index)[fields[i]] : QVariant());
                break;
            case GridScreenRow::GroupRow:
                // A group row's whole text goes into the first exported column.
                texts << (i == 0 ? groupRowText(en.index) : QString());
                values << QVariant();
                break;
            case GridScreenRow::GroupFooter: {
                // A footer's sums go under their bound columns as texts only, with no values.
                const int item = itemUnder(m_grouping.sums, c);
                texts << (item >= 0 ? groupSumText(en.index, item) : QString());
                values << QVariant();
                break;
            }
            }
        }
        into.texts << texts;
        into.values << values;
        // Marks footer rows, so the writer can tell them from data.
        into.groupFooters << (en.kind == GridScreenRow::GroupFooter);
    }
}

ExportTable Grid::exportTable() const
{
    // Every screen row, from the first, including group rows and footers.
    ExportTable t = exportHead();
    exportRows(0, exportRowCount(), t);
    return t;
}

}  // namespace syt::ui
