/*
 * Builds the three member reports (tracking, the consumption summary and the consumption detail)
 * as ReportDef records, each created once on first use, whose statement callbacks turn a
 * ReportRequest into SQL with bound parameters. An Open trigger picks the statement by the
 * opener's mode and key. Other triggers combine the period with the chosen search key, and also
 * with the ticked kinds for tracking, or with the retail kinds and a class filter for the detail.
 * A statement built with false stands for a request that cannot be served, such as an unknown mode
 * or search key. The summary drills into the detail in FromSummary mode, keyed by memberid.
 */
#include "core/reports/member_reports.h"

#include "core/pos/member_log.h"
#include "core/posting/kinds.h"

namespace syt::reports {

namespace {

// Bound through :a and :b by PeriodParams, and shared by every period-filtered statement in this
// file.
const QString kPeriod = QStringLiteral("(fsrq between :a and :b)");
// A parenthesised ywlx filter over the retail trade kinds, built once when the file's statics are
// initialised.
const QString kRetail = QLatin1Char('(') + posting::YwlxIn(posting::KindsOf(posting::Trade::Retail)) + QLatin1Char(')');
// One value serves as both the detail screen's right and the summary drill-down's right, so the
// two checks ask for the same right.
const QString kDetailRight = QStringLiteral("会员消费明细");

// A null opener key binds 0 instead of a null value. Any other key goes through QVariant::toInt,
// which also gives 0 for text that is not a number.
QVariant keyInt(const ReportRequest& r)
{
    return r.open.key.isNull() ? 0 : r.open.key.toInt();
}

// Succeeds only when search.key indexes def.searchKeys. For example, -1, or 4 against tracking's
// four keys, sets *ok to false and returns an empty condition, and the caller then refuses the
// statement. A valid index builds the condition from that key's column, the match mode and the
// typed text.
Condition searchOf(const ReportDef& def, const ReportRequest& r, bool* ok)
{
    *ok = r.search.key >= 0 && r.search.key < def.searchKeys.size();
    if (!*ok)
        return {};
    return SearchCondition(def.searchKeys[r.search.key], r.search.match, r.search.text);
}

// The Open modes filter by memberid (MemberList), by gift name plus the redeem kind (Gift), or by
// the period alone (Pos, Menu, PosReturn). Every other trigger combines the period, the search
// condition and the ticked kinds. Rows are always ordered by date, then ID.
ReportStatement trackingStatement(const ReportRequest& r)
{
    const QString head = QStringLiteral("select * from t_member_gz_detail where ");
    const QString order = QStringLiteral(" order by fsrq, ID");
    if (r.trigger == Trigger::Open) {
        switch (MemberTrackingMode(r.open.mode)) {
        case MemberTrackingMode::MemberList:
            return {head + QStringLiteral("memberid=:c") + order, {{QStringLiteral(":c"), keyInt(r)}}};
        case MemberTrackingMode::Gift:
            return {head + QStringLiteral("dhzp=:c and cznr=:k") + order,
                    {{QStringLiteral(":c"), r.open.key.toString()}, {QStringLiteral(":k"), pos::MemberRedeemKind()}}};
        case MemberTrackingMode::Pos:
        case MemberTrackingMode::Menu:
        case MemberTrackingMode::PosReturn:
            return {head + kPeriod + order, PeriodParams(r.period)};
        }
        // A mode value outside the enum falls out of the switch and gets a refused statement.
        return {QString(), {}, false};
    }
    bool ok = false;
    const Condition search = searchOf(MemberGzDef(), r, &ok);
    if (!ok)
        return {QString(), {}, false};
    ReportStatement st{head + kPeriod + search.sql, PeriodParams(r.period) + search.params};
    // The ticked kinds, in box order, each bound.
    const QStringList ticked = r.extra.value(TrackingKindsKey()).toStringList();
    QStringList terms;
    for (const MemberKindBox& b : MemberTrackingKindBoxes()) {
        if (!ticked.contains(b.kind))
            continue;
        const QString p = QStringLiteral(":k") + QString::number(terms.size());
        terms << QStringLiteral("cznr=") + p;
        st.params.append({p, b.kind});
    }
    // When nothing is ticked, no kind filter is added and every kind is listed.
    if (!terms.isEmpty())
        st.sql += QStringLiteral(" and (") + terms.join(QStringLiteral(" or ")) + QStringLiteral(")");
    st.sql += order;
    return st;
}

// Sums t_member_hz per memberid for the period in an inner query, then joins t_member to get the
// card and name. The join is inner, so sums whose member has no t_member row are not listed. The
// margin rate is a percentage: for example, xsml 30 over xsje 200 gives xsmll 15. The request's
// search is not read.
ReportStatement summaryStatement(const ReportRequest& r)
{
    // Cards whose net amount is 0 are left out, so the margin rate never divides by 0. The
    // lines are added up per member first, in the order of the member index that covers them,
    // and named afterwards: grouping by card and name as well sorted every line by them.
    const QString sums = QStringLiteral(
        "select memberid, sum(total) as xssl, sum(amount) as xsje, sum(ml) as xsml, sum(cb) as xscb, sum(jjtc) as xsjj "
        "from t_member_hz where ");
    const QString named = QStringLiteral(
        " group by memberid having round(sum(amount), 2)<>0) s join t_member m on m.memberid=s.memberid order by s.memberid");
    const QString head = QStringLiteral(
        "select m.card, m.member, s.memberid, s.xssl, s.xsje, s.xsml, s.xsml/s.xsje*100 as xsmll, s.xscb, s.xsjj from (");
    // The card filter sits inside the inner query, before grouping. :c is appended after the
    // period parameters.
    const bool oneCard = r.trigger == Trigger::Open && MemberSalesSummaryMode(r.open.mode) == MemberSalesSummaryMode::MemberList;
    if (oneCard) {
        ReportStatement st{head + sums + QStringLiteral("card=:c and ") + kPeriod + named, PeriodParams(r.period)};
        st.params.append({QStringLiteral(":c"), r.open.key.toString()});
        return st;
    }
    // Open modes other than MemberList and Menu are refused. Non-Open triggers fall through to the
    // period-only statement.
    if (r.trigger == Trigger::Open && MemberSalesSummaryMode(r.open.mode) != MemberSalesSummaryMode::Menu)
        return {QString(), {}, false};
    return {head + sums + kPeriod + named, PeriodParams(r.period)};
}

// The Menu, Pos and PosReturn modes filter by the period. FromSummary adds the drilled memberid to
// the period. MemberList filters by memberid alone, and FromTracking by the row's bseqid alone,
// both with no period. Other triggers always keep only the retail kinds in the period, and then
// add the class filter and the search.
ReportStatement detailStatement(const ReportRequest& r)
{
    const QString head = QStringLiteral("select * from t_member_detail where ");
    const QString order = QStringLiteral(" order by fsrq, ID");
    if (r.trigger == Trigger::Open) {
        switch (MemberSalesDetailMode(r.open.mode)) {
        case MemberSalesDetailMode::Menu:
        case MemberSalesDetailMode::Pos:
        case MemberSalesDetailMode::PosReturn:
            return {head + kPeriod + order, PeriodParams(r.period)};
        case MemberSalesDetailMode::FromSummary: {
            ReportStatement st{head + kPeriod + QStringLiteral(" and memberid=:c") + order, PeriodParams(r.period)};
            st.params.append({QStringLiteral(":c"), keyInt(r)});
            return st;
        }
        case MemberSalesDetailMode::MemberList:
            return {head + QStringLiteral("memberid=:c") + order, {{QStringLiteral(":c"), keyInt(r)}}};
        case MemberSalesDetailMode::FromTracking:
            return {head + QStringLiteral("bseqid=:c") + order, {{QStringLiteral(":c"), keyInt(r)}}};
        }
        return {QString(), {}, false};
    }
    bool ok = false;
    const Condition search = searchOf(MemberXsDetailDef(), r, &ok);
    if (!ok)
        return {QString(), {}, false};
    ReportStatement st{head + kPeriod + QStringLiteral(" and ") + kRetail, PeriodParams(r.period)};
    // On a class click, the goods class condition is added, and its :cls parameter is bound to the
    // clicked class name.
    if (r.trigger == Trigger::ClassClick) {
        st.sql += QStringLiteral(" and ") + ClassCondition(ClassTreeKind::Goods, QStringLiteral("class"));
        st.params.append({QStringLiteral(":cls"), r.className});
    }
    // The search condition goes after the kind and class filters, and its parameters follow theirs
    // in the same order.
    st.sql += search.sql + order;
    st.params += search.params;
    return st;
}

}  // namespace

// Each box pairs a caption with the kind text it stands for. This order sets the :k numbering in
// trackingStatement.
const QVector<MemberKindBox>& MemberTrackingKindBoxes()
{
    static const QVector<MemberKindBox> boxes = {
        {QStringLiteral("零售出库"), pos::MemberSaleKind()},     {QStringLiteral("零售退回"), pos::MemberReturnKind()},
        {QStringLiteral("会员赠品"), pos::MemberRedeemKind()},   {QStringLiteral("会员充值"), pos::MemberRechargeKind()},
        {QStringLiteral("积分转换"), pos::MemberConvertKind()},  {QStringLiteral("积分调整"), pos::MemberAdjustKind()},
        {QStringLiteral("现金奖励"), pos::MemberRewardKind()},   {QStringLiteral("会员过户"), pos::MemberTransferKind()},
    };
    return boxes;
}

// The extra key under which tracking reads the ticked kind texts.
QString TrackingKindsKey()
{
    return QStringLiteral("kinds");
}

// True only for the sale and return kinds.
bool TrackingRowHasBill(const QString& kind)
{
    return kind == pos::MemberSaleKind() || kind == pos::MemberReturnKind();
}

// Built once by the lambda on first call. The order of the search keys is the index that
// r.search.key refers to. The footers count members and sum the amount, points and wallet columns.
const ReportDef& MemberGzDef()
{
    static const ReportDef def = [] {
        ReportDef d;
        d.screen = QStringLiteral("Tt_member_gz");
        d.title = QStringLiteral("会员跟踪");
        d.right = QStringLiteral("会员跟踪");
        d.wording = RefusalWording::B;
        d.kind = ReportKind::Detail;
        d.templateName = QStringLiteral("会员跟踪");
        d.searchKeys = {
            {QStringLiteral("按[卡号]"), QStringLiteral("card")},
            {QStringLiteral("按[拼音码]"), QStringLiteral("pym")},
            {QStringLiteral("按[会员]"), QStringLiteral("member")},
            {QStringLiteral("按[手机号码]"), QStringLiteral("sj")},
        };
        d.searchLabel = QStringLiteral("查询方式:");
        d.searchIniKey = QStringLiteral("MEMBERGZCHAXUN");
        d.writeFirstKeyBack = true;
        d.columns = {
            {QStringLiteral("发生日期"), QStringLiteral("fsrq"), 130, QStringLiteral("yyyy-MM-dd hh:mm:ss")},
            {QStringLiteral("卡号"), QStringLiteral("card"), 80},
            {QStringLiteral("会员"), QStringLiteral("member"), 70},
            {QStringLiteral("操作内容"), QStringLiteral("cznr"), 90},
            {QStringLiteral("金额"), QStringLiteral("amount"), 70, QStringLiteral("0.00")},
            {QStringLiteral("积分"), QStringLiteral("xfjf"), 70, QStringLiteral("0.00")},
            {QStringLiteral("电子钱包"), QStringLiteral("xfqb"), 70, QStringLiteral("0.00")},
            {QStringLiteral("经办人"), QStringLiteral("name"), 80},
            {QStringLiteral("礼品"), QStringLiteral("dhzp"), 80},
            {QStringLiteral("兑换数量"), QStringLiteral("total"), 60},
            {QStringLiteral("新卡"), QStringLiteral("xcard"), 80},
            {QStringLiteral("备注"), QStringLiteral("bz"), 100},
        };
        d.footer = {
            FooterCount(QStringLiteral("member")),
            {ReportFooterItem::Sum, QStringLiteral("amount"), QStringLiteral("0.00"), QStringLiteral("amount")},
            {ReportFooterItem::Sum, QStringLiteral("xfjf"), QStringLiteral("0.00"), QStringLiteral("xfjf")},
            {ReportFooterItem::Sum, QStringLiteral("xfqb"), QStringLiteral("0.00"), QStringLiteral("xfqb")},
        };
        d.statement = trackingStatement;
        return d;
    }();
    return def;
}

// A summary with no search keys. Its drill-down opens the detail in FromSummary mode with the
// row's memberid, which detailStatement binds as :c through keyInt.
const ReportDef& MemberXsHzDef()
{
    static const ReportDef def = [] {
        ReportDef d;
        d.screen = QStringLiteral("Tt_member_xs_hz");
        d.title = QStringLiteral("会员消费汇总");
        d.right = QStringLiteral("会员消费汇总");
        d.wording = RefusalWording::B;
        d.kind = ReportKind::Summary;
        d.templateName = QStringLiteral("会员消费汇总");
        d.columns = {
            {QStringLiteral("卡号"), QStringLiteral("card"), 90},
            {QStringLiteral("代号"), QStringLiteral("memberid"), 50},
            {QStringLiteral("会员"), QStringLiteral("member"), 90},
            {QStringLiteral("数量"), QStringLiteral("xssl"), 70, QStringLiteral("0.00")},
            {QStringLiteral("金额"), QStringLiteral("xsje"), 80, QStringLiteral("0.00")},
            {QStringLiteral("毛利"), QStringLiteral("xsml"), 80, QStringLiteral("0.00")},
            {QStringLiteral("毛利率"), QStringLiteral("xsmll"), 70, QStringLiteral("0.00%")},
            {QStringLiteral("成本"), QStringLiteral("xscb"), 80, QStringLiteral("0.00")},
            {QStringLiteral("奖金提成"), QStringLiteral("xsjj"), 80, QStringLiteral("0.00")},
        };
        d.footer = {
            FooterCount(QStringLiteral("card")),
            {ReportFooterItem::Sum, QStringLiteral("xssl"), QStringLiteral("0.00"), QStringLiteral("xssl")},
            {ReportFooterItem::Sum, QStringLiteral("xsje"), QStringLiteral("0.00"), QStringLiteral("xsje")},
            {ReportFooterItem::Sum, QStringLiteral("xsml"), QStringLiteral("0.00"), QStringLiteral("xsml")},
            {ReportFooterItem::Sum, QStringLiteral("xscb"), QStringLiteral("0.00"), QStringLiteral("xscb")},
            {ReportFooterItem::Sum, QStringLiteral("xsjj"), QStringLiteral("0.00"), QStringLiteral("xsjj")},
        };
        d.drillDown = DrillDown{QStringLiteral("Tt_member_xs_detail"), kDetailRight, RefusalWording::B,
                                int(MemberSalesDetailMode::FromSummary), QStringLiteral("memberid")};
        d.statement = summaryStatement;
        return d;
    }();
    return def;
}

// The goods class tree feeds the ClassClick branch of detailStatement. The detail has five search
// keys, which adds the ID-card key to tracking's four.
const ReportDef& MemberXsDetailDef()
{
    static const ReportDef def = [] {
        ReportDef d;
        d.screen = QStringLiteral("Tt_member_xs_detail");
        d.title = QStringLiteral("会员消费明细");
        d.right = kDetailRight;
        d.wording = RefusalWording::B;
        d.kind = ReportKind::Detail;
        d.templateName = QStringLiteral("会员消费明细");
        d.classTree = ClassTreeKind::Goods;
        d.searchKeys = {
            {QStringLiteral("按[卡号]"), QStringLiteral("card")},
            {QStringLiteral("按[拼音码]"), QStringLiteral("pym")},
            {QStringLiteral("按[会员]"), QStringLiteral("member")},
            {QStringLiteral("按[手机号码]"), QStringLiteral("sj")},
            {QStringLiteral("按[身份证]"), QStringLiteral("sfz")},
        };
        d.searchLabel = QStringLiteral("查询方式:");
        d.searchIniKey = QStringLiteral("MEMBERXSDETAILCHAXUN");
        d.writeFirstKeyBack = true;
        d.periodFromOpener = {int(MemberSalesDetailMode::FromTracking)};
        d.columns = {
            {QStringLiteral("会员"), QStringLiteral("member"), 70},
            {QStringLiteral("代号"), QStringLiteral("goodsid"), 50},
            {QStringLiteral("品牌/品名"), QStringLiteral("company"), 110},
            {QStringLiteral("规格/型号"), QStringLiteral("cc"), 80},
            {QStringLiteral("单位"), QStringLiteral("unit"), 40},
            {QStringLiteral("厂家/产地"), QStringLiteral("spec"), 80},
            {QStringLiteral("色号"), QStringLiteral("jj"), 60},
            {QStringLiteral("等级"), QStringLiteral("color"), 50},
            {QStringLiteral("数量"), QStringLiteral("total"), 60, QStringLiteral("0.00")},
            {QStringLiteral("单价"), QStringLiteral("price"), 60, QStringLiteral("0.00")},
            {QStringLiteral("金额"), QStringLiteral("amount"), 70, QStringLiteral("0.00")},
            {QStringLiteral("毛利"), QStringLiteral("ml"), 70, QStringLiteral("0.00")},
            {QStringLiteral("毛利率"), QStringLiteral("mll"), 60, QStringLiteral("0.00%")},
            {QStringLiteral("奖金提成"), QStringLiteral("jjtc"), 60},
            {QStringLiteral("生效日期"), QStringLiteral("fsrq"), 130},
            {QStringLiteral("备注"), QStringLiteral("bz"), 100},
        };
        d.footer = {
            {ReportFooterItem::Sum, QStringLiteral("total"), QStringLiteral("0.00"), QStringLiteral("total")},
            {ReportFooterItem::Sum, QStringLiteral("amount"), QStringLiteral("0.00"), QStringLiteral("amount")},
            {ReportFooterItem::Sum, QStringLiteral("ml"), QStringLiteral("0.00"), QStringLiteral("ml")},
        };
        d.statement = detailStatement;
        return d;
    }();
    return def;
}

}  // namespace syt::reports
