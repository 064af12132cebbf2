#include "core/pos/retail_sale.h"

#include "core/masterdata/partners.h"
#include "core/pos/cart.h"
#include "core/pos/member_sale.h"
#include "core/posting/bill.h"
#include "core/posting/kinds.h"
#include "core/posting/posting.h"
#include "core/posting/stock.h"
#include "core/shell/keys.h"
#include "core/util/numbers.h"

namespace syt::pos {

using namespace posting;

namespace {

// One cart line through the stock, the statistics, the document line and the return
// counter. c is the warehouse's average cost before the sale (per piece for a line sold in
// the conversion unit); the goods' row moves by the same value.
void postLine(Db& db, const PostingFrame& f, int row, const CartLine& line, const PostingGoods& g, double d, double ad,
              const std::optional<qint64>& memberid, BillPoints& points)
{
    // Pieces of a goods that lost its conversion since would leave as whole boxes.
    if (line.hs && !(g.hssl > 0))
        throw Refusal(EntryField::Lines, QStringLiteral("第%1行的商品[%2]%3按“%4”录入，该商品已没有换算单位，不能结算；"
                                                        "请删除这一行后重新录入")
                                             .arg(row)
                                             .arg(line.goodsid)
                                             .arg(line.company.isEmpty() ? line.goods : line.company, line.unit));
    const bool converted = line.hs;
    const double t = line.total;
    const double q = converted ? t / g.hssl : t;

    const LineRows rows = ReadLineRows(db, line.store, line.goodsid, JxcPair::Retail, MarginKind::Retail);
    const StockRow& before = rows.store;
    const double c = !before.found ? 0 : converted ? Round6(before.price / g.hssl) : before.price;
    StockMove m;
    m.qty = -q;
    m.value = -(t * c);
    m.createTotal = -q;
    m.createAmount = 0;  // a missing row carries no value
    m.createPrice = 0;
    m.roundAmount = true;
    m.atRowCost = true;
    const StockRow goodsRow = MoveStoreAndGoods(db, line.store, line.goodsid, before, rows.goods, m).goods;

    JxcSaleUpdate(db, line.goodsid, MarginKind::Retail, rows.jxc, q, ad, -q, -(t * c), JxcRoundStockValue, ad - t * c);

    BillLine l = f.line(line.goodsid);
    l.jbrid = 0;  // the salesperson goes to cxyid; retail lines have no handler
    l.cxyid = f.jbrid;
    l.price = Round6(d * line.price / 100 * (converted ? g.hssl : 1));
    l.total = converted ? Round6(q) : t;
    l.amount = Round6(ad);
    l.jjtc = Round6(g.jjtc * t / (converted ? g.hssl : 1));
    l.memberid = memberid;
    l.cb = Round6(t * c);
    l.ml = Round6(ad - t * c);
    l.mll = MarginRate(*l.ml, l.amount);
    l.store = line.store;
    l.bz = line.bz;
    const BillPoints::Line lp = points.addLine(g.dpjfqy, g.dpjf, t, ad, line.hs);
    l.jf = lp.jf;
    l.jfbs = lp.jfbs;
    BillLineWrite(db, l);
    PackReturnNoUpdate(db, line.goodsid, goodsRow.price);
}

}  // namespace

std::optional<CartLineInGroup> FindCartLineInGroup(Db& db, const QVector<CartLine>& cart)
{
    QStringList stores;
    for (const CartLine& line : cart)
        stores << line.store;
    const QString group = GroupAmong(db, stores);
    if (group.isEmpty())
        return std::nullopt;
    for (int i = 0; i < cart.size(); ++i) {
        const CartLine& line = cart[i];
        if (line.store.compare(group, Qt::CaseInsensitive) == 0)
            return CartLineInGroup{i + 1, QStringLiteral("第%1行的商品[%2]%3是从【%4】选的，【%4】现在是仓库分类，不能从它销售："
                                                         "请删除这一行，重新扫码或从具体仓库选择")
                                              .arg(i + 1)
                                              .arg(line.goodsid)
                                              .arg(line.company.isEmpty() ? line.goods : line.company, group)};
    }
    return std::nullopt;
}

QString WalkInPartnerName()
{
    return QStringLiteral("散客");
}

QString DiscountRefusalText()
{
    return QStringLiteral("整单折扣必须在1到100之间，请重新输入");
}

QString SettledFiguresChangedText()
{
    return QStringLiteral("应收或找零与整单折扣、实收不符，请核对后重新结算");
}

QString RetailSaleFailureText()
{
    return QStringLiteral("零售失败");
}

QString RetailSaleUncertainText(const QString& reason)
{
    return RetailSaleFailureText() + QStringLiteral("：") + reason
         + QStringLiteral("\n请点【票据查询】看最后一张零售出库单：有这一单就是已经保存，不要再结算；没有才重新结算。");
}

qint64 EnsureWalkInPartner(Db& db)
{
    return EnsureFixedPartner(db, {WalkInPartnerName(), QStringLiteral("销售商"), std::nullopt});
}

PostedRetailSale PostRetailSale(Db& db, const RetailSaleEntry& e)
{
    // 0 would post a free sale, above 100 an overcharged one, whatever screen sent it.
    if (!(e.tender.discount >= 1 && e.tender.discount <= 100))
        throw Refusal(EntryField::Discount, DiscountRefusalText());
    // The dialog's own rule, whatever screen sent the figures (the stored value against the
    // member is the member posting's).
    if (const std::optional<TenderRefusal> r = CheckTenderFigures(e.tender))
        throw InputRefusal(r->message);
    // The figures the dialog showed are the figures it posts: due and change come from the
    // one settle computation, and a dialog that showed others is refused.
    const Settled settled = Settle(e.tender);
    if (Cents(e.tender.due) != Cents(settled.due) || Cents(e.tender.change) != Cents(settled.change))
        throw Refusal(EntryField::Discount, SettledFiguresChangedText());
    return PostingTransaction(db, [&] {
        PostedRetailSale posted;
        const QVector<CartLine> cart = ReadCart(db);
        const ShownLines read = FiguresOf(cart);
        RefuseChangedLines(read, e.shown);
        if (cart.isEmpty())
            return posted;
        const Tender& tender = e.tender;
        // The money taken is the money of the cart the settlement totalled.
        if (Cents(tender.total) != Cents(read.amount))
            throw Refusal(EntryField::Lines, ChangedLinesText()
                                                 + QStringLiteral("：\n结算合计%1，购物车现在是%2。")
                                                       .arg(FormatFloat(QStringLiteral("0.00"), tender.total),
                                                            FormatFloat(QStringLiteral("0.00"), read.amount)));
        // Each line moves the stock row it was picked from: one that names a group (picked
        // before a warehouse was added under it) sells from nowhere.
        if (const std::optional<CartLineInGroup> g = FindCartLineInGroup(db, cart))
            throw Refusal(EntryField::Lines, g->message);
        const QString card = e.card.trimmed();

        PostingFrame f = BeginFrame(db, ywlx::RetailSale(), 1, e.businessDate);
        f.companyid = EnsureWalkInPartner(db);
        f.companyinfo = WalkInPartnerName();
        f.jbrid = FindHandler(db, e.salesperson);
        f.remark = e.remark.trimmed();
        const std::optional<Member> member = FindMemberByCard(db, card);
        const std::optional<qint64> memberid = member ? std::optional<qint64>(member->memberid) : std::nullopt;

        BillPoints points(PostingPointsSettings(db));

        // The document holds the money taken: the lines' discounted amounts add up to the
        // amount due to the cent, the line of the largest amount taking the rounding.
        const double d = tender.discount;
        QVector<std::optional<PostingGoods>> goods;
        QVector<double> discounted;
        QVector<bool> withGoods;
        for (const CartLine& line : cart) {
            goods << LoadPostingGoods(db, line.goodsid);
            discounted << d * line.amount / 100;
            withGoods << goods.last().has_value();
        }
        const QVector<double> ad = SpreadToTheCent(discounted, withGoods, settled.due);
        for (int i = 0; i < cart.size(); ++i) {
            // A line whose goods was deleted moves nothing but is paid for: it counts in the due.
            if (goods[i])
                postLine(db, f, i + 1, cart[i], *goods[i], d, ad[i], memberid, points);
        }
        const double s = settled.due;

        BillHeader h;
        h.bseqid = f.bseqid;
        h.ywlx = f.ywlx;
        h.companyid = f.companyid;
        h.amount = s;
        h.yjs = s;
        h.wjs = 0.0;
        h.yhje = 0.0;
        h.userid = f.userid;
        h.jbrid = f.jbrid;
        h.store = QString(QLatin1String(""));
        h.fsrq = f.fsrq;
        h.czrq = f.czrq;
        h.bz = f.remark;
        h.zdzk = d;
        h.zkje = settled.discount;
        h.card = card;
        h.mlje = tender.writeOff;
        h.xjje = Round6(tender.cash - settled.change);
        h.ylje = tender.bankCard;
        h.czje = tender.storedValue;
        h.ssje = tender.cash;
        h.zlje = settled.change;
        h.kdsl = 1;
        h.jfamount = points.billPoints(s);
        BillHeaderWrite(db, h);

        MemberSale ms;
        ms.card = card;
        ms.amount = s;
        ms.points = h.jfamount;
        ms.storedValue = tender.storedValue;
        ms.bseqid = int(f.bseqid);
        ms.remark = f.remark;
        ms.userid = f.userid;
        ms.czrq = QDateTime::fromString(f.czrq, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        posted.member = PostMemberSale(db, ms, member);

        ClearWorkTable(db, WorkTable::Sale);
        posted.bseqid = f.bseqid;
        posted.billSum = s;
        posted.points = h.jfamount;
        posted.czrq = ms.czrq;
        return posted;
    });
}

}  // namespace syt::pos
