#include "core/stock/stocktaking.h"

#include "core/posting/stock.h"
#include "core/shell/keys.h"
#include "core/util/numbers.h"

namespace syt::stock {

using namespace posting;

namespace {

// Document and line rows of these kinds carry this fixed partner id.
constexpr qint64 kNoPartner = 1;

struct CountKind {
    BusinessKind business;
    QString warehouseRefusal;
    QString ruleRefusal;
    QString waitText;
    bool surplus;
};

// The header boxes checked in order; the handler's id.
int checkEntry(Db& db, const CountKind& kind, const CountEntry& e)
{
    if (!WarehouseExists(db, e.warehouse))
        throw Refusal(EntryField::Warehouse, WarehouseRefusal(db, e.warehouse, kind.warehouseRefusal));
    const int jbrid = FindHandler(db, e.handler);
    if (jbrid == 0)
        throw Refusal(EntryField::Handler, QStringLiteral("请选择有效【经办人】"));
    if (e.rule == CostRule::None)
        throw Refusal(EntryField::CostRule, kind.ruleRefusal);
    return jbrid;
}

// One counted line: the warehouse row becomes C at C x q and the goods' row moves by what
// that changed, the line's amount (the difference at q, and whatever value the row held
// beyond its book quantity at q). Returns the line amount p.
double countLine(Db& db, const PostingFrame& frame, CostRule rule, const WorkLine& work, const PostingGoods& goods,
                 const QString& warehouse)
{
    const int goodsid = work.goodsid;
    const int r = NextPackReturnNo(db, goodsid);
    const int k = NextPackNo(db, goodsid);
    // A line is counted where it was picked: never in the document's warehouse in place of a group.
    const QString w = StoreOfLine(db, work.store, warehouse, LineGroup::Refused);
    const LineRows rows = ReadLineRows(db, w, goodsid, JxcPair::Count);
    const double book = rows.store.total;
    const double q = UnitCost(db, rule, w, goodsid);
    const double counted = work.total;
    const double delta = counted - book;

    // A missing goods row starts from the difference too: a transfer out of an empty
    // warehouse leaves warehouse rows without one, and the book is not 0 then.
    const StockPair moved = SetStoreAndGoods(db, w, goodsid, rows.store, rows.goods, counted, Round6(counted * q), q);
    const double p = Round6(moved.value);
    JxcUpdate(db, goodsid, JxcPair::Count, rows.jxc, delta, p, delta, p);

    BillLine line = frame.line(goodsid);
    line.price = q;
    line.total = delta;
    line.amount = p;
    line.pdqtotal = book;
    line.store = w;
    line.bz = goods.bz;
    BillLineWrite(db, line);
    PackNoUpdate(db, goodsid, k, moved.goods.price);
    PackReturnNoUpdate(db, goodsid, r, moved.goods.price);
    return p;
}

// One surplus line: both stock rows gain S at S x q. Returns p.
double surplusLine(Db& db, const PostingFrame& frame, CostRule rule, const WorkLine& work, const PostingGoods& goods,
                   const QString& w)
{
    const int goodsid = work.goodsid;
    const int r = NextPackReturnNo(db, goodsid);
    const int k = NextPackNo(db, goodsid);
    const LineRows rows = ReadLineRows(db, w, goodsid, JxcPair::Surplus);
    const StockRow& before = rows.store;
    const double q = UnitCost(db, rule, w, goodsid);
    const double s = work.total;
    const double p = Round6(s * q);

    StockMove m;
    m.qty = s;
    m.value = p;
    m.roundAmount = true;
    m.createTotal = s;
    m.createAmount = p;
    m.createPrice = q;
    m.atRowCost = rule == CostRule::AverageCost;
    const double c = MoveStoreAndGoods(db, w, goodsid, before, rows.goods, m).goods.price;
    JxcUpdate(db, goodsid, JxcPair::Surplus, rows.jxc, s, p, s, p);

    BillLine line = frame.line(goodsid);
    line.price = q;
    line.total = s;
    line.amount = p;
    line.byqtotal = before.total;
    line.store = w;
    line.bz = goods.bz;
    BillLineWrite(db, line);
    PackNoUpdate(db, goodsid, k, c);
    PackReturnNoUpdate(db, goodsid, r, c);
    return p;
}

qint64 post(Db& db, const CountKind& kind, const CountEntry& e, const LineProgress& progress)
{
    return PostingTransaction(db, [&]() -> qint64 {
        const KindEntry& business = KindOf(kind.business);
        const QVector<WorkLine> lines = ReadWorkLines(db, business.table.value());
        RefuseChangedLines(FiguresOf(lines), e.shown);
        if (lines.isEmpty())
            return 0;
        const int jbrid = checkEntry(db, kind, e);
        const QString warehouse = e.warehouse.trimmed();

        PostingFrame frame = BeginFrame(db, business.ywlx, business.sign, e.date);
        frame.jbrid = jbrid;
        frame.companyid = kNoPartner;
        frame.remark = e.remark.trimmed();
        double total = 0;
        for (const WorkLine& work : lines) {
            ProgressScope wait(progress, kind.waitText.arg(work.goods));
            const std::optional<PostingGoods> goods = LoadPostingGoods(db, work.goodsid);
            if (!goods)
                continue;
            // A surplus books every line in the document's warehouse, whatever the line says.
            total += kind.surplus ? surplusLine(db, frame, e.rule, work, *goods, warehouse)
                                  : countLine(db, frame, e.rule, work, *goods, warehouse);
        }
        BillHeader h;
        h.bseqid = frame.bseqid;
        h.ywlx = frame.ywlx;
        h.companyid = frame.companyid;
        h.amount = total;
        h.userid = frame.userid;
        h.jbrid = frame.jbrid;
        // A count's lines may lie in several warehouses; a surplus names its one.
        h.store = kind.surplus ? warehouse : QString(QLatin1String(""));
        h.fsrq = frame.fsrq;
        h.czrq = frame.czrq;
        h.bz = frame.remark;
        BillHeaderWrite(db, h);
        ClearWorkTable(db, business.table.value());
        return frame.bseqid;
    });
}

}  // namespace

QString CountCostRuleRefusal()
{
    return QStringLiteral("请选择一种盘点成本价格策略");
}

QString SurplusCostRuleRefusal()
{
    return QStringLiteral("请选择一种报溢成本价格策略");
}

qint64 PostStockCount(Db& db, const CountEntry& entry, const LineProgress& progress)
{
    static const CountKind kind{BusinessKind::StockCount, QStringLiteral("请选择有效【盈亏仓库】"),
                                CountCostRuleRefusal(), QStringLiteral("正在处理盘点商品：%1，请稍候..."), false};
    return post(db, kind, entry, progress);
}

qint64 PostStockSurplus(Db& db, const CountEntry& entry, const LineProgress& progress)
{
    static const CountKind kind{BusinessKind::StockSurplus, QStringLiteral("请选择有效【报溢仓库】"),
                                SurplusCostRuleRefusal(), QStringLiteral("正在处理报溢商品：%1，请稍候..."), true};
    return post(db, kind, entry, progress);
}

}  // namespace syt::stock
