#include "core/reports/paging.h"

namespace syt::reports {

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
    const int columns = q.record().count();
    if (fields)
        *fields = q.fieldNames();
    QVector<QVector<QVariant>> rows;
    rows.reserve(n);
    while (q.next()) {
        QVector<QVariant> r(columns);
        for (int c = 0; c < columns; ++c)
            r[c] = q.value(c);
        rows.push_back(std::move(r));
    }
    return rows;
}

}  // namespace syt::reports
