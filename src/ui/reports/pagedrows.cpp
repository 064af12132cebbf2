/*
 * Adapts database statements to the grid's row source interface, so a grid can show a large result
 * without reading it whole. PagedRows reads the totals and first page up front, then serves
 * fetch() from one cached window that grows while reads continue past its end. GroupedPagedRows
 * reads every group's count and sums at construction and pages rows within one group the same way.
 * The Load functions install a source on a grid; if building it throws, they clear the grid and
 * show the error.
 */
#include "ui/reports/pagedrows.h"

#include "ui/kit/msg.h"

namespace syt::ui {

using namespace reports;

namespace {

class PagedRows : public GridRowSource {
public:
    explicit PagedRows(PagedStatement statement) : m_statement(std::move(statement))
    {
        // The totals back count() and sum() for the whole result; the first page read also fills
        // m_fields.
        m_totals = ReadTotals(Db::main(), m_statement);
        m_cache = ReadPage(Db::main(), m_statement, 0, kPage, &m_fields);
        // m_next is the row just past the cache, where a sequential read would continue.
        m_next = int(m_cache.size());
    }
    QStringList fields() const override { return m_fields; }
    int count() const override { return m_totals.rows; }
    QVector<QVector<QVariant>> fetch(int first, int n) const override
    {
        // The cache serves a request only when the whole requested span lies inside the cached
        // window.
        if (first >= m_cacheFirst && first + n <= m_cacheFirst + m_cache.size())
            return m_cache.mid(first - m_cacheFirst, n);
        // Reading on from the last rows (scrolling down, an export, a sort) reads twice as
        // much each time, so that every row costs one skip of the rows before it at most
        // twice; a jump reads one page.
        m_chunk = first == m_next ? std::min(m_chunk * 2, 1 << 16) : kPage;
        // At least n rows are read even when n exceeds the chunk, and the cache is replaced rather
        // than extended.
        m_cache = ReadPage(Db::main(), m_statement, first, std::max(n, m_chunk));
        m_cacheFirst = first;
        // A short read near the end sets m_next to the real end, so the next read there is not
        // treated as sequential growth.
        m_next = first + int(m_cache.size());
        return m_cache.mid(0, n);
    }
    std::optional<QVariant> sum(const QString& field) const override
    {
        // nullopt marks a field that is not summed at all, as distinct from a summed field whose
        // stored value is null.
        if (!m_totals.sums.contains(field))
            return std::nullopt;
        return m_totals.sums.value(field);
    }

private:
    static constexpr int kPage = 128;
    PagedStatement m_statement;
    PagedTotals m_totals;
    QStringList m_fields;
    // These members are mutable because fetch() is const yet keeps the cache and read pattern
    // between calls.
    mutable QVector<QVector<QVariant>> m_cache;
    mutable int m_cacheFirst = 0;
    mutable int m_next = 0;
    mutable int m_chunk = kPage;
};

// Rows of a grouped definition (core's GroupedPaged): every group's count and sums at once,
// each group's rows a page at a time.
class GroupedPagedRows : public GridRowSource {
public:
    GroupedPagedRows(Db& db, const ReportDef& def, const ReportStatement& statement)
        : m_db(db), m_statement(GroupedPaged(def, statement)), m_field(def.grouping.field)
    {
        // This read asks for zero rows of no group; its only use is the field list written to
        // m_fields.
        ReadGroupPage(m_db, m_statement, QVariant(), 0, 0, &m_fields);
        for (const PagedGroup& pg : ReadGroups(m_db, m_statement)) {
            GridSourceGroup g;
            g.value = pg.value;
            g.count = pg.rows;
            for (auto it = pg.sums.cbegin(); it != pg.sums.cend(); ++it)
                g.sums.insert(it.key().toLower(), it.value());
            // count() is the total of all group counts.
            m_count += g.count;
            m_groups.push_back(std::move(g));
        }
    }
    QStringList fields() const override { return m_fields; }
    int count() const override { return m_count; }
    QVector<QVector<QVariant>> fetch(int first, int n) const override
    {
        // Ungrouped reads reuse the grouped page query and sum fields with the first member left
        // empty; nothing is cached, so every call hits the database.
        return ReadPage(m_db, {{}, m_statement.page, m_statement.sumFields}, first, n);
    }
    std::optional<QVariant> sum(const QString& field) const override
    {
        if (!m_statement.sumFields.contains(field, Qt::CaseInsensitive))
            return std::nullopt;
        double total = 0;
        bool any = false;
        // Example: groups summing 10 and 5.5 give 15.5; groups lacking the field are skipped, and
        // if none has a value the result is an invalid QVariant rather than 0.
        for (const GridSourceGroup& g : m_groups) {
            const QVariant v = g.sums.value(field.toLower());
            if (v.isValid()) {
                total += v.toDouble();
                any = true;
            }
        }
        return any ? QVariant(total) : QVariant();
    }
    std::optional<QVector<GridSourceGroup>> groups(const QString& field) const override
    {
        // Groups exist only for the definition's grouping field, compared without case.
        if (field.compare(m_field, Qt::CaseInsensitive) != 0)
            return std::nullopt;
        return m_groups;
    }
    QVector<QVector<QVariant>> fetchGroup(const QVariant& value, int first, int n) const override
    {
        // Reading on in the same group reads twice as much each time, as PagedRows does.
        const bool sameGroup = value == m_cacheGroup && m_cacheValid;
        if (sameGroup && first >= m_cacheFirst && first + n <= m_cacheFirst + m_cache.size())
            return m_cache.mid(first - m_cacheFirst, n);
        // The chunk doubles only when a read continues exactly at the cache end within the same
        // group; a new group or a jump restarts at 128.
        m_chunk = sameGroup && first == m_cacheFirst + m_cache.size() ? std::min(m_chunk * 2, 1 << 16) : kPage;
        m_cache = ReadGroupPage(m_db, m_statement, value, first, std::max(n, m_chunk));
        m_cacheGroup = value;
        m_cacheFirst = first;
        m_cacheValid = true;
        return m_cache.mid(0, n);
    }

private:
    static constexpr int kPage = 128;
    Db& m_db;
    GroupedPagedStatement m_statement;
    QString m_field;
    QStringList m_fields;
    QVector<GridSourceGroup> m_groups;
    int m_count = 0;
    mutable QVector<QVector<QVariant>> m_cache;
    mutable QVariant m_cacheGroup;
    mutable bool m_cacheValid = false;
    mutable int m_cacheFirst = 0;
    mutable int m_chunk = kPage;
};

}  // namespace

std::shared_ptr<const GridRowSource> PagedRowSource(const PagedStatement& statement)
{
    // Each call builds a new source around its own copy of the statement.
    return std::make_shared<PagedRows>(statement);
}

std::shared_ptr<const GridRowSource> GroupedPagedRowSource(const ReportDef& def, const ReportStatement& statement,
                                                           Db& db)
{
    // Construction queries the database at once, so read errors are thrown here rather than on the
    // first fetch.
    return std::make_shared<GroupedPagedRows>(db, def, statement);
}

bool LoadGroupedPagedRows(Grid& grid, const ReportDef& def, const ReportStatement& statement, QWidget* parent)
{
    // Any std::exception while building the source leaves the grid cleared, reports the error and
    // returns false.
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
        // Paged() is given the definition's footer sum fields, so the totals carry exactly the
        // footer sums.
        grid.setRowSource(PagedRowSource(Paged(statement, FooterSumFields(def))));
        return true;
    } catch (const std::exception& e) {
        grid.clear();
        ShowError(e, parent);
        return false;
    }
}

}  // namespace syt::ui
