#include "core/reports/paging.h"

#include "core/data/keptsql.h"
#include "core/data/schemastate.h"
#include "core/util/numbers.h"

#include <QRegularExpression>
#include <algorithm>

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

struct Term {
    QString column;
    bool descending = false;
};

// Column names come from the statements themselves (their own columns, the definitions'
// orders), never from what a user typed. In lower case: a quoted name keeps its case on a
// server, where the statements' unquoted names (ID) are lower case; SQLite ignores it.
QString quoted(const QString& column)
{
    return u'"' + column.toLower() + u'"';
}

// Whether the statement's own order places every row (it ends in a unique key).
bool placesEveryRow(const PagedStatement& p)
{
    return !p.order.isEmpty();
}

// The order's terms, all the other way round when reversed. A sort by a field breaks its ties
// by the statement's unique key, in the same direction, so that an index on the field (whose
// entries end in the row id) serves both ways.
QVector<Term> termsOf(const PagedStatement& p, const PageOrder& o, bool reversed)
{
    QVector<Term> t;
    if (o.field.isEmpty()) {
        for (const QString& c : p.order)
            t.push_back({c, false});
    } else {
        t.push_back({o.field, o.descending});
        if (placesEveryRow(p) && p.order.last().compare(o.field, Qt::CaseInsensitive) != 0)
            t.push_back({p.order.last(), o.descending});
    }
    if (reversed)
        for (Term& x : t)
            x.descending = !x.descending;
    return t;
}

QString orderBy(const QVector<Term>& terms)
{
    QStringList parts;
    for (const Term& t : terms)
        parts << quoted(t.column) + (t.descending ? QStringLiteral(" desc") : QString());
    return parts.isEmpty() ? QString() : QStringLiteral(" order by ") + parts.join(QStringLiteral(", "));
}

// Conditions on the statement's rows (a group, where a page starts), with their parameters
// and the columns they name.
struct Narrowing {
    QStringList conditions;
    Params params;
    QStringList columns;
};

// "=" or "is null": conditions an index on the field serves on both engines ("is" with a
// value is "is not distinct from" on a server, which none does).
Narrowing ofGroup(const QString& field, const QVariant& group)
{
    if (group.isNull())
        return {{quoted(field) + QStringLiteral(" is null")}, {}, {field}};
    return {{quoted(field) + QStringLiteral("=:syt_group")}, {{QStringLiteral(":syt_group"), group}}, {field}};
}

// The statement a page's keys are read from: its keys alone where they hold every column the
// page's order and conditions name.
const ReportStatement& keySource(Db& db, const PagedStatement& p, const Narrowing& where, const QVector<Term>& terms)
{
    if (p.keys.sql.isEmpty())
        return p.rows;
    const auto held = [&p](const QString& c) { return p.keyColumns.contains(c, Qt::CaseInsensitive); };
    for (const Term& t : terms)
        if (!held(t.column))
            return p.rows;
    for (const QString& c : where.columns)
        if (!held(c))
            return p.rows;
    if (!p.walkField.isEmpty() && !terms.isEmpty() && terms.first().column.compare(p.walkField, Qt::CaseInsensitive) == 0
        && (p.walkWhen.keptTable.isEmpty() || db.hasTable(p.walkWhen.keptTable))
        && (p.walkIndex.isEmpty() || db.hasIndex(p.walkIndex))) {
        Query q(db, p.walkWhen.sql);
        q.bind(p.walkWhen.params).exec();
        if (q.next() && q.value(0).toInt() == 1)
            return p.walkKeys;
    }
    return p.keys;
}

