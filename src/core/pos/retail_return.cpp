/*
 * Posts the return screen's work lines as one retail return document. AddReturnLine checks a
 * line's figures and adds it to the SaleLsTh work table. PostRetailReturn checks the warehouse,
 * then, in one posting transaction, re-reads the lines and refuses changed ones or ones without
 * goods. It spreads the shown total over the lines to the cent, posts each through postLine,
 * writes the header, records the member's return and clears the work table.
 */
#include "core/pos/retail_return.h"

#include "core/pos/cart.h"
#include "core/pos/member_sale.h"
#include "core/pos/retail_sale.h"
#include "core/pos/settlement.h"
#include "core/posting/bill.h"
#include "core/posting/kinds.h"
#include "core/posting/posting.h"
#include "core/posting/stock.h"
#include "core/posting/worktable.h"
#include "core/shell/keys.h"
#include "core/util/numbers.h"

namespace syt::pos {

using namespace posting;

namespace {

// One returned line through the stock, the statistics, the document line and both running
// counters. m is the warehouse's average cost before the return: the goods come back at it,
// into the warehouse's row and the goods' row alike.
void postLine(Db& db, const PostingFrame& f, const WorkLine& line, double amt, const PostingGoods& g, const QString& store,
              const std::optional<qint64>& memberid, BillPoints& points)
{
    // The work line holds a positive quantity; the document line stores it negated.
    const double qty = line.total;
    // Both drawn before any stock write.
    const int r = NextPackReturnNo(db, line.goodsid);
    const int k = NextPackNo(db, line.goodsid);

    const LineRows rows = ReadLineRows(db, store, line.goodsid, JxcPair::Retail, MarginKind::Retail);
    const StockRow& before = rows.store;
    // With no store row the cost is 0, so the goods return with no value and the whole amount
    // counts as margin.
    const double m = before.found ? before.price : 0;
    StockMove move;
    move.qty = qty;
    // Example: quantity 2 at cost 5.25 returns a value of 10.50.
    move.value = qty * m;
    move.createTotal = qty;
    move.createAmount = 0;  // a missing row carries no value
    move.createPrice = 0;
    move.roundAmount = true;
    move.atRowCost = true;
    // c is the goods row's price after the move; it is later stored with both pack numbers.
    const double c = MoveStoreAndGoods(db, store, line.goodsid, before, rows.goods, move).goods.price;

    // Example: a refund of 18.00 for 2 at 5.25 gives a margin of 7.50, which is taken back from
    // the retail margin.
    const double margin = amt - qty * m;
    // The sold quantity and amount are passed negated, and the returned quantity and its cost
    // positive.
    const JxcRow jxc = JxcUpdate(db, line.goodsid, JxcPair::Retail, rows.jxc, -qty, -amt, qty, qty * m, JxcRoundStockValue);
    JxcMarginUpdate(db, line.goodsid, MarginKind::Retail, jxc, -margin);

    BillLine l = f.line(line.goodsid);
    l.jbrid = 0;  // the salesperson goes to cxyid; retail lines have no handler
    l.cxyid = f.jbrid;
    l.price = line.price;
    l.total = -qty;
    l.amount = -amt;
    l.memberid = memberid;
    l.cb = -Round6(qty * m);
    l.ml = -Round6(margin);
    // Both margin and amount are negative here, so the rate is taken of two negatives.
    l.mll = MarginRate(*l.ml, l.amount);
    l.store = store;
    l.jjtc = -Round6(qty * g.jjtc);
    l.bz = line.bz;
    const BillPoints::Line lp = points.addLine(g.dpjfqy, g.dpjf, qty, amt, false);
    l.jf = lp.jf;
    l.jfbs = lp.jfbs;
    BillLineWrite(db, l);
    // The numbers k and r drawn before the stock move are recorded only after the bill line is
    // written.
    PackNoUpdate(db, line.goodsid, k, c);
    PackReturnNoUpdate(db, line.goodsid, r, c);
}

// A line whose goods record was deleted after it was added could bring nothing back into
// stock, yet it would be refunded: it is refused, naming it, before anything is written.
void refuseLinesWithoutGoods(Db& db, const QVector<WorkLine>& lines)
{
    for (int i = 0; i < lines.size(); ++i) {
        const WorkLine& l = lines[i];
        // An invalid scalar means no goods row matched.
        if (!db.scalar(QStringLiteral("select 1 from t_goods_info where goodsid=:a"), {{QStringLiteral(":a"), l.goodsid}}).isValid())
            throw Refusal(EntryField::Lines, QStringLiteral("第%1行的商品[%2]%3已被删除，请删除这一行后再退回结算")
                                                 .arg(i + 1)
                                                 .arg(l.goodsid)
                                                 .arg(l.company.isEmpty() ? l.goods : l.company));
    }
}

}  // namespace

QString RetailReturnFailureText()
{
    return QStringLiteral("零售退回失败");
}

QString RetailReturnPostedText(const PostedRetailReturn& posted)
{
    return QStringLiteral("本单已退回成功(单号%1)，请退给顾客现金%2").arg(QString::number(posted.bseqid), Fmt2(posted.refund));
}

ReturnLineResult AddReturnLine(Db& db, int goodsid, const QString& store, const QString& priceText, const QString& quantityText)
{
    ReturnLineResult r;
    // The status keeps its default; only the message is set.
    if (goodsid <= 0) {
        r.message = QStringLiteral("请重新选择商品信息！");
        return r;
    }
    const EntryFigures figures = ReadEntryFigures(priceText, quantityText);
    if (!figures.refusal.isEmpty()) {
        r.status = ReturnLineResult::BadNumber;
        r.message = figures.refusal;
        return r;
    }
    NewWorkLine l;
    l.goodsid = goodsid;
    l.store = store.trimmed();
    l.price = figures.price;
    l.quantity = figures.quantity;
    l.goodsRemark = true;
    r.id = AddWorkLine(db, WorkTable::SaleLsTh, l);
    // AddWorkLine returning 0 means the goods could not be used.
    if (r.id == 0) {
        r.status = ReturnLineResult::NoGoods;
        r.message = QStringLiteral("请检查商品信息后重新录入！");
        return r;
    }
    r.status = ReturnLineResult::Added;
    return r;
}

PostedRetailReturn PostRetailReturn(Db& db, const RetailReturnEntry& e)
{
    const QString store = e.warehouse.trimmed();
    // The warehouse is refused before any transaction begins.
    if (store.isEmpty() || !WarehouseExists(db, store))
        throw Refusal(EntryField::Warehouse, WarehouseRefusal(db, store, QStringLiteral("请选择有效【退回仓库】")));
    return PostingTransaction(db, [&] {
        PostedRetailReturn posted;
        const QVector<WorkLine> lines = ReadWorkLines(db, WorkTable::SaleLsTh);
        // Lines whose figures differ from what the screen showed are refused before anything is
        // written.
        RefuseChangedLines(FiguresOf(lines), e.shown);
        if (lines.isEmpty())
            return posted;
        // Checked before BeginFrame, so a refused line uses no document number.
        refuseLinesWithoutGoods(db, lines);
        const QString card = e.card.trimmed();

        PostingFrame f = BeginFrame(db, ywlx::RetailReturn(), -1, e.businessDate);
        f.companyid = EnsureWalkInPartner(db);
        f.companyinfo = WalkInPartnerName();
        f.jbrid = FindHandler(db, e.salesperson);
        const std::optional<int> member = MemberIdOfCard(db, card);
        const std::optional<qint64> memberid = member ? std::optional<qint64>(*member) : std::nullopt;

        BillPoints points(PostingPointsSettings(db), -1);

        // The cash refunded is the lines' total as the screen showed it, to the cent: the
        // line of the largest amount takes the rounding.
        QVector<double> amounts;
        for (const WorkLine& line : lines)
            amounts << line.amount;
        // The refund is the shown total in whole cents. Example: lines of 3.333 and 6.667 sum to
        // 10.00, and the spread makes the refunded amounts add up to exactly 10.00.
        const double s = double(Cents(FiguresOf(lines).amount)) / 100;
        const QVector<double> refunded = SpreadToTheCent(amounts, QVector<bool>(lines.size(), true), s);
        for (int i = 0; i < lines.size(); ++i) {
            const std::optional<PostingGoods> g = LoadPostingGoods(db, lines[i].goodsid);
            // The goods row is loaded again for each line inside the transaction.
            if (!g)
                throw Refusal(EntryField::Lines, QStringLiteral("商品[%1]已被删除").arg(lines[i].goodsid));
            postLine(db, f, lines[i], refunded[i], *g, store, memberid, points);
        }

        BillHeader h;
        h.bseqid = f.bseqid;
        h.ywlx = f.ywlx;
        h.companyid = f.companyid;
        // Header figures are negative: the whole refund is paid in cash, nothing is left unsettled
        // and there is no change.
        h.amount = -s;
        h.yjs = -s;
        h.wjs = 0.0;
        h.yhje = 0.0;
        h.mlje = 0.0;
        h.ylje = 0.0;
        h.zlje = 0.0;
        h.xjje = -s;
        h.ssje = -s;
        h.zdzk = 100.0;
        h.card = card;
        h.userid = f.userid;
        h.jbrid = f.jbrid;
        h.store = store;
        h.fsrq = f.fsrq;
        h.czrq = f.czrq;
        h.bz = QString(QLatin1String(""));
        // Bill points come from the cent-exact total, not from the per-line amounts.
        h.jfamount = points.billPoints(s);
        BillHeaderWrite(db, h);

        MemberReturn mr;
        mr.card = card;
        mr.amount = s;
        mr.points = h.jfamount;
        mr.bseqid = int(f.bseqid);
        mr.userid = f.userid;
        // The operation time is parsed back from the frame's text and reused as the result's time.
        mr.czrq = QDateTime::fromString(f.czrq, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        posted.member = PostMemberReturn(db, mr);

        // The work table is cleared only after every write in the callback has succeeded.
        ClearWorkTable(db, WorkTable::SaleLsTh);
        posted.bseqid = f.bseqid;
        posted.refund = s;
        posted.points = h.jfamount;
        posted.czrq = mr.czrq;
        return posted;
    });
}

}  // namespace syt::pos
