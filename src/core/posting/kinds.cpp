#include "core/posting/kinds.h"

#include <QHash>

namespace syt::posting {

namespace {

using K = BusinessKind;
constexpr Side kPayable = Side::Payable;
constexpr Side kReceivable = Side::Receivable;
constexpr Direction kIn = Direction::In;
constexpr Direction kOut = Direction::Out;

QVector<KindEntry> registry()
{
    QVector<KindEntry> kinds = {
        {.kind = K::PurchaseReceipt, .ywlx = QStringLiteral("购进入库"), .table = WorkTable::BuyRk, .sign = 1,
         .trade = Trade::Purchase, .money = MoneyRule{kPayable, kOut, szxm::PurchasePayment()},
         .settle = SettleRule{{}, kOut, szxm::PurchasePayment()}, .statement = K::PurchaseReceipt,
         .buckets = QStringLiteral("gcj"), .registerBox = QStringLiteral("cxchckbx1")},
        {.kind = K::PurchaseReturn, .ywlx = QStringLiteral("购进退货"), .table = WorkTable::BuyTh, .sign = -1,
         .trade = Trade::Purchase, .money = MoneyRule{kPayable, kIn, szxm::PurchaseRefund()},
         .settle = SettleRule{{}, kIn, szxm::PurchaseRefund()}, .statement = K::PurchaseReturn,
         .buckets = QStringLiteral("gcj"), .registerBox = QStringLiteral("cxchckbx2")},
        // Entered with its goods, paid in full: no open bill to settle.
        {.kind = K::OpeningStock, .ywlx = QStringLiteral("期初入库"), .sign = 1,
         .money = MoneyRule{kPayable, kOut, szxm::OpeningPayment()}, .statement = K::PurchaseReceipt,
         .registerBox = QStringLiteral("cxchckbx3")},
        // The till's walk-in customer pays at once: no partner side.
        {.kind = K::RetailSale, .ywlx = QStringLiteral("零售出库"), .table = WorkTable::Sale, .sign = 1,
         .trade = Trade::Retail, .buckets = QStringLiteral("gudx"), .takings = true,
         .registerBox = QStringLiteral("cxchckbx8")},
        {.kind = K::RetailReturn, .ywlx = QStringLiteral("零售退回"), .table = WorkTable::SaleLsTh, .sign = -1,
         .trade = Trade::Retail, .buckets = QStringLiteral("gudx"), .takings = true,
         .registerBox = QStringLiteral("cxchckbx9")},
        {.kind = K::SalesDelivery, .ywlx = QStringLiteral("销售出库"), .table = WorkTable::SaleCk, .sign = 1,
         .trade = Trade::Sales, .money = MoneyRule{kReceivable, kIn, szxm::SalesReceipt()},
         .settle = SettleRule{{}, kIn, szxm::SalesReceipt()}, .statement = K::SalesDelivery,
         .buckets = QStringLiteral("gcjd"), .registerBox = QStringLiteral("cxchckbx4")},
        // A settled return is booked under an item of its own, not the posting's.
        {.kind = K::SalesReturn, .ywlx = QStringLiteral("销售退回"), .table = WorkTable::SaleTh, .sign = -1,
         .trade = Trade::Sales, .money = MoneyRule{kReceivable, kOut, szxm::SalesRefund()},
         .settle = SettleRule{{}, kOut, QStringLiteral("退销售款")}, .statement = K::SalesReturn,
         .buckets = QStringLiteral("gcjd"), .registerBox = QStringLiteral("cxchckbx5")},
        {.kind = K::StockSurplus, .ywlx = QStringLiteral("库存报溢"), .table = WorkTable::CheckRk, .sign = 1,
         .registerBox = QStringLiteral("cxchckbx6")},
        {.kind = K::StockCount, .ywlx = QStringLiteral("盘点盈亏"), .table = WorkTable::CheckCk, .sign = 1,
         .registerBox = QStringLiteral("cxchckbx7"), .slip = QStringLiteral("库存盈亏")},
        {.kind = K::OtherStockIn, .ywlx = QStringLiteral("异动入库"), .table = WorkTable::YdRk, .sign = 1,
         .money = MoneyRule{kPayable, kOut, szxm::OtherStockInPayment()},
         .settle = SettleRule{{}, kOut, szxm::OtherStockInPayment()}, .statement = K::OtherStockIn,
         .registerBox = QStringLiteral("cxchckbx10")},
        {.kind = K::OtherStockOut, .ywlx = QStringLiteral("异动出库"), .table = WorkTable::YdCk, .sign = -1,
         .money = MoneyRule{kPayable, kIn, szxm::OtherStockOutReceipt()},
         .settle = SettleRule{{}, kIn, szxm::OtherStockOutReceipt()}, .statement = K::OtherStockOut,
         .registerBox = QStringLiteral("cxchckbx11")},
        // A transfer posts both halves from one work table, settled at once against the
        // transfer's own partner, whose balance they leave alone.
        {.kind = K::TransferIn, .ywlx = QStringLiteral("异动移入"), .table = WorkTable::StoreYd, .sign = 1,
         .trade = Trade::Transfer, .registerBox = QStringLiteral("cxchckbx12"), .boxCaption = QStringLiteral("移库移入")},
        {.kind = K::TransferOut, .ywlx = QStringLiteral("异动移出"), .table = WorkTable::StoreYd, .sign = -1,
         .trade = Trade::Transfer, .registerBox = QStringLiteral("cxchckbx13"), .boxCaption = QStringLiteral("移库移出")},
        {.kind = K::PurchaseOrder, .ywlx = QStringLiteral("采购订单"), .table = WorkTable::BuyDd, .sign = 1,
         .registerBox = QStringLiteral("cxchckbx14")},
        {.kind = K::SalesOrder, .ywlx = QStringLiteral("销售订单"), .table = WorkTable::SaleDd, .sign = 1,
         .registerBox = QStringLiteral("cxchckbx15")},
        // Paid like a receipt when it raises the cost; settled the other way round when it
        // lowers it. The partner statements leave it out.
        {.kind = K::PriceAdjustment, .ywlx = QStringLiteral("购进调价"), .table = WorkTable::BuyTj, .sign = 0,
         .money = MoneyRule{kPayable, kOut, szxm::PurchasePayment()},
         .settle = SettleRule{{}, kOut, QStringLiteral("调价支出")},
         .settleBelowZero = SettleRule{QStringLiteral("调价收入"), kIn, QStringLiteral("调价收入")},
         .buckets = QStringLiteral("g"), .registerBox = QStringLiteral("cxchckbx16")},
    };
    for (KindEntry& k : kinds) {
        if (k.boxCaption.isEmpty())
            k.boxCaption = k.ywlx;
        if (k.slip.isEmpty())
            k.slip = k.ywlx;
    }
    return kinds;
}

// The business types of the kinds keep takes, in registry order.
template <class Keep>
QStringList ywlxWhere(Keep keep)
{
    QStringList out;
    for (const KindEntry& k : AllKinds())
        if (keep(k))
            out << k.ywlx;
    return out;
}

}  // namespace

const QVector<KindEntry>& AllKinds()
{
    static const QVector<KindEntry> kinds = registry();
    return kinds;
}

const KindEntry& KindOf(BusinessKind kind)
{
    return AllKinds().at(int(kind));
}

const KindEntry* FindKind(const QString& ywlx)
{
    static const QHash<QString, int> index = [] {
        QHash<QString, int> h;
        for (int i = 0; i < AllKinds().size(); ++i)
            h.insert(AllKinds()[i].ywlx, i);
        return h;
    }();
    const auto it = index.constFind(ywlx);
    return it == index.constEnd() ? nullptr : &AllKinds()[*it];
}

QStringList KindsOf(Trade trade)
{
    return ywlxWhere([trade](const KindEntry& k) { return k.trade == trade; });
}

QStringList SideKinds(Side side)
{
    return ywlxWhere([side](const KindEntry& k) { return k.money && k.money->side == side; });
}

QStringList StatementKinds(Side side)
{
    QStringList out;
    for (const KindEntry& k : AllKinds()) {
        if (!k.money || k.money->side != side || !k.statement)
            continue;
        const QString listed = KindOf(*k.statement).ywlx;
        if (!out.contains(listed))
            out << listed;
    }
    return out;
}

QStringList StatementHeaderKinds(Side side)
{
    QStringList out;
    for (const KindEntry& k : AllKinds())
        if (k.money && k.money->side == side && k.statement)
            out << k.ywlx;
    return out;
}

QStringList BucketKinds(QChar dim)
{
    return ywlxWhere([dim](const KindEntry& k) { return k.buckets.contains(dim); });
}

QStringList TakingsKinds()
{
    return ywlxWhere([](const KindEntry& k) { return k.takings; });
}

QString YwlxIn(const QStringList& kinds)
{
    QStringList quoted;
    for (const QString& k : kinds)
        quoted << QLatin1Char('\'') + QString(k).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    return QStringLiteral("ywlx in (") + quoted.join(QLatin1Char(',')) + QLatin1Char(')');
}

}  // namespace syt::posting
