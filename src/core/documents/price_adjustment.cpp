/*
 * Collects and posts price adjustments, where a line changes the value of a goods' stock and keeps
 * its quantity. AddAdjustmentLine checks the entry boxes in order and stores a line in the BuyTj
 * work table, already resolved through WarehouseOfAdjustment to one warehouse. PostPriceAdjustment
 * resolves each line's warehouse again, moves stock value and statistics, and updates the cost
 * record. It then writes the header, the partner payable, the open bill, the settlement, the
 * cash-book row and the account balance from the summed amount. The document's sign follows the
 * sign of the work table's amount total.
 */
#include "core/documents/price_adjustment.h"

#include "core/masterdata/codetree.h"
#include "core/posting/stock.h"
#include "core/posting/worktable.h"
#include "core/shell/keys.h"
#include "core/util/numbers.h"

namespace syt::documents {

using namespace posting;

namespace {

// Raised when the shown absolute adjustment is smaller than the settled part of the entry.
const QString kAmountRefusal = QStringLiteral("结算金额大于入库金额,请重新收入");

// The cost record of an adjustment: a goods without one gets the running number, one with a
// record keeps its number and takes the new average cost only.
void AdjustmentCostRecord(Db& db, int goodsid, int n, double cost)
{
    // The upsert keys on goodsid: a first record takes n as packno with zdjj null, and a later one
    // only replaces pjcb.
    RequireTransaction(db, QStringLiteral("进货流水"));
    db.exec(QStringLiteral("insert into t_packno(goodsid,packno,pjcb,zdjj) values(:g,:n,:c,null) "
                           "on conflict(goodsid) do update set pjcb=excluded.pjcb"),
            {{QStringLiteral(":g"), goodsid}, {QStringLiteral(":n"), n}, {QStringLiteral(":c"), cost}});
}

// One line: the value moves, the quantity stays, in the warehouse where the goods now lie.
// Returns the line's amount.
double PostAdjustmentLine(Db& db, const PostingFrame& frame, int row, const WorkLine& work, const PostingGoods& goods)
{
    const int goodsid = work.goodsid;
    const AdjustmentWarehouse where = WarehouseOfAdjustment(db, goodsid, work.store);
    if (!where.refusal.isEmpty())
        throw Refusal(EntryField::Lines, QStringLiteral("第%1行：").arg(row) + where.refusal);
    // The running number is read before the stock moves, and it is stored only if the goods has no
    // cost record yet.
    const int n = NextPackNo(db, goodsid);
    StockMove move;
    move.value = work.amount;
    move.createAmount = work.amount;
    move.createPrice = work.price;
    const LineRows rows = ReadLineRows(db, where.store, goodsid, JxcPair::Adjustment);
    // Both stock rows take the same move. The goods-level row comes first, and the price it
    // returns becomes the new average cost below.
    const StockRow stock = MoveStock(db, StockKey::Goods(goodsid), rows.goods, move);
    MoveStock(db, StockKey::Store(where.store, goodsid), rows.store, move);
    JxcUpdate(db, goodsid, JxcPair::Adjustment, rows.jxc, work.total, work.amount, 0, work.amount);
    BillLine line = frame.line(goodsid);
    line.price = work.price;
    line.total = work.total;
    line.amount = work.amount;
    line.store = where.store;
    line.bz = goods.bz;
    BillLineWrite(db, line);
    // Written last, with the average price that the goods-level move returned.
    AdjustmentCostRecord(db, goodsid, n, stock.price);
    return work.amount;
}

// The cash-book row of what was paid (or, for a reduction, refunded): always "支出", the
// settled amount with the document's sign.
void AdjustmentCashBook(Db& db, const PostingFrame& f, const DocumentMoney& m)
{
    RequireTransaction(db, QStringLiteral("收支记录"));
    // A zero or negative settled part writes no row.
    if (!(SettledPart(m) > Money()))
        return;
    CashBookRow r;
    r.direction = Direction::Out;
    r.szxm = szxm::PurchasePayment();
    r.jsbseqid = f.jsbseqid;
    r.companyid = f.companyid;
    // For a reduction the sign is -1, so 20 settled is booked as -20 under 支出, a refund.
    r.money = m.settled.signedBy(f.sign);
    // An empty account box books to the cash account.
    r.account = f.account.isEmpty() ? CashAccountName() : f.account;
    r.jsfs = QString(QLatin1String(""));
    r.jbrid = f.jbrid;
    r.amount = OwedAmount(m).signedBy(f.sign);
    r.bseqid = f.bseqid;
    r.yhje = m.discount.signedBy(f.sign);
    r.userid = f.userid;
    r.fsrq = f.fsrq;
    r.kprq = f.czrq;
    r.bz = f.remark;
    AppendCashBookRow(db, r);
}

}  // namespace

AdjustmentWarehouse WarehouseOfAdjustment(Db& db, int goodsid, const QString& store)
{
    AdjustmentWarehouse w;
    w.store = store;
    // A plain warehouse is returned unchanged with no refusal, whether or not it holds the goods.
    if (!IsWarehouseGroup(db, store))
        return w;
    // The warehouses below the group, in the tree's order, each with whether it holds pieces
    // of the goods.
    Query q(db, QStringLiteral("select wh.store as store, case when exists(select 1 from t_store st where st.store=wh.store "
                               "and st.goodsid=:g and st.total>0) then 1 else 0 end as holds "
                               "from t_store_info wh where wh.store in %1 and not %2 order by wh.ID")
                    .arg(CodeSubtreeSelect(CodeTable::Warehouses, QStringLiteral(":s")),
                         WarehouseHasNodesUnder(QStringLiteral("wh"))));
    q.bind(QStringLiteral(":g"), goodsid).bind(QStringLiteral(":s"), store).exec();
    QStringList below, holding;
    while (q.next()) {
        below << q.str(QStringLiteral("store"));
        if (q.toInt(QStringLiteral("holds")) != 0)
            holding << below.last();
    }
    // Holders are preferred, otherwise any leaf. With leaves A1 and A2 where only A2 holds pieces,
    // the line goes to A2, and a group with one leaf always gets that leaf.
    const QStringList& one = holding.isEmpty() ? below : holding;
    if (one.size() == 1) {
        w.store = one.first();
        return w;
    }
    const QString goods = db.scalar(QStringLiteral("select company from t_goods_info where goodsid=:g"),
                                    {{QStringLiteral(":g"), goodsid}})
                              .toString();
    const QString lead = QStringLiteral("商品[%1]%2入库的【%3】现在是仓库分类，").arg(goodsid).arg(goods, store);
    // Reached with no holder when the group has no leaves or several, or with two or more holders,
    // which are then listed for a transfer first.
    if (holding.isEmpty()) {
        w.refusal = lead + QStringLiteral("它下面的仓库都没有这种商品，不能调价：请删除这一行");
    } else {
        w.refusal = lead + QStringLiteral("这种商品分放在【%1】：请先用移库调拨把它移到其中一个仓库，再调价")
                               .arg(holding.join(QStringLiteral("】、【")));
    }
    return w;
}

std::optional<AdjustmentRefusal> AddAdjustmentLine(Db& db, const AdjustmentEntry& e)
{
    // The boxes are checked in this order: code, quantity, difference, product range, code number,
    // warehouse. The first failure is returned with the box to focus.
    if (e.goodsid.trimmed().isEmpty())
        return AdjustmentRefusal{AdjustmentBox::Code, QStringLiteral("请重新选择商品信息！")};
    const QString quantity = e.quantity.trimmed();
    // This is a text test: an empty box or a literal "0" is refused before parsing.
    if (quantity.isEmpty() || quantity == u"0")
        return AdjustmentRefusal{AdjustmentBox::Quantity, QStringLiteral("调整数量为0,该商品不需要进行调价操作！")};
    const QString difference = e.difference.trimmed();
    if (difference.isEmpty() || difference == u"0")
        return AdjustmentRefusal{AdjustmentBox::Difference, QStringLiteral("差价为0,该商品不需要进行调价操作！")};
    bool ok = false;
    NewWorkLine line;
    line.quantity = StrToFloat(quantity, &ok);
    if (!ok)
        return AdjustmentRefusal{AdjustmentBox::Quantity, QStringLiteral("请输入有效的数量")};
    line.price = StrToFloat(difference, &ok);
    if (!ok)
        return AdjustmentRefusal{AdjustmentBox::Difference, QStringLiteral("请输入有效的差价")};
    // The product is checked before anything is written, so the line amount stays in range.
    if (!NumberInRange(line.quantity * line.price))
        return AdjustmentRefusal{AdjustmentBox::Quantity, LineAmountRefusal()};
    line.goodsid = e.goodsid.trimmed().toInt(&ok);
    if (!ok)
        return AdjustmentRefusal{AdjustmentBox::Code, QStringLiteral("请检查商品信息后重新录入！")};
    // The line shows where its posting will adjust the goods.
    const AdjustmentWarehouse where = WarehouseOfAdjustment(db, line.goodsid, e.store.trimmed());
    if (!where.refusal.isEmpty())
        return AdjustmentRefusal{AdjustmentBox::Code, where.refusal};
    line.store = where.store;
    line.goodsRemark = true;
    if (AddWorkLine(db, WorkTable::BuyTj, line) == 0)
        return AdjustmentRefusal{AdjustmentBox::Code, QStringLiteral("请检查商品信息后重新录入！")};
    return std::nullopt;
}

QString ProposedAdjustmentSettlement(const QString& footerText, double total)
{
    // An empty footer gives "0" and a positive total keeps the footer text. A zero or negative
    // total shows the owed-back sum.
    if (footerText.isEmpty())
        return QStringLiteral("0");
    if (total > 0)
        return footerText;
    // What is owed back, to the cent, as money is paid ("30", "2.65" for -2.645).
    return FloatToStr(Money::Shown(-total).value());
}

qint64 PostPriceAdjustment(Db& db, const DocumentEntry& entry, const LineProgress& progress)
{
    return PostingTransaction(db, [&]() -> qint64 {
        const QVector<WorkLine> lines = ReadWorkLines(db, WorkTable::BuyTj);
        RefuseChangedLines(FiguresOf(lines), entry.shown);
        if (lines.isEmpty())
            return 0;
        const qint64 companyid = FindPartner(db, entry.partner);
        if (companyid == 0)
            throw Refusal(EntryField::Partner, QStringLiteral("请选择有效【供货单位】"));
        const int jbrid = FindHandler(db, entry.handler);
        if (jbrid == 0)
            throw Refusal(EntryField::Handler, QStringLiteral("请选择有效【经办人】"));
        DocumentMoney money;
        money.settled = MoneyBoxValue(entry.settled, EntryField::Settled);
        money.discount = MoneyBoxValue(entry.discount, EntryField::Discount);
        // Paid and discounted together may not exceed the adjustment's absolute value.
        const double footer = FiguresOf(lines).amount;
        // A zero footer counts as positive, so the document's sign is 1.
        const int sign = footer >= 0 ? 1 : -1;
        // Example: a footer of -30 gives sign -1 and a limit of 30, so 20 settled with a discount
        // of 15 is refused.
        if (Money::Shown(sign * footer) < SettledPart(money))
            throw Refusal(EntryField::Settled, kAmountRefusal);
        const QString account = entry.account.trimmed();
        // An empty account box passes and later defaults to the cash account in the cash book.
        if (!account.isEmpty() && !AccountExists(db, account))
            throw Refusal(EntryField::Account, QStringLiteral("账户【%1】不存在，请重新选择账户").arg(account));
        RefuseLinesWithoutGoods(db, lines);

        PostingFrame frame = BeginFrame(db, ywlx::PriceAdjustment(), sign, entry.date);
        frame.jbrid = jbrid;
        frame.companyid = companyid;
        frame.companyinfo = entry.partner.trimmed();
        frame.remark = entry.remark.trimmed();
        frame.account = account;
        double t = 0;
        for (int i = 0; i < lines.size(); ++i) {
            const WorkLine& work = lines[i];
            ProgressScope wait(progress, QStringLiteral("正在处理调价商品：%1，请稍候...").arg(work.company));
            // A goods that fails to load adds nothing to t, so the header may total less than the
            // footer checked above.
            if (const std::optional<PostingGoods> goods = LoadPostingGoods(db, work.goodsid))
                t += PostAdjustmentLine(db, frame, i + 1, work, *goods);
        }
        // The frame's sign turns the document's figures around: money.total is |T|.
        money.total = sign * t;
        BillHeaderWrite(db, TradeHeader(frame, money));
        PartnerBalanceUpdate(db, frame, Side::Payable, money);
        OpenBillWrite(db, frame, Side::Payable, money);
        // Drawn after the header and open bill and before the settlement and cash book, both of
        // which take it from the frame.
        frame.jsbseqid = NextSettleSeq(db);
        SettlementWrite(db, frame, Side::Payable, money);
        AdjustmentCashBook(db, frame, money);
        // The account moves out by the signed settled amount, so a reduction's refund enters it as
        // a negative out.
        AccountBalanceUpdate(db, frame, Direction::Out, money.settled.signedBy(sign));
        // Cleared last inside the transaction, so any refusal above keeps the lines.
        ClearWorkTable(db, WorkTable::BuyTj);
        return frame.bseqid;
    });
}

}  // namespace syt::documents
