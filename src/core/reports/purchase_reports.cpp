/*
 * Defines the purchase reports and the picker the price adjustment uses to choose a receipt line.
 * The three summaries, per goods, per supplier and per handler, wrap SummedByKey's sums in a
 * select that left-joins the names onto the key. Each summary drills into Tt_buy_detail in a mode
 * that names the key column. buyDetailStatement sends an open to buyDetailOpen, which branches on
 * the mode. A search or class click joins the period, the purchase kinds and a condition built
 * from BuyDetailDef's search keys. Each definition is built once, on its first call.
 */
#include "core/reports/purchase_reports.h"

#include "core/posting/kinds.h"
#include "core/reports/trade_statements.h"
#include "core/util/numbers.h"
#include "core/util/search.h"

namespace syt::reports {

namespace {

// Kept in parentheses so the kind list stays one term when it is and-ed with other conditions.
const QString kKinds = QLatin1Char('(') + posting::YwlxIn(PurchaseKindList()) + QLatin1Char(')');
// Uses :a and :b, the default names PeriodParams binds.
const QString kPeriod = QStringLiteral("(fsrq between :a and :b)");

// The summaries add up the lines first (the buckets of whole months and years, the lines of
// the partial months) and look the names up per group: the same groups and sums as grouping
// the joined view by key and names (the names depend on the key alone).
ReportStatement buyHzStatement(const ReportRequest& r)
{
    // Sums per goods; the price extremes come back as minprice and maxprice and become the lowest
    // and highest purchase price columns.
    ReportStatement st = SummedByKey(PurchaseKindList(), u'g', r.period, false);
    st.sql = QStringLiteral("select s.k as goodsid, g.goods, g.spec, g.jj, g.cc, g.unit, g.company, g.color, s.total as sl, "
                            "s.amount as je, s.minprice as zdjj, s.maxprice as zgjj from (") +
             st.sql + QStringLiteral(") s left join t_goods_info g on g.goodsid=s.k order by s.k");
    return st;
}

ReportStatement companyGzStatement(const ReportRequest& r)
{
    // Sums per supplier, with the key joined to companyid.
    ReportStatement st = SummedByKey(PurchaseKindList(), u'c', r.period, false);
    st.sql = QStringLiteral("select s.k as companyid, c.companyinfo, s.total as cgsl, s.amount as cgje from (") + st.sql +
             QStringLiteral(") s left join t_company_info c on c.companyid=s.k");
    // The class filter applies to the joined supplier's khmc after summing and binds the clicked
    // class name as :cls.
    if (r.trigger == Trigger::ClassClick) {
        st.sql += QStringLiteral(" where ") + ClassCondition(ClassTreeKind::Partner, QStringLiteral("c.khmc"));
        st.params.append({QStringLiteral(":cls"), r.className});
    }
    // The order clause comes last because the optional where clause must precede it.
    st.sql += QStringLiteral(" order by s.k");
    return st;
}

ReportStatement jbCgStatement(const ReportRequest& r)
{
    // Sums per handler, with the key joined to userid in t_user_info.
    ReportStatement st = SummedByKey(PurchaseKindList(), u'j', r.period, false);
    st.sql = QStringLiteral("select s.k as userid, u.name, s.total as cgsl, s.amount as cgje from (") + st.sql +
             QStringLiteral(") s left join t_user_info u on u.userid=s.k order by s.k");
    return st;
}

ReportStatement buyDetailOpen(const ReportRequest& r)
{
    const QString head = QStringLiteral("select * from t_detail where ");
    // Here the key takes :a and the dates take :b and :c, so PeriodParams is given those names
    // explicitly instead of its defaults.
    const QString keyed = QStringLiteral(" and (fsrq between :b and :c) and ") + kKinds;
    const Params dates = PeriodParams(r.period, QStringLiteral(":b"), QStringLiteral(":c"));
    auto withKey = [&](const QString& column) {
        ReportStatement st{head + column + QStringLiteral("=:a") + keyed, dates};
        // A null open key binds 0 instead of a null value.
        st.params.prepend({QStringLiteral(":a"), r.open.key.isNull() ? 0 : r.open.key.toInt()});
        return st;
    };
    switch (PurchaseDetailMode(r.open.mode)) {
    case PurchaseDetailMode::FromBuyHz:
        return withKey(QStringLiteral("goodsid"));
    case PurchaseDetailMode::FromCompanyGz:
        return withKey(QStringLiteral("companyid"));
    case PurchaseDetailMode::FromJbCg:
        return withKey(QStringLiteral("jbrid"));
    case PurchaseDetailMode::FromBuyTh:
    case PurchaseDetailMode::FromBuyRk:
    case PurchaseDetailMode::FromBuyDd:
        // Every date: the supplier's whole purchase history.
        return {head + QStringLiteral("companyinfo=:a and ") + kKinds, {{QStringLiteral(":a"), r.open.key.toString()}}};
    case PurchaseDetailMode::PriceAdjustPick: {
        const QString c = ExactSearchText(r.open.key.toString().trimmed());
        // Only purchase receipts can be picked for a price adjustment; receipt is the bare
        // condition and receipts is the same condition with a leading " and ".
        const QString receipt = QLatin1Char('(') + posting::YwlxIn({posting::ywlx::PurchaseReceipt()}) + QLatin1Char(')');
        const QString receipts = QStringLiteral(" and ") + receipt;
        // callerEntry is a position in PriceAdjustSearchEntries: 0 exact barcode, 1 pinyin
        // contains, 2 goods name contains, 3 exact own code, 4 exact goods code.
        switch (r.open.callerEntry) {
        case 0:
            return {head + QStringLiteral("tm=:a") + receipts, {{QStringLiteral(":a"), c}}};
        case 1:
            return {head + LikeSql(QStringLiteral("pym"), QStringLiteral(":a")) + receipts,
                    {{QStringLiteral(":a"), ContainsPattern(c)}}};
        case 2:
            return {head + LikeSql(QStringLiteral("goods"), QStringLiteral(":a")) + receipts,
                    {{QStringLiteral(":a"), ContainsPattern(c)}}};
        case 3:
            return {head + QStringLiteral("zbtm=:a") + receipts, {{QStringLiteral(":a"), c}}};
        case 4:
            // Empty text lists every receipt line, so the condition is used without the leading "
            // and ".
            if (c.isEmpty())
                return {head + receipt, {}};
            // The text as a number: "15" finds 15, and anything else nothing.
            return {head + QStringLiteral("goodsid=:a") + receipts, {{QStringLiteral(":a"), CodeValue(c)}}};
        default:
            // An entry outside 0 to 4 returns a statement with its third member false instead of a
            // query.
            return {QString(), {}, false};
        }
    }
    case PurchaseDetailMode::Menu:
    default:
        // Menu and any unknown mode: the lines of the period with a purchase kind.
        return {head + kPeriod + QStringLiteral(" and ") + kKinds, PeriodParams(r.period)};
    }
}

ReportStatement buyDetailStatement(const ReportRequest& r)
{
    if (r.trigger == Trigger::Open)
        return buyDetailOpen(r);
    const ReportDef& def = BuyDetailDef();
    // search.key indexes def.searchKeys, so a negative or too-large index is refused before it is
    // used.
    if (r.search.key < 0 || r.search.key >= def.searchKeys.size())
        return {QString(), {}, false};  // a typed search key names no column
    // search.sql is appended directly after the kinds, so it must carry its own leading connector
    // or be empty.
    const Condition search = SearchCondition(def.searchKeys[r.search.key], r.search.match, r.search.text);
    ReportStatement st{QStringLiteral("select * from t_detail where "), {}};
    if (r.trigger == Trigger::ClassClick) {
        // The class condition comes first, with its own trailing " and ", and binds the clicked
        // class name as :cls.
        st.sql += ClassCondition(ClassTreeKind::Goods, QStringLiteral("class")) + QStringLiteral(" and ");
        st.params.append({QStringLiteral(":cls"), r.className});
    }
    st.sql += kPeriod + QStringLiteral(" and ") + kKinds + search.sql;
    st.params += PeriodParams(r.period);
    st.params += search.params;
    return st;
}

// One right guards the detail screen and all three drill-downs into it.
const QString kDetailRight = QStringLiteral("采购进货明细");

}  // namespace

const ReportDef& BuyHzDef()
{
    static const ReportDef def = [] {
        ReportDef d;
        d.screen = QStringLiteral("Tt_buy_hz");
        d.title = QStringLiteral("采购进货排行");
        d.right = QStringLiteral("采购进货排行");
        d.kind = ReportKind::Summary;
        d.templateName = QStringLiteral("采购排行");
        d.columns = GoodsColumns();
        d.columns += {
            MoneyColumn(QStringLiteral("数量"), QStringLiteral("sl"), 70),
            MoneyColumn(QStringLiteral("金额"), QStringLiteral("je")),
            MoneyColumn(QStringLiteral("最低进价"), QStringLiteral("zdjj"), 70),
            MoneyColumn(QStringLiteral("最高进价"), QStringLiteral("zgjj"), 70),
        };
        d.footer = FooterSums({"sl", "je"});
        // A row opens the detail in FromBuyHz mode with its goodsid as the key, which
        // buyDetailOpen matches against goodsid.
        d.drillDown = DrillDown{QStringLiteral("Tt_buy_detail"), kDetailRight, RefusalWording::A,
                                int(PurchaseDetailMode::FromBuyHz), QStringLiteral("goodsid")};
        d.statement = buyHzStatement;
        return d;
    }();
    return def;
}

const ReportDef& CompanyGzDef()
{
    static const ReportDef def = [] {
        ReportDef d;
        d.screen = QStringLiteral("Tt_company_gz");
        d.title = QStringLiteral("供应商采购汇总");
        d.right = QStringLiteral("供应商采购汇总");
        d.kind = ReportKind::Summary;
        d.templateName = QStringLiteral("供应商采购汇总");
        d.classTree = ClassTreeKind::Partner;
        d.columns = {
            {QStringLiteral("代号"), QStringLiteral("companyid"), 50, QString(), true},
            {QStringLiteral("供应商名称"), QStringLiteral("companyinfo"), 200},
            MoneyColumn(QStringLiteral("采购数量"), QStringLiteral("cgsl"), 90),
            MoneyColumn(QStringLiteral("采购金额"), QStringLiteral("cgje"), 100),
        };
        // The footer starts with a count of supplier rows and then adds the quantity and amount
        // sums.
        d.footer = {FooterCount(QStringLiteral("companyinfo"))};
        d.footer += FooterSums({"cgsl", "cgje"});
        d.drillDown = DrillDown{QStringLiteral("Tt_buy_detail"), kDetailRight, RefusalWording::A,
                                int(PurchaseDetailMode::FromCompanyGz), QStringLiteral("companyid")};
        d.statement = companyGzStatement;
        return d;
    }();
    return def;
}

const ReportDef& JbCgDetailDef()
{
    static const ReportDef def = [] {
        ReportDef d;
        d.screen = QStringLiteral("Tt_jb_cg_detail");
        d.title = QStringLiteral("经办人采购汇总");
        d.right = QStringLiteral("经办人采购汇总");
        // This is the only purchase summary here that uses wording B; the other two keep the
        // definition's default.
        d.wording = RefusalWording::B;
        d.kind = ReportKind::Summary;
        d.templateName = QStringLiteral("经办人采购汇总");
        d.columns = {
            {QStringLiteral("代号"), QStringLiteral("userid"), 50},
            {QStringLiteral("经办人"), QStringLiteral("name"), 120},
            MoneyColumn(QStringLiteral("数量"), QStringLiteral("cgsl"), 90),
            MoneyColumn(QStringLiteral("金额"), QStringLiteral("cgje"), 100),
        };
        d.footer = FooterSums({"cgsl", "cgje"});
        d.drillDown = DrillDown{QStringLiteral("Tt_buy_detail"), kDetailRight, RefusalWording::A,
                                int(PurchaseDetailMode::FromJbCg), QStringLiteral("userid")};
        d.statement = jbCgStatement;
        return d;
    }();
    return def;
}

const ReportDef& BuyDetailDef()
{
    static const ReportDef def = [] {
        ReportDef d;
        d.screen = QStringLiteral("Tt_buy_detail");
        d.title = QStringLiteral("采购明细");
        d.right = kDetailRight;
        d.kind = ReportKind::Detail;
        d.templateName = QStringLiteral("采购明细");
        d.classTree = ClassTreeKind::Goods;
        d.searchKeys = GoodsSearchKeys();
        d.searchLabel = QStringLiteral("汇总方式:");
        d.searchIniKey = QStringLiteral("BUYDETAILCHAXUN");
        d.writeFirstKeyBack = false;
        // Modes 2 to 7, the three drill-downs and the three document-history callers, share one
        // title; mode 8 gets its own on the next line.
        for (int m = 2; m <= 7; ++m)
            d.modeTitles[m] = QStringLiteral("采购明细");
        d.modeTitles[int(PurchaseDetailMode::PriceAdjustPick)] = QStringLiteral("调价商品");
        // All eight open modes are listed, from Menu to PriceAdjustPick.
        d.waitModes = {1, 2, 3, 4, 5, 6, 7, 8};
        // Only the three drill-downs, modes 2 to 4, take the opener's period; modes 5 to 7 query
        // every date, and mode 8 has no date condition.
        d.periodFromOpener = {2, 3, 4};
        d.columns = GoodsColumns();
        d.columns += {
            {QStringLiteral("存放仓库"), QStringLiteral("store"), 70},
            MoneyColumn(QStringLiteral("数量"), QStringLiteral("total"), 70),
            MoneyColumn(QStringLiteral("进价"), QStringLiteral("price"), 70),
            MoneyColumn(QStringLiteral("金额"), QStringLiteral("amount")),
            {QStringLiteral("供应商"), QStringLiteral("companyinfo"), 120},
            {QStringLiteral("流水号"), QStringLiteral("bseqid"), 60},
            {QStringLiteral("生效日期"), QStringLiteral("fsrq"), 130},
            {QStringLiteral("备注"), QStringLiteral("bz"), 120},
        };
        d.footer = FooterSums({"total", "amount"});
        d.statement = buyDetailStatement;
        return d;
    }();
    return def;
}

const QStringList& PriceAdjustSearchEntries()
{
    // The order is significant: buyDetailOpen reads callerEntry as a position in this list, so
    // index 4 must remain the goods-code search.
    static const QStringList entries = {
        QStringLiteral("按[条码]精确查询"),   QStringLiteral("按[拼音码]模糊查询"), QStringLiteral("按[商品名称]模糊查询"),
        QStringLiteral("按[自编码]精确查询"), QStringLiteral("按[商品代号]精确查询"),
    };
    return entries;
}

QString PurchaseHistoryPartyMissingText(PurchaseDetailMode mode)
{
    // Mode 5 (purchase return) asks for the returning party; every other mode asks for the
    // supplying party.
    return mode == PurchaseDetailMode::FromBuyTh ? QStringLiteral("请选择输入退回单位")
                                                 : QStringLiteral("请选择输入供货单位");
}

QString PriceAdjustPick::statusText() const
{
    // For example, store "A1" and goods "X" give 正在调整仓库[A1]的商品：X...
    return QStringLiteral("正在调整仓库[") + store + QStringLiteral("]的商品：") + goods + QStringLiteral("...");
}

QString PriceAdjustPick::goodsidText() const
{
    // Written in base 10 with no padding, so 15 gives "15".
    return QString::number(goodsid);
}

QString PriceAdjustPick::quantityText() const
{
    return Fmt2(total);
}

QString EmptyPickText()
{
    return QStringLiteral("请选择有效调价商品！");
}

}  // namespace syt::reports
