#include "core/login/kepttotals.h"

#include "core/data/enginesql.h"
#include "core/data/foreignobjects.h"
#include "core/data/keptsql.h"
#include "core/data/schemaobjects.h"
#include "core/data/schemastate.h"
#include "core/data/upkeep.h"
#include "core/posting/kinds.h"

#include <QDate>
#include <QElapsedTimer>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

namespace syt {

namespace {

int g_sliceRows = 20000;

// A slice of the count anew takes no further unit once it has held the lock so long: on a busy
// machine its units take longer than their lines say.
constexpr qint64 kSliceMs = 200;
// A month's bucket rolled up into its quarters or years costs about as much as so many lines
// counted into the months.
constexpr qint64 kMonthRolledUp = 4;

const QString kBuild = QStringLiteral("t_kept_totals_build");
const QString kLedger = QStringLiteral("t_ledger_sums");

QString sourceOf(const QString& table)
{
    return table == QLatin1String("t_header_sums") ? QStringLiteral("t_bill_header") : QStringLiteral("t_bill_detail");
}

QString buildName(const QString& table)
{
    return table + QStringLiteral("_build");
}

// The table's statement in schema.sql, making it under the name into (in the server's form on
// a server).
QString createStatement(const Db& db, const QString& table, const QString& into)
{
    const QRegularExpression re(QStringLiteral("^create table %1\\(.*?^\\)[^;\\n]*;$").arg(table),
                                QRegularExpression::MultilineOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = re.match(Db::schemaSql());
    if (!m.hasMatch())
        throw DbError(QStringLiteral("数据库结构脚本缺少%1").arg(table));
    QString sql = m.captured(0);
    sql.replace(0, QStringLiteral("create table %1(").arg(table).size(), QStringLiteral("create table %1(").arg(into));
    sql.chop(1);  // its ';'
    return SchemaStatementFor(db, sql);
}

void add(Db& db, const QString& table, qint64 from, qint64 to)
{
    // Read by their ID range, never through an index on the kinds, which would read every
    // row of the file.
    for (const QString& sql : KeptAddSql(db, table, buildName(table), {QStringLiteral("ID > :a and ID <= :b"), NotIndexed(db), {}}))
        db.exec(sql, {{QStringLiteral(":a"), from}, {QStringLiteral(":b"), to}});
}

// The triggers of schema.sql that keep table, in the database's form (a server's call the
// functions its schema made, which stay).
QVector<SchemaObject> triggersOf(const Db& db, const QString& table)
{
    QVector<SchemaObject> out;
    for (const SchemaObject& o : SchemaObjects(db))
        if (o.type == QLatin1String("trigger") && KeptTableOfTrigger(o.name) == table)
            out.append(o);
    return out;
}

void dropTriggersOf(Db& db, const QString& table)
{
    for (const SchemaObject& o : triggersOf(db, table))
        DropSchemaObject(db, o);
}

struct Build {
    QString table;
    qint64 boundary = 0;  // the highest ID of the source when the build began
    qint64 rows = 0;      // the rows of the source up to it then
    qint64 done = 0;      // the rows up to this ID are added
    bool made = false;
};

QVector<Build> builds(Db& db)
{
    QVector<Build> out;
    Query q(db, QStringLiteral("select tbl, boundary, lines, done, made from t_kept_totals_build"));
    q.exec();
    while (q.next())
        out.append({q.str(QStringLiteral("tbl")), q.toInt64(QStringLiteral("boundary")), q.toInt64(QStringLiteral("lines")),
                    q.toInt64(QStringLiteral("done")), q.toInt(QStringLiteral("made")) != 0});
    // In the order of KeptTotalsTables().
    std::sort(out.begin(), out.end(), [](const Build& a, const Build& b) {
        return KeptTotalsTables().indexOf(a.table) < KeptTotalsTables().indexOf(b.table);
    });
    return out;
}

// Starts (or starts anew) the build of table: an empty copy and the source's boundary.
void begin(Db& db, const QString& table)
{
    const QString source = sourceOf(table);
    db.execScript(QStringLiteral("drop table if exists %1").arg(buildName(table)));
    db.execScript(createStatement(db, table, buildName(table)));
    db.exec(QStringLiteral("insert into t_kept_totals_build(tbl, boundary, lines, done, made) "
                           "select :t, coalesce(max(ID), 0), count(*), 0, 0 from %1 where true on conflict(tbl) do update set "
                           "boundary=excluded.boundary, lines=excluded.lines, done=0, made=0")
                .arg(source),
            {{QStringLiteral(":t"), table}});
}

int percentOf(const QVector<Build>& all)
{
    qint64 whole = 0, done = 0;
    for (const Build& b : all) {
        whole += b.boundary;
        done += b.made ? b.boundary : std::min(b.done, b.boundary);
    }
    return whole == 0 ? 100 : int(done * 100 / whole);
}

QString titleOf(const QString& table)
{
    if (table == QLatin1String("t_bill_sums"))
        return QStringLiteral("进销汇总");
    if (table == QLatin1String("t_header_sums"))
        return QStringLiteral("收银汇总");
    if (table == QLatin1String("t_ledger_sums"))
        return QStringLiteral("应收应付汇总");
    return QStringLiteral("商品跟踪汇总");
}

}  // namespace

const QStringList& KeptTotalsTables()
{
    static const QStringList tables = {QStringLiteral("t_bill_sums"), QStringLiteral("t_header_sums"), QStringLiteral("t_kind_sums")};
    return tables;
}

int SetKeptTotalsSliceRows(int rows)
{
    return std::exchange(g_sliceRows, std::max(rows, 1));
}

namespace {

// The goods quarters added up anew from the goods months, for a file kept before the
// quarters came.
void rebuildGoodsQuarters(Db& db)
{
    for (const QString& sql : KeptRollUpSql(db, QStringLiteral("t_bill_sums"), u'q'))
        db.exec(sql);
}

// Whether some kind's goods quarters count other lines than its months (a file kept before
// the quarters came, or lines added by a goods trigger of a build without them). Reads one
// range of the buckets' key per kind and grain (a fifth of a second at 4,000,000 lines).
bool goodsQuartersOutOfStep(Db& db)
{
    // Each kind's months and quarters by the lines they count, read along the key.
    for (const QString& kind : posting::BucketKinds(u'g')) {
        const auto lines = [&db, &kind](const char* grain) {
            return db.scalar(QStringLiteral("select coalesce(sum(n), 0) from t_bill_sums where ywlx=:k and dim='g' and grain=:g"),
                             {{QStringLiteral(":k"), kind}, {QStringLiteral(":g"), QString::fromLatin1(grain)}})
                .toLongLong();
        };
        if (lines("m") != lines("q"))
            return true;
    }
    return false;
}

}  // namespace

bool KeptTotalsDue(Db& db)
{
    const QStringList present = db.tableNames();
    if (present.contains(kBuild, Qt::CaseInsensitive))
        return true;
    for (const QString& table : KeptTotalsTables())
        if (!present.contains(table, Qt::CaseInsensitive))
            return true;
    return goodsQuartersOutOfStep(db);
}

KeptTotalsStep KeptTotalsSlice(Db& db)
{
    RequireTransaction(db, QStringLiteral("建立汇总数据"));
    const QStringList present = db.tableNames();
    const auto has = [&present](const QString& t) { return present.contains(t, Qt::CaseInsensitive); };
    if (!has(kBuild)) {
        QStringList missing;
        for (const QString& table : KeptTotalsTables())
            if (!has(table))
                missing << table;
        if (missing.isEmpty()) {
            // A file kept before the goods quarters came.
            if (!goodsQuartersOutOfStep(db))
                return {true, false, 100, {}};
            rebuildGoodsQuarters(db);
            return {true, true, 100, QStringLiteral("商品的季度汇总已按月汇总补齐")};
        }
        db.execScript(QStringLiteral("create table t_kept_totals_build(tbl varchar(20) primary key, boundary integer, "
                                     "lines integer, done integer, made integer)"));
        for (const QString& table : missing) {
            // Triggers of a table the file lacks fail every posting: the table brings them back.
            dropTriggersOf(db, table);
            begin(db, table);
        }
        return {false, true, 0, {}};
    }
    QVector<Build> all = builds(db);
    for (const QString& table : KeptTotalsTables()) {
        const bool building = std::any_of(all.cbegin(), all.cend(), [&table](const Build& b) { return b.table == table; });
        if (!has(table) && !building) {
            // Taken away while the others were built.
            dropTriggersOf(db, table);
            begin(db, table);
            return {false, true, percentOf(builds(db)), {}};
        }
    }
    for (Build& b : all) {
        if (b.made)
            continue;
        const QString source = sourceOf(b.table);
        if (has(b.table)) {
            // Made meanwhile by a program that builds it in one go.
            db.execScript(QStringLiteral("drop table if exists %1").arg(buildName(b.table)));
            db.exec(QStringLiteral("delete from t_kept_totals_build where tbl=:t"), {{QStringLiteral(":t"), b.table}});
            return {false, true, percentOf(all), {}};
        }
        // The tables of one source begun together go through its rows together.
        QVector<Build*> group;
        for (Build& other : all)
            if (!other.made && sourceOf(other.table) == source && other.boundary == b.boundary && other.done == b.done
                && !has(other.table))
                group << &other;
        if (b.done < b.boundary) {
            const QVariant next = db.scalar(QStringLiteral("select ID from %1 where ID > :d%2 limit 1 offset :n").arg(source, KeyOrder(db, QStringLiteral("ID"))),
                                            {{QStringLiteral(":d"), b.done}, {QStringLiteral(":n"), g_sliceRows - 1}});
            const qint64 from = b.done;
            const qint64 to = next.isValid() ? std::min(next.toLongLong(), b.boundary) : b.boundary;
            for (Build* g : group) {
                add(db, g->table, from, to);
                db.exec(QStringLiteral("update t_kept_totals_build set done=:d where tbl=:t"),
                        {{QStringLiteral(":d"), to}, {QStringLiteral(":t"), g->table}});
                g->done = to;
            }
            return {false, true, percentOf(all), {}};
        }
        // Rows up to the boundary are never added again: one taken away meanwhile means a
        // build over from the start.
        const qint64 now = db.scalar(QStringLiteral("select (select count(*) from %1) - (select count(*) from %1 where ID > :b)")
                                         .arg(source),
                                     {{QStringLiteral(":b"), b.boundary}})
                               .toLongLong();
        if (now != b.rows) {
            for (Build* g : group)
                begin(db, g->table);
            return {false, true, percentOf(builds(db)), {}};
        }
        for (Build* g : group) {
            add(db, g->table, g->boundary, std::numeric_limits<qint64>::max());
            RenameTable(db, buildName(g->table), g->table);
            for (const SchemaObject& o : triggersOf(db, g->table)) {
                DropSchemaObject(db, o);
                MakeSchemaObject(db, o);
            }
            db.exec(QStringLiteral("update t_kept_totals_build set made=1 where tbl=:t"), {{QStringLiteral(":t"), g->table}});
            SetSchemaState(db, KeptStateName(g->table), KeptRulesDigest(g->table));
            g->made = true;
        }
        return {false, true, percentOf(all), {}};
    }
    QStringList made;
    for (const Build& b : all)
        if (b.made)
            made << titleOf(b.table);
    db.execScript(QStringLiteral("drop table t_kept_totals_build"));
    return {true, true, 100,
            made.isEmpty() ? QString() : QStringLiteral("已按以前的单据建立汇总数据：%1").arg(made.join(QStringLiteral("、")))};
}

namespace {

// The statement kinds: the headers t_ledger_sums adds up.
const QStringList& ledgerKinds()
{
    static const QStringList kinds =
        posting::StatementHeaderKinds(posting::Side::Payable) + posting::StatementHeaderKinds(posting::Side::Receivable);
    return kinds;
}

// The first (last) business time of the statement kinds' headers at or after from; each kind
// read through its own end of the index of kind and day.
QString ledgerTime(Db& db, const QString& from, bool last)
{
    QString out;
    for (const QString& kind : ledgerKinds()) {
        const QVariant v = db.scalar(QStringLiteral("select %1(fsrq) from t_bill_header where ywlx=:k and fsrq >= :f")
                                         .arg(last ? QStringLiteral("max") : QStringLiteral("min")),
                                     {{QStringLiteral(":k"), kind}, {QStringLiteral(":f"), from.isNull() ? QStringLiteral("") : from}});
        if (v.isNull())
            continue;
        const QString t = v.toString();
        if (out.isEmpty() || (last ? t > out : t < out))
            out = t;
    }
    return out;
}

// The least text after every text that starts with prefix.
QString pastPrefix(const QString& prefix)
{
    QString out = prefix;
    out[out.size() - 1] = QChar(out.at(out.size() - 1).unicode() + 1);
    return out;
}

int monthNumber(const QString& yf)
{
    const QDate d = QDate::fromString(yf.left(7) + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? d.year() * 12 + d.month() : 0;
}

}  // namespace

KeptTotalsStep LedgerSumsSlice(Db& db, LedgerSumsProgress& progress)
{
    RequireTransaction(db, QStringLiteral("建立应收应付汇总"));
    if (!db.hasTable(kLedger)) {
        db.execScript(createStatement(db, kLedger, kLedger));
        for (const SchemaObject& o : triggersOf(db, kLedger)) {
            DropSchemaObject(db, o);
            MakeSchemaObject(db, o);
        }
        progress = {};
        progress.made = true;
        return {false, true, 0, {}};
    }
    if (!progress.begun) {
        progress.begun = true;
        progress.firstMonth = ledgerTime(db, QString(), false).left(7);
        progress.lastMonth = ledgerTime(db, QString(), true).left(7);
    }
    const QString first = ledgerTime(db, progress.next, false);
    if (!first.isEmpty()) {
        // Every business time that starts as this month does, whatever its form: the buckets
        // of its months are counted anew.
        const QString month = first.left(7);
        const QString after = pastPrefix(month);
        const Params range = {{QStringLiteral(":m"), month}, {QStringLiteral(":after"), after}};
        db.exec(QStringLiteral("delete from t_ledger_sums where grain='m' and yf >= :m and yf < :after"), range);
        for (const QString& sql : KeptAddSql(db, kLedger, kLedger, {QStringLiteral("fsrq >= :m and fsrq < :after"), {}, QStringLiteral("m")}))
            db.exec(sql, range);
        progress.next = after;
        const int whole = monthNumber(progress.lastMonth) - monthNumber(progress.firstMonth) + 1;
        const int done = monthNumber(month) - monthNumber(progress.firstMonth) + 1;
        return {false, true, whole > 0 ? std::clamp(done * 99 / whole, 0, 99) : 0, {}};
    }
    for (const QString& sql : KeptRollUpSql(db, kLedger, u'y'))
        db.exec(sql);
    SetSchemaState(db, KeptStateName(kLedger), KeptRulesDigest(kLedger));
    const bool made = progress.made;
    progress = {};
    return {true, true, 100, made ? QStringLiteral("已按以前的单据建立应收应付汇总数据") : QString()};
}

namespace {

// The first text after every business time that starts with month, or with a year ("" is
// the month of none).
QString afterMonth(const QString& month)
{
    return month.isEmpty() ? QStringLiteral("\x01") : pastPrefix(month);
}

// The values of column in the table's rows that match where (over p), the least past the last
// each time: a seek along the table's key a value, on either engine.
QStringList valuesAlongKey(Db& db, const QString& table, const QString& column, const QString& where, const Params& p)
{
    QStringList out;
    const QString sql = QStringLiteral("select min(%2) from %1 where %3 and %2 > :after").arg(table, column, where);
    QString after = QStringLiteral("");
    for (;;) {
        const QVariant v = db.scalar(sql, p + Params{{QStringLiteral(":after"), after}});
        if (v.isNull())
            break;
        after = v.toString();
        out << after;
    }
    return out;
}

// The dims of the kind's buckets in the table; a table without dims has one, null.
QStringList bucketDims(Db& db, const KeptTable& t, const QString& kind)
{
    if (!t.key.contains(QLatin1String("dim")))
        return {QString()};
    return valuesAlongKey(db, t.table, QStringLiteral("dim"), QStringLiteral("ywlx=:k"), {{QStringLiteral(":k"), kind}});
}

// The table's next month of the kind from cursor on, by its source's rows and its own
// buckets of months and business times (one that counts no row any more goes too); null when
// none is left. Each dim's and grain's first bucket is read from its own place in the key: a
// look across the dims would read every bucket of the kind after the cursor.
QString nextMonth(Db& db, const KeptTable& t, const QString& kind, const QStringList& dims, const QString& cursor)
{
    QVariantList found;
    found << db.scalar(QStringLiteral("select min(fsrq) from %1 where ywlx=:k and fsrq >= :c").arg(t.source),
                       {{QStringLiteral(":k"), kind}, {QStringLiteral(":c"), cursor}});
    const QStringList grains = t.key.contains(QLatin1String("grain")) ? QStringList{QStringLiteral("m"), QStringLiteral("d")} : QStringList{QString()};
    for (const QString& dim : dims)
        for (const QString& grain : grains) {
            QString sql = QStringLiteral("select min(yf) from %1 where ywlx=:k").arg(t.table);
            Params p = {{QStringLiteral(":k"), kind}, {QStringLiteral(":c"), cursor}};
            if (!dim.isNull()) {
                sql += QStringLiteral(" and dim=:d");
                p += {{QStringLiteral(":d"), dim}};
            }
            if (!grain.isNull()) {
                sql += QStringLiteral(" and grain=:g");
                p += {{QStringLiteral(":g"), grain}};
            }
            found << db.scalar(sql + QStringLiteral(" and yf >= :c"), p);
        }
    QString out;
    for (const QVariant& v : found) {
        if (v.isNull())
            continue;
        const QString month = v.toString().left(7);
        if (out.isNull() || month < out)
            out = month;
    }
    return out;
}

// The kinds of the table's rows and buckets, each read along its index.
QStringList keptKinds(Db& db, const KeptTable& t)
{
    QStringList kinds;
    for (const QString& from : {t.source, t.table}) {
        QString after = QStringLiteral("");
        for (;;) {
            const QVariant v = db.scalar(QStringLiteral("select min(ywlx) from %1 where ywlx > :k").arg(from), {{QStringLiteral(":k"), after}});
            if (v.isNull())
                break;
            after = v.toString();
            if (!kinds.contains(after))
                kinds << after;
        }
    }
    return kinds;
}

// The rows of a month of the kind: those of no business time with the month "" of a table
// that keeps them.
QString monthLines(const KeptTable& t, const QString& month)
{
    return t.untimed && month.isEmpty() ? QStringLiteral("ywlx=:k and (fsrq is null or fsrq='')")
                                        : QStringLiteral("ywlx=:k and fsrq >= :m and fsrq < :after");
}

Params monthParams(const KeptTable& t, const QString& kind, const QString& month)
{
    Params p = {{QStringLiteral(":k"), kind}};
    if (!(t.untimed && month.isEmpty()))
        p += {{QStringLiteral(":m"), month}, {QStringLiteral(":after"), afterMonth(month)}};
    return p;
}

// The grains counted from the months, each a slice of its own.
const QChar kRolledUp[] = {u'q', u'y'};

// The roll-up of a kind's year, by the grains above: each dimension of each grain a part of
// its own (its delete and its insert), in the order KeptRollUpSql writes them.
struct RollUpPart {
    QChar grain;
    int index = 0;  // among the grain's dimensions
    QChar dim;      // none for a table without dimensions
};

QVector<RollUpPart> rollUpParts(const KeptTable& t)
{
    QVector<RollUpPart> parts;
    for (const QChar grain : kRolledUp) {
        QString dims;
        for (const KeptTriggers& tr : t.triggers)
            for (const KeptBucket& b : tr.buckets)
                if (b.grain == grain && !dims.contains(b.dim)) {
                    parts << RollUpPart{grain, int(dims.size()), b.dim};
                    dims += b.dim;
                }
    }
    return parts;
}

QString rollUpWhere(bool bounded)
{
    return bounded ? QStringLiteral("ywlx=:k and yf >= :y0 and yf < :y1") : QStringLiteral("ywlx=:k and yf >= :y0");
}

Params rollUpParams(const QString& kind, const QString& yearFrom, const QString& until)
{
    Params p = {{QStringLiteral(":k"), kind}, {QStringLiteral(":y0"), yearFrom}};
    if (!until.isNull())
        p += {{QStringLiteral(":y1"), until}};
    return p;
}

// The condition of a table's buckets of the kind (:k) and of one dim (:d, where the table has
// dims) and grain (where it has grains), as its key leads.
QString bucketsOf(const KeptTable& t, QChar grain)
{
    QString where = QStringLiteral("ywlx=:k");
    if (t.key.contains(QLatin1String("dim")))
        where += QStringLiteral(" and dim=:d");
    if (t.key.contains(QLatin1String("grain")))
        where += QStringLiteral(" and grain='%1'").arg(grain);
    return where;
}

Params bucketParams(const KeptTable& t, const QString& kind, QChar dim)
{
    Params p = {{QStringLiteral(":k"), kind}};
    if (t.key.contains(QLatin1String("dim")))
        p += {{QStringLiteral(":d"), QString(dim)}};
    return p;
}

// The buckets (months read, or buckets written) a share of a roll-up or of a month's unit
// holds at most: each share is written and committed in a slice of its own.
qint64 shareRows()
{
    return std::max(g_sliceRows / 4, 1);
}

// Shares of rows keyed from low to high: ranges of the key of one width, as many as rows
// take, no more than the keys.
void setShares(KeptCountProgress& p, qint64 rows, qint64 low, qint64 high)
{
    p.shares = int(std::clamp<qint64>((rows + shareRows() - 1) / shareRows(), 1, high - low + 1));
    p.shareFrom = low;
    p.shareWidth = (high - low) / p.shares + 1;
}

// The share being counted as a condition on key (" and ..."), with its parameters: the first
// share open below and the last open above, so that a key posted meanwhile falls in one.
QString shareRange(const KeptCountProgress& p, const QString& key)
{
    QString condition;
    if (p.share > 0)
        condition += QStringLiteral(" and ") + key + QStringLiteral(" >= :k0");
    if (p.share < p.shares - 1)
        condition += QStringLiteral(" and ") + key + QStringLiteral(" < :k1");
    return condition;
}

Params shareParams(const KeptCountProgress& p)
{
    Params out;
    if (p.share > 0)
        out += {{QStringLiteral(":k0"), p.shareFrom + p.share * p.shareWidth}};
    if (p.share < p.shares - 1)
        out += {{QStringLiteral(":k1"), p.shareFrom + (p.share + 1) * p.shareWidth}};
    return out;
}

// The share being counted of rows divided among the shares, the rest with the last.
qint64 shareOf(qint64 rows, const KeptCountProgress& p)
{
    return rows * (p.share + 1) / p.shares - rows * p.share / p.shares;
}

// The shares a part of a roll-up is counted in, a slice each, so that a large shop's year of
// one dimension (goods by the quarter) is never counted under one hold of the lock: by the
// ranges of its months' keys. A share reads its own keys' months where an index leads to
// them (a server's). Counts the part's months as well.
void rollUpShares(Db& db, const KeptTable& t, const RollUpPart& part, const QString& kind, const QString& yearFrom,
                  const QString& until, KeptCountProgress& p)
{
    const bool keyed = t.key.contains(QLatin1String("k"));
    Query q(db, QStringLiteral("select count(*) as months%1 from %2 where ")
                    .arg(keyed ? QStringLiteral(", min(k) as low, max(k) as high") : QString(), t.table) +
                    bucketsOf(t, u'm') + (until.isNull() ? QStringLiteral(" and yf >= :y0") : QStringLiteral(" and yf >= :y0 and yf < :y1")));
    Params params = bucketParams(t, kind, part.dim) + Params{{QStringLiteral(":y0"), yearFrom}};
    if (!until.isNull())
        params += {{QStringLiteral(":y1"), until}};
    q.bind(params).exec();
    p.shares = 1;
    p.partMonths = q.next() ? q.toInt64(QStringLiteral("months")) : 0;
    if (keyed && p.partMonths > shareRows())
        setShares(p, p.partMonths, q.toInt64(QStringLiteral("low")), q.toInt64(QStringLiteral("high")));
}

// The share being counted of the part of the kind's roll-up from yearFrom up to before until
// (to the end where null), counted anew from its months.
void rollUp(Db& db, const KeptTable& t, const RollUpPart& part, const QString& kind, const QString& yearFrom, const QString& until,
            const KeptCountProgress& p)
{
    const QStringList sql = KeptRollUpSql(db, t.table, part.grain, rollUpWhere(!until.isNull()) + shareRange(p, QStringLiteral("k")));
    const Params params = rollUpParams(kind, yearFrom, until) + shareParams(p);
    for (qsizetype i = 2 * part.index; i < 2 * part.index + 2 && i < sql.size(); ++i)
        db.exec(sql[i], params);
}

// The shares a unit of the month being counted is counted in, a slice each: by the ranges of
// the key its buckets are keyed by, as many as the unit's buckets of the month now take (a
// unit's cost is mostly the buckets it writes; each share reads the month's lines again). A
// unit keyed by none, or of few buckets, is one.
void unitShares(Db& db, const KeptTable& t, const KeptMonthCount& unit, const QString& kind, KeptCountProgress& p)
{
    p.shares = 1;
    if (unit.key.isEmpty())
        return;
    // The unit's delete says which buckets are its own.
    const QString where = unit.remove.mid(unit.remove.indexOf(QLatin1String(" where ")));
    Query q(db, QStringLiteral("select count(*) as n, min(k) as low, max(k) as high from %1").arg(t.table) + where);
    q.bind({{QStringLiteral(":k"), kind}, {QStringLiteral(":m"), p.month}, {QStringLiteral(":after"), afterMonth(p.month)}}).exec();
    if (q.next() && q.toInt64(QStringLiteral("n")) > shareRows())
        setShares(p, q.toInt64(QStringLiteral("n")), q.toInt64(QStringLiteral("low")), q.toInt64(QStringLiteral("high")));
}

// The work of counting a table anew, in lines counted: each unit of a month reads the month's
// lines (KeptMonthCountSql), each part of a year's roll-up its months of its dim, each month
// as much work as kMonthRolledUp lines (measured on the 1,000,000-line benchmark shop). The
// months are those the table holds now; its lines, up to its source's highest key.
qint64 countWork(Db& db, const KeptTable& t)
{
    const qint64 lines = db.scalar(QStringLiteral("select max(ID) from %1").arg(t.source)).toLongLong();
    qint64 work = lines * KeptMonthCountSql(db, t.table, monthLines(t, QStringLiteral("0000-00"))).size();
    const QVector<RollUpPart> parts = rollUpParts(t);
    if (parts.isEmpty())
        return work;
    const QStringList kinds = keptKinds(db, t);
    QHash<QChar, qint64> months;
    for (const RollUpPart& part : parts) {
        if (!months.contains(part.dim)) {
            qint64 n = 0;
            for (const QString& kind : kinds)
                n += db.scalar(QStringLiteral("select count(*) from %1 where ").arg(t.table) + bucketsOf(t, u'm'), bucketParams(t, kind, part.dim))
                         .toLongLong();
            months.insert(part.dim, n);
        }
        work += months.value(part.dim) * kMonthRolledUp;
    }
    return work;
}

// Whether every object that carries the table's rules is this build's (its triggers and, on
// a server, their functions and those they call), and no trigger of another program's acts
// on it or on the rows it counts.
bool rulesCurrent(Db& db, const KeptTable& t)
{
    const QVector<SchemaObject> stale = StaleSchemaObjects(db);
    const QStringList foreign = ForeignTriggerTables(db);
    return std::none_of(stale.cbegin(), stale.cend(), [&db, &t](const SchemaObject& o) { return KeptTablesCarriedBy(db, o).contains(t.table); })
           && !foreign.contains(t.table, Qt::CaseInsensitive) && !foreign.contains(t.source, Qt::CaseInsensitive);
}

// The dims and grains of the kind's buckets (a table without dims: a null dim and the grain),
// each the least past the last along the table's key: a seek a pair, on either engine. (An
// "order by dim, grain limit 1" seeks so on a file, but a server sorts every bucket of the kind
// for it: the rewriting asks for SQLite's nulls first, which the key's index does not give.)
QVector<std::pair<QString, QString>> dimsAndGrains(Db& db, const KeptTable& t, const QString& kind)
{
    QVector<std::pair<QString, QString>> out;
    for (const QString& dim : bucketDims(db, t, kind)) {
        Params p = {{QStringLiteral(":k"), kind}};
        if (!dim.isNull())
            p += {{QStringLiteral(":d"), dim}};
        const QString where = dim.isNull() ? QStringLiteral("ywlx=:k") : QStringLiteral("ywlx=:k and dim=:d");
        for (const QString& grain : valuesAlongKey(db, t.table, QStringLiteral("grain"), where, p))
            out.append({dim, grain});
    }
    return out;
}

// The buckets of a dim or grain the rules in force keep none of (a rule of another build's)
// deleted, kind by kind.
void removeStrayBuckets(Db& db, const KeptTable& t, const QStringList& kinds)
{
    const bool dims = t.key.contains(QLatin1String("dim"));
    if (!t.key.contains(QLatin1String("grain")))
        return;
    QVector<std::pair<QString, QString>> kept;  // as dimsAndGrains gives them
    for (const KeptTriggers& tr : t.triggers)
        for (const KeptBucket& b : tr.buckets)
            kept.append({b.dim.isNull() ? QString() : QString(b.dim), QString(b.grain)});
    for (const QString& kind : kinds)
        for (const auto& [dim, grain] : dimsAndGrains(db, t, kind)) {
            if (kept.contains(std::pair{dim, grain}))
                continue;
            Params p = {{QStringLiteral(":k"), kind}, {QStringLiteral(":g"), grain}};
            if (dims)
                p.append({QStringLiteral(":d"), dim});
            db.exec(QStringLiteral("delete from %1 where ywlx=:k%2 and grain=:g").arg(t.table, dims ? QStringLiteral(" and dim=:d") : QString()), p);
        }
}

}  // namespace

QStringList KeptTablesToCount(Db& db)
{
    QStringList out;
    const QStringList present = db.tableNames();
    const bool building = present.contains(kBuild, Qt::CaseInsensitive);
    for (const KeptTable& t : KeptTables()) {
        if (!present.contains(t.table, Qt::CaseInsensitive))
            continue;
        if (building && db.scalar(QStringLiteral("select 1 from t_kept_totals_build where tbl=:t"), {{QStringLiteral(":t"), t.table}}).isValid())
            continue;
        if (SchemaStateValue(db, KeptStateName(t.table)) != KeptRulesDigest(t.table))
            out << t.table;
    }
    return out;
}

void KeptCountBegin(Db& db, KeptCountProgress& p)
{
    p = {};
    p.begun = true;
    p.tables = KeptTablesToCount(db);
    for (const QString& table : p.tables)
        p.work += countWork(db, KeptTableRules(table));
}

KeptTotalsStep KeptCountSlice(Db& db, KeptCountProgress& p)
{
    RequireTransaction(db, QStringLiteral("按本版规则重算汇总数据"));
    if (!p.begun)
        KeptCountBegin(db, p);
    QElapsedTimer held;
    held.start();
    qint64 budget = 0;
    while (p.table < p.tables.size() && budget < g_sliceRows && !(budget > 0 && held.elapsed() >= kSliceMs)) {
        const KeptTable& t = KeptTableRules(p.tables[p.table]);
        if (p.kinds.isEmpty() && p.kind == 0) {
            p.kinds = keptKinds(db, t);
            p.cursor = p.yearFrom = QStringLiteral("");
            p.month = QString();
            p.lastYear = QString();
            if (p.kinds.isEmpty())
                p.kind = 1;
        }
        if (p.kind >= p.kinds.size()) {
            // Counted by this build's rules, unless another build's triggers came back meanwhile:
            // the next login finds them and counts it again.
            if (rulesCurrent(db, t))
                SetSchemaState(db, KeptStateName(t.table), KeptRulesDigest(t.table));
            ++p.table;
            p.kinds.clear();
            p.kind = 0;
            continue;
        }
        const QString& kind = p.kinds[p.kind];
        if (p.month.isNull()) {
            // The rows of no business time first, where the table keeps them, then month by
            // month; the month after a year is found once for all the slices of its roll-up.
            if (!p.nextKnown) {
                if (p.cursor.isEmpty() && p.lastYear.isNull() && p.yearFrom.isEmpty()) {
                    // A kind at a time: reading a kind's dims and grains along the key takes a
                    // while where it has many buckets.
                    removeStrayBuckets(db, t, {kind});
                    p.dims = bucketDims(db, t, kind);
                }
                p.next = t.untimed && p.cursor.isEmpty() && p.lastYear.isNull() && p.yearFrom.isEmpty()
                             ? QStringLiteral("")
                             : nextMonth(db, t, kind, p.dims, p.cursor);
                p.nextKnown = true;
            }
            const QString month = p.next;
            // A year's months are counted once the next month is of another year (or none is
            // left): its quarters and years follow, each dimension of a grain, a large one in
            // shares; past the last month, those of no month go too.
            if (month.isNull() || (!p.lastYear.isNull() && month.left(4) != p.lastYear)) {
                const QString until = month.isNull() || p.lastYear.isNull() ? QString() : afterMonth(p.lastYear);
                const QVector<RollUpPart> parts = rollUpParts(t);
                if (p.rolled < parts.size()) {
                    if (p.shares == 0)
                        rollUpShares(db, t, parts[p.rolled], kind, p.yearFrom, until, p);
                    // A part in shares is a share a slice; smaller parts go as many a slice as
                    // the budget takes, as the months' units do.
                    if (p.shares > 1 && budget > 0)
                        break;
                    rollUp(db, t, parts[p.rolled], kind, p.yearFrom, until, p);
                    const qint64 rolled = shareOf(p.partMonths, p) * kMonthRolledUp;
                    p.worked += rolled;
                    budget = p.shares > 1 ? g_sliceRows : budget + std::max<qint64>(rolled, 1);
                    if (++p.share < p.shares)
                        continue;
                    p.share = 0;
                    p.shares = 0;
                    if (++p.rolled < parts.size())
                        continue;
                }
                p.rolled = 0;
                p.lastYear = QString();
                if (month.isNull()) {
                    ++p.kind;
                    p.cursor = p.yearFrom = QStringLiteral("");
                    p.nextKnown = false;
                } else {
                    p.yearFrom = until;
                }
                continue;
            }
            p.nextKnown = false;
            p.month = month;
            p.unit = 0;
            p.monthLines = db.scalar(QStringLiteral("select count(*) from %1 where ").arg(t.source) + monthLines(t, month),
                                     monthParams(t, kind, month))
                               .toLongLong();
        }
        const QVector<KeptMonthCount> units = KeptMonthCountSql(db, t.table, monthLines(t, p.month));
        if (p.unit < units.size()) {
            if (p.shares == 0)
                unitShares(db, t, units[p.unit], kind, p);
            // A unit in shares is a share a slice.
            if (p.shares > 1 && budget > 0)
                break;
            // The share's buckets, and its lines by the key their buckets take.
            const QString lines = monthLines(t, p.month) + shareRange(p, QStringLiteral("coalesce(%1, -2147483648)").arg(units[p.unit].key));
            const KeptMonthCount u = p.shares > 1 ? KeptMonthCountSql(db, t.table, lines)[p.unit] : units[p.unit];
            db.exec(u.remove + shareRange(p, QStringLiteral("k")),
                    Params{{QStringLiteral(":k"), kind}, {QStringLiteral(":m"), p.month}, {QStringLiteral(":after"), afterMonth(p.month)}} +
                        shareParams(p));
            for (const QString& sql : u.add)
                db.exec(sql, monthParams(t, kind, p.month) + shareParams(p));
            const qint64 shareLines = shareOf(p.monthLines, p);
            p.worked += shareLines;
            budget = p.shares > 1 ? g_sliceRows : budget + std::max<qint64>(shareLines, 1);
            if (++p.share >= p.shares) {
                p.share = 0;
                p.shares = 0;
                ++p.unit;
            }
        }
        if (p.unit >= units.size()) {
            p.lastYear = p.month.left(4);
            p.cursor = afterMonth(p.month);
            p.month = QString();
        }
    }
    if (p.table >= p.tables.size()) {
        QStringList titles;
        for (const QString& table : p.tables)
            titles << titleOf(table);
        p = {};
        return {true, !titles.isEmpty(), 100,
                titles.isEmpty() ? QString() : QStringLiteral("汇总数据已按本版的规则重算：%1").arg(titles.join(QStringLiteral("、")))};
    }
    return {false, true, int(std::min<qint64>(p.worked * 100 / std::max<qint64>(p.work, 1), 99)), {}};
}

}  // namespace syt
