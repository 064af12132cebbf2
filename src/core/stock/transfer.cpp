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

// One line of a transfer: qty out of `from` at value (the source row as read, `src`, at its
// cost), the same into `to`, where a missing row is created with createdValue; the move-out
// line on the frame's document N and the move-in line on N + 1.
struct MovedLine {
    int goodsid = 0;
    QString from;
    bool fromGroup = false;  // the source is a group: its row goes once emptied
    StockRow src;
    double qty = 0;
    double value = 0;
    double createdValue = 0;
    QString bz;
};

void moveLine(Db& db, const PostingFrame& frame, const QString& to, const MovedLine& m)
{
    const double cost = m.src.found ? m.src.price : 0;
    StockMove outMove;
    outMove.qty = -m.qty;
    outMove.value = -m.value;
    outMove.createTotal = -m.qty;
    outMove.createAmount = 0;
    outMove.createPrice = 0;
    outMove.atRowCost = true;
    outMove.leavesGroup = true;  // the way out of a group
    const StockRow left = MoveStock(db, StockKey::Store(m.from, m.goodsid), m.src, outMove);
    // An emptied row of a group goes, so that the group lists no stock of its own.
    if (m.fromGroup && left.total == 0 && left.amount == 0)
        db.exec(QStringLiteral("delete from t_store where store=:s and goodsid=:g"),
                {{QStringLiteral(":s"), m.from}, {QStringLiteral(":g"), m.goodsid}});

    StockMove inMove;
    inMove.qty = m.qty;
    inMove.value = m.value;
    inMove.createTotal = m.qty;
    inMove.createAmount = m.createdValue;
    inMove.createPrice = cost;
    inMove.atRowCost = true;
    MoveStock(db, StockKey::Store(to, m.goodsid), inMove);

    BillLine l = frame.line(m.goodsid);
    l.price = cost;
    l.total = -m.qty;
    l.amount = -Round6(m.value);
    l.store = m.from;
    l.bz = m.bz;
    BillLineWrite(db, l);
    l.bseqid = frame.bseqid + 1;
    l.ywlx = ywlx::TransferIn();
    l.total = m.qty;
    l.amount = Round6(m.value);
    l.store = to;
    BillLineWrite(db, l);
}

// The two headers of a transfer that moved `moved` (T) from source to target; the work
// table's lines are the caller's.
TransferPosted writeHeaders(Db& db, const PostingFrame& frame, double moved, const QString& source, const QString& target)
{
    const qint64 out = frame.bseqid;
    const qint64 in = out + 1;
    BillHeaderWrite(db, headerOf(frame, out, ywlx::TransferOut(), -moved, QString(QLatin1String("")), target));
    BillHeaderWrite(db, headerOf(frame, in, ywlx::TransferIn(), moved, target, source));
    return {out, in};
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
            throw Refusal(EntryField::TargetWarehouse, WarehouseRefusal(db, target, QStringLiteral("请选择有效【调入仓库】")));
        if (source.compare(target, Qt::CaseInsensitive) == 0)
            throw Refusal(EntryField::TargetWarehouse, QStringLiteral("【调出仓库】与【调入仓库】相同仓库,无需做移库调拨"));
        const int jbrid = FindHandler(db, e.handler);
        if (jbrid == 0)
            throw Refusal(EntryField::Handler, QStringLiteral("请选择有效【经办人】"));
        struct Postable {
            int row;  // in the grid, from 1
            WorkLine work;
            PostingGoods goods;
        };
        QVector<Postable> postable;
        for (int i = 0; i < lines.size(); ++i) {
            const WorkLine& work = lines[i];
            if (const std::optional<PostingGoods> goods = LoadPostingGoods(db, work.goodsid)) {
                // A line whose own warehouse is gone leaves 调出仓库, which must then be a
                // warehouse: stock is never taken out of a name that is none. A group may
                // be the source: the way out for stock that was booked into one.
                if (!WarehouseExists(db, StoreOfLine(db, work.store, source, LineGroup::Taken), Groups::Taken))
                    throw Refusal(EntryField::Warehouse, QStringLiteral("请选择有效【调出仓库】"));
                postable.append({i + 1, work, *goods});
            }
        }
        // Two empty documents would tell the register a transfer that moved nothing.
        if (postable.isEmpty())
            throw Refusal(EntryField::Lines, QStringLiteral("移库单中的商品都已被删除，没有可以移库的商品，请作废本单"));

        PostingFrame frame = BeginFrame(db, ywlx::TransferOut(), 1, e.date);
        frame.jbrid = jbrid;
        frame.companyid = EnsureTransferPartner(db);
        double moved = 0;  // T, the unrounded value moved
        for (const auto& [row, work, goods] : postable) {
            ProgressScope wait(progress, QStringLiteral("正在处理移库商品：%1，请稍候...").arg(work.goods));
            // Out of the source at its average cost; a missing row goes negative at no value.
            MovedLine m;
            m.goodsid = work.goodsid;
            m.from = StoreOfLine(db, work.store, source, LineGroup::Taken);
            m.src = ReadStock(db, StockKey::Store(m.from, m.goodsid));
            m.qty = work.total;
            m.value = m.qty * (m.src.found ? m.src.price : 0);
            // Out of a group, all its pieces take all its value, so that the group is left
            // empty: a row of value without pieces (a price adjusted there) leaves by a line
            // of quantity 0.
            m.fromGroup = m.src.found && IsWarehouseGroup(db, m.from);
            if (m.fromGroup && Round6(m.qty) == m.src.total)
                m.value = m.src.amount;
            if (Round6(m.qty) == 0 && Cents(m.value) == 0)
                throw Refusal(EntryField::Lines, QStringLiteral("第%1行的商品[%2]%3移动数量为0，没有可移的库存：请修改数量或删除这一行")
                                                     .arg(row)
                                                     .arg(work.goodsid)
                                                     .arg(work.company.isEmpty() ? work.goods : work.company));
            m.createdValue = Round6(m.value);
            m.bz = goods.bz;
            moveLine(db, frame, target, m);
            moved += m.value;
        }
        const TransferPosted posted = writeHeaders(db, frame, moved, source, target);
        ClearWorkTable(db, WorkTable::StoreYd);
        return posted;
    });
}

