/*
 * Builds the registry of document kinds once and answers lookups over it. registry() lists one
 * entry per BusinessKind in the enum's order. It then copies each kind's ywlx, buckets and takings
 * from its row in the table of kinds, resolves the row's statement text to a kind, and defaults
 * caption and slip to the ywlx. AllKinds holds the result in a function-local static that every
 * other function reads, so KindOf can index it by enum value and FindKind can return pointers into
 * it. The list helpers return business types in registry order, and YwlxIn turns such a list into
 * a quoted SQL condition.
 */
#include "core/posting/kinds.h"

#include <QHash>

namespace syt::posting {

namespace {

using K = BusinessKind;
// Short aliases of the same enum values, so the entries stay readable.
constexpr Side kPayable = Side::Payable;
constexpr Side kReceivable = Side::Receivable;
constexpr Direction kIn = Direction::In;
constexpr Direction kOut = Direction::Out;

QVector<KindEntry> registry()
{
    // Entries must stay in BusinessKind's order because KindOf reads them by position. Designated
    // initializers must follow KindEntry's field order.
    QVector<KindEntry> kinds = {
        {.kind = K::PurchaseReceipt, .name = QStringLiteral("purchase_receipt"), .table = WorkTable::BuyRk, .sign = 1,
         .trade = Trade::Purchase, .money = MoneyRule{kPayable, kOut, szxm::PurchasePayment()},
         .settle = SettleRule{{}, kOut, szxm::PurchasePayment()}, .registerBox = QStringLiteral("cxchckbx1")},
        {.kind = K::PurchaseReturn, .name = QStringLiteral("purchase_return"), .table = WorkTable::BuyTh, .sign = -1,
         .trade = Trade::Purchase, .money = MoneyRule{kPayable, kIn, szxm::PurchaseRefund()},
         .settle = SettleRule{{}, kIn, szxm::PurchaseRefund()}, .registerBox = QStringLiteral("cxchckbx2")},
        // Entered with its goods, paid in full: no open bill to settle.
        {.kind = K::OpeningStock, .name = QStringLiteral("opening_stock"), .sign = 1,
         .money = MoneyRule{kPayable, kOut, szxm::OpeningPayment()}, .registerBox = QStringLiteral("cxchckbx3")},
        // The till's walk-in customer pays at once: no partner side.
        {.kind = K::RetailSale, .name = QStringLiteral("retail_sale"), .table = WorkTable::Sale, .sign = 1,
         .trade = Trade::Retail, .registerBox = QStringLiteral("cxchckbx8")},
        {.kind = K::RetailReturn, .name = QStringLiteral("retail_return"), .table = WorkTable::SaleLsTh, .sign = -1,
         .trade = Trade::Retail, .registerBox = QStringLiteral("cxchckbx9")},
        {.kind = K::SalesDelivery, .name = QStringLiteral("sales_delivery"), .table = WorkTable::SaleCk, .sign = 1,
         .trade = Trade::Sales, .money = MoneyRule{kReceivable, kIn, szxm::SalesReceipt()},
         .settle = SettleRule{{}, kIn, szxm::SalesReceipt()}, .registerBox = QStringLiteral("cxchckbx4")},
        // A settled return is booked under an item of its own, not the posting's.
        {.kind = K::SalesReturn, .name = QStringLiteral("sales_return"), .table = WorkTable::SaleTh, .sign = -1,
         .trade = Trade::Sales, .money = MoneyRule{kReceivable, kOut, szxm::SalesRefund()},
         .settle = SettleRule{{}, kOut, QStringLiteral("退销售款")}, .registerBox = QStringLiteral("cxchckbx5")},
        {.kind = K::StockSurplus, .name = QStringLiteral("stock_surplus"), .table = WorkTable::CheckRk, .sign = 1,
         .registerBox = QStringLiteral("cxchckbx6")},
        {.kind = K::StockCount, .name = QStringLiteral("stock_count"), .table = WorkTable::CheckCk, .sign = 1,
         .registerBox = QStringLiteral("cxchckbx7"), .slip = QStringLiteral("库存盈亏")},
        {.kind = K::OtherStockIn, .name = QStringLiteral("other_in"), .table = WorkTable::YdRk, .sign = 1,
         .money = MoneyRule{kPayable, kOut, szxm::OtherStockInPayment()},
         .settle = SettleRule{{}, kOut, szxm::OtherStockInPayment()}, .registerBox = QStringLiteral("cxchckbx10")},
        {.kind = K::OtherStockOut, .name = QStringLiteral("other_out"), .table = WorkTable::YdCk, .sign = -1,
         .money = MoneyRule{kPayable, kIn, szxm::OtherStockOutReceipt()},
         .settle = SettleRule{{}, kIn, szxm::OtherStockOutReceipt()}, .registerBox = QStringLiteral("cxchckbx11")},
        // A transfer posts both halves from one work table, settled at once against the
        // transfer's own partner, whose balance they leave alone.
        {.kind = K::TransferIn, .name = QStringLiteral("transfer_in"), .table = WorkTable::StoreYd, .sign = 1,
         .trade = Trade::Transfer, .registerBox = QStringLiteral("cxchckbx12"), .boxCaption = QStringLiteral("移库移入")},
        {.kind = K::TransferOut, .name = QStringLiteral("transfer_out"), .table = WorkTable::StoreYd, .sign = -1,
         .trade = Trade::Transfer, .registerBox = QStringLiteral("cxchckbx13"), .boxCaption = QStringLiteral("移库移出")},
        {.kind = K::PurchaseOrder, .name = QStringLiteral("purchase_order"), .table = WorkTable::BuyDd, .sign = 1,
         .registerBox = QStringLiteral("cxchckbx14")},
        {.kind = K::SalesOrder, .name = QStringLiteral("sales_order"), .table = WorkTable::SaleDd, .sign = 1,
         .registerBox = QStringLiteral("cxchckbx15")},
        // Paid like a receipt when it raises the cost; settled the other way round when it
        // lowers it.
        {.kind = K::PriceAdjustment, .name = QStringLiteral("price_adjustment"), .table = WorkTable::BuyTj, .sign = 0,
         .money = MoneyRule{kPayable, kOut, szxm::PurchasePayment()},
         .settle = SettleRule{{}, kOut, QStringLiteral("调价支出")},
         .settleBelowZero = SettleRule{QStringLiteral("调价收入"), kIn, QStringLiteral("调价收入")},
         .registerBox = QStringLiteral("cxchckbx16")},
    };
    // What the schema's SQL knows of each kind comes from the table of kinds.
    for (KindEntry& k : kinds) {
        // Looked up by the entry's name. The ywlx every other function reads is set only here.
        const KindRow& row = KindRowNamed(k.name);
        k.ywlx = row.ywlx;
        k.buckets = row.buckets;
        k.takings = row.takings;
    }
    // A second pass is needed because the statement kind is found by comparing with every entry's
    // ywlx, which the first pass fills. The scan does not stop at a match, so the last entry with
    // that ywlx wins. An empty statement text leaves none.
    for (KindEntry& k : kinds) {
        const QString listed = KindRowNamed(k.name).statement;
        for (const KindEntry& as : kinds)
            if (!listed.isEmpty() && as.ywlx == listed)
                k.statement = as.kind;
        // Only the two transfer kinds set a caption and only the stock count sets a slip; the rest
        // take their ywlx.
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
    // Reads AllKinds, so it must not be called while registry() is still building it.
    for (const KindEntry& k : AllKinds())
        if (keep(k))
            out << k.ywlx;
    return out;
}

}  // namespace

const QVector<KindEntry>& AllKinds()
{
    // Built on the first call, and the language runs this initialisation only once even with
    // concurrent first calls. The vector is never changed afterwards, so references and pointers
    // into it stay valid.
    static const QVector<KindEntry> kinds = registry();
    return kinds;
}

const KindEntry& KindOf(BusinessKind kind)
{
    // Position equals the enum value: SalesDelivery, value 5, is the sixth entry.
    return AllKinds().at(int(kind));
}

const KindEntry* FindKind(const QString& ywlx)
{
    // Built on the first FindKind call from the finished registry. If two kinds shared a ywlx,
    // insert would keep the later one.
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
    // Trade::None gives the kinds with no trade, such as opening stock and the orders.
    return ywlxWhere([trade](const KindEntry& k) { return k.trade == trade; });
}

QStringList SideKinds(Side side)
{
    // Kinds without a money rule, such as the retail and stock kinds, are never listed.
    return ywlxWhere([side](const KindEntry& k) { return k.money && k.money->side == side; });
}

QStringList StatementKinds(Side side)
{
    QStringList out;
    for (const KindEntry& k : AllKinds()) {
        // Each qualifying kind contributes its statement kind's ywlx, not its own.
        if (!k.money || k.money->side != side || !k.statement)
            continue;
        const QString listed = KindOf(*k.statement).ywlx;
        // Kept once, in first-met order, so kinds listed under the same statement kind yield one
        // entry.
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
    // The dimension is passed as a one-character string, one of the letters of KindEntry::buckets.
    return KindsWithBuckets(QString(dim));
}

QStringList TakingsKinds()
{
    return TakingsKindNames();
}

QString YwlxIn(const QStringList& kinds)
{
    QStringList quoted;
    // Each type is wrapped in single quotes with any inner quote doubled, as SQL literals require:
    // O'K becomes 'O''K'.
    for (const QString& k : kinds)
        quoted << QLatin1Char('\'') + QString(k).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    return QStringLiteral("ywlx in (") + quoted.join(QLatin1Char(',')) + QLatin1Char(')');
}

}  // namespace syt::posting
