#include "core/masterdata/codetree.h"
#include "core/masterdata/stockview.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

using namespace syt;
using namespace syt::test;

namespace {

// Goods 1 (马可抛光砖) in 主仓 and 门店, goods 2 (东鹏瓷片, stopped and not for sale) in 主仓,
// goods 3 (no brand) with zero stock in 门店.
class StockViewTest : public ShopTest {
protected:
    void SetUp() override
    {
        ShopTest::SetUp();
        db().execScript(QStringLiteral(
            "insert into t_goods_info(goodsid,company,cc,color,jj,spec,class,unit,tm,zbtm,pym,hssl,ty,spjx) values"
            " (1,'马可抛光砖','800x800','优等品','S01','佛山','抛光砖','箱','6901','A1','mkpgz',4,0,0),"
            " (2,'东鹏瓷片','300x600','一等品','S02','佛山','瓷片','片','6902','A2','dpcp',0,1,1),"
            " (3,null,'800x800','优等品','','','抛光砖','件','7903','B3','',0,0,0);"
            "insert into t_store(store,goodsid,total,price,amount) values"
            " ('主仓',1,10,20,200),('门店',1,5,22,110),('主仓',2,3,8,24),('门店',3,0,0,0);"
            "insert into t_stock(goodsid,total,price,amount) values(1,15,20.666667,310),(2,3,8,24),(3,0,0,0);"
            "insert into t_goods_price(goodsid,jgclid,jgcl,price) values"
            " (1,1,'零售价',35.5),(1,2,'会员价',30.123),(1,3,'批发价',28.25),(2,1,'零售价',12);"
            "insert into t_packno(goodsid,zjjj) values(1,19.5);"
            "insert into t_member_dj(hydj,djzk,zkqy) values('金卡',88,1),('银卡',95,0);"
            "insert into t_member(memberid,card,hydj) values(1,'G001','金卡'),(2,'S001','银卡'),(3,'N001','无此级')"));
    }
    // The list's rows as warehouse/goods id, read as the grid reads them.
    QStringList rows(const StockList& l)
    {
        const QStringList& f = StockRowFields();
        const int store = int(f.indexOf(QStringLiteral("store"))), goods = int(f.indexOf(QStringLiteral("goodsid")));
        QStringList r;
        for (const QVector<QVariant>& row : StockRows(db(), l.ids))
            r << row[store].toString() + QLatin1Char('/') + row[goods].toString();
        return r;
    }
    static StockRow row(int goodsid, const char* store, const char* goods = "马可抛光砖", const char* unit = "箱")
    {
        return {goodsid, QString::fromUtf8(store), QString::fromUtf8(goods), QString::fromUtf8(unit), 0};
    }
};

const QString m1 = QStringLiteral("主仓/1"), d1 = QStringLiteral("门店/1"), m2 = QStringLiteral("主仓/2"),
              d3 = QStringLiteral("门店/3");

}  // namespace

