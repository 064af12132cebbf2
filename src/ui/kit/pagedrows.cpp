#include "ui/kit/pagedrows.h"

#include "core/util/numbers.h"
#include "ui/kit/msg.h"

#include <algorithm>
#include <functional>

namespace syt::ui {

using namespace reports;

namespace {

constexpr int kPage = 128;
// Reading on reads twice as much each time up to this many rows, so that an export of a list
// that no index orders scans the statement once per this many rows; it is also the most rows
// a source holds.
constexpr int kMostRows = 4096;

using Rows = QVector<QVector<QVariant>>;

// One ordered list of rows (a statement's, or one group's) as the grid reads it: the rows read
// last are kept, and a read that goes on from them, down or up, starts from their last (first)
// row instead of skipping the rows before it.
class ChunkReader {
public:
    using At = std::function<Rows(int first, int n)>;
    using From = std::function<Rows(const QVariantList& anchor, bool backward, int n)>;

    // keys: the row's columns that place it in the order; none: read by position only.
    explicit ChunkReader(QVector<int> keys = {}) : m_keys(std::move(keys)) {}

    Rows rows(int first, int n, const At& at, const From& from)
    {
        const int kept = int(m_rows.size());
        if (kept > 0 && first >= m_first && first + n <= m_first + kept)
            return m_rows.mid(first - m_first, n);
        const bool keyed = !m_keys.isEmpty() && kept > 0;
        if (keyed && first == m_first + kept) {
            m_chunk = std::min(m_chunk * 2, kMostRows);
            keep(first, from(anchor(m_rows.last()), false, std::max(n, m_chunk)));
        } else if (keyed && first + n == m_first) {
            m_chunk = std::min(m_chunk * 2, kMostRows);
            const int want = std::min(std::max(n, m_chunk), m_first);
            Rows before = from(anchor(m_rows.first()), true, want);
            std::reverse(before.begin(), before.end());
            if (before.size() == want) {
                keep(m_first - want, std::move(before));
            } else {
                // Lines came or went meanwhile: their places are read anew.
                m_chunk = kPage;
                keep(first, at(first, std::max(n, kPage)));
            }
        } else {
            // The page and one on either side: the view merges the runs of equal cells around
            // the rows it shows, and a sort no index serves reads every row again for each read.
            m_chunk = kPage;
            const int start = std::max(0, first - kPage);
            keep(start, at(start, first - start + std::max(n, kPage) + kPage));
        }
        if (first < m_first)
            return {};
        return m_rows.mid(first - m_first, n);
    }

    void forget()
    {
        m_rows.clear();
        m_first = 0;
        m_chunk = kPage;
    }

private:
    QVariantList anchor(const QVector<QVariant>& row) const
    {
        QVariantList a;
        for (int c : m_keys)
            a << row.value(c);
        return a;
    }
    void keep(int first, Rows rows)
    {
        m_first = first;
        m_rows = std::move(rows);
    }

    QVector<int> m_keys;
    Rows m_rows;
    int m_first = 0;
    int m_chunk = kPage;
};

// The columns of fields that hold the order's fields; none when one is missing.
QVector<int> keyColumns(const QStringList& fields, const QStringList& orderFields)
{
    QVector<int> keys;
    for (const QString& f : orderFields) {
        const auto it = std::find_if(fields.cbegin(), fields.cend(),
                                     [&f](const QString& x) { return x.compare(f, Qt::CaseInsensitive) == 0; });
        if (it == fields.cend())
            return {};
        keys << int(it - fields.cbegin());
    }
    return keys;
}

std::optional<PageOrder> sortOf(const QStringList& fields, const QString& field, Qt::SortOrder order)
{
    return SortBy(fields, field, order == Qt::DescendingOrder);
}

// What every order of one statement's rows shares, read once; the sums when first asked for
// where they cost a read of every row.
struct PagedData {
    Db* db = nullptr;
    PagedStatement statement;
    mutable PagedTotals totals;
    QStringList fields;
    mutable bool sumsRead = true;

