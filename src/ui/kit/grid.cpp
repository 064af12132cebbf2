#include "ui/kit/grid.h"

#include "core/data/apppaths.h"
#include "core/data/db.h"
#include "core/data/inifile.h"
#include "core/util/numbers.h"
#include "ui/kit/grid_export.h"
#include "ui/kit/msg.h"

#include <QAbstractButton>
#include <QCollator>
#include <QDateTime>
#include <QDir>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QSaveFile>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <algorithm>
#include <numeric>

namespace syt::ui {

// ---- GridModel ----

GridModel::GridModel(QObject* parent) : QAbstractTableModel(parent) {}

void GridModel::setColumns(const QVector<GridColumn>& columns)
{
    beginResetModel();
    m_columns = columns;
    mapColumns();
    endResetModel();
}

void GridModel::mapColumns()
{
    m_columnField.clear();
    for (const GridColumn& c : m_columns)
        m_columnField << fieldIndex(c.field);
}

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

void GridModel::setRows(const QStringList& fields, QVector<QVector<QVariant>> rows)
{
    beginResetModel();
    m_source.reset();
    m_pageFetched.clear();
    m_fields = fields;
    m_rows = std::move(rows);
    for (auto& r : m_rows)
        r.resize(m_fields.size());
    mapColumns();
    m_focusRow = -1;
    endResetModel();
}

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
constexpr int kPageRows = 128;
}

void GridModel::setRowSource(std::shared_ptr<const GridRowSource> source)
{
    beginResetModel();
    m_fields = source ? source->fields() : QStringList();
    m_rows = QVector<QVector<QVariant>>(source ? source->count() : 0);
    m_pageFetched = QVector<bool>((m_rows.size() + kPageRows - 1) / kPageRows, false);
    m_source = std::move(source);
    mapColumns();
    m_focusRow = -1;
    endResetModel();
}

std::optional<QVariant> GridModel::sourceSum(const QString& field) const
{
    return m_source ? m_source->sum(field) : std::nullopt;
}

void GridModel::fetchPage(int page) const
{
    m_pageFetched[page] = true;
    const int first = page * kPageRows;
    const int n = std::min(kPageRows, int(m_rows.size()) - first);
    QVector<QVector<QVariant>> rows;
    try {
        rows = m_source->fetch(first, n);
    } catch (const std::exception& e) {
        // A view asks while painting, where nothing can be shown: the rows stay empty.
        qWarning("grid rows %d-%d could not be read: %s", first, first + n - 1, e.what());
    }
    for (int i = 0; i < n; ++i) {
        QVector<QVariant>& r = m_rows[first + i];
        r = i < rows.size() ? std::move(rows[i]) : QVector<QVariant>();
        r.resize(m_fields.size());
    }
}

void GridModel::fetchAll()
{
    if (!m_source)
        return;
    for (int p = 0; p < m_pageFetched.size(); ++p) {
        if (!m_pageFetched[p])
            fetchPage(p);
    }
    m_source.reset();
    m_pageFetched.clear();
}

const QVector<QVariant>& GridModel::row(int r) const
{
    if (m_source && !m_pageFetched[r / kPageRows])
        fetchPage(r / kPageRows);
    return m_rows[r];
}

const QVector<QVariant>& GridModel::rowValues(int r) const
{
    return row(r);
}

void GridModel::clear()
{
    setRows(m_fields, {});
}

QVariant GridModel::value(int r, const QString& field) const
{
    const int f = fieldIndex(field);
    if (r < 0 || r >= m_rows.size() || f < 0)
        return {};
    return row(r)[f];
}

bool GridModel::isDateFormat(const QString& format)
{
    for (const char* p : {"yy", "MM", "dd", "hh", "HH", "mm", "ss"}) {
        if (format.contains(QLatin1String(p)))
            return true;
    }
    return false;
}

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
    if (isDateFormat(format)) {
        QDateTime t = v.toDateTime();
        if (!t.isValid()) {
            const QString s = v.toString().trimmed();
            t = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
            if (!t.isValid())
                t = QDateTime(QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
        }
        return t.isValid() ? t.toString(format) : v.toString();
    }
    bool ok = isNumber(v);
    double d = v.toDouble();
    if (!ok)
        d = v.toString().trimmed().toDouble(&ok);
    return ok ? FormatFloat(format, d) : v.toString();
}

