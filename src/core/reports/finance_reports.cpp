#include "core/reports/finance_reports.h"

#include "core/data/billsums.h"
#include "core/data/keptsql.h"
#include "core/posting/kinds.h"
#include "core/reports/trade_statements.h"

namespace syt::reports {

namespace {

const QString kPeriod = QStringLiteral("(fsrq between :a and :b)");
const QString kRight = QStringLiteral("收支一览表");

ReportStatement noQuery()
{
    return {QString(), {}, false};
}

// The search condition of the detail's current key, or none when the combo shows a typed
// text that names no key.
std::optional<Condition> searchOf(const ReportDef& def, const ReportRequest& r, const QString& param = QStringLiteral(":c"))
{
    if (r.search.key < 0 || r.search.key >= def.searchKeys.size())
        return std::nullopt;
    return SearchCondition(def.searchKeys[r.search.key], r.search.match, r.search.text, param);
}

// The period of the bar with the current search: what 查询 lists.
ReportStatement periodSearch(const ReportDef& def, const ReportRequest& r, const QString& head, const QString& kinds = {})
{
    const std::optional<Condition> search = searchOf(def, r);
    if (!search)
        return noQuery();
    ReportStatement st{head + kPeriod + kinds + search->sql, PeriodParams(r.period)};
    st.params += search->params;
    return st;
}

QString keyText(const ReportRequest& r)
{
    return r.open.key.isNull() ? QString() : r.open.key.toString();
}

int keyInt(const ReportRequest& r)
{
    return r.open.key.isNull() ? 0 : r.open.key.toInt();
}

QVector<SearchKey> partnerKeys(const QString& nameCaption)
{
    return {
        {QStringLiteral("按[拼音码]"), QStringLiteral("pym")},
        {nameCaption, QStringLiteral("companyinfo")},
        {QStringLiteral("按[代号]"), QStringLiteral("companyid"), true},
    };
}

// ---- cash book

const QString kCashBook = QStringLiteral("select * from t_sz_detail_detail where ");

ReportStatement cashBookStatement(const ReportRequest& r)
{
    if (r.trigger != Trigger::Open)
        return periodSearch(SzDetailDef(), r, kCashBook);
    const QString twoItems = kCashBook + QStringLiteral("(szxm=:a or szxm=:b) and companyinfo=:c");
    const QString oneItem = kCashBook + QStringLiteral("szxm=:a and companyinfo=:c");
    auto items = [&](const QString& a, const QString& b, const QString& partner) {
        return ReportStatement{twoItems, {{QStringLiteral(":a"), a}, {QStringLiteral(":b"), b}, {QStringLiteral(":c"), partner}}};
    };
    const QString partner = keyText(r).trimmed();
    switch (CashBookMode(r.open.mode)) {
    case CashBookMode::Account:
        // Everything booked into or out of the account, of any date.
        return {kCashBook + QStringLiteral("(srzh=:c or zczh=:d)"),
                {{QStringLiteral(":c"), keyText(r)}, {QStringLiteral(":d"), keyText(r)}}};
    case CashBookMode::YhCq:
        return items(QStringLiteral("账户存入"), QStringLiteral("账户取出"), QStringLiteral("账户往来"));
    case CashBookMode::Dwjr:
        return items(QStringLiteral("账户借入"), QStringLiteral("账户还款"), partner);
    case CashBookMode::Dwjc:
        return items(QStringLiteral("账户收款"), QStringLiteral("账户借出"), partner);
    case CashBookMode::Qtsr:
        return {oneItem, {{QStringLiteral(":a"), QStringLiteral("其它收入")}, {QStringLiteral(":c"), partner}}};
    case CashBookMode::Qtzc:
        return {oneItem, {{QStringLiteral(":a"), QStringLiteral("其它支出")}, {QStringLiteral(":c"), partner}}};
    case CashBookMode::Menu:
        break;
    }
    return {kCashBook + kPeriod, PeriodParams(r.period)};
}

// ---- payables and receivables

const QString kPayableKinds = posting::YwlxIn(posting::StatementHeaderKinds(posting::Side::Payable));
const QString kReceivableKinds = posting::YwlxIn(posting::StatementHeaderKinds(posting::Side::Receivable));

ReportStatement summaryStatement(const QString& kinds, const ReportRequest& r)
{
    // The rows of t_js_detail_hz, read from the headers themselves: the view's ywlx is a case
    // over the header's, which no index serves, and the summary shows no ywlx. A partner whose
    // sums are all zero still shows. The whole months and years of the period come from the
    // partners' buckets (t_ledger_sums), the partial months at its ends from the headers; until
    // the buckets are counted by this build's rules (built by the named migration, counted anew
    // by a login: core/login/kepttotals.h), the whole period from the headers. The sums are exact (micro(), core/data/billsums.h; the buckets hold
    // millionths), so that both engines show the same cents; they are added up by partner key
    // before the names are joined (a server groups caseless names slowly), and the partners come
    // in the order of their key. The kinds are compared as plain text first: where a server
    // scans the table (a long period) it then compares caseless text only for the kinds' own rows.
    // A header's figures are whole cents (core/posting/money.h), so each row adds up:
    // 票据金额 - 已结算 = 未结算 to the cent.
    const QString list = kinds.mid(kinds.indexOf(QLatin1String(" in (")));
    const QString built = QStringLiteral("exists(select 1 from t_schema_state where name=:ledger_kept and value=:ledger_rules)");
    const QString headers = QStringLiteral("select coalesce(companyid, -2147483648) as k, micro(amount) as amount, "
                                           "micro(yjs) as yjs, micro(wjs) as wjs, micro(yhje) as yhje from t_bill_header "
                                           "where cast(ywlx as text)") +
                            list + QStringLiteral(" and ") + kinds;
    const QString buckets = QStringLiteral("select k, amount, yjs, wjs, yhje from t_ledger_sums where ") + built +
                            QStringLiteral(" and ywlx") + list + QStringLiteral(" and grain=");
    ReportStatement st = PeriodUnion(headers, buckets, r.period);
    const BucketSplit split = SplitIntoBuckets(r.period.start, r.period.end);
    if (!split.months.isEmpty() || split.years) {
        const QString ledger = QStringLiteral("t_ledger_sums");
        st.params.append({QStringLiteral(":ledger_kept"), KeptStateName(ledger)});
        st.params.append({QStringLiteral(":ledger_rules"), KeptRulesDigest(ledger)});
        // The whole months from the headers until the buckets are built: every business time
        // that starts as one of them does. Once built, the range is empty, which the database
        // sees before it reads the index.
        st.sql += QStringLiteral(" union all ") + headers +
                  QStringLiteral(" and fsrq >= :lm1 and fsrq < (case when ") + built + QStringLiteral(" then :lm1 else :lm2 end)");
        st.params.append({QStringLiteral(":lm1"), split.linesEnd.addSecs(1).toString(QStringLiteral("yyyy-MM"))});
        st.params.append({QStringLiteral(":lm2"), split.linesStart.toString(QStringLiteral("yyyy-MM"))});
    }
    st.sql = QStringLiteral("select s.companyid, c.companyinfo, s.amounthj, s.yjshj, s.wjshj, s.yhhj from ("
                            "select nullif(k, -2147483648) as companyid, sum(amount)/1000000.0 as amounthj, "
                            "sum(yjs)/1000000.0 as yjshj, sum(wjs)/1000000.0 as wjshj, sum(yhje)/1000000.0 as yhhj from (") +
             st.sql +
             QStringLiteral(") u group by k) s left join t_company_info c on c.companyid = s.companyid order by s.companyid");
    return st;
}

const QString kLedger = QStringLiteral("select * from t_js_detail_detail where ");

ReportStatement ledgerDetailStatement(const ReportDef& def, const QString& jslx, const ReportRequest& r)
{
    const QString kind = QStringLiteral("(jslx='") + jslx + QStringLiteral("')");
    if (r.trigger != Trigger::Open)
        return periodSearch(def, r, kLedger, QStringLiteral(" and ") + kind);
    switch (r.open.mode) {
    case 2: {  // a summary row: its partner over the summary's period
        ReportStatement st{kLedger + kPeriod + QStringLiteral(" and ") + kind + QStringLiteral(" and companyid=:c"),
                           PeriodParams(r.period)};
        st.params.append({QStringLiteral(":c"), keyInt(r)});
        return st;
    }
    case 3: {  // a settlement screen's bill: its ledger rows of the day the window opens on
        ReportStatement st{kLedger + kPeriod + QStringLiteral(" and ") + kind + QStringLiteral(" and bseqid=:c"),
                           PeriodParams(r.period)};
        st.params.append({QStringLiteral(":c"), keyInt(r)});
        return st;
    }
    case 4:
    case 5:
    case 6:
    case 7:
        // A document screen: the partner's whole history.
        return {kLedger + kind + QStringLiteral(" and companyinfo=:c"), {{QStringLiteral(":c"), keyText(r)}}};
    default:
        return {kLedger + kPeriod + QStringLiteral(" and ") + kind, PeriodParams(r.period)};
    }
}

ReportDef summaryDef(const QString& screen, const QString& title, const QString& detailScreen, const QString& detailRight,
                     const QString& kinds)
{
    ReportDef d = SummaryDef(screen, title, title, title);
    d.columns = {
        {QStringLiteral("代号"), QStringLiteral("companyid"), 50},
        {QStringLiteral("往来单位"), QStringLiteral("companyinfo"), 200},
        MoneyColumn(QStringLiteral("票据金额"), QStringLiteral("amounthj"), 90),
        MoneyColumn(QStringLiteral("已结算"), QStringLiteral("yjshj"), 90),
        MoneyColumn(QStringLiteral("未结算"), QStringLiteral("wjshj"), 90),
        MoneyColumn(QStringLiteral("优惠金额"), QStringLiteral("yhhj"), 90),
    };
    d.footer = {FooterCount(QStringLiteral("companyinfo"))};
    d.footer += FooterSums({"amounthj", "yjshj", "wjshj", "yhhj"});
    d.drillDown = DrillDown{detailScreen, detailRight, RefusalWording::A, 2, QStringLiteral("companyid")};
    d.statement = [kinds](const ReportRequest& r) { return summaryStatement(kinds, r); };
    return d;
}

ReportDef ledgerDetailDef(const QString& screen, const QString& title, const QString& iniKey, const QString& handlerField,
                          const QString& serialField)
{
    ReportDef d;
    d.screen = screen;
    d.title = title;
    d.right = title;
    d.kind = ReportKind::Detail;
    d.templateName = title;
    d.searchKeys = partnerKeys(QStringLiteral("按[往来单位]"));
    d.searchLabel = QStringLiteral("查询方式:");
    d.searchIniKey = iniKey;
    d.writeFirstKeyBack = true;
    d.periodFromOpener = {2};
    d.columns = {
        {QStringLiteral("单据类型"), QStringLiteral("ywlx"), 70, QString(), true},
        {QStringLiteral("往来单位"), QStringLiteral("companyinfo"), 150},
        MoneyColumn(QStringLiteral("票据金额"), QStringLiteral("amount")),
        MoneyColumn(QStringLiteral("结算金额"), QStringLiteral("jsamount")),
        {QStringLiteral("经办人"), handlerField, 70},
        {QStringLiteral("生效日期"), QStringLiteral("fsrq"), 80, QStringLiteral("yyyy-MM-dd")},
        {QStringLiteral("流水"), serialField, 50},
        MoneyColumn(QStringLiteral("已结算"), QStringLiteral("yjs")),
        MoneyColumn(QStringLiteral("未结算"), QStringLiteral("wjs")),
        MoneyColumn(QStringLiteral("优惠金额"), QStringLiteral("yhje"), 70),
        {QStringLiteral("摘要"), QStringLiteral("bz"), 150},
    };
    d.footer = {FooterCount(QStringLiteral("companyinfo"))};
    d.footer += FooterSums({"jsamount", "yhje"});
    return d;
}

// ---- partner settlement

// The partners' totals (whole cents, as their documents' and vouchers', core/posting/money.h),
// in the order of their key as the other partner lists.
const QString kPartners = QStringLiteral("select * from t_company_info");
const QString kPartnerOrder = QStringLiteral(" order by companyid");

ReportStatement companyJsStatement(const ReportRequest& r)
{
    if (r.trigger == Trigger::Open)
        return {kPartners + kPartnerOrder, {}};
    const std::optional<Condition> search = searchOf(CompanyJsDef(), r, QStringLiteral(":a"));
    if (!search)
        return noQuery();
    // The condition comes as " and ...": it is the whole where clause here.
    ReportStatement st{kPartners, search->params};
    if (!search->sql.isEmpty())
        st.sql += QStringLiteral(" where ") + search->sql.mid(QStringLiteral(" and ").size());
    st.sql += kPartnerOrder;
    return st;
}

ReportStatement companyJsDetailStatement(const ReportRequest& r)
{
    if (r.trigger != Trigger::Open)
        return periodSearch(CompanyJsDetailDef(), r, kLedger);
    if (SettlementDetailMode(r.open.mode) == SettlementDetailMode::FromSummary)
        return {kLedger + QStringLiteral("companyid=:c"), {{QStringLiteral(":c"), keyInt(r)}}};
    return {kLedger + kPeriod, PeriodParams(r.period)};
}

}  // namespace

const ReportDef& SzDetailDef()
{
    static const ReportDef def = [] {
        ReportDef d;
        d.screen = QStringLiteral("Tt_sz_detail");
        d.title = QStringLiteral("收支明细一览");
        d.right = kRight;
        d.kind = ReportKind::Detail;
        d.templateName = QStringLiteral("收支明细一览");
        d.searchKeys = partnerKeys(QStringLiteral("按[供货单位]"));
        d.searchLabel = QStringLiteral("查询方式:");
        d.searchIniKey = QStringLiteral("SZDETAILCHAXUN");
        d.writeFirstKeyBack = false;
        d.columns = {
            {QStringLiteral("收支项目"), QStringLiteral("szxm"), 80},
            {QStringLiteral("代号"), QStringLiteral("companyid"), 45},
            {QStringLiteral("往来单位"), QStringLiteral("companyinfo"), 130},
            MoneyColumn(QStringLiteral("票据金额"), QStringLiteral("amount"), 75),
            MoneyColumn(QStringLiteral("优惠金额"), QStringLiteral("yhje"), 65),
            MoneyColumn(QStringLiteral("收入"), QStringLiteral("sr"), 75),
            {QStringLiteral("收入账户"), QStringLiteral("srzh"), 75, QString(), true},
            MoneyColumn(QStringLiteral("支出"), QStringLiteral("zc"), 75),
            {QStringLiteral("支出账户"), QStringLiteral("zczh"), 75, QString(), true},
            {QStringLiteral("流水"), QStringLiteral("jsbseqid"), 45},
            {QStringLiteral("经办人"), QStringLiteral("t_jbr.name"), 60},
            {QStringLiteral("生效日期"), QStringLiteral("fsrq"), 80, QStringLiteral("yyyy-MM-dd")},
            {QStringLiteral("摘要"), QStringLiteral("bz"), 150},
        };
        d.footer = {FooterCount(QStringLiteral("companyinfo"))};
        d.footer += FooterSums({"amount", "yhje", "sr", "zc"});
        d.grouping = {QStringLiteral("收支类别"), QStringLiteral("szlb"), FooterSums({"sr", "zc"})};
        d.statement = cashBookStatement;
        return d;
    }();
    return def;
}

const ReportDef& YfHzDef()
{
    static const ReportDef def = summaryDef(QStringLiteral("Tt_yf_hz"), QStringLiteral("应付汇总"),
                                            QStringLiteral("Tt_yf_detail"), QStringLiteral("应付明细"), kPayableKinds);
    return def;
}

const ReportDef& YsHzDef()
{
    static const ReportDef def = summaryDef(QStringLiteral("Tt_ys_hz"), QStringLiteral("应收汇总"),
                                            QStringLiteral("Tt_ys_detail"), QStringLiteral("应收明细"), kReceivableKinds);
    return def;
}

const ReportDef& YfDetailDef()
{
    static const ReportDef def = [] {
        ReportDef d = ledgerDetailDef(QStringLiteral("Tt_yf_detail"), QStringLiteral("应付明细"),
                                      QStringLiteral("YFDETAILCHAXUN"), QStringLiteral("t_jbr.name"),
                                      QStringLiteral("jsbseqid"));
        d.waitModes = {1, 2, 3, 4, 5, 6, 7};
        d.statement = [](const ReportRequest& r) { return ledgerDetailStatement(YfDetailDef(), QStringLiteral("应付"), r); };
        return d;
    }();
    return def;
}

const ReportDef& YsDetailDef()
{
    static const ReportDef def = [] {
        // The handler comes as jbrname, a column of the row source.
        ReportDef d = ledgerDetailDef(QStringLiteral("Tt_ys_detail"), QStringLiteral("应收明细"),
                                      QStringLiteral("YSDETAILCHAXUN"), QStringLiteral("jbrname"), QStringLiteral("bseqid"));
        d.statement = [](const ReportRequest& r) { return ledgerDetailStatement(YsDetailDef(), QStringLiteral("应收"), r); };
        return d;
    }();
    return def;
}

const ReportDef& CompanyJsDef()
{
    static const ReportDef def = [] {
        ReportDef d;
        d.screen = QStringLiteral("Tt_company_js");
        d.title = QStringLiteral("客户结算汇总");
        d.right = QStringLiteral("客户结算汇总");
        // A summary of partner records with the detail reports' search bar and no period.
        d.kind = ReportKind::Detail;
        d.templateName = QStringLiteral("客户结算汇总");
        d.searchKeys = {
            {QStringLiteral("按[拼音码]"), QStringLiteral("pym")},
            {QStringLiteral("按[代号]"), QStringLiteral("companyid"), true},
            {QStringLiteral("按[单位名称]"), QStringLiteral("companyinfo")},
            {QStringLiteral("按[省份]"), QStringLiteral("sf")},
            {QStringLiteral("按[开户银行]"), QStringLiteral("khh")},
        };
        d.searchLabel = QStringLiteral("查询方式:");
        d.searchIniKey = QStringLiteral("COMPANYJS");
        d.writeFirstKeyBack = true;
        d.columns = {
            {QStringLiteral("代号"), QStringLiteral("companyid"), 45},
            {QStringLiteral("往来单位"), QStringLiteral("companyinfo"), 150},
            MoneyColumn(QStringLiteral("应付金额"), QStringLiteral("amountyf")),
            MoneyColumn(QStringLiteral("已结算(应付)"), QStringLiteral("yfyjs")),
            MoneyColumn(QStringLiteral("未结算(应付)"), QStringLiteral("yfwjs")),
            MoneyColumn(QStringLiteral("应收金额"), QStringLiteral("amountys")),
            MoneyColumn(QStringLiteral("已结算(应收)"), QStringLiteral("ysyjs")),
            MoneyColumn(QStringLiteral("未结算(应收)"), QStringLiteral("yswjs")),
            {QStringLiteral("摘要"), QStringLiteral("bz"), 150},
        };
        d.footer = {FooterCount(QStringLiteral("companyinfo"))};
        d.footer += FooterSums({"amountyf", "yfyjs", "yfwjs", "amountys", "ysyjs", "yswjs"});
        d.drillDown = DrillDown{QStringLiteral("Tt_company_js_detail"), QStringLiteral("客户结算明细"), RefusalWording::A,
                                int(SettlementDetailMode::FromSummary), QStringLiteral("companyid")};
        d.statement = companyJsStatement;
        return d;
    }();
    return def;
}

const ReportDef& CompanyJsDetailDef()
{
    static const ReportDef def = [] {
        ReportDef d;
        d.screen = QStringLiteral("Tt_company_js_detail");
        d.title = QStringLiteral("客户结算明细");
        d.right = QStringLiteral("客户结算明细");
        d.kind = ReportKind::Detail;
        d.templateName = QStringLiteral("客户结算明细");
        d.searchKeys = partnerKeys(QStringLiteral("按[往来单位]"));
        d.searchLabel = QStringLiteral("查询方式:");
        d.searchIniKey = QStringLiteral("COMPANYJSDETAILLCHAXUN");
        d.writeFirstKeyBack = true;
        d.columns = {
            {QStringLiteral("单据类型"), QStringLiteral("ywlx"), 70, QString(), true},
            {QStringLiteral("代号"), QStringLiteral("companyid"), 45},
            {QStringLiteral("往来单位"), QStringLiteral("companyinfo"), 140},
            MoneyColumn(QStringLiteral("票据金额"), QStringLiteral("amount"), 75),
            MoneyColumn(QStringLiteral("优惠金额"), QStringLiteral("yhje"), 65),
            MoneyColumn(QStringLiteral("结算金额"), QStringLiteral("jsamount"), 75),
            {QStringLiteral("经办人"), QStringLiteral("t_jbr.name"), 60},
            {QStringLiteral("生效日期"), QStringLiteral("fsrq"), 80, QStringLiteral("yyyy-MM-dd")},
            {QStringLiteral("流水"), QStringLiteral("jsbseqid"), 45},
            MoneyColumn(QStringLiteral("已结算"), QStringLiteral("yjs"), 75),
            MoneyColumn(QStringLiteral("未结算"), QStringLiteral("wjs"), 75),
            {QStringLiteral("摘要"), QStringLiteral("bz"), 150},
        };
        d.footer = {FooterCount(QStringLiteral("companyinfo"))};
    d.footer += FooterSums({"jsamount", "yhje"});
        d.statement = companyJsDetailStatement;
        return d;
    }();
    return def;
}

bool CashBookItemOpensDocument(const QString& szxm)
{
    // The items of the document postings, and those of the open-bill settlement, whose rows
    // carry the settled document's number as well.
    static const QStringList items = {
        QStringLiteral("支付货款"), QStringLiteral("付退回款"), QStringLiteral("异动支付"), QStringLiteral("收销售款"),
        QStringLiteral("收退货款"), QStringLiteral("异动收入"), QStringLiteral("期初货款"), QStringLiteral("退销售款"),
        QStringLiteral("调价支出"), QStringLiteral("调价收入"),
    };
    return items.contains(szxm);
}

}  // namespace syt::reports