TEST_F(StockViewTest, OpenerSearchesOfEveryPickerMode)
{
    struct Case {
        int mode;
        int index;
        const char* code;
        std::optional<QStringList> expect;  // none: the list is not replaced
    };
    const Case cases[] = {
        {3, 0, " 6901 ", QStringList{m1, d1}},
        {8, 0, "690", QStringList{}},
        {6, 1, "PG", QStringList{m1, d1}},
        {7, 2, "瓷", QStringList{m2}},
        {10, 2, "东鹏", QStringList{m2}},
        {9, 3, "a2", QStringList{m2}},
        {3, 4, "", QStringList{m1, d1, m2, d3}},  // every row
        {6, 4, "2", QStringList{m2}},
        {6, 4, "x", QStringList{}},
        {3, 5, "90", QStringList{m1, d1, m2, d3}},
        {3, 6, "3", QStringList{d3}},
        {8, 5, "90", std::nullopt},
        {8, 6, "3", std::nullopt},
        {3, 7, "", std::nullopt},
        {3, -1, "", std::nullopt},
        {3, 1, "' or 1=1 --", QStringList{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("mode %1 index %2 %3").arg(c.mode).arg(c.index).arg(QString::fromUtf8(c.code)).toStdString());
        StockPickerInput in;
        in.searchIndex = c.index;
        in.code = QString::fromUtf8(c.code);
        const std::optional<StockList> s = StoreStockOpenerSearch(db(), c.mode, in);
        ASSERT_EQ(s.has_value(), c.expect.has_value());
        if (s) {
            EXPECT_EQ(rows(*s), *c.expect);
        }
    }
}

// The stock-taking's picker opens on the row of the warehouse counted, not on the first
// warehouse's: Enter then counts the goods where they are counted.
TEST_F(StockViewTest, APickerOpensOnTheOpenersWarehouse)
{
    const struct {
        int index;
        const char* code;
        const char* warehouse;
        int opensOn;
    } cases[] = {
        {4, "1", "门店", 1},   // 主仓/1, 门店/1
        {4, "1", "主仓", 0},
        {4, "1", "", 0},
        {4, "1", "仓库", 0},   // no row there: the first
        {4, "", "门店", 1},    // every row: 主仓/1, 门店/1, 主仓/2, 门店/3
        {4, "2", "门店", 0},   // goods 2 lies in 主仓 alone
        {0, "7903", "门店", 0},
        {1, "mk", " 门店 ", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 in %3").arg(c.index).arg(QString::fromUtf8(c.code), QString::fromUtf8(c.warehouse)).toStdString());
        StockPickerInput in;
        in.searchIndex = c.index;
        in.code = QString::fromUtf8(c.code);
        in.warehouse = QString::fromUtf8(c.warehouse);
        const std::optional<StockList> s = StoreStockOpenerSearch(db(), int(StoreStockMode::CheckCk), in);
        ASSERT_TRUE(s.has_value());
        EXPECT_EQ(s->opensOn, c.opensOn);
    }
}

TEST_F(StockViewTest, ListSearchesAndFilters)
{
    struct Case {
        StockSearch mode;
        bool fuzzy;
        const char* text;
        QStringList expect;
    };
    const Case cases[] = {
        {StockSearch::Pinyin, true, "cp", {m2}},
        {StockSearch::Pinyin, false, "mkpgz", {m1, d1}},
        {StockSearch::Pinyin, false, "mk", {}},
        {StockSearch::Code, true, "1", {m1, d1}},
        {StockSearch::Code, true, "", {m1, d1, m2, d3}},
        {StockSearch::Code, false, "", {}},  // goodsid 0
        {StockSearch::Code, false, "3", {d3}},
        {StockSearch::Brand, true, "马可", {m1, d1}},
        {StockSearch::Brand, false, "马可", {}},
        {StockSearch::Barcode, true, "790", {d3}},
        {StockSearch::Barcode, false, "6902", {m2}},
        {StockSearch::OwnCode, true, "a", {m1, d1, m2}},
        {StockSearch::OwnCode, false, "B3", {d3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(rows(StoreStockSearch(db(), c.mode, c.fuzzy, QString::fromUtf8(c.text))), c.expect);
    }
    EXPECT_EQ(rows(StoreStockOfGoods(db(), 1)), (QStringList{m1, d1}));
    // The footer's sums come with the list; an empty list has none.
    const StockList all = StoreStockAll(db());
    EXPECT_EQ(all.total, 18.0);
    EXPECT_EQ(all.amount, 334.0);
    EXPECT_EQ(StoreStockOfGoods(db(), 1).amount, 310.0);
    EXPECT_FALSE(StoreStockOfGoods(db(), 9).total);
    // Each row as the list shows it, to the cent: two quantities of 0.005 show 0.01 each.
    db().exec(QStringLiteral("update t_store set total=0.005 where goodsid=1"));
    EXPECT_EQ(StoreStockOfGoods(db(), 1).total, 0.02);
    // Goods added since the last fuzzy search are found by the next one.
    db().exec(QStringLiteral("insert into t_goods_info(goodsid,company,pym) values(4,'新品','xp')"));
    db().exec(QStringLiteral("insert into t_store(store,goodsid,total) values('主仓',4,1)"));
    EXPECT_EQ(rows(StoreStockSearch(db(), StockSearch::Pinyin, true, QStringLiteral("X"))), QStringList{QStringLiteral("主仓/4")});
    // A row gone since the list was read gives its ID only.
    const StockList mine = StoreStockOfGoods(db(), 4);
    db().exec(QStringLiteral("delete from t_store where goodsid=4"));
    const QVector<QVector<QVariant>> gone = StockRows(db(), mine.ids);
    ASSERT_EQ(gone.size(), 1);
    EXPECT_EQ(gone[0][0].toInt(), mine.ids[0]);
    EXPECT_TRUE(gone[0][1].isNull());
    EXPECT_EQ(rows(StoreStockOfCategory(db(), StockCategory::Size, QStringLiteral("800X800"))), (QStringList{m1, d1, d3}));
    EXPECT_EQ(rows(StoreStockOfCategory(db(), StockCategory::Brand, QString())), QStringList{d3});  // no brand
    EXPECT_EQ(rows(StoreStockOfCategory(db(), StockCategory::ColourNo, QString())), QStringList{d3});
    EXPECT_EQ(rows(StoreStockOfCategory(db(), StockCategory::Class, QStringLiteral("瓷片"))), QStringList{m2});
}

TEST_F(StockViewTest, AWarehouseListsItselfAndTheWarehousesBelow)
{
    const CodeTable t = CodeTable::Warehouses;
    ASSERT_TRUE(AddCodeNode(db(), t, QStringLiteral("主仓"), QStringLiteral("全部"), QString()).changed());
    // 主仓 holds stock, under which 仓库维护 adds nothing now: a tree an earlier release made.
    db().exec(QStringLiteral("insert into t_store_info(store,parentname,IsBase) values('门店','主仓',0)"));
    db().exec(QStringLiteral("insert into t_store(store,goodsid,total) values('外仓',2,1)"));  // in no tree
    EXPECT_EQ(rows(StoreStockOfWarehouse(db(), QStringLiteral("主仓"))), (QStringList{m1, d1, m2, d3}));
    EXPECT_EQ(rows(StoreStockOfWarehouse(db(), QStringLiteral("门店"))), (QStringList{d1, d3}));
    EXPECT_EQ(rows(StoreStockOfWarehouse(db(), QStringLiteral("全部"))).size(), 5);
}

TEST_F(StockViewTest, TheTillsPriceRule)
{
    struct Case {
        const char* card;
        const char* strategy;
        int goodsid;
        const char* price;
        const char* basis;
    };
    const Case cases[] = {
        {"G001", "零售价", 1, "31.24", "会员88折扣"},  // 88% of 35.5, to the cent
        {" G001 ", "批发价", 2, "10.56", "会员88折扣"},
        {"G001", "零售价", 3, "0.00", "会员88折扣"},  // no retail price: 0
        {"S001", "零售价", 1, "30.12", "会员价"},      // discount not enabled
        {"S001", "零售价", 2, "0", "会员价"},          // no member price
        {"N001", "零售价", 1, "30.12", "会员价"},      // level missing
        {"X999", " 批发价 ", 1, "28.25", "批发价"},    // unknown card: the strategy
        {"", "批发价", 1, "28.25", "批发价"},
        {"  ", "零售价", 2, "12.00", "零售价"},
        {"", "批发价", 2, "0", "批发价"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.card);
        SCOPED_TRACE(c.goodsid);
        const RetailPrice p = RetailPriceRule(db(), c.goodsid, QString::fromUtf8(c.card), QString::fromUtf8(c.strategy));
        EXPECT_EQ(p.priceText(), QString::fromUtf8(c.price));
        EXPECT_EQ(p.basisText(), QString::fromUtf8(c.basis));
    }
    // The member price stays at full precision for the till's scanner entry.
    EXPECT_DOUBLE_EQ(RetailPriceRule(db(), 1, QStringLiteral("S001"), QString()).price, 30.123);

    // The pick: unit, progress note, conversion switch.
    StockPickerInput in;
    in.card = QStringLiteral("G001");
    in.strategy = QStringLiteral("零售价");
    StockPick p = PickStock(db(), 3, row(1, "门店"), in);
    ASSERT_EQ(p.status, StockPick::Picked);
    EXPECT_EQ(p.choice.price, QStringLiteral("31.24"));
    EXPECT_EQ(p.choice.progress, QStringLiteral("正在按\"会员88折扣\"销售仓库[门店]的商品：马可抛光砖..."));
    EXPECT_EQ(p.choice.unit, QStringLiteral("箱"));
    EXPECT_EQ(p.choice.store, QStringLiteral("门店"));
    EXPECT_TRUE(p.choice.convertible);
    EXPECT_TRUE(p.choice.quantity.isEmpty());
    // Stopped and not-for-sale goods are not refused at the till; an empty list is.
    p = PickStock(db(), 3, row(2, "主仓", "东鹏瓷片", "片"), StockPickerInput{});
    EXPECT_EQ(p.status, StockPick::Picked);
    EXPECT_FALSE(p.choice.convertible);
    EXPECT_EQ(p.choice.progress, QStringLiteral("正在按\"\"销售仓库[主仓]的商品：东鹏瓷片..."));
    p = PickStock(db(), 3, std::nullopt, in);
    EXPECT_EQ(p.status, StockPick::Refused);
    EXPECT_EQ(p.message, QStringLiteral("请选择有效商品！"));
}

TEST_F(StockViewTest, OtherStockOutCostRule)
{
    StockPickerInput in;
    struct Case {
        int rule;
        int goodsid;
        const char* store;
        const char* price;
    };
    // 平均成本价 is the cost in the warehouse the line leaves, the picked row's: 20 in 主仓,
    // 22 in 门店; a row whose warehouse holds no stock row of the goods gives 0.
    const Case cases[] = {{0, 1, "主仓", "20.00"}, {0, 1, "门店", "22.00"}, {0, 3, "门店", "0.00"},
                          {0, 1, "外仓", "0"},     {1, 1, "主仓", "19.5"},  {1, 3, "门店", "0"},
                          {-1, 1, "主仓", "0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.store);
        in.costRule = c.rule;
        const StockPick p = PickStock(db(), 6, row(c.goodsid, c.store), in);
        ASSERT_EQ(p.status, StockPick::Picked);
        EXPECT_EQ(p.choice.price, QString::fromUtf8(c.price));
        EXPECT_EQ(p.choice.store, QString::fromUtf8(c.store));
        EXPECT_EQ(p.choice.quantity, QStringLiteral("1"));
    }
    EXPECT_EQ(PickStock(db(), 6, row(1, "主仓"), in).choice.progress,
              QStringLiteral("正在处理仓库\"主仓\"的出库商品：[1]马可抛光砖..."));
}

TEST_F(StockViewTest, RefusalsPricesAndTextsOfTheDocumentModes)
{
    StockPickerInput in;
    in.strategy = QStringLiteral("批发价");
    // 停用 refuses in 6, 7 and 9, 禁销 in 8; purchase return tests neither.
    for (int mode : {6, 7, 9}) {
        const StockPick p = PickStock(db(), mode, row(2, "主仓"), in);
        EXPECT_EQ(p.status, StockPick::Refused) << mode;
        EXPECT_EQ(p.message, QStringLiteral("商品:东鹏瓷片已停用")) << mode;
    }
    StockPick p = PickStock(db(), 8, row(2, "主仓"), in);
    EXPECT_EQ(p.message, QStringLiteral("商品:东鹏瓷片已禁销"));
    db().exec(QStringLiteral("update t_goods_info set spjx=0 where goodsid=2"));
    p = PickStock(db(), 8, row(2, "主仓"), in);
    EXPECT_EQ(p.status, StockPick::Picked);  // 停用 is not looked at here
    EXPECT_EQ(p.choice.price, QStringLiteral("0"));
    p = PickStock(db(), 8, row(1, "门店"), in);
    EXPECT_EQ(p.choice.price, QStringLiteral("28.25"));
    EXPECT_EQ(p.choice.progress, QStringLiteral("正在销售仓库\"门店\"的商品：[1]马可抛光砖..."));
    EXPECT_EQ(p.choice.quantity, QStringLiteral("1"));

    for (auto [mode, text] : {std::pair{7, "正在移动仓库\"门店\"的商品：[1]马可抛光砖..."},
                              std::pair{9, "正在盘点仓库\"门店\"的商品：[1]马可抛光砖..."}}) {
        p = PickStock(db(), mode, row(1, "门店"), in);
        EXPECT_EQ(p.choice.progress, QString::fromUtf8(text));
        EXPECT_FALSE(p.choice.price);
        EXPECT_EQ(p.choice.quantity, QStringLiteral("1"));
        EXPECT_EQ(p.choice.goodsid, 1);
    }

    // Purchase return: the latest purchase price when asked, left alone without one.
    in.lastPurchasePrice = true;
    p = PickStock(db(), 10, row(1, "主仓"), in);
    EXPECT_EQ(p.choice.price, QStringLiteral("19.5"));
    EXPECT_EQ(p.choice.progress, QStringLiteral("正在出库商品：[1]马可抛光砖..."));
    EXPECT_TRUE(p.choice.quantity.isEmpty());
    EXPECT_EQ(PickStock(db(), 10, row(2, "主仓"), in).status, StockPick::Picked);
    EXPECT_FALSE(PickStock(db(), 10, row(2, "主仓"), in).choice.price);
    in.lastPurchasePrice = false;
    EXPECT_EQ(PickStock(db(), 10, row(1, "主仓"), in).choice.price, QStringLiteral("0"));

    // An empty list, a goods that is gone and the view modes pick nothing.
    for (int mode : {6, 7, 8, 9, 10})
        EXPECT_EQ(PickStock(db(), mode, std::nullopt, in).status, StockPick::Nothing) << mode;
    EXPECT_EQ(PickStock(db(), 7, row(99, "主仓"), in).status, StockPick::Nothing);
    for (int mode : {1, 2, 4, 5, 0, 11})
        EXPECT_EQ(PickStock(db(), mode, row(1, "主仓"), in).status, StockPick::Nothing) << mode;
}

// Stock left in a group of the warehouse tree (全部 over 主仓 and 门店) leaves it by a
// transfer: every other picker refuses its row with the one line that says so; a lone 全部
// is a warehouse and its rows are picked.
TEST_F(StockViewTest, AGroupsRowIsPickedForATransferAlone)
{
    db().execScript(QStringLiteral("insert into t_store(store,goodsid,total,price,amount) values('全部',1,4,20,80);"));
    StockPickerInput in;
    in.strategy = QStringLiteral("零售价");
    in.costRule = 0;
    const StockRow all = row(1, "全部");
    const QString refusal = QStringLiteral("【全部】是仓库分类，其库存请先用移库调拨移到具体仓库");
    struct Case {
        const char* name;
        int mode;
    };
    const Case pickers[] = {{"till", 3}, {"other stock-out", 6}, {"sales delivery", 8}, {"stock-taking", 9}, {"purchase return", 10}};
    for (const Case& c : pickers)
        EXPECT_EQ(PickStock(db(), c.mode, all, in).status, StockPick::Picked) << c.name << " lone";
    db().execScript(QStringLiteral("insert into t_store_info(store,parentname,IsBase) values('主仓','全部',0),('门店','全部',0);"));
    for (const Case& c : pickers) {
        const StockPick p = PickStock(db(), c.mode, all, in);
        EXPECT_EQ(p.status, StockPick::Refused) << c.name;
        EXPECT_EQ(p.message, refusal) << c.name;
        EXPECT_EQ(PickStock(db(), c.mode, row(1, "门店"), in).status, StockPick::Picked) << c.name;
    }
    const StockPick t = PickStock(db(), 7, all, in);
    EXPECT_EQ(t.status, StockPick::Picked);
    EXPECT_EQ(t.choice.store, QStringLiteral("全部"));
}

// What the login and 仓库维护 say: each group that holds stock, what it holds and how it
// leaves. A warehouse's stock, and a group's traces of moves that cancelled, are not told.
TEST_F(StockViewTest, StockLeftInGroupsIsToldWhere)
{
    EXPECT_TRUE(GroupStockNotices(db()).isEmpty());
    db().execScript(QStringLiteral(
        "insert into t_store_info(store,parentname,IsBase) values('主仓','全部',0),('总仓','全部',0),('门店','总仓',0),('空组','全部',0),('分店','空组',0);"
        "insert into t_store(store,goodsid,total,price,amount) values"
        " ('全部',1,4,20,80),('全部',2,-1,8,-8),('全部',3,0,0,0.000001),('总仓',3,0,0,5),('空组',1,0,20,0.004);"));
    EXPECT_EQ(GroupStockNotices(db()),
              QStringList({QStringLiteral("【全部】是仓库分类，其库存请先用移库调拨移到具体仓库（现有2种商品，数量3.00，金额72.00）"),
                           QStringLiteral("【总仓】是仓库分类，其库存请先用移库调拨移到具体仓库（现有1种商品，数量0.00，金额5.00）")}));
}

TEST_F(StockViewTest, OnlyARowOfZeroQuantityIsDeleted)
{
    EXPECT_FALSE(DeleteZeroStockRow(db(), 1, QStringLiteral("主仓")));
    EXPECT_TRUE(DeleteZeroStockRow(db(), 3, QStringLiteral("门店")));
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from t_store")).toInt(), 3);
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from t_stock where goodsid=3")).toInt(), 1);
    db().exec(QStringLiteral("update t_store set total=0.0000001 where goodsid=2"));
    EXPECT_FALSE(DeleteZeroStockRow(db(), 2, QStringLiteral("主仓")));
}

TEST_F(StockViewTest, StockByCategoryTotalsEveryWarehouse)
{
    auto totals = [this](StockCategory c) {
        Query q(db(), StockByCategory(c).sql);
        q.exec();
        QStringList r;
        while (q.next())
            r << q.str(QStringLiteral("storeclass")) + QLatin1Char('=') + q.str(QStringLiteral("totalhj")) + QLatin1Char('/')
                     + q.str(QStringLiteral("amounthj"));
        return r;
    };
    EXPECT_EQ(totals(StockCategory::Size), (QStringList{QStringLiteral("300x600=3/24"), QStringLiteral("800x800=15/310")}));
    EXPECT_EQ(totals(StockCategory::Brand), (QStringList{QStringLiteral("=0/0"), QStringLiteral("东鹏瓷片=3/24"),
                                                         QStringLiteral("马可抛光砖=15/310")}));
    EXPECT_EQ(totals(StockCategory::Class), (QStringList{QStringLiteral("抛光砖=15/310"), QStringLiteral("瓷片=3/24")}));
    EXPECT_EQ(totals(StockCategory::Maker), (QStringList{QStringLiteral("=0/0"), QStringLiteral("佛山=18/334")}));
    EXPECT_EQ(StockCategoryCaption(StockCategory::ColourNo), QStringLiteral("色号"));
    EXPECT_EQ(StockCategoryColumn(StockCategory::Grade), QStringLiteral("color"));
}