QString GridModel::text(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_columns.size())
        return {};
    const int f = m_columnField[column];
    if (f < 0)
        return {};
    return formatValue(this->row(row)[f], m_columns[column].format);
}

int GridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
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
        const int f = m_columnField[index.column()];
        const bool number = f >= 0 && isNumber(row(index.row())[f]);
        return int((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    default:
        return {};
    }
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
    if (old >= 0 && old < m_rows.size())
        Q_EMIT headerDataChanged(Qt::Vertical, old, old);
    if (row >= 0 && row < m_rows.size())
        Q_EMIT headerDataChanged(Qt::Vertical, row, row);
}

void GridModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= m_columns.size() || m_rows.size() < 2)
        return;
    const int f = m_columnField[column];
    if (f < 0)
        return;
    fetchAll();
    QCollator collator;
    collator.setNumericMode(false);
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

    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    QVector<int> perm(m_rows.size());
    std::iota(perm.begin(), perm.end(), 0);
    std::stable_sort(perm.begin(), perm.end(), [&](int i, int j) {
        return order == Qt::AscendingOrder ? less(m_rows[i], m_rows[j]) : less(m_rows[j], m_rows[i]);
    });
    QVector<QVector<QVariant>> sorted;
    sorted.reserve(m_rows.size());
    QVector<int> newPos(m_rows.size());
    for (int i = 0; i < perm.size(); ++i) {
        sorted << std::move(m_rows[perm[i]]);
        newPos[perm[i]] = i;
    }
    m_rows = std::move(sorted);
    const QModelIndexList old = persistentIndexList();
    QModelIndexList moved;
    for (const QModelIndex& i : old)
        moved << index(newPos[i.row()], i.column());
    changePersistentIndexList(old, moved);
    if (m_focusRow >= 0)
        m_focusRow = newPos[m_focusRow];
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// ---- footer ----

class GridFooter : public QWidget {
public:
    explicit GridFooter(Grid* grid) : QWidget(grid), m_grid(grid) { setObjectName(QStringLiteral("footer")); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().button());
        QHeaderView* h = m_grid->horizontalHeader();
        const int offset = m_grid->verticalHeader()->isVisible() ? m_grid->verticalHeader()->width() : 0;
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(0, 0, width(), 0);
        for (int c = 0; c < h->count(); ++c) {
            if (h->isSectionHidden(c))
                continue;
            const QString t = m_grid->footerTextForColumn(c);
            if (t.isEmpty())
                continue;
            const QRect cell(offset + h->sectionViewportPosition(c), 2, h->sectionSize(c), height() - 4);
            p.setPen(palette().color(QPalette::Mid));
            p.drawRect(cell.adjusted(0, 0, -1, -1));
            p.setPen(palette().color(QPalette::ButtonText));
            p.drawText(cell.adjusted(3, 0, -3, 0), Qt::AlignVCenter | Qt::AlignRight, t);
        }
    }

private:
    Grid* m_grid;
};

// ---- Grid ----

namespace {

// The corner button above the row numbers reads "序号".
class CornerPainter : public QObject {
public:
    using QObject::QObject;

protected:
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
    for (QAbstractButton* b : view->findChildren<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (b->inherits("QTableCornerButton"))
            return b;
    }
    return nullptr;
}

}  // namespace

Grid::Grid(QWidget* parent) : QTableView(parent), m_model(new GridModel(this)), m_footer(new GridFooter(this))
{
    setModel(m_model);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setSortIndicatorShown(true);
    horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    setSortingEnabled(true);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    verticalHeader()->setHighlightSections(false);
    verticalHeader()->setSectionsClickable(false);
    setIndicatorWidth(40);
    if (QAbstractButton* corner = cornerButton(this)) {
        corner->setText(QStringLiteral("序号"));
        corner->installEventFilter(new CornerPainter(corner));
    }

    connect(m_model, &QAbstractItemModel::modelReset, this, &Grid::afterReset);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, [this] {
        updateSpans();
        m_footer->update();
    });
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& cur) {
        m_model->setFocusRow(cur.isValid() ? cur.row() : -1);
        Q_EMIT currentRowChanged(cur.isValid() ? cur.row() : -1);
    });
    connect(horizontalHeader(), &QHeaderView::sectionResized, m_footer, qOverload<>(&QWidget::update));
    connect(horizontalHeader(), &QHeaderView::sectionMoved, m_footer, qOverload<>(&QWidget::update));
}

