#include "core/reports/goods_reports.h"

#include "core/data/billsums.h"
#include "core/documents/doc_register.h"
#include "core/posting/kinds.h"
#include "core/reports/trade_statements.h"
#include "core/util/numbers.h"
#include "core/util/search.h"

namespace syt::reports {

namespace {

const QString kPeriod = QStringLiteral("(fsrq between :a and :b)");

// What the line query and goods tracking show and print of t_detail: the grid's columns.
// ID keeps the lines apart where every shown column is equal, so that pages never overlap.
const QString kEveryLine = QStringLiteral(
    "select ID, bseqid, ywlx, goodsid, company, cc, unit, spec, jj, color, price, total, amount, companyinfo, "
    "store, name, fsrq, bz from t_detail");
const QString kLineSelect = kEveryLine + QStringLiteral(" where ");

// The lines' own columns of what they show, with the partner's key: where a page is ordered
// and narrowed by these, its keys are read from the lines alone.
const QStringList kLineKeyColumns = {QStringLiteral("ID"),    QStringLiteral("bseqid"), QStringLiteral("ywlx"),
                                     QStringLiteral("goodsid"), QStringLiteral("price"), QStringLiteral("total"),
                                     QStringLiteral("amount"), QStringLiteral("store"), QStringLiteral("fsrq"),
                                     QStringLiteral("companyid")};
const QString kEveryLineKey = QStringLiteral("select ") + kLineKeyColumns.join(QStringLiteral(", ")) +
                              QStringLiteral(" from t_bill_detail");
const QString kLineKeys = kEveryLineKey + QStringLiteral(" where ");

// A statement of lines whose conditions name only the lines' own columns: its keys from them.
ReportStatement withLineKeys(ReportStatement st, const QString& conditions)
{
    st.keysSql = kLineKeys + conditions;
    st.keyColumns = kLineKeyColumns;
    return st;
}

// The figures the line query's footer and goods tracking's kinds sum, from the lines alone.
const QString kLineFigures = QStringLiteral("select ywlx, total, amount from t_bill_detail");
const QString kLineTotals = kLineFigures + QStringLiteral(" where ");

// The lines' figures in whole cents as the line lists show them ("0.00", lineColumns), as
// t_kind_sums keeps them, and the kept sums of such rows as figures: the footer and the kinds'
// sums are then the sums of the rows on screen.
const QString kLineCents = QStringLiteral("select ywlx, 1 as n, shown(total, 2) as total, shown(amount, 2) as amount from t_bill_detail");
const QString kFromCents = QStringLiteral("sum(total) / 1e2 as total, sum(amount) / 1e2 as amount");

// The goods' columns of t_detail a search can name.
const QStringList kGoodsColumns = {QStringLiteral("pym"), QStringLiteral("tm"),    QStringLiteral("zbtm"),
                                   QStringLiteral("color"), QStringLiteral("jj"), QStringLiteral("cc"),
                                   QStringLiteral("company")};

// The same figures with the one column of t_detail a search names: the lines alone, or the
// lines with the one record (goods, partner, handler) that holds the column. Each of
// t_detail's joins matches one record by its key, so the lines and their figures are the
// view's.
QString lineTotals(const QString& searched)
{
    static const QStringList lineColumns = {QStringLiteral("goodsid"), QStringLiteral("bseqid"), QStringLiteral("store")};
    if (searched.isEmpty() || lineColumns.contains(searched))
        return kLineTotals;
    const QString lines = QStringLiteral("select d.ywlx, d.total, d.amount, d.fsrq, d.goodsid, d.bseqid, d.store, ");
    QString source;
    if (kGoodsColumns.contains(searched))
        source = lines + QStringLiteral("g.") + searched +
                 QStringLiteral(" from t_bill_detail d left join t_goods_info g on g.goodsid = d.goodsid");
    else if (searched == QLatin1String("companyinfo"))
        source = lines + QStringLiteral("c.companyinfo from t_bill_detail d left join t_company_info c on c.companyid = d.companyid");
    else if (searched == QLatin1String("name"))
        source = lines + QStringLiteral("j.name from t_bill_detail d left join t_user_info j on j.userid = d.jbrid");
    else
        return QStringLiteral("select ywlx, total, amount from t_detail where ");
    return QStringLiteral("select ywlx, total, amount from (") + source + QStringLiteral(") l where ");
}

// The lines of a period in the ticked kinds, with their count and sums from the kinds'
// monthly totals (t_kind_sums) over the whole months of the period and from the lines of the
// days before and after them, so that a month or a year of lines is counted without reading
// them. A line without a kind is in no monthly total: those of the whole months come from the
// lines where no kind is ticked.
ReportStatement linesOfPeriod(const Period& period, const Condition& kinds)
{
    ReportStatement st = withLineKeys({kLineSelect + kPeriod + kinds.sql, PeriodParams(period), true,
                                       kLineTotals + kPeriod + kinds.sql},
                                      kPeriod + kinds.sql);
    st.params += kinds.params;
    // One kind sorted by amount: where the period holds at least a 64th of the kind's
    // lines by its months' totals, a page walks the kind's index by amount and checks the day
    // there ("fsrq || ''" keeps the day's indexes out of it), instead of sorting every line of
    // the period; where the shop has that index yet (a file's login may leave it for later).
    if (kinds.params.size() == 1) {
        st.walkField = QStringLiteral("amount");
        st.walkIndex = QStringLiteral("ix_page_kind_amount");
        st.walkKeysSql = kLineKeys + QStringLiteral("(fsrq || '' between :a and :b)") + kinds.sql;
        st.walkWhen = QStringLiteral("select case when 64 * (select coalesce(sum(n), 0) from t_kind_sums "
                                     "where yf between :syt_w1 and :syt_w2") +
                      kinds.sql + QStringLiteral(") >= (select coalesce(sum(n), 0) from t_kind_sums where ywlx is not null") + kinds.sql +
                      QStringLiteral(") then 1 else 0 end");
        st.walkParams = kinds.params;
        st.walkParams += {{QStringLiteral(":syt_w1"), period.start.date().toString(QStringLiteral("yyyy-MM"))},
                          {QStringLiteral(":syt_w2"), period.end.date().toString(QStringLiteral("yyyy-MM"))}};
    }
    const BucketSplit split = SplitIntoBuckets(period.start, period.end);
    const QString month = QStringLiteral("yyyy-MM");
    const bool wholeMonths = !split.months.isEmpty() || split.years.has_value();
    QString parts =
        QStringLiteral("select ywlx, n, total, amount from t_kind_sums where yf between :syt_m1 and :syt_m2") + kinds.sql +
        QStringLiteral(" union all ") + kLineCents + QStringLiteral(" where (fsrq between :a and :syt_le)") + kinds.sql +
        QStringLiteral(" union all ") + kLineCents + QStringLiteral(" where (fsrq between :syt_ls and :b)") + kinds.sql;
    // With a kind ticked, a kind's index would be read for lines without one.
    if (kinds.sql.isEmpty())
        parts += QStringLiteral(" union all ") + kLineCents + QStringLiteral(" where ywlx is null and fsrq > :syt_le and fsrq < :syt_ls");
    st.keptGroupsSql = QStringLiteral("select ywlx as syt_group, sum(n) as syt_rows, ") + kFromCents + QStringLiteral(" from (") +
                       parts + QStringLiteral(") k group by ywlx");
    st.keptTotalsSql = QStringLiteral("select coalesce(sum(n), 0) as syt_rows, ") + kFromCents + QStringLiteral(" from (") +
                       parts + QStringLiteral(") k");
    st.keptTable = QStringLiteral("t_kind_sums");
    // Without a whole month the lines of the period are all read, and no monthly total.
    st.keptParams = {{QStringLiteral(":syt_m1"), wholeMonths ? split.linesEnd.date().addDays(1).toString(month)
                                                             : QStringLiteral("9999-12")},
                     {QStringLiteral(":syt_m2"), wholeMonths ? split.linesStart.date().addDays(-1).toString(month)
                                                             : QStringLiteral("0000-01")},
                     {QStringLiteral(":syt_le"), split.linesEnd},
                     {QStringLiteral(":syt_ls"), split.linesStart}};
    return st;
}

// 1 when every line's goods has a value in column (a goods column): none is without a goods,
// has one that is gone (its code below the lowest, above the highest or between two codes),
// or has one whose column is empty. It reads the goods' codes (their gaps only where the codes
// have any) and looks those up in the lines' index, never the lines one by one.
QString everyLineHasGoodsWith(const QString& column)
{
    return QStringLiteral(
               "select case when exists(select 1 from t_bill_detail where goodsid is null) "
               "or (select min(goodsid) from t_bill_detail) < (select min(goodsid) from t_goods_info) "
               "or (select max(goodsid) from t_bill_detail) > (select max(goodsid) from t_goods_info) "
               "or exists(select 1 from t_goods_info g where g.%1 is null "
               "and exists(select 1 from t_bill_detail d where d.goodsid = g.goodsid)) "
               "or ((select count(*) from t_goods_info) < (select max(goodsid) - min(goodsid) + 1 from t_goods_info) "
               "and exists(select 1 from (select goodsid as lo, lead(goodsid) over (order by goodsid) as hi from t_goods_info) s "
               "where s.hi > s.lo + 1 and exists(select 1 from t_bill_detail d where d.goodsid > s.lo and d.goodsid < s.hi))) "
               "or (exists(select 1 from t_bill_detail) and not exists(select 1 from t_goods_info)) then 0 else 1 end")
        .arg(column);
}

QVector<ReportColumn> lineColumns()
{
    QVector<ReportColumn> c = {
        {QStringLiteral("流水号"), QStringLiteral("bseqid"), 60},
        {QStringLiteral("业务类型"), QStringLiteral("ywlx"), 70},
    };
    c += GoodsColumns();
    c += {
        MoneyColumn(QStringLiteral("价格"), QStringLiteral("price"), 70),
        MoneyColumn(QStringLiteral("数量"), QStringLiteral("total"), 70),
        MoneyColumn(QStringLiteral("金额"), QStringLiteral("amount")),
        {QStringLiteral("往来单位"), QStringLiteral("companyinfo"), 120},
        {QStringLiteral("仓库"), QStringLiteral("store"), 70},
        {QStringLiteral("经办人"), QStringLiteral("name"), 60},
        {QStringLiteral("生效时间"), QStringLiteral("fsrq"), 130},
        {QStringLiteral("备注"), QStringLiteral("bz"), 120},
    };
    return c;
}

SearchKey textKey(const char* caption, const char* column)
{
    return {QString::fromUtf8(caption), QString::fromLatin1(column)};
}

SearchKey integerKey(const char* caption, const char* column)
{
    return {QString::fromUtf8(caption), QString::fromLatin1(column), true};
}

bool isGoodsKey(const SearchKey& k)
{
    return k.column == QLatin1String("goodsid");
}

// The query of the line query and goods tracking: the period, the search key and the ticked
// kinds. An integer key with an empty text searches nothing in fuzzy mode and matches no
// row in exact mode (goods tracking); the line query's goods code with an empty text
// searches nothing in either mode.
ReportStatement lineQuery(const ReportDef& def, const ReportRequest& r, bool emptyGoodsCodeMatchesAll)
{
    if (r.search.key < 0 || r.search.key >= def.searchKeys.size())
        return {QString(), {}, false};  // a typed search key names no column
    const SearchKey& key = def.searchKeys[r.search.key];
    Condition search;
    if (!(emptyGoodsCodeMatchesAll && isGoodsKey(key) && r.search.text.trimmed().isEmpty()))
        search = SearchCondition(key, r.search.match, r.search.text);
    const Condition kinds = KindCondition(r.extra.value(KindsExtra()).toList());
    if (search.sql.isEmpty())
        return linesOfPeriod(r.period, kinds);
    ReportStatement st{kLineSelect + kPeriod + search.sql + kinds.sql, PeriodParams(r.period)};
    st.params += search.params;
    st.params += kinds.params;
    // The count and the sums need no more of the view than the searched column.
    st.totalsSql = lineTotals(key.column) + kPeriod + search.sql + kinds.sql;
    if (kLineKeyColumns.contains(key.column))
        st = withLineKeys(st, kPeriod + search.sql + kinds.sql);
    // Nothing typed leaves out the lines whose goods has no value in the column: in a shop
    // where every line's goods has one, none, and the lines are read as without a search.
    if (SearchesEveryValue(key, r.search.match, r.search.text) && kGoodsColumns.contains(key.column)) {
        st.plain = std::make_shared<const ReportStatement>(linesOfPeriod(r.period, kinds));
        st.plainWhen = everyLineHasGoodsWith(key.column);
    }
    return st;
}

ReportStatement billDetailStatement(const ReportRequest& r)
{
    if (r.trigger != Trigger::Open)
        return lineQuery(BillDetailDef(), r, true);
    switch (BillDetailMode(r.open.mode)) {
    case BillDetailMode::Menu:
        return linesOfPeriod(r.period, {});
    case BillDetailMode::FromRegister:
        // Every line of the one document, whatever its date.
        return withLineKeys({kLineSelect + QStringLiteral("bseqid=:a"), {{QStringLiteral(":a"), r.open.key.toInt()}}, true,
                             kLineTotals + QStringLiteral("bseqid=:a")},
                            QStringLiteral("bseqid=:a"));
    default:
        return {QString(), {}, false};
    }
}

ReportStatement kcfbStatement(const ReportRequest& r)
{
    if (r.trigger != Trigger::Open)
        return lineQuery(KcfbDef(), r, false);
    switch (GoodsTrackingMode(r.open.mode)) {
    case GoodsTrackingMode::StockList:
    case GoodsTrackingMode::Jxc:
        // Every line of the goods since the data began.
        return withLineKeys({kLineSelect + QStringLiteral("goodsid=:a"), {{QStringLiteral(":a"), r.open.key.toInt()}}, true,
                             kLineTotals + QStringLiteral("goodsid=:a")},
                            QStringLiteral("goodsid=:a"));
    case GoodsTrackingMode::Menu: {
        // Every posted line of the shop, whatever the period bar shows; the kinds' counts and
        // sums from their monthly totals, a line without a kind from the lines.
        ReportStatement st{kEveryLine, {}, true, kLineFigures};
        st.keysSql = kEveryLineKey;
        st.keyColumns = kLineKeyColumns;
        st.keptGroupsSql = QStringLiteral("select ywlx as syt_group, sum(n) as syt_rows, ") + kFromCents +
                           QStringLiteral(" from (select ywlx, n, total, amount from t_kind_sums union all ") + kLineCents +
                           QStringLiteral(" where ywlx is null) k group by ywlx");
        st.keptTable = QStringLiteral("t_kind_sums");
        return st;
    }
    case GoodsTrackingMode::CustomerSales: {
        const QString lines = QStringLiteral("companyid=:c and ") + kPeriod +
                              QStringLiteral(" and (") +
                              posting::YwlxIn(posting::KindsOf(posting::Trade::Retail) + posting::KindsOf(posting::Trade::Sales)) +
                              QLatin1Char(')');
        ReportStatement st = withLineKeys({kLineSelect + lines, PeriodParams(r.period), true, kLineTotals + lines}, lines);
        st.params.append({QStringLiteral(":c"), r.open.key.toInt()});
        return st;
    }
    default:
        return {QString(), {}, false};
    }
}

ReportStatement jxcStatement(const ReportRequest& r)
{
    const ReportDef& def = JxcDef();
    ReportStatement st{QStringLiteral("select * from t_jxc_detail"), {}};
    // The count and the sums read the rows in any order: without the sort, SQLite adds them
    // up as it reads instead of listing every row first.
    const auto ordered = [](ReportStatement s) {
        s.totalsSql = s.sql;
        s.unorderedSql = s.sql;
        s.sql += QStringLiteral(" order by goodsid");
        return s;
    };
    if (r.trigger == Trigger::Open)
        return ordered(st);
    if (r.search.key < 0 || r.search.key >= def.searchKeys.size())
        return {QString(), {}, false};
    const Condition search = SearchCondition(def.searchKeys[r.search.key], r.search.match, r.search.text, QStringLiteral(":a"));
    QString where;
    if (r.trigger == Trigger::ClassClick) {
        where = ClassCondition(ClassTreeKind::Goods, QStringLiteral("class"));
        st.params.append({QStringLiteral(":cls"), r.className});
    }
    // The search condition starts with " and "; alone it becomes the where clause.
    where += where.isEmpty() ? search.sql.mid(5) : search.sql;
    if (!where.isEmpty())
        st.sql += QStringLiteral(" where ") + where;
    st.params += search.params;
    return ordered(st);
}

ReportStatement goodsPriceStatement(const ReportRequest& r)
{
    const ReportDef& def = GoodsPriceDetailDef();
    ReportStatement st{QStringLiteral("select * from t_goods_price_detail"), {}};
    if (r.trigger == Trigger::Open)
        return st;
    if (r.search.key < 0 || r.search.key >= def.searchKeys.size())
        return {QString(), {}, false};
    const SearchKey& key = def.searchKeys[r.search.key];
    const QString t = ExactSearchText(r.search.text.trimmed());
    const QString strategy = r.extra.value(StrategyExtra()).toString().trimmed();
    QStringList conditions;
    if (isGoodsKey(key) && t.isEmpty()) {
        // Fuzzy: every goods; exact: none.
        if (r.search.match == MatchMode::Exact)
            conditions << QStringLiteral("goodsid=0");
    } else if (r.search.match == MatchMode::Fuzzy) {
        // The goods code, too, is matched as text: "12" finds 112 and 120.
        const QString column = isGoodsKey(key) ? QStringLiteral("cast(") + key.column + QStringLiteral(" as text)") : key.column;
        conditions << LikeSql(column, QStringLiteral(":c"));
        st.params.append({QStringLiteral(":c"), ContainsPattern(t)});
    } else {
        conditions << key.column + QStringLiteral("=:c");
        st.params.append({QStringLiteral(":c"), isGoodsKey(key) ? CodeValue(t) : QVariant(t)});
    }
    if (!strategy.isEmpty()) {
        conditions << QStringLiteral("jgcl=:a");
        st.params.append({QStringLiteral(":a"), strategy});
    }
    if (!conditions.isEmpty())
        st.sql += QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
    return st;
}

}  // namespace

const QVector<KindBox>& KindBoxes()
{
    // The register carries the same boxes; the panel places them in two rows, a kind above
    // its counterpart: the place of cxchckbxN is kPlaces[N - 1] (row, column). A box the
    // panel has no place for goes to a third row.
    static const int kPlaces[16][2] = {{1, 1}, {2, 1}, {1, 8}, {1, 3}, {2, 3}, {2, 4}, {1, 4}, {1, 2},
                                       {2, 2}, {1, 5}, {2, 5}, {1, 6}, {2, 6}, {1, 7}, {2, 7}, {2, 8}};
    static const QVector<KindBox> boxes = [] {
        QVector<KindBox> out;
        int extra = 0;
        for (const documents::RegisterKindBox& b : documents::RegisterKindBoxes()) {
            const int n = b.name.mid(8).toInt();  // "cxchckbx12" -> 12
            if (n >= 1 && n <= 16)
                out.push_back({b.name, b.caption, kPlaces[n - 1][0], kPlaces[n - 1][1], b.ywlx});
            else
                out.push_back({b.name, b.caption, 3, ++extra, b.ywlx});
        }
        return out;
    }();
    return boxes;
}

QString KindsExtra()
{
    return QStringLiteral("kinds");
}

Condition KindCondition(const QVariantList& ticked)
{
    const QVector<KindBox>& boxes = KindBoxes();
    QStringList parts;
    Condition c;
    for (int i = 0; i < boxes.size(); ++i) {
        bool on = false;
        for (const QVariant& v : ticked)
            on = on || v.toInt() == i;
        if (!on)
            continue;
        const QString p = QStringLiteral(":k%1").arg(i);
        parts << QStringLiteral("ywlx=") + p;
        c.params.append({p, boxes[i].ywlx});
    }
    if (!parts.isEmpty())
        c.sql = QStringLiteral(" and (") + parts.join(QStringLiteral(" or ")) + QStringLiteral(")");
    return c;
}

QString LineQueryWaitText(MatchMode mode)
{
    return mode == MatchMode::Fuzzy ? QStringLiteral("正在模糊查询,请稍候...") : QStringLiteral("正在精确查询,请稍候...");
}

QString StockFormulaText()
{
    return QStringLiteral("当前库存=期初入库+购进入库-购进退货-销售出库+销售退货-零售出库+零售退回+库存报溢+库存盘点+异动入库+"
                          "异动出库");
}

QString StrategyExtra()
{
    return QStringLiteral("jgcl");
}

QStringList PriceStrategyNames(Db& db)
{
    QStringList names;
    Query q(db, QStringLiteral("select jgcl from t_price_cl order by jgclid"));
    q.exec();
    while (q.next())
        names << q.str(QStringLiteral("jgcl"));
    return names;
}

std::optional<QString> MarginRateMessage(MarginButton kind, int rows, double marginSum, double amountSum)
{
    // An amount sum shown as 0.00 is none: sales and their returns cancel to a binary trace.
    if (rows <= 0 || Round2(amountSum) == 0)
        return std::nullopt;
    const bool retail = kind == MarginButton::Retail;
    const QString twoReturns = QStringLiteral("\n\n");  // a blank line between the lines
    const double rate = marginSum / amountSum * 100;
    return (retail ? QStringLiteral("当前零售总毛利统计：") : QStringLiteral("当前销售总毛利统计：")) +
           FormatFloat(QStringLiteral("0.00"), marginSum) + twoReturns +
           (retail ? QStringLiteral("当前零售总金额统计：") : QStringLiteral("当前销售总金额统计：")) +
           FormatFloat(QStringLiteral("0.00"), amountSum) + twoReturns +
           (retail ? QStringLiteral("当前零售总毛利率统计：") : QStringLiteral("当前销售总毛利率统计：")) +
           QString::number(rate, 'f', 2) + QStringLiteral("%");
}

const ReportDef& BillDetailDef()
{
    static const ReportDef def = [] {
        ReportDef d;
        d.screen = QStringLiteral("Tt_bill_detail");
        d.title = QStringLiteral("单据明细");
        d.right = QStringLiteral("单据明细");
        d.kind = ReportKind::Detail;
        d.templateName = QStringLiteral("单据明细");
        d.searchKeys = {
            textKey("按[拼音码]", "pym"),        integerKey("按[代号]", "goodsid"), integerKey("按[流水号]", "bseqid"),
            textKey("按[往来单位]", "companyinfo"), textKey("按[仓库]", "store"),     textKey("按[经办人]", "name"),
            textKey("按[条码]", "tm"),           textKey("按[自编码]", "zbtm"),     textKey("按[等级]", "color"),
            textKey("按[色号]", "jj"),           textKey("按[规格型号]", "cc"),     textKey("按[品牌品名]", "company"),
        };
        d.searchLabel = QStringLiteral("查询方式:");
        d.searchIniKey = QStringLiteral("BILLDETAILCHAXUN");
        d.writeFirstKeyBack = true;
        d.periodFromOpener = {int(BillDetailMode::FromRegister)};
        d.columns = lineColumns();
        d.footer = FooterSums({"total", "amount"});
        // A month of every kind is tens of thousands of lines: a page at a time, by time.
        d.paged = true;
        d.pageOrder = QStringLiteral("fsrq, ID");
        d.statement = billDetailStatement;
        return d;
    }();
    return def;
}

const ReportDef& KcfbDef()
{
    static const ReportDef def = [] {
        ReportDef d;
        d.screen = QStringLiteral("Tt_kcfb");
        d.title = QStringLiteral("商品跟踪");
        d.right = QStringLiteral("商品跟踪");
        d.kind = ReportKind::Detail;
        d.templateName = QStringLiteral("商品跟踪");
        d.searchKeys = {
            textKey("按[拼音码]", "pym"),          integerKey("按[代号]", "goodsid"), integerKey("按[流水号]", "bseqid"),
            textKey("按[品牌品名]", "company"),     textKey("按[往来单位]", "companyinfo"), textKey("按[仓库]", "store"),
            textKey("按[经办人]", "name"),          textKey("按[条码]", "tm"),         textKey("按[自编码]", "zbtm"),
        };
        d.searchLabel = QStringLiteral("查询方式:");
        d.searchIniKey = QStringLiteral("KCFBCHAXUN");
        d.writeFirstKeyBack = true;
        d.periodFromOpener = {int(GoodsTrackingMode::CustomerSales)};
        d.columns = lineColumns();
        d.footer = {FooterCount(QStringLiteral("bseqid"))};
        d.footer += FooterSums({"total", "amount"});
        // One group per kind, always expanded; its sums read "数量:12.00" and "金额:-104.40".
        d.grouping = {QStringLiteral("业务类型"), QStringLiteral("ywlx"),
                      {{ReportFooterItem::Sum, QStringLiteral("total"), QStringLiteral("数量:0.00;数量:-0.00"),
                        QStringLiteral("total")},
                       {ReportFooterItem::Sum, QStringLiteral("amount"), QStringLiteral("金额:0.00;金额:-0.00"),
                        QStringLiteral("amount")}}};
        // Every posted line of the shop may be millions: each kind's lines a page at a time,
        // by time.
        d.paged = true;
        d.pageOrder = QStringLiteral("fsrq, ID");
        d.statement = kcfbStatement;
        return d;
    }();
    return def;
}

const ReportDef& JxcDef()
{
    static const ReportDef def = [] {
        ReportDef d;
        d.screen = QStringLiteral("Tt_jxc");
        d.title = QStringLiteral("进销存汇总");
        d.right = QStringLiteral("进销存汇总");
        d.kind = ReportKind::Detail;  // a search bar and the class tree, no period
        d.templateName = QStringLiteral("进销存汇总");
        d.classTree = ClassTreeKind::Goods;
        d.searchKeys = {textKey("按[拼音码]", "pym"), integerKey("按[代号]", "goodsid"),
                        textKey("按[品牌品名]", "company")};
        d.searchLabel = QStringLiteral("查询方式:");
        d.searchIniKey = QStringLiteral("JXCCHAXUN");
        d.writeFirstKeyBack = true;
        d.columns = GoodsColumns();
        const QString f = QStringLiteral("0.00");
        d.columns += {
            {QStringLiteral("当前库存"), QStringLiteral("total"), 70, f},
            {QStringLiteral("库存金额"), QStringLiteral("amount"), 80, f},
            {QStringLiteral("期初库存"), QStringLiteral("totalqc"), 70, f},
            {QStringLiteral("采购数量"), QStringLiteral("totalcg"), 70, f},
            {QStringLiteral("零售数量"), QStringLiteral("totalls"), 70, f},
            {QStringLiteral("销售数量"), QStringLiteral("totalxs"), 70, f},
            {QStringLiteral("报溢数量"), QStringLiteral("totalby"), 70, f},
            {QStringLiteral("盈亏数量"), QStringLiteral("totalyk"), 70, f},
            {QStringLiteral("异动数量"), QStringLiteral("totalyd"), 70, f},
            {QStringLiteral("期初金额"), QStringLiteral("amountqc"), 80, f},
            {QStringLiteral("采购金额"), QStringLiteral("amountcg"), 80, f},
            {QStringLiteral("零售金额"), QStringLiteral("amountls"), 80, f},
            {QStringLiteral("零售毛利"), QStringLiteral("lsml"), 80, f},
            {QStringLiteral("零售毛利率"), QStringLiteral("lsmll"), 70, f},
            {QStringLiteral("销售金额"), QStringLiteral("amountxs"), 80, f},
            {QStringLiteral("销售毛利"), QStringLiteral("ml"), 80, f},
            {QStringLiteral("销售毛利率"), QStringLiteral("mll"), 70, QStringLiteral("0.00%")},
            {QStringLiteral("报溢金额"), QStringLiteral("amountby"), 80, f},
            {QStringLiteral("盈亏金额"), QStringLiteral("amountyk"), 80, f},
            {QStringLiteral("异动金额"), QStringLiteral("amountyd"), 80, f},
        };
        d.footer = {FooterCount(QStringLiteral("goodsid"))};
        for (const char* field : {"total", "amount", "totalqc", "totalcg", "totalls", "totalxs", "totalby", "totalyk",
                                  "totalyd", "amountqc", "amountcg", "amountls", "lsml", "amountxs", "ml", "amountby",
                                  "amountyk", "amountyd"})
            d.footer.push_back({ReportFooterItem::Sum, QString::fromLatin1(field), f, QString::fromLatin1(field)});
        // Every goods: a page at a time, a row per goods.
        d.paged = true;
        d.pageOrder = QStringLiteral("goodsid");
        d.statement = jxcStatement;
        return d;
    }();
    return def;
}

const ReportDef& GoodsPriceDetailDef()
{
    static const ReportDef def = [] {
        ReportDef d;
        d.screen = QStringLiteral("Tt_goods_price_detail");
        d.title = QStringLiteral("价格查询");
        d.right = QStringLiteral("价格查询");
        d.kind = ReportKind::Detail;
        d.templateName = QStringLiteral("价格查询");
        // The code is matched as text; goodsCode only keeps letters out of the search text.
        d.searchKeys = {textKey("按[条码]", "tm"), textKey("按[拼音码]", "pym"), textKey("按[品牌品名]", "company"),
                        textKey("按[自编码]", "zbtm"), integerKey("按[代号]", "goodsid")};
        d.searchLabel = QStringLiteral("查询方式:");
        d.searchIniKey = QStringLiteral("GOODSPRICEDETAILCHAXUN");
        d.writeFirstKeyBack = false;
        d.columns = GoodsColumns();
        d.columns += {
            {QStringLiteral("价格策略"), QStringLiteral("jgcl"), 90},
            MoneyColumn(QStringLiteral("价格"), QStringLiteral("price"), 70),
            {QStringLiteral("备注"), QStringLiteral("bz"), 120},
        };
        d.footer = {FooterCount(QStringLiteral("goodsid"))};
        d.statement = goodsPriceStatement;
        return d;
    }();
    return def;
}

}  // namespace syt::reports
