/*
 * Keeps the till's cart as rows of t_sale tagged with this workstation, and adds to it from a
 * barcode scan or from a picked stock row. Both add paths read the goods through loadGoods, build
 * the line with lineOf and insert it with appendLine, which returns the new row's ID for the
 * caller's line. Reads use CartSql with CartParams, so lists, counts and totals cover the same
 * workstation's rows. The entry checks (strategy, figures, conversion unit) write nothing. Gifts,
 * deletes and voids change rows that are already there.
 */
#include "core/pos/cart.h"

#include "core/masterdata/codetree.h"
#include "core/masterdata/pricestrategy.h"
#include "core/masterdata/stockview.h"
#include "core/posting/worktable.h"
#include "core/util/numbers.h"

namespace syt::pos {

namespace {

const QString kA = QStringLiteral(":a");
// The workstation placeholder, which keeps each till's rows apart in t_sale.
const QString kWs = QStringLiteral(":ws");

// The goods' texts a cart line copies.
struct GoodsTexts {
    int goodsid = 0;
    QString goods, spec, unit, hsdw, jj, cc, company, color, bz;
    double hssl = 0;
    bool spjx = false;
};

std::optional<GoodsTexts> loadGoods(Db& db, int goodsid)
{
    // Read and finished before any write: an open select would hold an old snapshot.
    Query q(db, QStringLiteral("select goodsid, goods, spec, unit, hsdw, hssl, jj, cc, company, color, bz, spjx "
                               "from t_goods_info where goodsid=:a"));
    q.bind(kA, goodsid).exec();
    if (!q.next())
        return std::nullopt;
    GoodsTexts g;
    g.goodsid = goodsid;
    g.goods = q.str(QStringLiteral("goods"));
    g.spec = q.str(QStringLiteral("spec"));
    g.unit = q.str(QStringLiteral("unit"));
    g.hsdw = q.str(QStringLiteral("hsdw"));
    g.hssl = q.dbl(QStringLiteral("hssl"));
    g.jj = q.str(QStringLiteral("jj"));
    g.cc = q.str(QStringLiteral("cc"));
    g.company = q.str(QStringLiteral("company"));
    g.color = q.str(QStringLiteral("color"));
    g.bz = q.str(QStringLiteral("bz"));
    g.spjx = q.flag(QStringLiteral("spjx"));
    return g;
}

CartLine lineOf(const GoodsTexts& g, const QString& store, double price, double total, bool converted)
{
    CartLine l;
    l.goodsid = g.goodsid;
    l.goods = g.goods;
    l.spec = g.spec;
    // converted picks the conversion unit hsdw and marks the line as hs.
    l.unit = converted ? g.hsdw : g.unit;
    l.jj = g.jj;
    l.cc = g.cc;
    l.company = g.company;
    l.store = store;
    l.color = g.color;
    l.price = price;
    l.total = total;
    // The amount is rounded to six places; e.g. a total of 3 at a price of 2.5 gives 7.5.
    l.amount = Round6(total * price);
    l.bz = g.bz;
    // A new line starts at a single-line discount of 100, the same value ReadCart gives a null
    // dpzk.
    l.dpzk = 100;
    l.hs = converted;
    return l;
}

qint64 appendLine(Db& db, const CartLine& l)
{
    db.exec(QStringLiteral("insert into t_sale(goodsid,goods,spec,unit,jj,cc,company,store,color,price,total,amount,bz,dpzk,hs,workstation) "
                           "values(:goodsid,:goods,:spec,:unit,:jj,:cc,:company,:store,:color,:price,:total,:amount,:bz,:dpzk,:hs,:ws)"),
            {{QStringLiteral(":goodsid"), l.goodsid},
             {QStringLiteral(":goods"), l.goods},
             {QStringLiteral(":spec"), l.spec},
             {QStringLiteral(":unit"), l.unit},
             {QStringLiteral(":jj"), l.jj},
             {QStringLiteral(":cc"), l.cc},
             {QStringLiteral(":company"), l.company},
             {QStringLiteral(":store"), l.store},
             {QStringLiteral(":color"), l.color},
             {QStringLiteral(":price"), l.price},
             {QStringLiteral(":total"), l.total},
             {QStringLiteral(":amount"), l.amount},
             {QStringLiteral(":bz"), l.bz},
             {QStringLiteral(":dpzk"), l.dpzk},
             {QStringLiteral(":hs"), l.hs},
             {kWs, db.workstation()}});
    // The new row's ID becomes the line's id, which MakeGiftLine and DeleteCartLine address.
    return db.lastInsertId();
}

}  // namespace

QString CartSql()
{
    // The :ws placeholder is filled from CartParams, and the lines are listed by ID.
    return QStringLiteral("select ID, goodsid, goods, spec, unit, jj, cc, company, store, color, price, total, amount, bz, "
                          "dpzk, hs from t_sale where workstation=:ws order by ID");
}

Params CartParams(Db& db)
{
    return posting::WorkLinesParams(db, posting::WorkTable::Sale);
}

QVector<CartLine> ReadCart(Db& db)
{
    QVector<CartLine> lines;
    Query q(db, CartSql());
    q.bind(CartParams(db)).exec();
    while (q.next()) {
        CartLine l;
        l.id = q.toInt64(QStringLiteral("ID"));
        l.goodsid = q.toInt(QStringLiteral("goodsid"));
        l.goods = q.str(QStringLiteral("goods"));
        l.spec = q.str(QStringLiteral("spec"));
        l.unit = q.str(QStringLiteral("unit"));
        l.jj = q.str(QStringLiteral("jj"));
        l.cc = q.str(QStringLiteral("cc"));
        l.company = q.str(QStringLiteral("company"));
        l.store = q.str(QStringLiteral("store"));
        l.color = q.str(QStringLiteral("color"));
        l.price = q.dbl(QStringLiteral("price"));
        l.total = q.dbl(QStringLiteral("total"));
        l.amount = q.dbl(QStringLiteral("amount"));
        l.bz = q.str(QStringLiteral("bz"));
        // A null dpzk reads as 100, matching lineOf's default.
        l.dpzk = q.isNull(QStringLiteral("dpzk")) ? 100 : q.toInt(QStringLiteral("dpzk"));
        l.hs = q.flag(QStringLiteral("hs"));
        lines << l;
    }
    return lines;
}

int CartLineCount(Db& db)
{
    return db.scalar(QStringLiteral("select count(*) from t_sale where workstation=:ws"), CartParams(db)).toInt();
}

CartTotals ReadCartTotals(Db& db)
{
    // coalesce makes an empty cart give an amount of 0, a quantity of 0 and a count of 0 instead
    // of nulls.
    Query q(db, QStringLiteral("select coalesce(sum(amount),0) as a, coalesce(sum(total),0) as t, count(*) as n from t_sale "
                               "where workstation=:ws"));
    q.bind(CartParams(db)).exec();
    CartTotals t;
    if (q.next()) {
        t.amount = q.dbl(QStringLiteral("a"));
        t.quantity = q.dbl(QStringLiteral("t"));
        t.lines = q.toInt(QStringLiteral("n"));
    }
    return t;
}

std::optional<StrategyRefusal> CheckSaleStrategy(Db& db, const QString& strategy)
{
    const QString name = strategy.trimmed();
    // The second field is false for an empty name and true for a name that no strategy has.
    if (name.isEmpty())
        return StrategyRefusal{QStringLiteral("请选择准确的销售[价格策略]"), false};
    if (!FindPriceStrategy(db, name))
        return StrategyRefusal{QStringLiteral("不存在[") + name + QStringLiteral("],请选择准确的销售[价格策略]"), true};
    return std::nullopt;
}

bool ScannerMode(Db& db)
{
    // Scanner mode is on when any t_jbsz row has a non-zero TIAOMAQIANG.
    return db.scalar(QStringLiteral("select 1 from t_jbsz where TIAOMAQIANG<>0 limit 1")).isValid();
}

QString ExactBarcodeMode()
{
    return QStringLiteral("按[条码]精确查询");
}

bool ScanAddsDirectly(bool scannerMode, const QString& searchModeText)
{
    // Both must hold: scanner mode is on, and the search mode text, once trimmed, reads exactly
    // ExactBarcodeMode.
    return scannerMode && searchModeText.trimmed() == ExactBarcodeMode();
}

ScanResult ScanIntoCart(Db& db, const QString& code, const QString& card, const QString& strategy)
{
    ScanResult r;
    int goodsid = 0;
    QString store;
    {
        // The first stock row in table order of a warehouse: a group's stock leaves it by a
        // transfer alone. Sorted here: an "order by" could make the planner walk every stock
        // row instead of seeking the barcode.
        Query q(db, QStringLiteral("select d.ID, d.store, d.goodsid, case when %1 then 1 else 0 end as grp "
                                   "from t_store_detail d where d.tm=:a and d.total>=1")
                        .arg(WarehouseGroupCondition(QStringLiteral("d.store"))));
        q.bind(kA, code.trimmed()).exec();
        // first holds the lowest ID seen among rows outside a group, with -1 meaning none yet.
        // e.g. rows 9 and 4 in ordinary warehouses and row 2 in a group pick row 4.
        qint64 first = -1;
        QString group;
        while (q.next()) {
            const qint64 id = q.toInt64(QStringLiteral("ID"));
            if (q.toInt(QStringLiteral("grp")) != 0) {
                // Only the first group row met is kept, for the message.
                if (group.isEmpty())
                    group = q.str(QStringLiteral("store"));
            } else if (first < 0 || id < first) {
                first = id;
                goodsid = q.toInt(QStringLiteral("goodsid"));
                store = q.str(QStringLiteral("store"));
            }
        }
        // When only a group holds the stock, the refusal names the group; when no row is found at
        // all, the generic message is given.
        if (first < 0 && !group.isEmpty()) {
            r.status = ScanResult::NoStock;
            r.message = GroupStockRefusal(group);
            return r;
        }
        if (first < 0) {
            r.status = ScanResult::NoStock;
            r.message = QStringLiteral("该条码商品库存不存在,请检查\"条码输入\"或[商品信息]或库存数量是否充足!");
            return r;
        }
    }
    const std::optional<GoodsTexts> g = loadGoods(db, goodsid);
    if (!g)
        return r;  // NoGoods: nothing added, nothing said
    if (g->spjx) {
        r.status = ScanResult::NotForSale;
        r.message = QStringLiteral("商品:") + g->goods + QStringLiteral("已禁销");
        return r;
    }
    // Only the price is taken; with no price row the line goes in at 0.
    const double price = RetailPriceRule(db, goodsid, card, strategy).price;
    // A scan adds one piece in the base unit, priced by the same rule as the till's picker.
    r.line = lineOf(*g, store, price, 1, false);
    r.line.id = appendLine(db, r.line);
    r.displayPrice = FloatToStr(price);
    r.status = ScanResult::Added;
    return r;
}

EntryFigures ReadEntryFigures(const QString& priceText, const QString& quantityText)
{
    QString priceBox = priceText.trimmed();
    QString quantityBox = quantityText.trimmed();
    if (priceBox.isEmpty())
        priceBox = QStringLiteral("0");
    // An empty price counts as 0, and an empty or literal "0" quantity as 1; e.g. "" and "" give
    // price 0 and quantity 1, while "0.0" is kept as typed.
    if (quantityBox.isEmpty() || quantityBox == QLatin1String("0"))
        quantityBox = QStringLiteral("1");
    bool priceOk = false;
    bool quantityOk = false;
    EntryFigures f;
    f.price = StrToFloat(priceBox, &priceOk);
    f.quantity = StrToFloat(quantityBox, &quantityOk);
    // Quantity is judged before price, so with both bad the quantity message shows; the range
    // check applies to their product.
    if (!quantityOk)
        f.refusal = QStringLiteral("数量不是有效的数字，请重新输入");
    else if (!priceOk)
        f.refusal = QStringLiteral("单价不是有效的数字，请重新输入");
    else if (!NumberInRange(f.price * f.quantity))
        f.refusal = posting::LineAmountRefusal();
    return f;
}

AddLineResult AddPickedLine(Db& db, int goodsid, const QString& store, const QString& priceText,
                            const QString& quantityText, bool converted)
{
    AddLineResult r;
    // A missing goods id returns with the status left at its default and only the message set.
    if (goodsid <= 0) {
        r.message = QStringLiteral("请重新选择商品信息！");
        return r;
    }
    const EntryFigures figures = ReadEntryFigures(priceText, quantityText);
    if (!figures.refusal.isEmpty()) {
        r.status = AddLineResult::BadNumber;
        r.message = figures.refusal;
        return r;
    }
    const double price = figures.price;
    const double quantity = figures.quantity;
    const std::optional<GoodsTexts> g = loadGoods(db, goodsid);
    if (!g) {
        r.status = AddLineResult::NoGoods;
        r.message = QStringLiteral("请检查商品信息后重新录入！");
        return r;
    }
    // Price and quantity are rounded to six places before lineOf derives the amount from them.
    r.line = lineOf(*g, store, Round6(price), Round6(quantity), converted);
    r.line.id = appendLine(db, r.line);
    r.status = AddLineResult::Added;
    return r;
}

bool HasConversionUnit(Db& db, int goodsid)
{
    // The same hssl>0 test that ConversionOf uses to decide whether a conversion view exists.
    return db.scalar(QStringLiteral("select 1 from t_goods_info where goodsid=:a and hssl>0"), {{kA, goodsid}}).isValid();
}

std::optional<ConversionView> ConversionOf(Db& db, int goodsid, const QString& strategy, bool on)
{
    const std::optional<GoodsTexts> g = loadGoods(db, goodsid);
    // No goods, or an hssl of zero or below, gives no view.
    if (!g || !(g->hssl > 0))
        return std::nullopt;
    ConversionView v;
    v.unit = on ? g->hsdw : g->unit;
    const std::optional<double> p = PriceOf(db, goodsid, strategy.trimmed());
    // In the conversion unit the price is per hssl base units; e.g. a price of 24 with hssl 12
    // gives "2.00". No price gives "0".
    v.price = !p ? QStringLiteral("0") : Fmt2(on ? *p / g->hssl : *p);
    return v;
}

void MakeGiftLine(Db& db, qint64 id)
{
    // The workstation condition means only a line of this till is changed, even when another till
    // holds a line with the same ID.
    db.exec(QStringLiteral("update t_sale set price=0, amount=0, dpzk=0, bz=:bz where ID=:id and workstation=:ws"),
            {{QStringLiteral(":bz"), QStringLiteral("赠品")}, {QStringLiteral(":id"), id}, {kWs, db.workstation()}});
}

void DeleteCartLine(Db& db, qint64 id)
{
    posting::DeleteWorkLine(db, posting::WorkTable::Sale, id);
}

void VoidCart(Db& db)
{
    posting::VoidWorkTable(db, posting::WorkTable::Sale);
}

int HeldLineCount(Db& db)
{
    // Counts every held line in t_sale_gdqd, with no workstation condition.
    return db.scalar(QStringLiteral("select count(*) from t_sale_gdqd")).toInt();
}

QString HeldLinesNotice(int lines)
{
    // No held lines gives an empty notice.
    if (lines <= 0)
        return QString();
    return QStringLiteral("您有%1条挂单商品,请即时销单！").arg(lines);
}

}  // namespace syt::pos
