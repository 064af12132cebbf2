#include "core/reports/paging.h"

namespace syt::reports {

namespace {

// The rows of an executed statement, each in the order of its columns.
QVector<QVector<QVariant>> rowsOf(Query& q, int expected, QStringList* fields)
{
    const int columns = q.record().count();
    if (fields)
        *fields = q.fieldNames();
    QVector<QVector<QVariant>> rows;
    rows.reserve(expected);
    while (q.next()) {
        QVector<QVariant> r(columns);
        for (int c = 0; c < columns; ++c)
            r[c] = q.value(c);
        rows.push_back(std::move(r));
    }
    return rows;
}

}  // namespace

PagedStatement Paged(const ReportStatement& st, const QStringList& sumFields)
{
    PagedStatement p;
    p.sumFields = sumFields;
    QString totals = QStringLiteral("select count(*) as syt_rows");
    for (const QString& f : sumFields)
        totals += QStringLiteral(", sum(") + f + QStringLiteral(") as ") + f;
    const QString& rows = st.totalsSql.isEmpty() ? st.sql : st.totalsSql;
    p.totals = {totals + QStringLiteral(" from (") + rows + QStringLiteral(")"), st.params, st.run};
    p.page = {st.sql + QStringLiteral(" limit :syt_limit offset :syt_offset"), st.params, st.run};
    return p;
}

QStringList FooterSumFields(const ReportDef& def)
{
    QStringList out;
    for (const ReportFooterItem& f : def.footer)
        if (f.kind == ReportFooterItem::Sum && !out.contains(f.field))
            out << f.field;
    return out;
}

PagedTotals ReadTotals(Db& db, const PagedStatement& p)
{
    PagedTotals t;
    Query q(db, p.totals.sql);
    q.bind(p.totals.params).exec();
    if (!q.next())
        return t;
    t.rows = q.toInt(QStringLiteral("syt_rows"));
    for (const QString& f : p.sumFields)
        t.sums.insert(f, q.value(f).isNull() ? QVariant() : q.value(f));
    return t;
}

QVector<QVector<QVariant>> ReadPage(Db& db, const PagedStatement& p, int first, int n, QStringList* fields)
{
    Query q(db, p.page.sql);
    q.bind(p.page.params).bind(QStringLiteral(":syt_limit"), n).bind(QStringLiteral(":syt_offset"), first).exec();
    return rowsOf(q, n, fields);
}

GroupedPagedStatement GroupedPaged(const ReportDef& def, const ReportStatement& st)
{
    GroupedPagedStatement p;
    p.sumFields = FooterSumFields(def);
    for (const ReportFooterItem& f : def.grouping.sums)
        if (f.kind == ReportFooterItem::Sum && !p.sumFields.contains(f.field))
            p.sumFields << f.field;
    const QString& field = def.grouping.field;
    const QString inner = QStringLiteral(" from (") + st.sql + QStringLiteral(")");
    QString groups = QStringLiteral("select ") + field + QStringLiteral(" as syt_group, count(*) as syt_rows");
    for (const QString& f : p.sumFields)
        groups += QStringLiteral(", sum(") + f + QStringLiteral(") as ") + f;
    // The counts and sums from the cheaper statement of the same rows, where there is one.
    const QString& rows = st.totalsSql.isEmpty() ? st.sql : st.totalsSql;
    p.groups = {groups + QStringLiteral(" from (") + rows + QStringLiteral(") group by ") + field, st.params, st.run};
    if (!st.keptGroupsSql.isEmpty()) {
        p.keptGroups = {st.keptGroupsSql, st.params, st.run};
        p.keptTable = st.keptTable;
    }
    const QString order = def.grouping.pageOrder.isEmpty() ? QString() : QStringLiteral(" order by ") + def.grouping.pageOrder;
    const QString limit = QStringLiteral(" limit :syt_limit offset :syt_offset");
    // "is" matches an empty group value as well.
    p.groupPage = {QStringLiteral("select *") + inner + QStringLiteral(" where ") + field + QStringLiteral(" is :syt_group") +
                       order + limit,
                   st.params, st.run};
    p.page = {QStringLiteral("select *") + inner + order + limit, st.params, st.run};
    return p;
}

QVector<PagedGroup> ReadGroups(Db& db, const GroupedPagedStatement& p)
{
    QVector<PagedGroup> out;
    const bool kept = !p.keptGroups.sql.isEmpty() && db.hasTable(p.keptTable);
    const ReportStatement& groups = kept ? p.keptGroups : p.groups;
    Query q(db, groups.sql);
    q.bind(groups.params).exec();
    while (q.next()) {
        PagedGroup g;
        g.value = q.value(QStringLiteral("syt_group"));
        g.rows = q.toInt(QStringLiteral("syt_rows"));
        for (const QString& f : p.sumFields)
            g.sums.insert(f, q.value(f).isNull() ? QVariant() : q.value(f));
        out.push_back(std::move(g));
    }
    return out;
}

QVector<QVector<QVariant>> ReadGroupPage(Db& db, const GroupedPagedStatement& p, const QVariant& group, int first, int n,
                                         QStringList* fields)
{
    Query q(db, p.groupPage.sql);
    q.bind(p.groupPage.params)
        .bind(QStringLiteral(":syt_group"), group)
        .bind(QStringLiteral(":syt_limit"), n)
        .bind(QStringLiteral(":syt_offset"), first)
        .exec();
    return rowsOf(q, n, fields);
}

}  // namespace syt::reports