void Grid::setColumns(const QVector<GridColumn>& columns)
{
    m_model->setColumns(columns);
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
    m_model->setRowSource(std::move(source));
}

bool Grid::loadStatement(const QString& sql, const Params& params)
{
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

void Grid::afterReset()
{
    invalidateFooter();
    // A reopened grid keeps its sort and focuses its first row.
    const int sortColumn = horizontalHeader()->sortIndicatorSection();
    if (sortColumn >= 0 && sortColumn < m_model->columnCount())
        m_model->sort(sortColumn, horizontalHeader()->sortIndicatorOrder());
    updateSpans();
    if (m_model->rowCount() > 0)
        setCurrentRowIndex(0);
    else
        m_model->setFocusRow(-1);
    m_footer->update();
}

void Grid::updateSpans()
{
    clearSpans();
    const auto& cols = m_model->columns();
    const int n = m_model->rowCount();
    for (int c = 0; c < cols.size(); ++c) {
        if (!cols[c].merge)
            continue;
        int start = 0;
        for (int r = 1; r <= n; ++r) {
            if (r == n || m_model->text(r, c) != m_model->text(start, c)) {
                if (r - start > 1)
                    setSpan(start, c, r - start, 1);
                start = r;
            }
        }
    }
}

int Grid::currentRowIndex() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() : -1;
}

void Grid::setCurrentRowIndex(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    int col = 0;
    while (col < m_model->columnCount() && isColumnHidden(col))
        ++col;
    if (col >= m_model->columnCount())
        col = 0;
    setCurrentIndex(m_model->index(row, col));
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
    updateGeometries();
    m_footer->update();
}

void Grid::setFooterVisible(bool on)
{
    m_footerVisible = on;
    updateGeometries();
}

void Grid::invalidateFooter()
{
    m_footerValid = false;
}

QVariant Grid::footerValue(int item) const
{
    if (item < 0 || item >= m_footerItems.size())
        return {};
    if (!m_footerValid) {
        m_footerCache.clear();
        for (const FooterItem& fi : m_footerItems) {
            if (fi.kind == FooterItem::Count) {
                m_footerCache << QVariant(m_model->rowCount());
                continue;
            }
            if (const std::optional<QVariant> known = m_model->sourceSum(fi.field)) {
                m_footerCache << *known;
                continue;
            }
            const int f = m_model->fieldIndex(fi.field);
            double sum = 0;
            bool any = false;
            for (int r = 0; f >= 0 && r < m_model->rowCount(); ++r) {
                const QVariant& v = m_model->rowValues(r)[f];
                if (v.isNull())
                    continue;
                sum += v.toDouble();
                any = true;
            }
            m_footerCache << (any ? QVariant(sum) : QVariant());
        }
        m_footerValid = true;
    }
    return m_footerCache.value(item);
}

QString Grid::footerText(int item) const
{
    const QVariant v = footerValue(item);
    if (!v.isValid())
        return {};
    return FormatFloat(m_footerItems[item].format, v.toDouble());
}

QString Grid::footerTextForColumn(int column) const
{
    if (column < 0 || column >= m_model->columnCount())
        return {};
    const QString field = m_model->columns()[column].field;
    for (int i = 0; i < m_footerItems.size(); ++i) {
        const QString& bound = m_footerItems[i].column;
        if (!bound.isEmpty() && bound.compare(field, Qt::CaseInsensitive) == 0)
            return footerText(i);
    }
    return {};
}

void Grid::setIndicatorWidth(int width)
{
    verticalHeader()->setVisible(width > 0);
    if (width > 0)
        verticalHeader()->setFixedWidth(width);
}

QString Grid::indicatorCaption() const
{
    QAbstractButton* corner = cornerButton(this);
    return corner && !verticalHeader()->isHidden() ? corner->text() : QString();
}

