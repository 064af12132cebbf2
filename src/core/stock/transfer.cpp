#include "core/stock/transfer.h"

#include "core/masterdata/partners.h"
#include "core/posting/stock.h"
#include "core/util/numbers.h"

namespace syt::stock {

using namespace posting;

namespace {

BillHeader headerOf(const PostingFrame& frame, qint64 bseqid, const QString& ywlx, double amount, const QString& store,
                    const QString& bz)
{
    BillHeader h;
    h.bseqid = bseqid;
    h.ywlx = ywlx;
    h.companyid = frame.companyid;
    h.amount = amount;
    h.yjs = amount;
    h.wjs = 0;
    h.yhje = 0;
    h.userid = frame.userid;
    h.jbrid = frame.jbrid;
    h.store = store;
    h.fsrq = frame.fsrq;
    h.czrq = frame.czrq;
    h.bz = bz;
    return h;
}

}  // namespace

QString TransferPartnerName()
{
    return QStringLiteral("临时往来单位");
}

qint64 EnsureTransferPartner(Db& db)
{
    return EnsureFixedPartner(db, {TransferPartnerName(), QStringLiteral("期初新增"), TransferPartnerName()});
}

TransferPosted PostTransfer(Db& db, const TransferEntry& e, const LineProgress& progress)
{
    return PostingTransaction(db, [&]() -> TransferPosted {
        const QVector<WorkLine> lines = ReadWorkLines(db, WorkTable::StoreYd);
        RefuseChangedLines(FiguresOf(lines), e.shown);
        if (lines.isEmpty())
            return {};
        const QString source = e.source.trimmed();
        const QString target = e.target.trimmed();
        // 调出仓库 may stay empty: each line leaves the warehouse of its picked stock row.
        if (!WarehouseExists(db, target))
            throw Refusal(EntryField::TargetWarehouse, QStringLiteral("请选择有效【调入仓库】"));
        if (source.compare(target, Qt::CaseInsensitive) == 0)
            throw Refusal(EntryField::TargetWarehouse, QStringLiteral("【调出仓库】与【调入仓库】相同仓库,无需做移库调拨"));
        const int jbrid = FindHandler(db, e.handler);
        if (jbrid == 0)
            throw Refusal(EntryField::Handler, QStringLiteral("请选择有效【经办人】"));
        QVector<std::pair<WorkLine, PostingGoods>> postable;
        for (const WorkLine& work : lines)
            if (const std::optional<PostingGoods> goods = LoadPostingGoods(db, work.goodsid)) {
                // A line whose own warehouse is gone leaves 调出仓库, which must then be a
                // warehouse: stock is never taken out of a name that is none. A group may
                // be the source: the way out for stock that was booked into one.
                if (!WarehouseExists(db, StoreOfLine(db, work.store, source, Groups::Taken), Groups::Taken))
                    throw Refusal(EntryField::Warehouse, QStringLiteral("请选择有效【调出仓库】"));
                postable.append({work, *goods});
            }
        // Two empty documents would tell the register a transfer that moved nothing.
        if (postable.isEmpty())
            throw Refusal(EntryField::Lines, QStringLiteral("移库单中的商品都已被删除，没有可以移库的商品，请作废本单"));

        PostingFrame frame = BeginFrame(db, ywlx::TransferOut(), 1, e.date);
        frame.jbrid = jbrid;
        frame.companyid = EnsureTransferPartner(db);
        const qint64 out = frame.bseqid;
        const qint64 in = out + 1;
        double moved = 0;  // T, the unrounded value moved
        for (const auto& [work, goods] : postable) {
            ProgressScope wait(progress, QStringLiteral("正在处理移库商品：%1，请稍候...").arg(work.goods));
            const int goodsid = work.goodsid;
            const QString from = StoreOfLine(db, work.store, source, Groups::Taken);
            const double qty = work.total;

            // Out of the source at its average cost; a missing row goes negative at no value.
            const StockRow src = ReadStock(db, StockKey::Store(from, goodsid));
            const double cost = src.found ? src.price : 0;
            StockMove outMove;
            outMove.qty = -qty;
            outMove.value = -qty * cost;
            outMove.createTotal = -qty;
            outMove.createAmount = 0;
            outMove.createPrice = 0;
            outMove.atRowCost = true;
            MoveStock(db, StockKey::Store(from, goodsid), outMove);
            moved += qty * cost;

            StockMove inMove;
            inMove.qty = qty;
            inMove.value = qty * cost;
            inMove.createTotal = qty;
            inMove.createAmount = Round6(qty * cost);
            inMove.createPrice = cost;
            inMove.atRowCost = true;
            MoveStock(db, StockKey::Store(target, goodsid), inMove);

            BillLine l = frame.line(goodsid);
            l.price = cost;
            l.total = -qty;
            l.amount = -Round6(qty * cost);
            l.store = from;
            l.bz = goods.bz;
            BillLineWrite(db, l);
            l.bseqid = in;
            l.ywlx = ywlx::TransferIn();
            l.total = qty;
            l.amount = Round6(qty * cost);
            l.store = target;
            BillLineWrite(db, l);
        }
        BillHeaderWrite(db, headerOf(frame, out, ywlx::TransferOut(), -moved, QString(QLatin1String("")), target));
        BillHeaderWrite(db, headerOf(frame, in, ywlx::TransferIn(), moved, target, source));
        ClearWorkTable(db, WorkTable::StoreYd);
        return {out, in};
    });
}

}  // namespace syt::stock
