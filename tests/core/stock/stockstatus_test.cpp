// Stock status (库存状况): class filter over the class tree with bound names, the search
// table, the lower and upper alarms with their 0-limit switches, the row highlight and the
// guarded delete of a stock record.
#include "core/stock/stockstatus.h"
#include "core/util/numbers.h"
#include "support/fixtures.h"
#include "support/trading.h"

#include <QSet>

using namespace syt;
using namespace syt::stock;
using namespace syt::test;

namespace {

struct Goods {
    const char* name;
    const char* cls;
    const char* pym;
    const char* tm;
    const char* zbtm;
    double total, kcxx, kcsx;
};

// Stock at, below and above the limits, and limits of 0.
const Goods kGoods[] = {
    {"抛光砖", "抛光砖", "pgz", "6901", "A-01", 5, 10, 100},         // 1: below the lower limit
    {"釉面砖", "抛光砖", "ymz", "6902", "A-02", 10, 10, 10},         // 2: at both limits
    {"仿古砖", "瓷砖", "fgz", "6903", "B-01", 50, 10, 40},           // 3: above the upper limit
    {"马桶", "卫浴", "mt", "7901", "C-01", 0, 0, 0},                 // 4: no limits, no stock
    {"面盆", "卫浴", "mp", "7902", "C-02", 3, 0, 0},                 // 5: no limits
    {"花岗岩", "800系列", "hgy", "8801", "D-01", -2, 0, 5},          // 6: negative stock
    {"引号\" or \"1\"=\"1", "x\" or class<>\"", "yh", "9901", "E-01", 1, 0, 0},  // 7: quotes in names
};

}  // namespace

class StockStatusTest : public ShopTest {
protected:
    void SetUp() override
    {
        ShopTest::SetUp();
        // 全部 > 瓷砖 > 抛光砖 > 800系列; 全部 > 卫浴; 全部 > the class with quotes.
        for (const auto& [cls, parent] : {std::pair{"瓷砖", "全部"}, {"抛光砖", "瓷砖"}, {"800系列", "抛光砖"},
                                          {"卫浴", "全部"}, {"x\" or class<>\"", "全部"}})
            db().exec(QStringLiteral("insert into t_goods_class(class,parentname,IsBase) values(:c,:p,0)"),
                      {{QStringLiteral(":c"), QString::fromUtf8(cls)}, {QStringLiteral(":p"), QString::fromUtf8(parent)}});
        for (const Goods& g : kGoods) {
            GoodsSpec s;
            s.company = QString::fromUtf8(g.name);
            s.tm = QString::fromUtf8(g.tm);
            const int id = AddGoods(db(), s);
            db().exec(QStringLiteral("update t_goods_info set class=:c, pym=:p, zbtm=:z, kcxx=:x, kcsx=:s where goodsid=:g"),
                      {{QStringLiteral(":c"), QString::fromUtf8(g.cls)},
                       {QStringLiteral(":p"), QString::fromUtf8(g.pym)},
                       {QStringLiteral(":z"), QString::fromUtf8(g.zbtm)},
                       {QStringLiteral(":x"), g.kcxx},
                       {QStringLiteral(":s"), g.kcsx},
                       {QStringLiteral(":g"), id}});
            db().exec(QStringLiteral("insert into t_stock(goodsid,total,amount,price) values(:g,:t,:a,10)"),
                      {{QStringLiteral(":g"), id}, {QStringLiteral(":t"), g.total}, {QStringLiteral(":a"), g.total * 10}});
        }
    }

    static QSet<int> ids(const StockStatusList& l) { return QSet<int>(l.ids.begin(), l.ids.end()); }
};