void Grid::updateGeometries()
{
    QTableView::updateGeometries();
    const bool show = m_footerVisible && !m_footerItems.isEmpty();
    const int h = show ? fontMetrics().height() + 8 : 0;
    QMargins m = viewportMargins();
    if (m.bottom() != h) {
        m.setBottom(h);
        setViewportMargins(m);
    }
    m_footer->setVisible(show);
    if (show) {
        const QRect vp = viewport()->geometry();
        const int left = !verticalHeader()->isHidden() ? verticalHeader()->geometry().left() : vp.left();
        m_footer->setGeometry(left, vp.bottom() + 1, vp.right() + 1 - left, h);
        m_footer->update();
    }
}

void Grid::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    if (dx)
        m_footer->update();
}

void Grid::showEvent(QShowEvent* e)
{
    QTableView::showEvent(e);
    // Once per grid: later shows keep what the user changed while the screen was open.
    if (!m_layoutRestored) {
        m_layoutRestored = true;
        restoreLayout();
    }
}

void Grid::mouseDoubleClickEvent(QMouseEvent* e)
{
    QTableView::mouseDoubleClickEvent(e);
    Q_EMIT gridDoubleClicked();
}

// ---- layouts ----

QString Grid::layoutName() const
{
    QString cls = QString::fromLatin1(window()->metaObject()->className());
    const int colon = int(cls.lastIndexOf(u':'));
    if (colon >= 0)
        cls = cls.mid(colon + 1);
    return cls + objectName();
}

QString Grid::layoutPath(const QString& name) const
{
    return AppPaths::layoutDir() + (name.isEmpty() ? layoutName() : name) + QStringLiteral(".ini");
}

namespace {
QString layoutSection(const GridColumn& c, int index)
{
    return c.field.isEmpty() ? QStringLiteral("Column%1").arg(index) : c.field;
}
}  // namespace

bool Grid::saveLayout(const QString& name) const
{
    if (!QDir().mkpath(AppPaths::layoutDir()))
        return false;
    QSaveFile f(layoutPath(name));
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QString text;
    const auto& cols = m_model->columns();
    for (int i = 0; i < cols.size(); ++i) {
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
    const IniFile ini(layoutPath(name));
    if (!ini.exists())
        return false;
    const auto& cols = m_model->columns();
    QVector<std::pair<int, int>> order;  // wanted visual index, logical column
    for (int i = 0; i < cols.size(); ++i) {
        const QString sec = layoutSection(cols[i], i);
        if (!ini.SectionExists(sec))
            continue;
        const int w = ini.ReadInteger(sec, QStringLiteral("Width"), -1);
        if (w > 0)
            setColumnWidth(i, w);
        setColumnHidden(i, !ini.ReadBool(sec, QStringLiteral("Visible"), true));
        const int idx = ini.ReadInteger(sec, QStringLiteral("Index"), -1);
        if (idx >= 0)
            order << std::pair{idx, i};
    }
    std::sort(order.begin(), order.end());
    QHeaderView* h = horizontalHeader();
    for (const auto& [visual, logical] : order) {
        if (visual < h->count())
            h->moveSection(h->visualIndex(logical), visual);
    }
    m_footer->update();
    return true;
}

ExportTable Grid::exportTable() const
{
    ExportTable t;
    QHeaderView* h = horizontalHeader();
    QVector<int> cols;
    for (int v = 0; v < h->count(); ++v) {
        const int c = h->logicalIndex(v);
        if (!isColumnHidden(c))
            cols << c;
    }
    const auto& defs = m_model->columns();
    bool anyFooter = false;
    for (int c : cols) {
        t.captions << defs[c].caption;
        t.formats << defs[c].format;
        t.widths << columnWidth(c);
        const QString ft = footerTextForColumn(c);
        anyFooter = anyFooter || !ft.isEmpty();
        t.footer << ft;
    }
    if (!anyFooter || !m_footerVisible)
        t.footer.clear();
    for (int r = 0; r < m_model->rowCount(); ++r) {
        QStringList texts;
        QVector<QVariant> values;
        for (int c : cols) {
            texts << m_model->text(r, c);
            const int f = m_model->fieldIndex(defs[c].field);
            values << (f >= 0 ? m_model->rowValues(r)[f] : QVariant());
        }
        t.texts << texts;
        t.values << values;
    }
    return t;
}

}  // namespace syt::ui