TransferPosted MoveAllStock(Db& db, const QString& from, const QString& to)
{
    RequireTransaction(db, QStringLiteral("移库调拨"));
    QVector<MovedLine> lines;
    {
        Query q(db, QStringLiteral("select st.goodsid, st.total, st.amount, st.price, g.bz from t_store st "
                                   "left join t_goods_info g on g.goodsid=st.goodsid where st.store=:s and %1 order by st.ID")
                        .arg(HoldsStockCondition(QStringLiteral("st"))));
        q.bind(QStringLiteral(":s"), from).exec();
        while (q.next()) {
            MovedLine m;
            m.goodsid = q.toInt(QStringLiteral("goodsid"));
            m.from = from;
            m.fromGroup = true;  // it became one with the add
            m.src.found = true;
            m.src.total = q.dbl(QStringLiteral("total"));
            m.src.amount = q.dbl(QStringLiteral("amount"));
            m.src.price = q.dbl(QStringLiteral("price"));
            // All of it, quantity and value, so that the source is left empty whatever its
            // value beyond quantity times cost.
            m.qty = m.src.total;
            m.value = m.createdValue = m.src.amount;
            m.bz = q.str(QStringLiteral("bz"));
            lines << m;
        }
    }
    if (lines.isEmpty())
        return {};
    PostingFrame frame = BeginFrame(db, ywlx::TransferOut(), 1, QDate());
    frame.jbrid = frame.userid;  // the operator moves it: no handler was asked for
    frame.companyid = EnsureTransferPartner(db);
    double moved = 0;
    for (const MovedLine& m : lines) {
        moveLine(db, frame, to, m);
        moved += m.value;
    }
    return writeHeaders(db, frame, moved, from, to);
}

CodeEditResult AddWarehouseTakingStock(Db& db, const QString& name, const QString& parent, const QString& remark)
{
    return PostingTransaction(db, [&] {
        const std::optional<HeldStock> held = IsWarehouseGroup(db, parent) ? std::nullopt : StockHeldBy(db, parent);
        const CodeEditResult r =
            AddCodeNodeIn(db, CodeTable::Warehouses, name, parent, remark, NoParent::Root, HeldStockAdd::LeftToCaller);
        if (r.status == CodeEdit::Added && held)
            MoveAllStock(db, held->store, name.trimmed());
        return r;
    });
}

}  // namespace syt::stock