QVector<QVector<QVariant>> run(Db& db, const PagedStatement& p, const Narrowing& where, const QVector<Term>& terms,
                               int n, int offset, QStringList* fields)
{
    const QString rows = QStringLiteral("select * from (") + p.rows.sql + QStringLiteral(") r");
    QString narrowed;
    if (!where.conditions.isEmpty())
        narrowed = QStringLiteral(" where ") + where.conditions.join(QStringLiteral(" and "));
    const QString page = orderBy(terms) + QStringLiteral(" limit :syt_limit offset :syt_offset");
    QString sql;
    if (placesEveryRow(p)) {
        // The page's keys first, then its rows: ordering and skipping the rows by their keys
        // leaves out the joins that only name what a row shows (partner, handler), which the
        // database would otherwise make for every row it orders or skips.
        const QString key = quoted(p.order.last());
        sql = rows + QStringLiteral(" where ") + key + QStringLiteral(" in (select ") + key + QStringLiteral(" from (") +
              keySource(db, p, where, terms).sql + QStringLiteral(") k") + narrowed + page + QStringLiteral(")") + orderBy(terms);
    } else {
        sql = rows + narrowed + page;
    }
    Query q(db, sql);
    q.bind(p.rows.params)
        .bind(where.params)
        .bind(QStringLiteral(":syt_limit"), n)
        .bind(QStringLiteral(":syt_offset"), offset)
        .exec();
    return rowsOf(q, n, fields);
}

// Rows [first, first + n) of count, skipping the rows before them from the nearer end.
QVector<QVector<QVariant>> readAt(Db& db, const PagedStatement& p, const Narrowing& where, const PageOrder& o,
                                  int first, int n, int count, QStringList* fields)
{
    first = std::max(first, 0);
    n = std::max(n, 0);
    const int after = count - (first + n);
    if (placesEveryRow(p) && count > 0 && after < first) {
        // A page that runs past the end is its rows up to the end.
        const int take = std::max(0, n + std::min(after, 0));
        QVector<QVector<QVariant>> rows = run(db, p, where, termsOf(p, o, true), take, std::max(after, 0), fields);
        std::reverse(rows.begin(), rows.end());
        return rows;
    }
    return run(db, p, where, termsOf(p, o, false), n, first, fields);
}

// The rows after the anchor in the order (backward: before it, nearest first), as a run of
// ranges each of which an index on the order can start at: for the terms (a, b, id) and the
// anchor (A, B, I), first a = A and b = B and id after I, then a = A and b after B, then a
// after A. "After" a value is beyond it in the term's direction, nulls included: they come
// first going up and last going down.
QVector<QVector<QVariant>> readFrom(Db& db, const PagedStatement& p, const Narrowing& where, const PageOrder& o,
                                    const QVariantList& anchor, bool backward, int n)
{
    const QVector<Term> terms = termsOf(p, o, backward);
    QVector<QVector<QVariant>> out;
    if (!placesEveryRow(p) || anchor.size() != terms.size() || n <= 0)
        return out;
    for (int i = int(terms.size()) - 1; i >= 0 && out.size() < n; --i) {
        Narrowing prefix = where;
        for (const Term& t : terms)
            prefix.columns << t.column;
        for (int j = 0; j < i; ++j) {
            const QString name = QStringLiteral(":syt_k%1").arg(j);
            if (anchor[j].isNull()) {
                prefix.conditions << quoted(terms[j].column) + QStringLiteral(" is null");
            } else {
                prefix.conditions << quoted(terms[j].column) + u'=' + name;
                prefix.params.append({name, anchor[j]});
            }
        }
        const QString name = QStringLiteral(":syt_k%1").arg(i);
        const QString column = quoted(terms[i].column);
        QVector<Narrowing> ranges;
        if (!terms[i].descending) {
            Narrowing r = prefix;
            if (anchor[i].isNull()) {
                r.conditions << column + QStringLiteral(" is not null");
            } else {
                r.conditions << column + u'>' + name;
                r.params.append({name, anchor[i]});
            }
            ranges << r;
        } else if (!anchor[i].isNull()) {
            Narrowing below = prefix;
            below.conditions << column + u'<' + name;
            below.params.append({name, anchor[i]});
            Narrowing nulls = prefix;
            nulls.conditions << column + QStringLiteral(" is null");
            ranges << below << nulls;
        }
        for (const Narrowing& r : ranges) {
            if (out.size() >= n)
                break;
            out += run(db, p, r, terms, n - int(out.size()), 0, nullptr);
        }
    }
    return out;
}

}  // namespace

