#include "ui/reports/pagedrows.h"

#include "ui/kit/msg.h"

namespace syt::ui {

using namespace reports;

namespace {

class PagedRows : public GridRowSource {
public:
    explicit PagedRows(PagedStatement statement) : m_statement(std::move(statement))
    {
        m_totals = ReadTotals(Db::main(), m_statement);
        m_cache = ReadPage(Db::main(), m_statement, 0, kPage, &m_fields);
        m_next = int(m_cache.size());
    }
    QStringList fields() const override { return m_fields; }
    int count() const override { return m_totals.rows; }
    QVector<QVector<QVariant>> fetch(int first, int n) const override
    {
        if (first >= m_cacheFirst && first + n <= m_cacheFirst + m_cache.size())
            return m_cache.mid(first - m_cacheFirst, n);
        // Reading on from the last rows (scrolling down, an export, a sort) reads twice as
        // much each time, so that every row costs one skip of the rows before it at most
        // twice; a jump reads one page.
        m_chunk = first == m_next ? std::min(m_chunk * 2, 1 << 16) : kPage;
        m_cache = ReadPage(Db::main(), m_statement, first, std::max(n, m_chunk));
        m_cacheFirst = first;
        m_next = first + int(m_cache.size());
        return m_cache.mid(0, n);
    }
    std::optional<QVariant> sum(const QString& field) const override
    {
        if (!m_totals.sums.contains(field))
            return std::nullopt;
        return m_totals.sums.value(field);
    }

private:
    static constexpr int kPage = 128;
    PagedStatement m_statement;
    PagedTotals m_totals;
    QStringList m_fields;
    mutable QVector<QVector<QVariant>> m_cache;
    mutable int m_cacheFirst = 0;
    mutable int m_next = 0;
    mutable int m_chunk = kPage;
};

}  // namespace

std::shared_ptr<const GridRowSource> PagedRowSource(const PagedStatement& statement)
{
    return std::make_shared<PagedRows>(statement);
}


bool LoadPagedRows(Grid& grid, const ReportDef& def, const ReportStatement& statement, QWidget* parent)
{
    try {
        grid.setRowSource(PagedRowSource(Paged(statement, FooterSumFields(def))));
        return true;
    } catch (const std::exception& e) {
        grid.clear();
        ShowError(e, parent);
        return false;
    }
}

}  // namespace syt::ui
