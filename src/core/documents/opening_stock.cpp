#include "core/documents/opening_stock.h"

#include "core/masterdata/goods.h"
#include "core/masterdata/partners.h"
#include "core/posting/bill.h"
#include "core/posting/kinds.h"
#include "core/posting/money.h"
#include "core/posting/posting.h"
#include "core/posting/stock.h"
#include "core/posting/worktable.h"
#include "core/shell/keys.h"
#include "core/util/numbers.h"

#include <cmath>

namespace syt::documents {

using namespace posting;

namespace {

double boxNumber(const QString& text, const QString& caption)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    bool ok = false;
    const double v = StrToFloat(t, &ok);
    if (!ok || !std::isfinite(v))
        throw InputRefusal(QStringLiteral("%1“%2”不是有效的数字").arg(caption, t));
    return v;
}

}  // namespace

void BookOpeningStock(Db& db, int goodsid, const OpeningStockEntry& e)
{
    const KindEntry& kind = KindOf(BusinessKind::OpeningStock);
    RequireTransaction(db, kind.ywlx);
    const double p = boxNumber(e.cost, QStringLiteral("初始进价"));
    const double q = boxNumber(e.quantity, QStringLiteral("库存数量"));
    if (!NumberInRange(p * q))
        throw InputRefusal(LineAmountRefusal());
    const QString w = e.warehouse.trimmed();
    // The box is filled by the warehouse picker, but Backspace can still shorten it: stock
    // in a warehouse that does not exist could never be found again.
    if (!WarehouseExists(db, w))
        throw InputRefusal(WarehouseExists(db, w, Groups::Taken)
                               ? QStringLiteral("存放仓库【%1】下还有仓库，请选择具体的仓库").arg(w)
                               : QStringLiteral("存放仓库【%1】不存在，请重新选择").arg(w));
    const double price = Round6(p);
    const double qty = Round6(q);
    const double a = Round6(p * q);

    const LineRows rows = ReadLineRows(db, w, goodsid, JxcPair::Opening);
    const StockRow stock = StockInUpdate(db, StockKey::Goods(goodsid), rows.goods, qty, a, price);
    StockInUpdate(db, StockKey::Store(w, goodsid), rows.store, qty, a, price);
    const qint64 partner =
        EnsureFixedPartner(db, {OpeningPartnerName(), OpeningPartnerName(), QStringLiteral("期初账号")});
    JxcUpdate(db, goodsid, JxcPair::Opening, rows.jxc, qty, a, qty, a);
    const MoneyRule& rule = kind.money.value();
    // Paid in full as the entry shows its value: whole cents, as all money with a partner.
    const Money paid = Money::Shown(a);
    MovePartnerTotals(db, partner, rule.side, paid, paid, Money());

    if (q != 0) {
        PurchasePriceUpdate(db, goodsid, NextPackNo(db, goodsid), p, stock.price);

        // Today's frame: one entry time for every row; the operator is also the handler.
        PostingFrame frame = BeginFrame(db, kind.ywlx, kind.sign, QDate());
        frame.jbrid = frame.userid;
        frame.companyid = partner;
        frame.companyinfo = OpeningPartnerName();
        frame.remark = OpeningDocumentRemark();
        // The day's opening document, found by its own business type so that no purchase
        // of the same partner, day and remark can take its lines.
        const QVariant day = db.scalar(QStringLiteral("select bseqid from t_bill_header where ywlx=:y and companyid=:c "
                                                      "and bz=:b and fsrq=:d order by ID limit 1"),
                                       {{QStringLiteral(":y"), frame.ywlx},
                                        {QStringLiteral(":c"), partner},
                                        {QStringLiteral(":b"), frame.remark},
                                        {QStringLiteral(":d"), frame.fsrq}});
        if (day.isValid())
            frame.bseqid = day.toLongLong();
        else
            frame.jsbseqid = NextSettleSeq(db);

        // Paid in full from the cash account: the header, its settlement row and its
        // cash-book row carry A, or grow by it.
        const DocumentMoney money{a, paid, Money()};
        BillHeader h = TradeHeader(frame, money);
        h.store = w;
        BillLine line = frame.line(goodsid);
        line.price = price;
        line.total = qty;
        line.amount = a;
        line.store = w;
        line.bz = e.goodsRemark.trimmed();
        // The settlement books it as the kind the payables list it as (a purchase receipt),
        // with the line's remark; the cash book dates it by the business date, with the
        // goods' maker.
        SettlementRow s = TradeSettlement(frame, rule.side, money);
        s.ywlx = KindOf(kind.statement.value()).ywlx;
        s.bz = line.bz;
        CashBookRow c = TradeCashBook(frame, rule, money);
        c.kprq = frame.fsrq;
        c.bz = e.maker.trimmed();

        if (!day.isValid()) {
            BillHeaderWrite(db, h);
            BillLineWrite(db, line);
            AppendSettlementRow(db, s);
            AppendCashBookRow(db, c);
        } else {
            BillHeaderGrow(db, h);
            BillLineWrite(db, line);
            SettlementRowGrow(db, s);
            CashBookRowGrow(db, c);
        }
    }

    // Paid before the books began: the opening balance absorbs the payment.
    EnsureCashAccount(db);
    ApplyOpeningPayment(db, CashAccountName(), paid);
}

void InstallOpeningStockBooker()
{
    SetOpeningStockBooker([](Db& db, int goodsid, const GoodsEntry& g) {
        OpeningStockEntry e;
        e.cost = g.ckjj;
        e.quantity = g.cksj;
        e.warehouse = g.store;
        e.goodsRemark = g.bz;
        e.maker = g.spec;
        BookOpeningStock(db, goodsid, e);
    });
}

}  // namespace syt::documents