namespace {

// The decimals a field's column shows it with; a field no number column shows: millionths.
int shownDecimals(const ReportDef& def, const QString& field)
{
    for (const ReportColumn& c : def.columns) {
        if (c.field.compare(field, Qt::CaseInsensitive) == 0) {
            const int d = PatternDecimals(c.format);
            return d < 0 ? ShownSum::kMillionths : d;
        }
    }
    return ShownSum::kMillionths;
}

// A footer's sum of a field: each row as its column shows it, added in whole units
// (shown(), core/data/billsums.h), so that it is the sum of the rows on screen.
QString shownSum(const ReportDef& def, const QString& field)
{
    const int d = shownDecimals(def, field);
    return QStringLiteral(", sum(shown(%1, %2)) / 1e%2 as %1").arg(field).arg(d);
}

// Whether a kept table is there and holds what the statement reads of it: where its figures
// were once kept otherwise, the named migration that counted them anew is recorded.
// The kept table holds what its statements read once it is counted by this build's rules.
bool keptReadable(Db& db, const QString& table)
{
    return db.hasTable(table) && SchemaStateValue(db, KeptStateName(table)) == KeptRulesDigest(table);
}

}  // namespace

const ReportStatement& Settled(Db& db, const ReportStatement& st)
{
    if (st.plain && !st.plainWhen.isEmpty() && db.scalar(st.plainWhen).toInt() == 1)
        return *st.plain;
    return st;
}