    const QVariantMap& sums() const
    {
        if (!sumsRead) {
            totals.sums = ReadTotals(*db, statement).sums;
            sumsRead = true;
        }
        return totals.sums;
    }
};

class PagedRows : public GridRowSource {
public:
    PagedRows(std::shared_ptr<const PagedData> data, PageOrder order)
        : m_data(std::move(data)),
          m_order(std::move(order)),
          m_reader(keyColumns(m_data->fields, OrderFields(m_data->statement, m_order)))
    {
    }
    QStringList fields() const override { return m_data->fields; }
    int count() const override { return m_data->totals.rows; }
    QVector<QVector<QVariant>> fetch(int first, int n) const override
    {
        Db& db = *m_data->db;
        const PagedStatement& st = m_data->statement;
        return m_reader.rows(
            first, n, [&](int f, int k) { return ReadPage(db, st, m_order, f, k, count()); },
            [&](const QVariantList& anchor, bool backward, int k) {
                return ReadPageFrom(db, st, m_order, anchor, backward, k);
            });
    }
    std::optional<QVariant> sum(const QString& field) const override
    {
        if (!m_data->statement.sumFields.contains(field))
            return std::nullopt;
        return m_data->sums().value(field);
    }
    bool sumsPending() const override { return !m_data->sumsRead; }
    std::shared_ptr<const GridRowSource> sorted(const QString& field, Qt::SortOrder order) const override
    {
        const std::optional<PageOrder> o = sortOf(m_data->fields, field, order);
        return o ? std::make_shared<PagedRows>(m_data, *o) : nullptr;
    }

private:
    std::shared_ptr<const PagedData> m_data;
    PageOrder m_order;
    mutable ChunkReader m_reader;
};

struct GroupedData {
    Db* db = nullptr;
    GroupedPagedStatement statement;
    QStringList fields;
    QVector<GridSourceGroup> groups;
    int count = 0;
};

// Rows of a grouped definition (core's GroupedPaged): every group's count and sums at once,
// each group's rows a page at a time.
class GroupedPagedRows : public GridRowSource {
public:
    GroupedPagedRows(std::shared_ptr<const GroupedData> data, PageOrder order)
        : m_data(std::move(data)), m_order(std::move(order))
    {
        const QVector<int> keys = keyColumns(m_data->fields, OrderFields(m_data->statement.paged, m_order));
        m_all = ChunkReader(keys);
        m_group = ChunkReader(keys);
    }
    QStringList fields() const override { return m_data->fields; }
    int count() const override { return m_data->count; }
    QVector<QVector<QVariant>> fetch(int first, int n) const override
    {
        Db& db = *m_data->db;
        const PagedStatement& st = m_data->statement.paged;
        return m_all.rows(
            first, n, [&](int f, int k) { return ReadPage(db, st, m_order, f, k, count()); },
            [&](const QVariantList& anchor, bool backward, int k) {
                return ReadPageFrom(db, st, m_order, anchor, backward, k);
            });
    }
    std::optional<QVariant> sum(const QString& field) const override
    {
        if (!m_data->statement.paged.sumFields.contains(field, Qt::CaseInsensitive))
            return std::nullopt;
        // The groups' sums are the sums of their rows as shown: added in whole units, never
        // as doubles, they stay so.
        ShownSum total;
        for (const GridSourceGroup& g : m_data->groups) {
            const QVariant v = g.sums.value(field.toLower());
            if (v.isValid())
                total.add(v.toDouble());
        }
        return total.any() ? QVariant(total.value()) : QVariant();
    }
    std::optional<QVector<GridSourceGroup>> groups(const QString& field) const override
    {
        if (field.compare(m_data->statement.field, Qt::CaseInsensitive) != 0)
            return std::nullopt;
        return m_data->groups;
    }
    QVector<QVector<QVariant>> fetchGroup(const QVariant& value, int first, int n) const override
    {
        if (!m_groupRead || value != m_groupValue) {
            m_group.forget();
            m_groupValue = value;
            m_groupRead = true;
        }
        int rows = 0;
        for (const GridSourceGroup& g : m_data->groups)
            if (g.value == value)
                rows = g.count;
        Db& db = *m_data->db;
        const GroupedPagedStatement& st = m_data->statement;
        return m_group.rows(
            first, n, [&](int f, int k) { return ReadGroupPage(db, st, value, m_order, f, k, rows); },
            [&](const QVariantList& anchor, bool backward, int k) {
                return ReadGroupPageFrom(db, st, value, m_order, anchor, backward, k);
            });
    }
    std::shared_ptr<const GridRowSource> sorted(const QString& field, Qt::SortOrder order) const override
    {
        const std::optional<PageOrder> o = sortOf(m_data->fields, field, order);
        return o ? std::make_shared<GroupedPagedRows>(m_data, *o) : nullptr;
    }

private:
    std::shared_ptr<const GroupedData> m_data;
    PageOrder m_order;
    mutable ChunkReader m_all;
    mutable ChunkReader m_group;  // of the group read last
    mutable QVariant m_groupValue;
    mutable bool m_groupRead = false;
};

}  // namespace

std::shared_ptr<const GridRowSource> PagedRowSource(const PagedStatement& statement, Db& db)
{
    auto data = std::make_shared<PagedData>();
    data->db = &db;
    data->statement = statement;
    if (statement.sumFields.isEmpty() || TotalsKept(db, statement)) {
        data->totals = ReadTotals(db, statement);
    } else {
        data->totals.rows = ReadCount(db, statement);
        data->sumsRead = false;
    }
    ReadPage(db, statement, {}, 0, 0, data->totals.rows, &data->fields);
    return std::make_shared<PagedRows>(std::move(data), PageOrder());
}

std::shared_ptr<const GridRowSource> GroupedPagedRowSource(const ReportDef& def, const ReportStatement& statement,
                                                           Db& db)
{
    auto data = std::make_shared<GroupedData>();
    data->db = &db;
    data->statement = GroupedPaged(def, Settled(db, statement));
    ReadGroupPage(db, data->statement, QVariant(), {}, 0, 0, 0, &data->fields);
    for (const PagedGroup& pg : ReadGroups(db, data->statement)) {
        GridSourceGroup g;
        g.value = pg.value;
        g.count = pg.rows;
        for (auto it = pg.sums.cbegin(); it != pg.sums.cend(); ++it)
            g.sums.insert(it.key().toLower(), it.value());
        data->count += g.count;
        data->groups.push_back(std::move(g));
    }
    return std::make_shared<GroupedPagedRows>(std::move(data), PageOrder());
}

bool LoadGroupedPagedRows(Grid& grid, const ReportDef& def, const ReportStatement& statement, QWidget* parent)
{
    try {
        grid.setRowSource(GroupedPagedRowSource(def, statement));
        return true;
    } catch (const std::exception& e) {
        grid.clear();
        ShowError(e, parent);
        return false;
    }
}

bool LoadPagedRows(Grid& grid, const ReportDef& def, const ReportStatement& statement, QWidget* parent)
{
    try {
        grid.setRowSource(PagedRowSource(Paged(def, Settled(Db::main(), statement))));
        return true;
    } catch (const std::exception& e) {
        grid.clear();
        ShowError(e, parent);
        return false;
    }
}

}  // namespace syt::ui
