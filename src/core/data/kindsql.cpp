/*
 * Holds the business kinds in one static table and writes SQL from it. KindTable builds table()
 * once, and every list function filters it through kindsWhere, so each list keeps the table's
 * order. QuotedKinds turns such a list into SQL literals. SchemaScript reads a resource, lets the
 * test hook edit its text, then fills it in through WithSchemaState, WithKeptTriggers, WithKinds
 * and WithWriterGuard, innermost first. WithKinds expands its three placeholders through
 * ScriptWith, which copies the text between matches and splices in what its callback writes for
 * each one.
 */
#include "core/data/kindsql.h"

#include "core/data/db.h"
#include "core/data/keptsql.h"
#include "core/data/schemastate.h"
#include "core/data/schematext.h"
#include "core/data/writerguard.h"

#include <QFile>
#include <QRegularExpression>

#include <utility>

namespace syt {

namespace {

QVector<KindRow> table()
{
    // Named once, since the receipt's statement is its own ywlx and opening_stock is listed under
    // the same kind.
    const QString purchase = QStringLiteral("购进入库");
    // A row with empty buckets is in no KindsWithBuckets list, and one with an empty statement
    // stays out of the statement lists; a statement other than the row's ywlx makes
    // statementListedAs rename it.
    return {
        {.name = QStringLiteral("purchase_receipt"), .ywlx = purchase, .buckets = QStringLiteral("gcj"), .statement = purchase},
        {.name = QStringLiteral("purchase_return"), .ywlx = QStringLiteral("购进退货"), .buckets = QStringLiteral("gcj"),
         .statement = QStringLiteral("购进退货")},
        // Listed as a purchase receipt.
        {.name = QStringLiteral("opening_stock"), .ywlx = QStringLiteral("期初入库"), .statement = purchase},
        {.name = QStringLiteral("retail_sale"), .ywlx = QStringLiteral("零售出库"), .buckets = QStringLiteral("gudx"), .takings = true},
        {.name = QStringLiteral("retail_return"), .ywlx = QStringLiteral("零售退回"), .buckets = QStringLiteral("gudx"), .takings = true},
        {.name = QStringLiteral("sales_delivery"), .ywlx = QStringLiteral("销售出库"), .buckets = QStringLiteral("gcjd"),
         .statement = QStringLiteral("销售出库"), .receivable = true},
        {.name = QStringLiteral("sales_return"), .ywlx = QStringLiteral("销售退回"), .buckets = QStringLiteral("gcjd"),
         .statement = QStringLiteral("销售退回"), .receivable = true, .turnsMargin = true},
        {.name = QStringLiteral("stock_surplus"), .ywlx = QStringLiteral("库存报溢")},
        {.name = QStringLiteral("stock_count"), .ywlx = QStringLiteral("盘点盈亏")},
        {.name = QStringLiteral("other_in"), .ywlx = QStringLiteral("异动入库"), .statement = QStringLiteral("异动入库")},
        {.name = QStringLiteral("other_out"), .ywlx = QStringLiteral("异动出库"), .statement = QStringLiteral("异动出库")},
        {.name = QStringLiteral("transfer_in"), .ywlx = QStringLiteral("异动移入")},
        {.name = QStringLiteral("transfer_out"), .ywlx = QStringLiteral("异动移出")},
        {.name = QStringLiteral("purchase_order"), .ywlx = QStringLiteral("采购订单")},
        {.name = QStringLiteral("sales_order"), .ywlx = QStringLiteral("销售订单")},
        // Only the goods summaries add it up; the partner statements leave it out.
        {.name = QStringLiteral("price_adjustment"), .ywlx = QStringLiteral("购进调价"), .buckets = QStringLiteral("g")},
    };
}

// Gives the ywlx of each row that keep accepts, in KindTable's order; a row that none accepts adds
// nothing, so the list may be empty.
template <class Keep>
QStringList kindsWhere(Keep keep)
{
    QStringList out;
    for (const KindRow& k : KindTable())
        if (keep(k))
            out << k.ywlx;
    return out;
}

// The kinds a placeholder's list names.
QStringList listNamed(const QString& list)
{
    if (list == QLatin1String("takings"))
        return TakingsKindNames();
    if (list == QLatin1String("statement"))
        return StatementHeaderKindNames();
    // A receivable flag counts only on a statement kind; a receivable row without a statement is
    // left out.
    if (list == QLatin1String("receivable"))
        return kindsWhere([](const KindRow& k) { return !k.statement.isEmpty() && k.receivable; });
    if (list == QLatin1String("turned"))
        return kindsWhere([](const KindRow& k) { return k.turnsMargin; });
    // Only a word made wholly of dim letters, such as "gcj", reaches KindsWithBuckets; any other
    // name throws, so a misspelt placeholder stops the script instead of writing an empty list.
    static const QRegularExpression dims(QStringLiteral("^[gcjuxd]+$"));
    if (dims.match(list).hasMatch())
        return KindsWithBuckets(list);
    throw DbError(QStringLiteral("数据库结构脚本中的业务类型列表无法识别: %1").arg(list));
}

// The case that names each statement kind listed as another as that kind.
QString statementListedAs()
{
    // Starts from h.ywlx and wraps it once per renamed kind, the later row outside: with
    // opening_stock the only one, it gives "case when h.ywlx = <opening_stock's ywlx> then
    // <purchase_receipt's> else h.ywlx end".
    QString out = QStringLiteral("h.ywlx");
    for (const KindRow& k : KindTable())
        if (!k.statement.isEmpty() && k.statement != k.ywlx)
            out = QStringLiteral("case when h.ywlx = %1 then %2 else %3 end").arg(QuotedKinds({k.ywlx}), QuotedKinds({k.statement}), out);
    return out;
}

QString pageIndexes()
{
    // One partial index per kind, named after its row's name, so names must differ between rows;
    // they are joined by newlines, so the one placeholder line becomes as many statements.
    QStringList out;
    for (const KindRow& k : KindTable())
        out << QStringLiteral("create index ix_page_lines_%1 on t_bill_detail(fsrq nulls first, id nulls first) "
                              "include (total, amount, price, goodsid, companyid, jbrid) where ywlx = %2;")
                   .arg(k.name, QuotedKinds({k.ywlx}));
    return out.join(u'\n');
}

}  // namespace

const QVector<KindRow>& KindTable()
{
    // Function-local static: table() runs on the first call only, and every caller shares the same
    // vector.
    static const QVector<KindRow> kinds = table();
    return kinds;
}

const KindRow& KindRowNamed(const QString& name)
{
    // Linear search; with two rows of a name the first would win.
    for (const KindRow& k : KindTable())
        if (k.name == name)
            return k;
    throw DbError(QStringLiteral("没有业务类型 %1").arg(name));
}

QStringList KindsWithBuckets(const QString& dims)
{
    return kindsWhere([&dims](const KindRow& k) {
        // A kind is kept when any letter of dims is among its buckets; an empty dims keeps none.
        for (const QChar d : dims)
            if (k.buckets.contains(d))
                return true;
        return false;
    });
}

QStringList TakingsKindNames()
{
    return kindsWhere([](const KindRow& k) { return k.takings; });
}

QStringList StatementHeaderKindNames()
{
    return kindsWhere([](const KindRow& k) { return !k.statement.isEmpty(); });
}

QString QuotedKinds(const QStringList& kinds)
{
    QStringList quoted;
    for (const QString& k : kinds)
        quoted << u'\'' + QString(k).replace(u'\'', QStringLiteral("''")) + u'\'';
    return quoted.join(u',');
}

namespace {
SchemaSourceHook g_sourceHook;
}  // namespace

SchemaSourceHook SetSchemaSourceHook(SchemaSourceHook hook)
{
    // The previous hook is handed back so a scoped caller can put it back; SchemaTextsChanged
    // follows so texts written from the old sources are written anew.
    SchemaSourceHook previous = std::exchange(g_sourceHook, std::move(hook));
    SchemaTextsChanged();
    return previous;
}

QString SchemaScript(const QString& resource, Engine engine)
{
    QFile f(resource);
    if (!f.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("缺少数据库结构脚本"));
    QString text = QString::fromUtf8(f.readAll());
    // The hook edits the raw text before any placeholder is filled, so what it changes is expanded
    // like the build's own.
    if (g_sourceHook)
        g_sourceHook(resource, text);
    return WithWriterGuard(WithKinds(WithKeptTriggers(WithSchemaState(text), engine)));
}

QString ScriptWith(const QString& script, const QRegularExpression& placeholder,
                   const std::function<QString(const QRegularExpressionMatch&)>& with)
{
    QString out;
    qsizetype at = 0;
    for (auto it = placeholder.globalMatch(script); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Copies the text from the end of the last match up to this one, then appends the
        // replacement.
        out += QStringView(script).mid(at, m.capturedStart() - at);
        out += with(m);
        at = m.capturedEnd();
    }
    // The rest after the last match, or the whole script when nothing matched.
    return out + script.mid(at);
}

QString WithKinds(const QString& script)
{
    // MultilineOption makes ^ and $ match at each line, so the page-index line is replaced only
    // where it stands alone; the other two match anywhere in a line.
    static const QRegularExpression placeholder(QStringLiteral("\\{kinds:(\\w+)\\}|\\{statement-listed-as\\}|^-- \\{page indexes of the kinds\\}$"),
                                                QRegularExpression::MultilineOption);
    return ScriptWith(script, placeholder, [](const QRegularExpressionMatch& m) {
        // Group 1 is captured only for "{kinds:<list>}".
        if (!m.captured(1).isEmpty())
            return QuotedKinds(listNamed(m.captured(1)));
        // Of the other two matches only "{statement-listed-as}" begins with a brace.
        return m.captured(0).startsWith(u'{') ? statementListedAs() : pageIndexes();
    });
}

}  // namespace syt