PagedStatement Paged(const ReportDef& def, const ReportStatement& st)
{
    PagedStatement p;
    p.sumFields = FooterSumFields(def);
    QString totals = QStringLiteral("select count(*) as syt_rows");
    for (const QString& f : p.sumFields)
        totals += shownSum(def, f);
    const QString& rows = st.totalsSql.isEmpty() ? st.sql : st.totalsSql;
    p.totals = {totals + QStringLiteral(" from (") + rows + QStringLiteral(") t"), st.params, st.run};
    p.count = {QStringLiteral("select count(*) as syt_rows from (") + rows + QStringLiteral(") t"), st.params, st.run};
    if (!st.keptTotalsSql.isEmpty()) {
        p.keptTotals = {st.keptTotalsSql, st.params + st.keptParams, st.run};
        p.keptTable = st.keptTable;
    }
    p.rows = {st.unorderedSql.isEmpty() ? st.sql : st.unorderedSql, st.params, st.run};
    if (!st.keysSql.isEmpty()) {
        p.keys = {st.keysSql, st.params, st.run};
        p.keyColumns = st.keyColumns;
        if (!st.walkKeysSql.isEmpty()) {
            p.walkField = st.walkField;
            p.walkIndex = st.walkIndex;
            p.walkKeys = {st.walkKeysSql, st.params, st.run};
            p.walkWhen = {st.walkWhen, st.walkParams, st.run};
            p.walkWhen.keptTable = st.keptTable;
        }
    }
    for (const QString& c : def.pageOrder.split(u',', Qt::SkipEmptyParts))
        p.order << c.trimmed();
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

std::optional<PageOrder> SortBy(const QStringList& fields, const QString& field, bool descending)
{
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    for (const QString& f : fields)
        if (f.compare(field, Qt::CaseInsensitive) == 0 && plainName.match(f).hasMatch())
            return PageOrder{f, descending};
    return std::nullopt;
}

QStringList OrderFields(const PagedStatement& p, const PageOrder& order)
{
    QStringList out;
    if (placesEveryRow(p))
        for (const Term& t : termsOf(p, order, false))
            out << t.column;
    return out;
}

bool TotalsKept(Db& db, const PagedStatement& p)
{
    return !p.keptTotals.sql.isEmpty() && keptReadable(db, p.keptTable);
}

int ReadCount(Db& db, const PagedStatement& p)
{
    Query q(db, p.count.sql);
    q.bind(p.count.params).exec();
    return q.next() ? q.toInt(QStringLiteral("syt_rows")) : 0;
}

PagedTotals ReadTotals(Db& db, const PagedStatement& p)
{
    PagedTotals t;
    const ReportStatement& totals = TotalsKept(db, p) ? p.keptTotals : p.totals;
    Query q(db, totals.sql);
    q.bind(totals.params).exec();
    if (!q.next())
        return t;
    t.rows = q.toInt(QStringLiteral("syt_rows"));
    for (const QString& f : p.sumFields)
        t.sums.insert(f, q.value(f).isNull() ? QVariant() : q.value(f));
    return t;
}

QVector<QVector<QVariant>> ReadPage(Db& db, const PagedStatement& p, const PageOrder& order, int first, int n, int count,
                                    QStringList* fields)
{
    return readAt(db, p, {}, order, first, n, count, fields);
}

QVector<QVector<QVariant>> ReadPageFrom(Db& db, const PagedStatement& p, const PageOrder& order,
                                        const QVariantList& anchor, bool backward, int n)
{
    return readFrom(db, p, {}, order, anchor, backward, n);
}

GroupedPagedStatement GroupedPaged(const ReportDef& def, const ReportStatement& st)
{
    GroupedPagedStatement g;
    g.paged = Paged(def, st);
    QStringList& sumFields = g.paged.sumFields;
    for (const ReportFooterItem& f : def.grouping.sums)
        if (f.kind == ReportFooterItem::Sum && !sumFields.contains(f.field))
            sumFields << f.field;
    g.field = def.grouping.field;
    QString groups = QStringLiteral("select ") + g.field + QStringLiteral(" as syt_group, count(*) as syt_rows");
    for (const QString& f : sumFields)
        groups += shownSum(def, f);
    // The counts and sums from the cheaper statement of the same rows, where there is one.
    const QString& rows = st.totalsSql.isEmpty() ? st.sql : st.totalsSql;
    g.groups = {groups + QStringLiteral(" from (") + rows + QStringLiteral(") t group by ") + g.field, st.params, st.run};
    if (!st.keptGroupsSql.isEmpty()) {
        g.keptGroups = {st.keptGroupsSql, st.params + st.keptParams, st.run};
        g.keptTable = st.keptTable;
    }
    return g;
}

QVector<PagedGroup> ReadGroups(Db& db, const GroupedPagedStatement& p)
{
    QVector<PagedGroup> out;
    const bool kept = !p.keptGroups.sql.isEmpty() && keptReadable(db, p.keptTable);
    const ReportStatement& groups = kept ? p.keptGroups : p.groups;
    Query q(db, groups.sql);
    q.bind(groups.params).exec();
    while (q.next()) {
        PagedGroup g;
        g.value = q.value(QStringLiteral("syt_group"));
        g.rows = q.toInt(QStringLiteral("syt_rows"));
        for (const QString& f : p.paged.sumFields)
            g.sums.insert(f, q.value(f).isNull() ? QVariant() : q.value(f));
        out.push_back(std::move(g));
    }
    return out;
}

QVector<QVector<QVariant>> ReadGroupPage(Db& db, const GroupedPagedStatement& p, const QVariant& group,
                                         const PageOrder& order, int first, int n, int count, QStringList* fields)
{
    return readAt(db, p.paged, ofGroup(p.field, group), order, first, n, count, fields);
}

QVector<QVector<QVariant>> ReadGroupPageFrom(Db& db, const GroupedPagedStatement& p, const QVariant& group,
                                             const PageOrder& order, const QVariantList& anchor, bool backward, int n)
{
    return readFrom(db, p.paged, ofGroup(p.field, group), order, anchor, backward, n);
}

}  // namespace syt::reports
