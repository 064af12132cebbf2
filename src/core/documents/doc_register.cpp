/*
 * Builds the register's report definition once and hands it out; the definition's statement
 * callback picks the opening query by the caller's mode, or the search query from the chosen
 * search key, the period and the ticked kind boxes. The kind boxes and the reprint lookups read
 * the posting kinds registry, so a kind listed there with a box appears on the screen, and a kind
 * the registry does not know reprints through no template. Values the user types or ticks reach
 * SQL as named parameters.
 */
#include "core/documents/doc_register.h"

#include "core/posting/kinds.h"

namespace syt::documents {

using namespace reports;

namespace {

// Every statement starts from kSelect, so each mode adds only its condition; kPeriod names :a and
// :b, which PeriodParams(r.period) fills wherever it is joined in.
const QString kSelect = QStringLiteral("select * from t_header where ");
const QString kPeriod = QStringLiteral("(fsrq between :a and :b)");
const QString kOrder = QStringLiteral(" order by ID");

// " and ywlx in (:k0, :k1, ...)" for the ticked kinds; nothing when none is ticked.
Condition kindCondition(const QStringList& kinds)
{
    // A default Condition has empty sql and no params, so appending it to a statement changes
    // nothing.
    Condition c;
    if (kinds.isEmpty())
        return c;
    QStringList marks;
    // One numbered mark per ticked kind, bound in the same order: two ticked kinds A and B give "
    // and ywlx in (:k0,:k1)" with :k0 = A and :k1 = B.
    for (int i = 0; i < kinds.size(); ++i) {
        const QString p = QStringLiteral(":k%1").arg(i);
        marks << p;
        c.params.append({p, kinds[i]});
    }
    c.sql = QStringLiteral(" and ywlx in (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    return c;
}

ReportStatement openStatement(const ReportRequest& r)
{
    // The mode arrives as an int; a value outside the enum matches no case and falls through to
    // the statement marked not valid below.
    switch (DocumentRegisterMode(r.open.mode)) {
    case DocumentRegisterMode::Menu:
        return {kSelect + kPeriod + kOrder, PeriodParams(r.period)};
    case DocumentRegisterMode::PosSale:
    case DocumentRegisterMode::PosReturn:
        return {kSelect + kPeriod + QStringLiteral(" and ") + posting::YwlxIn(posting::KindsOf(posting::Trade::Retail)) + kOrder,
                PeriodParams(r.period)};
    case DocumentRegisterMode::PayableDetail:
    case DocumentRegisterMode::ReceivableDetail:
    case DocumentRegisterMode::CashBook:
    case DocumentRegisterMode::PartnerSettlement:
    case DocumentRegisterMode::PayableSettlement:
    case DocumentRegisterMode::ReceivableSettlement:
        // A row without a document number lists nothing.
        return {kSelect + QStringLiteral("bseqid=:a"), {{QStringLiteral(":a"), r.open.key.toLongLong()}}};
    case DocumentRegisterMode::CashBoxHistory:
        // The key is the handover's fsrq, so the register lists exactly the bills stamped with it.
        return {kSelect + QStringLiteral("qxfsrq=:a") + kOrder, {{QStringLiteral(":a"), r.open.key}}};
    case DocumentRegisterMode::PurchaseOrders:
    case DocumentRegisterMode::SalesOrders:
        // The same statement serves both order modes; only the business type bound to :b differs.
        return {kSelect + QStringLiteral("companyinfo=:a and ywlx=:b") + kOrder,
                {{QStringLiteral(":a"), r.open.key.toString()},
                 {QStringLiteral(":b"), r.open.mode == int(DocumentRegisterMode::PurchaseOrders) ? posting::ywlx::PurchaseOrder()
                                                                                                : posting::ywlx::SalesOrder()}}};
    }
    return {QString(), {}, false};
}

ReportStatement searchStatement(const ReportRequest& r)
{
    const ReportDef& def = DocumentRegisterDef();
    // A key index outside the definition's search keys yields a statement marked not valid rather
    // than indexing past the list.
    if (r.search.key < 0 || r.search.key >= def.searchKeys.size())
        return {QString(), {}, false};  // a typed search field names no column
    const Condition search = SearchCondition(def.searchKeys[r.search.key], r.search.match, r.search.text);
    const Condition kinds = kindCondition(r.extra.value(RegisterKindsKey()).toStringList());
    // The parameters are appended in the order their conditions appear in the text: period, then
    // search, then kinds.
    ReportStatement st{kSelect + kPeriod + search.sql + kinds.sql + kOrder, PeriodParams(r.period)};
    st.params += search.params;
    st.params += kinds.params;
    return st;
}

}  // namespace

const QVector<RegisterKindBox>& RegisterKindBoxes()
{
    // Built on the first call and kept; kinds with an empty registerBox get no box, so the boxes
    // keep the registry's order among the kinds that have one.
    static const QVector<RegisterKindBox> boxes = [] {
        QVector<RegisterKindBox> out;
        for (const posting::KindEntry& k : posting::AllKinds())
            if (!k.registerBox.isEmpty())
                out.push_back({k.registerBox, k.boxCaption, k.ywlx});
        return out;
    }();
    return boxes;
}

QString RegisterKindsKey()
{
    return QStringLiteral("kinds");
}

const ReportDef& DocumentRegisterDef()
{
    static const ReportDef def = [] {
        ReportDef d;
        d.screen = QStringLiteral("Tt_store_info");
        d.title = QStringLiteral("单据目录");
        d.right = QStringLiteral("单据目录");
        d.kind = ReportKind::Detail;
        d.templateName = QStringLiteral("单据目录");
        // A document without a partner or handler (stock documents, the till's) has no name to
        // match: an empty fuzzy search must still list it.
        d.searchKeys = {
            {QStringLiteral("按[往来单位]"), QStringLiteral("coalesce(companyinfo,'')")},
            // The document number: digits only, an integer parameter, and an empty text finds
            // nothing exactly and everything fuzzily.
            {QStringLiteral("按[流水号]"), QStringLiteral("bseqid"), true},
            {QStringLiteral("按[仓库]"), QStringLiteral("coalesce(store,'')")},
            {QStringLiteral("按[经办人]"), QStringLiteral("coalesce(name,'')")},
        };
        d.searchLabel = QStringLiteral("查询方式:");
        d.searchIniKey = QStringLiteral("STOREINFOCHAXUN");
        d.writeFirstKeyBack = true;
        const QString money = QStringLiteral("0.00");
        d.columns = {
            {QStringLiteral("流水号"), QStringLiteral("bseqid"), 60},
            {QStringLiteral("业务类型"), QStringLiteral("ywlx"), 70},
            {QStringLiteral("往来单位"), QStringLiteral("companyinfo"), 120},
            {QStringLiteral("金额"), QStringLiteral("amount"), 70, money},
            {QStringLiteral("现金"), QStringLiteral("xjje"), 60, money},
            {QStringLiteral("银联"), QStringLiteral("ylje"), 60, money},
            {QStringLiteral("充值卡"), QStringLiteral("czje"), 60, money},
            {QStringLiteral("整单折扣"), QStringLiteral("zdzk"), 60, money},
            {QStringLiteral("折扣金额"), QStringLiteral("zkje"), 60, money},
            {QStringLiteral("抹零优惠"), QStringLiteral("mlje"), 60, money},
            {QStringLiteral("实收"), QStringLiteral("ssje"), 60, money},
            {QStringLiteral("找零"), QStringLiteral("zlje"), 60, money},
            {QStringLiteral("仓库"), QStringLiteral("store"), 70},
            {QStringLiteral("经办人"), QStringLiteral("name"), 60},
            {QStringLiteral("卡号"), QStringLiteral("card"), 80},
            {QStringLiteral("生效时间"), QStringLiteral("fsrq"), 130},
            {QStringLiteral("备注"), QStringLiteral("bz"), 120},
        };
        using F = ReportFooterItem;
        d.footer = {
            {F::Count, QString(), QStringLiteral("记录:0"), QStringLiteral("bseqid")},
            {F::Sum, QString(), money, QString()},
            {F::Sum, QStringLiteral("amount"), money, QStringLiteral("amount")},
            {F::Count, QStringLiteral("companyinfo"), QStringLiteral("记录:0"), QStringLiteral("companyinfo")},
            {F::Sum, QStringLiteral("mlje"), money, QStringLiteral("mlje")},
            {F::Sum, QStringLiteral("xjje"), money, QStringLiteral("xjje")},
            {F::Sum, QStringLiteral("ylje"), money, QStringLiteral("ylje")},
            {F::Sum, QStringLiteral("ssje"), money, QStringLiteral("ssje")},
            {F::Sum, QStringLiteral("zlje"), money, QStringLiteral("zlje")},
            {F::Sum, QStringLiteral("zkje"), money, QStringLiteral("zkje")},
            {F::Sum, QStringLiteral("czje"), money, QStringLiteral("czje")},
        };
        // Open gets the mode's fixed statement; every other trigger runs the search built from the
        // request's search fields.
        d.statement = [](const ReportRequest& r) {
            return r.trigger == Trigger::Open ? openStatement(r) : searchStatement(r);
        };
        return d;
    }();
    return def;
}

// Modes 1 to 10 hide the button and every other value shows it: mode 5 gives false, mode 11 or 12
// gives true, and so does 0.
bool TakeOverButtonShown(int mode)
{
    // Only the other callers hide it; an unknown mode leaves the button as it is.
    return mode < int(DocumentRegisterMode::Menu) || mode > int(DocumentRegisterMode::CashBoxHistory);
}

QString TakeOverCaption(int mode)
{
    // Any mode other than SalesOrders, PurchaseOrders included, gets the purchase-side caption.
    return mode == int(DocumentRegisterMode::SalesOrders) ? QStringLiteral("订单出库") : QStringLiteral("订单入库");
}

std::optional<QString> ReprintTemplateOf(const QString& ywlx)
{
    // The file name comes from the registry alone.
    const posting::KindEntry* kind = posting::FindKind(ywlx);
    // Both an unknown business type and a retail one give no template; only a registry kind
    // outside the retail trade returns its slip.
    if (!kind || kind->trade == posting::Trade::Retail)
        return std::nullopt;
    return kind->slip;
}

bool IsRetailKind(const QString& ywlx)
{
    const posting::KindEntry* kind = posting::FindKind(ywlx);
    return kind && kind->trade == posting::Trade::Retail;
}

}  // namespace syt::documents
