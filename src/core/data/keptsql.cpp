/*
 * Turns the rules of the kept sums tables into SQL. The SQL covers triggers that keep each table's
 * buckets up to date as source rows are inserted, deleted or (for some tables) updated, and
 * statements the program runs to add rows in bulk, rebuild a month's buckets and roll month
 * buckets up to quarters or years. keptTables lists each table with its key columns, figures and
 * trigger sets, each set naming its kinds and its buckets (dimension letter, grain, key column);
 * rules() holds that list. The kept* helpers each write one piece, such as a key value, a period,
 * a scaled figure or an upsert, and keptTriggersSql composes them as SQLite triggers or as
 * PostgreSQL functions and triggers. The public functions find a table by name, ignoring case, and
 * throw DbError for an unknown one.
 */
#include "core/data/keptsql.h"

#include "core/data/kindsql.h"
#include "core/data/schematext.h"

#include <QCryptographicHash>
#include <QHash>

#include <QRegularExpression>

#include <utility>

namespace syt {

namespace {

// Builds the rules afresh on each call; rules() keeps one copy, and SetKeptRulesHook starts again
// from here before its hook edits them. A set's name gives its triggers' names (tr_<name>_ins and
// so on), and the table's key decides which of dim, grain and k a bucket writes.
QVector<KeptTable> keptTables()
{
    // Two buckets of the dimension, keyed by the same column: one per month and one per year.
    const auto monthsAndYears = [](QChar dim, const QString& key) {
        return QVector<KeptBucket>{{dim, u'm', key}, {dim, u'y', key}};
    };
    // Only sums_g keeps prices and a quarter bucket. sums_d and ksums name no key column, so
    // keptKeyValue writes their k as 0. t_ledger_sums uses a null dim, and its key has no dim
    // column for it to fill.
    return {
        // The traded kinds' lines per goods (g, with quarters and prices), partner (c), handler
        // (j), poster (u), promoter (x) and business time (d).
        {.table = QStringLiteral("t_bill_sums"),
         .source = QStringLiteral("t_bill_detail"),
         .key = {QStringLiteral("ywlx"), QStringLiteral("dim"), QStringLiteral("grain"), QStringLiteral("yf"), QStringLiteral("k")},
         .figures = {QStringLiteral("total"), QStringLiteral("amount"), QStringLiteral("ml"), QStringLiteral("cb"), QStringLiteral("jjtc")},
         .prices = true,
         .documentTrigger = QStringLiteral("sums_doc"),
         .triggers = {{.name = QStringLiteral("sums_g"),
                       .kinds = QStringLiteral("g"),
                       .buckets = monthsAndYears(u'g', QStringLiteral("goodsid")) + QVector<KeptBucket>{{u'g', u'q', QStringLiteral("goodsid")}},
                       .prices = true},
                      {.name = QStringLiteral("sums_c"),
                       .kinds = QStringLiteral("c"),
                       .buckets = monthsAndYears(u'c', QStringLiteral("companyid")),
                       .byDocument = true},
                      {.name = QStringLiteral("sums_j"),
                       .kinds = QStringLiteral("j"),
                       .buckets = monthsAndYears(u'j', QStringLiteral("jbrid")),
                       .byDocument = true},
                      {.name = QStringLiteral("sums_u"),
                       .kinds = QStringLiteral("u"),
                       .buckets = monthsAndYears(u'u', QStringLiteral("userid")),
                       .byDocument = true},
                      {.name = QStringLiteral("sums_x"), .kinds = QStringLiteral("x"), .buckets = monthsAndYears(u'x', QStringLiteral("cxyid"))},
                      {.name = QStringLiteral("sums_d"), .kinds = QStringLiteral("d"), .buckets = {{u'd', u'd', {}}}, .byDocument = true}}},
        // The till's takings per business time and per cashier.
        {.table = QStringLiteral("t_header_sums"),
         .source = QStringLiteral("t_bill_header"),
         .key = {QStringLiteral("ywlx"), QStringLiteral("dim"), QStringLiteral("grain"), QStringLiteral("yf"), QStringLiteral("k")},
         .figures = {QStringLiteral("amount"), QStringLiteral("mlje"), QStringLiteral("zkje"), QStringLiteral("xjje"), QStringLiteral("ylje"),
                     QStringLiteral("czje"), QStringLiteral("ssje"), QStringLiteral("zlje"), QStringLiteral("kdsl")},
         .caselessKind = true,
         .followsUpdates = true,
         .triggers = {{.name = QStringLiteral("hsums"),
                       .kinds = QStringLiteral("takings"),
                       .buckets = QVector<KeptBucket>{{u'd', u'd', {}}} + monthsAndYears(u'u', QStringLiteral("userid"))}}},
        // The partners' statement headers per partner, settled figures and all.
        {.table = QStringLiteral("t_ledger_sums"),
         .source = QStringLiteral("t_bill_header"),
         .key = {QStringLiteral("ywlx"), QStringLiteral("grain"), QStringLiteral("yf"), QStringLiteral("k")},
         .figures = {QStringLiteral("amount"), QStringLiteral("yjs"), QStringLiteral("wjs"), QStringLiteral("yhje")},
         .scale = KeptScale::Millionths,
         .followsUpdates = true,
         .triggers = {{.name = QStringLiteral("lsums"),
                       .kinds = QStringLiteral("statement"),
                       .buckets = monthsAndYears({}, QStringLiteral("companyid"))}}},
        // Every line of a kind per month, for goods tracking.
        {.table = QStringLiteral("t_kind_sums"),
         .source = QStringLiteral("t_bill_detail"),
         .key = {QStringLiteral("ywlx"), QStringLiteral("yf")},
         .figures = {QStringLiteral("total"), QStringLiteral("amount")},
         .scale = KeptScale::Cents,
         .caselessKind = true,
         .untimed = true,
         .triggers = {{.name = QStringLiteral("ksums"), .buckets = {{{}, u'm', {}}}}}},
    };
}

// A line's document: its header, by bseqid.
const QString kKeptHeader = QStringLiteral("t_bill_header");

// How a statement is written: in a file's trigger, which calls no function of the program; in
// a server's trigger function (PostgreSQL's SQL); or run by the program (Query rewrites it
// for a server).
enum class KeptForm { FileTrigger, ServerTrigger, Statement };

// A one-character SQL string literal: u'g' gives 'g'.
QString keptQuoted(QChar c)
{
    return u'\'' + QString(c) + u'\'';
}

// Wraps the kinds in a {kinds:…} placeholder for WithKinds; the result goes inside an in (…) list.
QString keptKindList(const QString& list)
{
    return WithKinds(QStringLiteral("{kinds:") + list + u'}');
}

// The kind of the row (row: "new.", "old." or "" for the source's own columns), as the table's
// key holds it.
QString keptKind(const KeptTable& t, const QString& row)
{
    // The same expression serves the insert (new.), the deletion's match (old.) and the bulk
    // select (no prefix), so a bucket written by one is found by the others.
    return t.caselessKind ? row + QStringLiteral("ywlx") : QStringLiteral("cast(") + row + QStringLiteral("ywlx as text)");
}

// The period of a business time (or of a month) that a bucket of the grain covers.
QString keptPeriod(const KeptTable& t, QChar grain, const QString& time, Engine e)
{
    // An untimed table keys by month whatever the grain. A null time gives '' rather than null, so
    // such rows still share one bucket per kind.
    if (t.untimed)
        return QStringLiteral("coalesce(substr(") + time + QStringLiteral(", 1, 7), '')");
    // The first 7 characters of a time are taken as its month and the first 4 as its year; grain d
    // keeps the whole time.
    switch (grain.unicode()) {
    case u'm':
        return QStringLiteral("substr(") + time + QStringLiteral(", 1, 7)");
    case u'y':
        return QStringLiteral("substr(") + time + QStringLiteral(", 1, 4)");
    case u'q':
        return sql::QuarterOf(e, time);
    default:
        return time;
    }
}

// The first and last business time of that period, for a between (a time's own period is its
// prefix: every time that starts with it lies between the prefix and the prefix with '~').
std::pair<QString, QString> keptPeriodRange(const KeptTable& t, QChar grain, const QString& time, Engine e)
{
    // A quarter runs from its first month to its last month with '~' appended, so every time in
    // the last month is inside the range.
    if (grain == u'q') {
        const auto [first, last] = sql::QuarterMonths(e, time);
        return {first, last + QStringLiteral("||'~'")};
    }
    // Grain d buckets are keyed by the exact time, so the range is that one value.
    if (grain == u'd')
        return {time, time};
    // '~' sorts after the digits and separators of a time, so the range prefix to prefix||'~'
    // holds every time that starts with the prefix. For grain m, that is every time of the month.
    const QString prefix = keptPeriod(t, grain, time, e);
    return {prefix, prefix + QStringLiteral("||'~'")};
}

// The value of one key column for bucket b: ywlx, dim, grain or yf by name, and any other column
// is taken as k.
QString keptKeyValue(const KeptTable& t, const KeptBucket& b, const QString& column, const QString& row, Engine e)
{
    if (column == QLatin1String("ywlx"))
        return keptKind(t, row);
    if (column == QLatin1String("dim"))
        return keptQuoted(b.dim);
    if (column == QLatin1String("grain"))
        return keptQuoted(b.grain);
    if (column == QLatin1String("yf"))
        return keptPeriod(t, b.grain, row + QStringLiteral("fsrq"), e);
    // A null key is stored as -2147483648, because a unique conflict never matches nulls and each
    // keyless row would otherwise start a bucket of its own. A bucket without a key column writes
    // 0.
    return b.key.isEmpty() ? QStringLiteral("0") : QStringLiteral("coalesce(") + row + b.key + QStringLiteral(", -2147483648)");
}

// shown(value, 2) (core/data/billsums.h, ShownUnits of core/util/numbers.h) written out in
// SQLite's SQL, for a file's trigger: the cents a list of "0.00" shows, whatever decimals the
// figure holds. Away from a half cent the double rounds to the cent its 15 digits show; on or
// near one, or too big for the digits to reach the cents, its 15 digits are read back and
// rounded half away from zero.
QString keptFileCents(const QString& value)
{
    // x is the value in cents, still a double, and a is its magnitude.
    const QString x = u'(' + value + QStringLiteral("*100)");
    const QString a = QStringLiteral("abs") + x;
    // x printed with 15 significant digits and read back, which drops the noise below those
    // digits.
    const QString digits = QStringLiteral("cast(printf('%.15g', ") + x + QStringLiteral(") as real)");
    // Worked example: 1.005 is held just under itself, so x is 100.49999999999999. Its fraction
    // lies within the tolerance of .5, so digits gives 100.5 and the last branch casts 101.0 to
    // 101. For 2.3, x is 229.99999999999997, far from a half, so round gives 230. Cast truncates
    // toward zero, so for digits -2.5 the middle branch gives -cast(3.0) = -3. A null value stays
    // null.
    return QStringLiteral("(case when ") + value + QStringLiteral(" is null then null when ") + a + QStringLiteral(" < 1e15 and abs(") + a +
           QStringLiteral(" - cast(") + a + QStringLiteral(" as integer) - 0.5) > ") + a +
           QStringLiteral("*1e-14 + 1e-9 then cast(round") + x + QStringLiteral(" as integer) when ") + digits +
           QStringLiteral(" < 0 then -cast(0.5 - ") + digits + QStringLiteral(" as integer) else cast(") + digits +
           QStringLiteral(" + 0.5 as integer) end)");
}

// A figure of the row as the table adds it up.
QString keptFigure(const KeptTable& t, const QString& value, KeptForm form);

// Its cents as a list of "0.00" shows them.
QString keptCents(const QString& value, KeptForm form)
{
    // Only a file's trigger spells the rounding out; a server's trigger and the program's
    // statements call shown(value, 2).
    return form == KeptForm::FileTrigger ? keptFileCents(value) : QStringLiteral("shown(") + value + QStringLiteral(", 2)");
}

// The figure f of the row (row: "new.", "old." or ""): an open rest kept as settled where it
// shows as 0.00.
QString keptFigureOf(const KeptTable& t, const QString& f, const QString& row, KeptForm form)
{
    // row is written before the column name, so "old." and "total" give old.total.
    return keptFigure(t, row + f, form);
}

// Millionths stores round(value*1000000) as an integer, so 12.345678 is stored as 12345678 and the
// sums add integers. A file's trigger writes out the rounding; the other forms call micro().
QString keptFigure(const KeptTable& t, const QString& value, KeptForm form)
{
    // A file's trigger calls no function of the program (another program may fire it): it
    // writes out what micro() and shown() (core/data/billsums.h) give.
    switch (t.scale) {
    case KeptScale::AsTheyStand:
        return value;
    case KeptScale::Millionths:
        return form == KeptForm::FileTrigger ? QStringLiteral("cast(round(") + value + QStringLiteral("*1000000) as integer)")
                                             : QStringLiteral("cast(micro(") + value + QStringLiteral(") as integer)");
    case KeptScale::Cents:
        return keptCents(value, form);
    }
    // Reached only for a scale outside the three listed.
    return value;
}

QStringList keptColumns(const KeptTable& t)
{
    // The column order of every insert: key columns, the row count n, the figures, then minprice
    // and maxprice when the table keeps prices. Each caller builds its values list in the same
    // order.
    QStringList out = t.key;
    out << QStringLiteral("n") << t.figures;
    if (t.prices)
        out << QStringLiteral("minprice") << QStringLiteral("maxprice");
    return out;
}

// A bucket added to the one into holds already (with its prices where the trigger keeps them).
QString keptMerge(const KeptTable& t, const KeptTriggers& tr, const QString& into)
{
    // n adds up. Each figure is added inside a coalesce, so a null on one side keeps the other,
    // and two nulls stay null.
    QStringList set{QStringLiteral("n=") + into + QStringLiteral(".n+excluded.n")};
    const auto merged = [&into](const QString& column, const QString& op) {
        const QString held = into + u'.' + column, come = QStringLiteral("excluded.") + column;
        // For prices, op is min or max. When that yields null because one side is null, the
        // coalesce falls back to whichever price is present.
        return column + QStringLiteral("=coalesce(") + (op.isEmpty() ? held + u'+' + come : op + u'(' + held + QStringLiteral(", ") + come + u')') +
               QStringLiteral(", ") + held + QStringLiteral(", ") + come + u')';
    };
    for (const QString& f : t.figures)
        set << merged(f, {});
    if (tr.prices)
        set << merged(QStringLiteral("minprice"), QStringLiteral("min")) << merged(QStringLiteral("maxprice"), QStringLiteral("max"));
    // The conflict target is the table's whole key, so the table needs a unique index on exactly
    // those columns for the upsert to run.
    return QStringLiteral("\n    on conflict(") + t.key.join(QStringLiteral(", ")) + QStringLiteral(") do update set ") +
           set.join(QStringLiteral(", "));
}

// The inserted row added to its bucket.
QString keptAddRow(const KeptTable& t, const KeptTriggers& tr, const KeptBucket& b, Engine e, KeptForm form)
{
    // An inserted row starts its bucket with n=1 and its own figures; if the bucket exists,
    // keptMerge adds them in.
    QStringList values;
    for (const QString& c : t.key)
        values << keptKeyValue(t, b, c, QStringLiteral("new."), e);
    values << QStringLiteral("1");
    for (const QString& f : t.figures)
        values << keptFigureOf(t, f, QStringLiteral("new."), form);
    if (t.prices)
        values << (tr.prices ? QStringLiteral("new.price, new.price") : QStringLiteral("null, null"));
    return QStringLiteral("insert into ") + t.table + u'(' + keptColumns(t).join(QStringLiteral(", ")) + QStringLiteral(") values(") +
           values.join(QStringLiteral(", ")) + u')' + keptMerge(t, tr, t.table);
}

// The source's rows that match where added to their buckets in into, once per bucket.
QString keptAddRows(const KeptTable& t, const KeptTriggers& tr, const KeptBucket& b, Engine e, KeptForm form, const QString& into,
                    const QString& from, const QString& where)
{
    // Only the kind, the period and a real key column are grouped. dim, grain and the constant k
    // are the same for every row of the select. For sums_c's month bucket, the grouping is
    // cast(ywlx as text), substr(fsrq, 1, 7) and coalesce(companyid, -2147483648).
    QStringList values, groups;
    for (const QString& c : t.key) {
        const QString v = keptKeyValue(t, b, c, {}, e);
        values << v;
        if (c == QLatin1String("ywlx") || c == QLatin1String("yf") || (c == QLatin1String("k") && !b.key.isEmpty()))
            groups << v;
    }
    // count(*) goes into n, so a bucket filled in bulk counts lines just as the insert trigger
    // counts them one by one.
    values << QStringLiteral("count(*)");
    for (const QString& f : t.figures)
        values << QStringLiteral("sum(") + keptFigureOf(t, f, {}, form) + u')';
    if (t.prices)
        values << (tr.prices ? QStringLiteral("min(price), max(price)") : QStringLiteral("null, null"));
    return QStringLiteral("insert into ") + into + u'(' + keptColumns(t).join(QStringLiteral(", ")) + QStringLiteral(") select ") +
           values.join(QStringLiteral(", ")) + QStringLiteral("\n    from ") + from + QStringLiteral(" where ") + where +
           QStringLiteral(" group by ") + groups.join(QStringLiteral(", ")) + keptMerge(t, tr, into);
}

// The rows of the source a trigger adds up (row: "new.", "old." or "" for the source's own).
QString keptCondition(const KeptTable& t, const KeptTriggers& tr, const QString& row)
{
    // A row without a time, or without a kind when the set names no kinds, goes to no bucket. An
    // untimed table drops only the time test.
    QStringList parts;
    if (!t.untimed)
        parts << row + QStringLiteral("fsrq is not null");
    parts << (tr.kinds.isEmpty() ? row + QStringLiteral("ywlx is not null")
                                 : row + QStringLiteral("ywlx in (") + keptKindList(tr.kinds) + u')');
    return parts.join(QStringLiteral(" and "));
}

// The deleted row's bucket.
QString keptMatch(const KeptTable& t, const KeptBucket& b, Engine e)
{
    // Compares each key column with the expression keptAddRow wrote for the old row, so a null key
    // matches its stored -2147483648.
    QStringList parts;
    for (const QString& c : t.key)
        parts << c + u'=' + keptKeyValue(t, b, c, QStringLiteral("old."), e);
    return parts.join(QStringLiteral(" and "));
}

// The statement in the form's SQL.
QString keptIn(KeptForm form, const QString& sql)
{
    // A Statement stays in SQLite's SQL here.
    return form == KeptForm::ServerTrigger ? ToPostgres(sql) : sql;
}

// The deleted row taken off its bucket, which goes when no row is left; then the lowest and
// highest price looked up again where the row held one of them.
QStringList keptTakeRow(const KeptTable& t, const KeptTriggers& tr, const KeptBucket& b, Engine e, KeptForm form)
{
    // Each figure loses the old row's figure. If that figure is null, the subtraction is null and
    // the coalesce keeps the figure, mirroring the null-keeping add.
    QStringList set{QStringLiteral("n=n-1")};
    for (const QString& f : t.figures)
        set << f + QStringLiteral("=coalesce(") + f + u'-' + keptFigureOf(t, f, QStringLiteral("old."), form) + QStringLiteral(", ") + f + u')';
    const QString match = keptMatch(t, b, e);
    // The update runs before the delete, so the delete sees n already lowered, and a bucket that
    // reaches 0 rows goes.
    QStringList out{keptIn(form, QStringLiteral("update ") + t.table + QStringLiteral(" set ") + set.join(QStringLiteral(", ")) +
                                     QStringLiteral("\n    where ") + match),
                    keptIn(form, QStringLiteral("delete from ") + t.table + QStringLiteral(" where ") + match + QStringLiteral(" and n<=0"))};
    // Prices are looked up again only for a keyed bucket of a set that keeps prices.
    if (!tr.prices || b.key.isEmpty())
        return out;
    const auto [first, last] = keptPeriodRange(t, b.grain, QStringLiteral("old.fsrq"), e);
    // Reads min and max price again from the source lines of the same key, kind and period. The
    // trigger runs after the delete, so the deleted line is no longer among them. It runs only
    // where the old price sat at the bucket's lowest or highest. A null old price compares as
    // unknown and skips it. If the delete removed the bucket, the update matches nothing.
    const auto prices = [&](const QString& lines) {
        return keptIn(form, QStringLiteral("update ") + t.table + QStringLiteral(" set (minprice, maxprice)=(select min(price), max(price) from ") +
                                t.source + QStringLiteral(" where ") + lines + QStringLiteral(" and ywlx=old.ywlx and fsrq between ") + first +
                                QStringLiteral(" and ") + last + QStringLiteral(")\n    where ") + match +
                                QStringLiteral(" and (old.price<=minprice or old.price>=maxprice)"));
    };
    const QString key = b.key, old = QStringLiteral("old.") + b.key;
    if (form == KeptForm::ServerTrigger)
        // A server reads "is not distinct from" through no index: the two cases apart.
        out << QStringLiteral("if ") + old + QStringLiteral(" is null then\n    ") + prices(key + QStringLiteral(" is null")) +
                   QStringLiteral(";\n  else\n    ") + prices(key + u'=' + old) + QStringLiteral(";\n  end if");
    else
        out << prices(key + QStringLiteral(" is ") + old);
    return out;
}

QStringList keptUpdatedColumns(const KeptTable& t, const KeptTriggers& tr)
{
    // The update triggers fire only when a column that picks the bucket (kind, time, a bucket's
    // key) or a figure changes. A key column shared by several buckets is listed once.
    QStringList out{QStringLiteral("ywlx"), QStringLiteral("fsrq")};
    for (const KeptBucket& b : tr.buckets)
        if (!b.key.isEmpty() && !out.contains(b.key))
            out << b.key;
    return out + t.figures;
}

QString keptFileTrigger(const QString& name, const QString& event, const QString& table, const QString& when, const QStringList& body)
{
    // A SQLite trigger runs once per row. when limits it to the rows the set sums, and each body
    // statement ends with ';'.
    QString out = QStringLiteral("create trigger ") + name + QStringLiteral(" after ") + event + QStringLiteral(" on ") + table +
                  QStringLiteral("\nwhen ") + when + QStringLiteral("\nbegin\n");
    for (const QString& s : body)
        out += QStringLiteral("  ") + s + QStringLiteral(";\n");
    return out + QStringLiteral("end;");
}

// A server's trigger function; guard: a condition its statements wait for (a WHEN of a
// server's trigger reads no other table).
QString keptServerFunction(const QString& name, const QStringList& body, const QString& guard = {})
{
    // The body runs in plpgsql, and the null it returns is ignored for an after trigger.
    QString out = QStringLiteral("create function ") + name + QStringLiteral("() returns trigger language plpgsql as $$\nbegin\n");
    QString indent = QStringLiteral("  ");
    if (!guard.isEmpty()) {
        out += QStringLiteral("  if ") + guard + QStringLiteral(" then\n");
        indent += QStringLiteral("  ");
    }
    for (const QString& s : body)
        out += indent + QString(s).replace(u'\n', u'\n' + indent.mid(2)) + QStringLiteral(";\n");
    if (!guard.isEmpty())
        out += QStringLiteral("  end if;\n");
    return out + QStringLiteral("  return null;\nend $$;");
}

QString keptServerTrigger(const QString& name, const QString& event, const QString& table, const QString& when, const QString& function)
{
    // The server's trigger calls the function for each row that meets when.
    return QStringLiteral("create trigger ") + name + QStringLiteral(" after ") + event + QStringLiteral(" on ") + table +
           QStringLiteral(" for each row\n  when (") + when + QStringLiteral(")\n  execute function ") + function + QStringLiteral("();");
}

QString keptTriggersSql(const KeptTable& t, Engine e)
{
    // Postgres gets functions plus triggers; every other engine gets SQLite's file triggers.
    const bool server = e == Engine::Postgres;
    const KeptForm form = server ? KeptForm::ServerTrigger : KeptForm::FileTrigger;
    // A line is summed by its own insert only if it has no document or its header is already
    // stored. Lines stored before their header are summed by the header's trigger below, so each
    // line is counted once.
    const QString lineAlone =
        QStringLiteral("new.bseqid is null or exists (select 1 from ") + kKeptHeader + QStringLiteral(" where bseqid=new.bseqid)");
    QStringList out;
    for (const KeptTriggers& tr : t.triggers) {
        QStringList add, take;
        for (const KeptBucket& b : tr.buckets) {
            // A set's add and take statements cover all its buckets, so one trigger per event
            // keeps every grain.
            add << keptIn(form, keptAddRow(t, tr, b, e, form));
            take << keptTakeRow(t, tr, b, e, form);
        }
        const QString ins = QStringLiteral("tr_") + tr.name + QStringLiteral("_ins"), del = QStringLiteral("tr_") + tr.name + QStringLiteral("_del");
        // added tests the new row and taken tests the old one; they serve as the insert and delete
        // conditions and as the two update conditions.
        const QString added = keptCondition(t, tr, QStringLiteral("new.")), taken = keptCondition(t, tr, QStringLiteral("old."));
        const QString update = QStringLiteral("update of ") + keptUpdatedColumns(t, tr).join(QStringLiteral(", "));
        const QString updOld = QStringLiteral("tr_") + tr.name + QStringLiteral("_upd_old"), updNew = QStringLiteral("tr_") + tr.name + QStringLiteral("_upd_new");
        if (server) {
            // On a server, the document test goes into the insert function as its guard, and the
            // trigger's when keeps only the row's own columns.
            out << keptServerFunction(ins, add, tr.byDocument ? lineAlone : QString()) << keptServerTrigger(ins, QStringLiteral("insert"), t.source, added, ins);
            out << keptServerFunction(del, take) << keptServerTrigger(del, QStringLiteral("delete"), t.source, taken, del);
            // The update triggers reuse the delete and insert functions: the old row is taken off
            // its bucket and the new row added to its own.
            if (t.followsUpdates)
                out << keptServerTrigger(updOld, update, t.source, taken, del) << keptServerTrigger(updNew, update, t.source, added, ins);
            continue;
        }
        // In SQLite, the document test joins the insert trigger's when.
        out << keptFileTrigger(ins, QStringLiteral("insert"), t.source, tr.byDocument ? added + QStringLiteral("\n  and (") + lineAlone + u')' : added, add);
        out << keptFileTrigger(del, QStringLiteral("delete"), t.source, taken, take);
        // Made in this order, so that a file fires the new buckets' first, as a server does by name.
        if (t.followsUpdates)
            out << keptFileTrigger(updOld, update, t.source, taken, take) << keptFileTrigger(updNew, update, t.source, added, add);
    }
    if (!t.documentTrigger.isEmpty()) {
        // The header adds up the lines of the triggers that go by document.
        QStringList add;
        QString dims;
        // The header's when tests its own ywlx against the document sets' kinds, so those sets
        // must list their kinds in dimension letters only. Anything else throws DbError.
        static const QRegularExpression dimLetters(QStringLiteral("^[gcjuxd]+$"));
        for (const KeptTriggers& tr : t.triggers) {
            if (!tr.byDocument)
                continue;
            if (!dimLetters.match(tr.kinds).hasMatch())
                throw DbError(QStringLiteral("按单据汇总的业务类型须按维度列出: %1").arg(tr.name));
            // The kinds are joined in order: the sets of c, j, u and d give cjud for the header's
            // list.
            dims += tr.kinds;
            for (const KeptBucket& b : tr.buckets)
                add << keptIn(form, keptAddRows(t, tr, b, e, form, t.table, t.source,
                                                 QStringLiteral("bseqid=new.bseqid and ") + keptCondition(t, tr, {})));
        }
        const QString name = QStringLiteral("tr_") + t.documentTrigger + QStringLiteral("_ins");
        const QString when = QStringLiteral("new.ywlx in (") + keptKindList(dims) + u')';
        if (server)
            out << keptServerFunction(name, add) << keptServerTrigger(name, QStringLiteral("insert"), kKeptHeader, when, name);
        else
            out << keptFileTrigger(name, QStringLiteral("insert"), kKeptHeader, when, add);
    }
    return out.join(u'\n');
}

}  // namespace

namespace {

// The hook set last; SetKeptRulesHook swaps it.
KeptRulesHook g_rulesHook;

QVector<KeptTable>& rules()
{
    // Built on first use. SetKeptRulesHook assigns new contents to this same vector, so KeptTables
    // keeps returning it.
    static QVector<KeptTable> tables = keptTables();
    return tables;
}

// One insert-select per bucket of each set, into `into`, from the source with rows.hint written
// after its name. rows.where is put before the set's condition, and rows.grains, when not empty,
// picks which buckets' grains are filled.
QStringList keptAddSql(Engine e, const KeptTable& t, const QString& into, const KeptRows& rows)
{
    QStringList out;
    for (const KeptTriggers& tr : t.triggers) {
        QString where = keptCondition(t, tr, {});
        if (!rows.where.isEmpty())
            where = rows.where + QStringLiteral(" and ") + where;
        for (const KeptBucket& b : tr.buckets)
            if (rows.grains.isEmpty() || rows.grains.contains(b.grain))
                out << keptAddRows(t, tr, b, e, KeptForm::Statement, into, t.source + rows.hint, where);
    }
    return out;
}

// Rebuilds the buckets of one grain from the month buckets. This happens once per dimension, even
// when several sets share it. It deletes the dimension's rows of that grain, then inserts its
// month rows summed per kind, key and the grain's period: for grain y, a month's yf is cut by
// substr(yf, 1, 4).
QStringList keptRollUpSql(Engine e, const KeptTable& t, QChar grain, const QString& where)
{
    QStringList out;
    QStringList dims;
    // A where, if given, limits both the delete and the select, so only that part is rebuilt.
    const QString also = where.isEmpty() ? QString() : QStringLiteral(" and ") + where;
    for (const KeptTriggers& tr : t.triggers)
        for (const KeptBucket& b : tr.buckets) {
            if (b.grain != grain || dims.contains(QString(b.dim)))
                continue;
            dims << QString(b.dim);
            // A null dim, used where the table's key has no dim column, adds no dim test.
            const QString ofDim = b.dim.isNull() ? QString() : QStringLiteral("dim=") + keptQuoted(b.dim) + QStringLiteral(" and ");
            // The months' kind and key as they are, their yf to the grain's period.
            QStringList values, groups;
            for (const QString& c : t.key) {
                if (c == QLatin1String("dim") || c == QLatin1String("grain")) {
                    values << keptQuoted(c == QLatin1String("dim") ? b.dim : grain);
                    continue;
                }
                // The month's yf goes through keptPeriod just as a business time would, which cuts
                // it to the grain's period.
                values << (c == QLatin1String("yf") ? keptPeriod(t, grain, QStringLiteral("yf"), e) : c);
                groups << values.last();
            }
            values << QStringLiteral("sum(n)");
            for (const QString& f : t.figures)
                values << QStringLiteral("sum(") + f + u')';
            if (t.prices)
                values << QStringLiteral("min(minprice), max(maxprice)");
            // The delete comes first, so the insert, which has no conflict clause, meets no row of
            // the same key.
            out << QStringLiteral("delete from ") + t.table + QStringLiteral(" where ") + ofDim + QStringLiteral("grain=") + keptQuoted(grain) + also;
            out << QStringLiteral("insert into ") + t.table + u'(' + keptColumns(t).join(QStringLiteral(", ")) + QStringLiteral(") select ") +
                       values.join(QStringLiteral(", ")) + QStringLiteral(" from ") + t.table + QStringLiteral(" where ") + ofDim +
                       QStringLiteral("grain='m'") + also + QStringLiteral(" group by ") + groups.join(QStringLiteral(", "));
        }
    return out;
}

}  // namespace

const QVector<KeptTable>& KeptTables()
{
    return rules();
}

// Returns the previous hook. The rules are rebuilt from keptTables before the new hook edits them,
// so each hook starts from the base list and earlier hooks leave no trace. SchemaTextsChanged then
// follows, since every SQL text here comes from these rules.
KeptRulesHook SetKeptRulesHook(KeptRulesHook hook)
{
    KeptRulesHook previous = std::exchange(g_rulesHook, std::move(hook));
    rules() = keptTables();
    if (g_rulesHook)
        g_rulesHook(rules());
    SchemaTextsChanged();
    return previous;
}

QString KeptStateName(const QString& table)
{
    return QStringLiteral("kept:") + table;
}

QString KeptRulesDigest(const QString& table)
{
    // Per lowercased table name: the SHA-256 hex of every SQL text the rules give on both engines,
    // namely the triggers, a bulk add into the table itself, and the roll-ups to quarters and
    // years. A change in anything the rules generate therefore changes the digest.
    static SchemaTextCache<QHash<QString, QString>> digests;
    const QString digest = digests.get([] {
        QHash<QString, QString> out;
        for (const KeptTable& t : KeptTables()) {
            QStringList text;
            for (const Engine e : {Engine::Sqlite, Engine::Postgres}) {
                text << keptTriggersSql(t, e) << keptAddSql(e, t, t.table, {});
                for (const QChar grain : {u'q', u'y'})
                    text << keptRollUpSql(e, t, grain, {});
            }
            out.insert(t.table.toLower(),
                       QString::fromLatin1(QCryptographicHash::hash(text.join(u'\n').toUtf8(), QCryptographicHash::Sha256).toHex()));
        }
        return out;
    }).value(table.toLower());
    // A table missing from the rules has no digest and throws.
    if (digest.isEmpty())
        throw DbError(QStringLiteral("没有汇总表 %1").arg(table));
    return digest;
}

const KeptTable& KeptTableRules(const QString& table)
{
    // Matches ignoring case, so "T_BILL_SUMS" finds t_bill_sums.
    for (const KeptTable& t : KeptTables())
        if (t.table.compare(table, Qt::CaseInsensitive) == 0)
            return t;
    throw DbError(QStringLiteral("没有汇总表 %1").arg(table));
}

QString WithKeptTriggers(const QString& script, Engine engine)
{
    // Each line that is exactly "-- {triggers of NAME}" is replaced by that table's triggers for
    // the engine. An unknown NAME throws through KeptTableRules.
    static const QRegularExpression placeholder(QStringLiteral("^-- \\{triggers of (\\w+)\\}$"), QRegularExpression::MultilineOption);
    return ScriptWith(script, placeholder,
                      [engine](const QRegularExpressionMatch& m) { return keptTriggersSql(KeptTableRules(m.captured(1)), engine); });
}

QString KeptTableOfTrigger(const QString& trigger)
{
    // True when trigger is tr_<name><event>, ignoring case. The update names count only for tables
    // that follow updates, as only those tables get such triggers.
    const auto is = [&trigger](const QString& name, const char* event) {
        return trigger.compare(QStringLiteral("tr_") + name + QLatin1String(event), Qt::CaseInsensitive) == 0;
    };
    for (const KeptTable& t : KeptTables()) {
        if (!t.documentTrigger.isEmpty() && is(t.documentTrigger, "_ins"))
            return t.table;
        for (const KeptTriggers& tr : t.triggers)
            if (is(tr.name, "_ins") || is(tr.name, "_del") || (t.followsUpdates && (is(tr.name, "_upd_old") || is(tr.name, "_upd_new"))))
                return t.table;
    }
    // A name that no rule makes gives an empty string.
    return {};
}

QStringList KeptAddSql(const Db& db, const QString& table, const QString& into, const KeptRows& rows)
{
    return keptAddSql(db.engine(), KeptTableRules(table), into, rows);
}

QVector<KeptMonthCount> KeptMonthCountSql(const Db& db, const QString& table, const QString& lines)
{
    // For each m or d bucket, grouped by dimension and grain, makes one delete of the kept rows of
    // kind :k with yf from :m up to, not including, :after, plus the insert-selects that add back
    // the source lines matching lines. The key comes from the first bucket of each pair. The
    // caller binds the parameters.
    const KeptTable& t = KeptTableRules(table);
    QVector<KeptMonthCount> out;
    QStringList seen;
    for (const KeptTriggers& tr : t.triggers)
        for (const KeptBucket& b : tr.buckets) {
            if (b.grain != u'm' && b.grain != u'd')
                continue;
            const QString dimGrain = QString(b.dim) + b.grain;
            const QString add = keptAddRows(t, tr, b, db.engine(), KeptForm::Statement, t.table, t.source,
                                            lines + QStringLiteral(" and ") + keptCondition(t, tr, {}));
            // seen and out grow together, so a pair found at index at has its entry at out[at],
            // and a later bucket of the same pair only adds its insert.
            if (const qsizetype at = seen.indexOf(dimGrain); at >= 0) {
                out[at].add << add;
                continue;
            }
            // The dim and grain tests are added only when the table's key holds those columns.
            QString remove = QStringLiteral("delete from ") + t.table + QStringLiteral(" where ywlx=:k");
            if (t.key.contains(QLatin1String("dim")))
                remove += QStringLiteral(" and dim=") + keptQuoted(b.dim);
            if (t.key.contains(QLatin1String("grain")))
                remove += QStringLiteral(" and grain=") + keptQuoted(b.grain);
            out.append({remove + QStringLiteral(" and yf >= :m and yf < :after"), {add}, b.key});
            seen << dimGrain;
        }
    return out;
}

QStringList KeptRollUpSql(const Db& db, const QString& table, QChar grain, const QString& where)
{
    return keptRollUpSql(db.engine(), KeptTableRules(table), grain, where);
}

}  // namespace syt
