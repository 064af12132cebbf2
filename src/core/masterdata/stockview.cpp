/*
 * Builds the stock lists of the stock view and its picker out of t_store_detail, and decides what
 * a pick hands back. Each list function turns its choice into a Filter, a SQL condition with its
 * bound values, and passes it to listOf. listOf reads the matching IDs in goods order, together
 * with the footer sums and the row to open on. The grid then fetches those IDs through StockRows.
 * PickStock checks the mode, the warehouse group and the goods' flags, then fills a StockChoice
 * with progress text, price and quantity, pricing the till through RetailPriceRule.
 */
#include "core/masterdata/stockview.h"

#include "core/masterdata/codetree.h"
#include "core/masterdata/goodslist.h"
#include "core/util/numbers.h"
#include "core/util/search.h"

namespace syt {

namespace {

// The one placeholder name that where() binds, so every condition passed to where() names its
// value as :a.
const QString kA = QStringLiteral(":a");

// Which rows of t_store_detail a list shows: a condition on its columns (empty: every row).
struct Filter {
    QString condition;
    Params params;
};

// Binds the single value to :a; e.g. where("goodsid=:a", 42) lists the stock rows of goods 42.
Filter where(const QString& condition, const QVariant& value)
{
    return {condition, {{kA, value}}};
}

// The stock rows of the goods whose column is like '%text%' (the goods' search index).
Filter goodsLike(Db& db, const QString& column, const QString& text)
{
    // The goods ids come as an in-list with its own parameters, named from :ids and so apart from
    // :a.
    const GoodsFilter f = GoodsLikeFilter(db, column, text, QStringLiteral(":ids"));
    return {QStringLiteral("goodsid in ") + f.in, f.params};
}

// opensOn: the warehouse whose first row the list opens on (empty: the first row).
StockList listOf(Db& db, const Filter& f, const QString& opensOn = QString())
{
    // One pass gives the rows, the footer's sums and the row the list opens on.
    StockList l;
    // Ordering by goodsid then ID keeps each goods' rows together and gives the same row order,
    // and so the same opensOn, on every read.
    Query q(db, QStringLiteral("select ID, total, amount, store from t_store_detail")
                    + (f.condition.isEmpty() ? QString() : QStringLiteral(" where ") + f.condition)
                    + QStringLiteral(" order by goodsid, ID"));
    q.bind(f.params).exec();
    // Each row as the list shows it, to the cent: the footer is the sum of the rows on screen.
    ShownSum total(2), amount(2);
    const QString wanted = opensOn.trimmed();
    // With no warehouse asked for, found starts true, so no name is compared and opensOn stays 0.
    bool found = wanted.isEmpty();
    while (q.next()) {
        // Warehouse names are looked up ignoring letter case, as the tree does.
        if (!found && q.value(3).toString().trimmed().compare(wanted, Qt::CaseInsensitive) == 0) {
            // opensOn is the row's position in ids, taken before the append; e.g. a match on the
            // third row read gives 2. Only the first matching row counts, and with no match
            // opensOn stays 0.
            l.opensOn = int(l.ids.size());
            found = true;
        }
        l.ids << q.value(0).toInt();
        const QVariant t = q.value(1), a = q.value(2);
        // A null quantity or value is skipped rather than added as 0.
        if (!t.isNull())
            total.add(t.toDouble());
        if (!a.isNull())
            amount.add(a.toDouble());
    }
    // A sum is handed over only when the ShownSum reports that it took a value; otherwise the
    // optional stays empty and the footer shows none.
    if (total.any())
        l.total = total.value();
    if (amount.any())
        l.amount = amount.value();
    return l;
}

// A goods id typed as text; a text that is no whole number finds nothing.
QVariant goodsIdOf(const QString& t)
{
    bool ok = false;
    const qint64 id = t.toLongLong(&ok);
    // e.g. "1024" gives 1024, while "12a" or "" gives -1.
    return ok ? QVariant(id) : QVariant(-1);
}

std::optional<double> priceOf(Db& db, int goodsid, const QString& strategy)
{
    // With several price rows for one goods and strategy, the order by ID fixes which row comes
    // first.
    const QVariant v = db.scalar(QStringLiteral("select price from t_goods_price where goodsid=:a and jgcl=:b order by ID"),
                                 {{kA, goodsid}, {QStringLiteral(":b"), strategy}});
    // An invalid result is taken as no price row, and is kept apart from a price of 0.
    if (!v.isValid())
        return std::nullopt;
    return v.toDouble();
}

// The double quote that frames the price basis and the warehouse in progress texts.
const QChar dq = QLatin1Char('"');

}  // namespace

bool StockModePicks(int mode)
{
    // The picker modes are 3 (the till) and 6 to 10; e.g. mode 2 or 5 gives false, mode 8 gives
    // true.
    return mode == 3 || (mode >= 6 && mode <= 10);
}

QString StockCategoryCaption(StockCategory c)
{
    switch (c) {
    case StockCategory::Brand: return QStringLiteral("品牌/品名");
    case StockCategory::Size: return QStringLiteral("规格/型号");
    case StockCategory::Grade: return QStringLiteral("等级");
    case StockCategory::ColourNo: return QStringLiteral("色号");
    case StockCategory::Maker: return QStringLiteral("厂家/产地");
    case StockCategory::Class: return QStringLiteral("分类");
    }
    return QString();
}

QString StockCategoryColumn(StockCategory c)
{
    switch (c) {
    case StockCategory::Brand: return QStringLiteral("company");
    case StockCategory::Size: return QStringLiteral("cc");
    case StockCategory::Grade: return QStringLiteral("color");
    case StockCategory::ColourNo: return QStringLiteral("jj");
    case StockCategory::Maker: return QStringLiteral("spec");
    case StockCategory::Class: return QStringLiteral("class");
    }
    // Any other value falls back to company, the same column as Brand.
    return QStringLiteral("company");
}

StockList StoreStockAll(Db& db)
{
    return listOf(db, {});
}

StockList StoreStockOfGoods(Db& db, int goodsid)
{
    return listOf(db, where(QStringLiteral("goodsid=:a"), goodsid));
}

StockList StoreStockOfCategory(Db& db, StockCategory c, const QString& value)
{
    const QString col = StockCategoryColumn(c);
    // An empty value also takes the rows whose attribute is null; the empty string is bound for
    // the equality half of the condition.
    if (value.isEmpty())
        return listOf(db, where(QStringLiteral("(%1=:a or %1 is null)").arg(col), QString(QLatin1String(""))));
    return listOf(db, where(col + QStringLiteral("=:a"), value));
}

StockList StoreStockOfWarehouse(Db& db, const QString& store)
{
    // The tree's root name stands for every warehouse, so no subtree condition is built.
    if (store == CodeRootName())
        return StoreStockAll(db);
    // The subtree select is bound through :node, not :a, so this Filter is built by hand rather
    // than by where().
    return listOf(db, {QStringLiteral("store in ") + CodeSubtreeSelect(CodeTable::Warehouses),
                       {{QStringLiteral(":node"), store}}});
}

QStringList StockSearchModes()
{
    return {QStringLiteral("按[拼音码]"), QStringLiteral("按[代号]"), QStringLiteral("按[品牌品名]"),
            QStringLiteral("按[条码]"), QStringLiteral("按[自编码]")};
}

StockList StoreStockSearch(Db& db, StockSearch mode, bool fuzzy, const QString& text)
{
    const QString t = text.trimmed();
    CheckSearchText(t);
    // A Code search compares goods ids exactly and never uses the search index, even when fuzzy is
    // set.
    if (mode == StockSearch::Code) {
        if (t.isEmpty())
            return fuzzy ? StoreStockAll(db) : listOf(db, where(QStringLiteral("goodsid=:a"), 0));
        return listOf(db, where(QStringLiteral("goodsid=:a"), goodsIdOf(t)));
    }
    QString column;
    switch (mode) {
    case StockSearch::Pinyin: column = QStringLiteral("pym"); break;
    case StockSearch::Brand: column = QStringLiteral("company"); break;
    case StockSearch::Barcode: column = QStringLiteral("tm"); break;
    case StockSearch::OwnCode: column = QStringLiteral("zbtm"); break;
    // Handled above; it is listed here so that the switch names every enumerator.
    case StockSearch::Code: break;
    }
    // A fuzzy search goes through the goods' search index; an exact one compares the stock row's
    // own column with the trimmed text.
    return listOf(db, fuzzy ? goodsLike(db, column, t) : where(column + QStringLiteral("=:a"), t));
}

const QStringList& StockRowFields()
{
    static const QStringList f = {"ID",    "store", "goodsid", "goods", "company", "spec",  "cc",     "unit", "jj",
                                  "color", "class", "tm",      "zbtm",  "total",   "price", "amount", "bz"};
    return f;
}

QVector<QVector<QVariant>> StockRows(Db& db, const QVector<int>& wanted)
{
    // Each row's columns follow the order of StockRowFields, so readers index a row by that list.
    return RowsByIds(db, QStringLiteral("t_store_detail"), StockRowFields(), wanted);
}

std::optional<StockList> StoreStockOpenerSearch(Db& db, int mode, const StockPickerInput& in)
{
    const QString code = in.code.trimmed();
    // Search indexes 5 and 6, the partial barcode and own-code searches, serve the till alone.
    const bool pos = mode == int(StoreStockMode::Pos);
    const QString& w = in.warehouse;
    switch (in.searchIndex) {
    // Barcode (0) and own code (3) match exactly; pinyin (1) and name (2) go through the search
    // index. Each list opens on the first row of the asked warehouse.
    case 0: return listOf(db, where(QStringLiteral("tm=:a"), code), w);
    case 1: return listOf(db, goodsLike(db, QStringLiteral("pym"), code), w);
    // The name searched is the goods' display name, which is its brand or product name.
    case 2: return listOf(db, goodsLike(db, QStringLiteral("company"), code), w);
    case 3: return listOf(db, where(QStringLiteral("zbtm=:a"), code), w);
    // A goods id search with an empty box lists every row rather than none.
    case 4: return listOf(db, code.isEmpty() ? Filter{} : where(QStringLiteral("goodsid=:a"), goodsIdOf(code)), w);
    case 5:
        if (pos)
            return listOf(db, goodsLike(db, QStringLiteral("tm"), code), w);
        break;
    case 6:
        if (pos)
            return listOf(db, goodsLike(db, QStringLiteral("zbtm"), code), w);
        break;
    default: break;
    }
    // Reached for an unknown index, or for 5 and 6 outside the till; the caller then keeps its
    // list.
    return std::nullopt;
}

QString RetailPrice::basisText() const
{
    switch (basis) {
    // e.g. a discount of 85 gives 会员 followed by FloatToStr(85) and 折扣.
    case LevelDiscount: return QStringLiteral("会员") + FloatToStr(discount) + QStringLiteral("折扣");
    case MemberPrice: return QStringLiteral("会员价");
    case Strategy: break;
    }
    // The Strategy basis shows the strategy's own name.
    return strategy;
}

QString RetailPrice::priceText() const
{
    // Without a price row the till gets "0" rather than a formatted zero.
    return found ? Fmt2(price) : QStringLiteral("0");
}

RetailPrice RetailPriceRule(Db& db, int goodsid, const QString& card, const QString& strategy)
{
    RetailPrice r;
    r.strategy = strategy.trimmed();
    const QString c = card.trimmed();
    if (!c.isEmpty()) {
        // When several members share a card, the one with the lowest memberid decides.
        Query m(db, QStringLiteral("select hydj from t_member where card=:a order by memberid"));
        m.bind(kA, c).exec();
        if (m.next()) {
            Query level(db, QStringLiteral("select djzk, zkqy from t_member_dj where hydj=:a order by ID"));
            level.bind(kA, m.str(QStringLiteral("hydj"))).exec();
            // The discount applies only when the level row exists and its zkqy flag is set;
            // otherwise the member falls through to the member price below.
            if (level.next() && level.flag(QStringLiteral("zkqy"))) {
                const double retail = priceOf(db, goodsid, QStringLiteral("零售价")).value_or(0);
                r.basis = RetailPrice::LevelDiscount;
                r.discount = level.dbl(QStringLiteral("djzk"));
                // The discount is a percent of the retail price; e.g. djzk 85 on a retail price of
                // 20 gives 85*20/100 = 17.00. found is set even with no retail price row, and the
                // price is then 0.
                r.price = Round2(r.discount * retail / 100);
                r.found = true;
                return r;
            }
            r.basis = RetailPrice::MemberPrice;
            const std::optional<double> p = priceOf(db, goodsid, QStringLiteral("会员价"));
            r.found = p.has_value();
            r.price = p.value_or(0);
            return r;
        }
    }
    // Reached with no card, or with a card that no member holds.
    const std::optional<double> p = priceOf(db, goodsid, r.strategy);
    r.found = p.has_value();
    r.price = p.value_or(0);
    return r;
}

StockPick PickStock(Db& db, int mode, const std::optional<StockRow>& row, const StockPickerInput& in)
{
    StockPick pick;
    // Views return the default status Nothing.
    if (!StockModePicks(mode))
        return pick;
    // Stock left in a group of the warehouse tree leaves it by a transfer alone: a line of any
    // other document would book it in a warehouse that does not hold it.
    if (row && mode != int(StoreStockMode::Transfer) && IsWarehouseGroup(db, row->store)) {
        pick.status = StockPick::Refused;
        pick.message = GroupStockRefusal(row->store);
        return pick;
    }
    if (mode == int(StoreStockMode::Pos)) {
        // The till needs a focused row; every other picker returns Nothing on an empty list
        // instead.
        if (!row) {
            pick.status = StockPick::Refused;
            pick.message = QStringLiteral("请选择有效商品！");
            return pick;
        }
        const RetailPrice price = RetailPriceRule(db, row->goodsid, in.card, in.strategy);
        StockChoice& c = pick.choice;
        c.goodsid = row->goodsid;
        c.store = row->store;
        c.unit = row->unit;
        c.price = price.priceText();
        // The text names the price basis between double quotes, then the warehouse and the goods.
        c.progress = QStringLiteral("正在按") + dq + price.basisText() + dq + QStringLiteral("销售仓库[") + row->store
                     + QStringLiteral("]的商品：") + row->goods + QStringLiteral("...");
        // convertible is true when t_goods_info holds the goods with a positive hssl, the same
        // test that HasConversionUnit makes in the cart.
        c.convertible = db.scalar(QStringLiteral("select 1 from t_goods_info where goodsid=:a and hssl>0"),
                                  {{kA, row->goodsid}})
                            .isValid();
        pick.status = StockPick::Picked;
        return pick;
    }

    if (!row)
        return pick;
    Query g(db, QStringLiteral("select goodsid, goods, company, ty, spjx from t_goods_info where goodsid=:a"));
    g.bind(kA, row->goodsid).exec();
    // A row whose goods is gone from t_goods_info picks nothing.
    if (!g.next())
        return pick;
    const QString goods = g.str(QStringLiteral("goods"));
    const QString company = g.str(QStringLiteral("company"));
    const QString id = QString::number(row->goodsid);
    StockChoice& c = pick.choice;
    c.goodsid = row->goodsid;
    c.store = row->store;

    // Purchase returns skip the 停用 check and leave quantity empty, so the opener's quantity box
    // keeps its text.
    if (mode == int(StoreStockMode::BuyTh)) {
        c.progress = QStringLiteral("正在出库商品：[") + id + QStringLiteral("]") + company + QStringLiteral("...");
        if (in.lastPurchasePrice) {
            const QVariant zjjj = db.scalar(QStringLiteral("select zjjj from t_packno where goodsid=:a"), {{kA, row->goodsid}});
            // With no t_packno row the price stays unset and the opener's price box keeps its
            // text; when the box is unticked, the price is set to "0".
            if (zjjj.isValid())
                c.price = FloatToStr(zjjj.toDouble());
        } else {
            c.price = QStringLiteral("0");
        }
        pick.status = StockPick::Picked;
        return pick;
    }

    const bool sale = mode == int(StoreStockMode::SaleCk);
    // A sales delivery refuses goods flagged spjx; modes 6, 7 and 9 refuse goods flagged ty.
    if (sale ? g.flag(QStringLiteral("spjx")) : g.flag(QStringLiteral("ty"))) {
        pick.status = StockPick::Refused;
        pick.message = QStringLiteral("商品:") + goods + (sale ? QStringLiteral("已禁销") : QStringLiteral("已停用"));
        return pick;
    }
    QString opening, middle;
    switch (StoreStockMode(mode)) {
    case StoreStockMode::YdCk:
        opening = QStringLiteral("正在处理仓库");
        middle = QStringLiteral("的出库商品：[");
        break;
    case StoreStockMode::Transfer: opening = QStringLiteral("正在移动仓库"); break;
    case StoreStockMode::SaleCk: opening = QStringLiteral("正在销售仓库"); break;
    // Mode 9, stock-taking, is the only mode that reaches here.
    default: opening = QStringLiteral("正在盘点仓库"); break;
    }
    if (middle.isEmpty())
        middle = QStringLiteral("的商品：[");
    c.progress = opening + dq + row->store + dq + middle + id + QStringLiteral("]") + company + QStringLiteral("...");
    if (mode == int(StoreStockMode::YdCk)) {
        // Rule 1 takes the latest purchase price; any rule other than 0 and 1 gives "0".
        if (in.costRule == 0) {
            // The cost of the warehouse the line leaves: the picked row's, whatever the
            // warehouse box says, so that the goods go out at their value.
            const QVariant p = db.scalar(QStringLiteral("select price from t_store where store=:a and goodsid=:b"),
                                         {{kA, row->store}, {QStringLiteral(":b"), row->goodsid}});
            // Fmt2 gives two decimals, while the purchase price below keeps the form FloatToStr
            // gives it.
            c.price = p.isValid() ? Fmt2(p.toDouble()) : QStringLiteral("0");
        } else if (in.costRule == 1) {
            const QVariant p = db.scalar(QStringLiteral("select zjjj from t_packno where goodsid=:a"), {{kA, row->goodsid}});
            c.price = p.isValid() ? FloatToStr(p.toDouble()) : QStringLiteral("0");
        } else {
            c.price = QStringLiteral("0");
        }
    } else if (sale) {
        // The sales delivery prices by the opener's strategy; stock-taking and transfers leave the
        // price unset.
        const std::optional<double> p = priceOf(db, row->goodsid, in.strategy.trimmed());
        c.price = p ? FloatToStr(*p) : QStringLiteral("0");
    }
    c.quantity = QStringLiteral("1");
    // A transfer out of a group proposes the whole quantity of the row; e.g. a row of value alone,
    // with a total of 0, gives "0.00".
    if (mode == int(StoreStockMode::Transfer) && IsWarehouseGroup(db, row->store))
        c.quantity = FormatFloat(QStringLiteral("0.00####"), row->total);
    pick.status = StockPick::Picked;
    return pick;
}

// Returns true only when the delete removed a row, that is, when the row still existed with a
// total of exactly 0.
bool DeleteZeroStockRow(Db& db, int goodsid, const QString& store)
{
    // Checked again here: the row may have moved since the list was read.
    return db.exec(QStringLiteral("delete from t_store where goodsid=:a and store=:b and total=0"),
                   {{kA, goodsid}, {QStringLiteral(":b"), store}})
           > 0;
}

ListSql StockByCategory(StockCategory c)
{
    const QString col = StockCategoryColumn(c);
    // Null attribute values group with empty ones under '', and the nocase grouping merges values
    // that differ only in letter case. The column name comes from the fixed list of
    // StockCategoryColumn.
    return {QStringLiteral("select coalesce(%1,'') as storeclass, sum(total) as totalhj, sum(amount) as amounthj "
                           "from t_stock_detail group by coalesce(%1,'') collate nocase order by storeclass")
                .arg(col),
            {}};
}

}  // namespace syt