TEST_F(StockStatusTest, ClassFilterTakesTheClassAndEverythingBelowIt)
{
    EXPECT_EQ(ids(StockStatusAll(db())), (QSet<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(ids(StockStatusOfClass(db(), QStringLiteral("全部"))), (QSet<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(ids(StockStatusOfClass(db(), QStringLiteral("瓷砖"))), (QSet<int>{1, 2, 3, 6}));
    EXPECT_EQ(ids(StockStatusOfClass(db(), QStringLiteral("抛光砖"))), (QSet<int>{1, 2, 6}));
    EXPECT_EQ(ids(StockStatusOfClass(db(), QStringLiteral("卫浴"))), (QSet<int>{4, 5}));
    // A name with quotes is a name, not a condition.
    EXPECT_EQ(ids(StockStatusOfClass(db(), QStringLiteral("x\" or class<>\""))), (QSet<int>{7}));
    EXPECT_TRUE(ids(StockStatusOfClass(db(), QStringLiteral("无此分类"))).isEmpty());
}

TEST_F(StockStatusTest, AListCarriesItsSumsAndTheGridReadsItsRows)
{
    const StockStatusList all = StockStatusAll(db());
    EXPECT_EQ(all.ids, (QVector<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_DOUBLE_EQ(all.total.toDouble(), 67);
    EXPECT_DOUBLE_EQ(all.amount.toDouble(), 670);
    const StockStatusList none = StockStatusSearchList(db(), StockStatusSearch::Code, false, QString());
    EXPECT_TRUE(none.ids.isEmpty());
    EXPECT_FALSE(none.total.isValid());  // the footer shows nothing for no rows
    // Rows in the order asked; a goods gone since gives its id alone.
    const QVector<QVector<QVariant>> rows = StockStatusRows(db(), {6, 2, 99});
    ASSERT_EQ(rows.size(), 3);
    const QStringList& f = StockStatusFields();
    EXPECT_EQ(rows[0][f.indexOf(QStringLiteral("company"))].toString(), QStringLiteral("花岗岩"));
    EXPECT_DOUBLE_EQ(rows[0][f.indexOf(QStringLiteral("total"))].toDouble(), -2);
    EXPECT_EQ(rows[1][f.indexOf(QStringLiteral("class"))].toString(), QStringLiteral("抛光砖"));
    EXPECT_DOUBLE_EQ(rows[1][f.indexOf(QStringLiteral("kcxx"))].toDouble(), 10);
    EXPECT_EQ(rows[2][0].toInt(), 99);
    EXPECT_TRUE(rows[2][f.indexOf(QStringLiteral("company"))].isNull());
    // A stock record whose goods was deleted is not listed.
    db().exec(QStringLiteral("delete from t_goods_info where goodsid=5"));
    EXPECT_EQ(ids(StockStatusAll(db())), (QSet<int>{1, 2, 3, 4, 6, 7}));
    // The sums add the rows as the list shows them, to the cent: every value on a half cent,
    // 50.01 + 100.01 + 500.01 + 0.01 - 20.00 + 10.01, where the values add to 640.03.
    db().exec(QStringLiteral("update t_stock set amount=total*10+0.005"));
    EXPECT_EQ(FormatFloat(QStringLiteral("0.00"), StockStatusAll(db()).amount.toDouble()), QStringLiteral("640.05"));
}

TEST_F(StockStatusTest, SearchByEachFieldFuzzyAndExact)
{
    using S = StockStatusSearch;
    const struct {
        S field;
        bool fuzzy;
        const char* text;
        QSet<int> want;
    } cases[] = {
        {S::Pinyin, true, "gz", {1, 3}},
        {S::Pinyin, false, "gz", {}},
        {S::Pinyin, false, " PGZ ", {1}},  // trimmed, letter case ignored
        {S::Code, true, "", {1, 2, 3, 4, 5, 6, 7}},
        {S::Code, false, "", {}},
        {S::Code, true, "1", {1}},  // only that goods id, no wildcards
        {S::Code, false, "6", {6}},
        {S::Code, true, "x", {}},
        {S::Brand, true, "砖", {1, 2, 3}},
        {S::Brand, false, "马桶", {4}},
        {S::Brand, true, "\" or \"1\"=\"1", {7}},
        {S::Barcode, true, "690", {1, 2, 3}},
        {S::Barcode, false, "7902", {5}},
        {S::OwnCode, true, "c-", {4, 5}},
        {S::OwnCode, false, "D-01", {6}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ids(StockStatusSearchList(db(), c.field, c.fuzzy, QString::fromUtf8(c.text))), c.want)
            << int(c.field) << " " << c.fuzzy << " " << c.text;
    EXPECT_EQ(StockStatusSearchItems().value(int(S::OwnCode)), QStringLiteral("按[自编码]"));
}

TEST_F(StockStatusTest, AlarmsListExactlyTheGoodsAtOrBeyondTheirLimits)
{
    // Lower: at or below (kcxx >= total); a limit of 0 alarms only when switched on.
    EXPECT_EQ(ids(LowerLimitAlarm(db(), true)), (QSet<int>{1, 2}));
    EXPECT_EQ(ids(LowerLimitAlarm(db(), false)), (QSet<int>{1, 2, 4, 6}));
    // Upper: strictly above (kcsx < total).
    EXPECT_EQ(ids(UpperLimitAlarm(db(), true)), (QSet<int>{3}));
    EXPECT_EQ(ids(UpperLimitAlarm(db(), false)), (QSet<int>{3, 5, 7}));
    // Lowering a limit brings the goods in.
    db().exec(QStringLiteral("update t_goods_info set kcxx=50 where goodsid=3"));
    EXPECT_EQ(ids(LowerLimitAlarm(db(), true)), (QSet<int>{1, 2, 3}));

    // The highlight ignores the switch: no limit and no stock is highlighted too.
    const struct {
        double kcxx, total;
        bool lit;
    } rows[] = {{10, 5, true}, {10, 10, true}, {10, 11, false}, {0, 0, true}, {0, -1, true}, {0, 3, false}};
    for (const auto& r : rows)
        EXPECT_EQ(BelowLowerLimit(r.kcxx, r.total), r.lit) << r.kcxx << " " << r.total;
}

TEST_F(StockStatusTest, EveryListCarriesItsOwnSumsInGoodsOrderAndOnlyGoodsWithAStockRecord)
{
    // A goods without a stock record, in a listed class, with a limit that would alarm and a
    // pinyin code that would match; limits left empty count as 0.
    GoodsSpec spec;
    spec.company = QStringLiteral("无库存");
    const int bare = AddGoods(db(), spec);
    db().exec(QStringLiteral("update t_goods_info set class='800系列', pym='pgzx', kcxx=10, kcsx=-1 where goodsid=:g"),
              {{QStringLiteral(":g"), bare}});
    db().exec(QStringLiteral("update t_goods_info set kcxx=null where goodsid=6"));
    db().exec(QStringLiteral("update t_goods_info set kcsx=null where goodsid=5"));

    const struct {
        const char* what;
        StockStatusList list;
        QVector<int> ids;
        double total;
    } cases[] = {
        {"all", StockStatusAll(db()), {1, 2, 3, 4, 5, 6, 7}, 67},
        {"class", StockStatusOfClass(db(), QStringLiteral("瓷砖")), {1, 2, 3, 6}, 63},
        {"subclass", StockStatusOfClass(db(), QStringLiteral("800系列")), {6}, -2},
        {"pinyin", StockStatusSearchList(db(), StockStatusSearch::Pinyin, true, QStringLiteral("gz")), {1, 3}, 55},
        {"lower", LowerLimitAlarm(db(), true), {1, 2}, 15},
        {"lower with 0", LowerLimitAlarm(db(), false), {1, 2, 4, 6}, 13},
        {"upper", UpperLimitAlarm(db(), true), {3}, 50},
        {"upper with 0", UpperLimitAlarm(db(), false), {3, 5, 7}, 54},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.list.ids, c.ids) << c.what;
        EXPECT_DOUBLE_EQ(c.list.total.toDouble(), c.total) << c.what;
        EXPECT_DOUBLE_EQ(c.list.amount.toDouble(), c.total * 10) << c.what;
    }

    // A stock record whose goods was deleted is in no list.
    db().exec(QStringLiteral("delete from t_goods_info where goodsid in (4, 6)"));
    EXPECT_EQ(LowerLimitAlarm(db(), false).ids, (QVector<int>{1, 2}));
    EXPECT_EQ(StockStatusOfClass(db(), QStringLiteral("抛光砖")).ids, (QVector<int>{1, 2}));
    const StockStatusList none = StockStatusOfClass(db(), QStringLiteral("800系列"));
    EXPECT_TRUE(none.ids.isEmpty());
    EXPECT_FALSE(none.total.isValid());
    EXPECT_FALSE(none.amount.isValid());
}

TEST_F(StockStatusTest, DeletingAStockRecordIsGuarded)
{
    AddWarehouse(db(), QStringLiteral("一号仓"));
    db().exec(QStringLiteral("insert into t_store(store,goodsid,total,amount,price) values('一号仓',4,0,0,0)"));
    // Stock left: nothing happens.
    EXPECT_EQ(CheckStockDelete(db(), 5, 3).what, StockDelete::Nothing);
    EXPECT_EQ(CheckStockDelete(db(), 6, -2).what, StockDelete::Nothing);
    // A warehouse row of the goods is left: refused.
    const StockDeleteCheck refused = CheckStockDelete(db(), 4, 0);
    EXPECT_EQ(refused.what, StockDelete::Refused);
    EXPECT_EQ(refused.message, QStringLiteral("请首先删除[库存分布]中同一商品记录"));
    EXPECT_FALSE(DeleteStockRecord(db(), 4));
    // No warehouse row: asked, then deleted; the goods record stays.
    db().exec(QStringLiteral("delete from t_store"));
    const StockDeleteCheck ask = CheckStockDelete(db(), 4, 0);
    EXPECT_EQ(ask.what, StockDelete::Confirm);
    EXPECT_EQ(ask.message, QStringLiteral("确定删除该条库存记录吗？\n\n删除成功后请查询刷新[库存查询]"));
    EXPECT_TRUE(DeleteStockRecord(db(), 4));
    EXPECT_FALSE(db().scalar(QStringLiteral("select 1 from t_stock where goodsid=4")).isValid());
    EXPECT_TRUE(db().scalar(QStringLiteral("select 1 from t_goods_info where goodsid=4")).isValid());
    // A record that gained stock since the question is kept.
    EXPECT_FALSE(DeleteStockRecord(db(), 5));
}
