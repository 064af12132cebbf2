/*
 * Checks the goods editor's save path against the shop database: SaveGoods in each GoodsEditMode,
 * the order of its input checks, and how it trims, rounds and rolls back. LoadGoods and
 * LoadGoodsStaging show stored rows again as editor boxes with two decimals. The opening-stock
 * modes are checked through a booker installed with ScopedHook. The deletion helpers, leftovers,
 * code lists and unit choices are checked last. Each test starts from the ShopTest database and
 * reads it back through col and count.
 */
#include "core/masterdata/goods.h"
#include "core/masterdata/pricestrategy.h"
#include "core/shell/keys.h"
#include "core/util/scopedhook.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

using namespace syt;
using namespace syt::test;

namespace {

class GoodsTest : public ShopTest {
protected:
    // Builds one filled entry used by most tests. company, spec and bz carry outer spaces so
    // trimming shows. ckjj and retail carry seven decimals so that six-decimal price storage and
    // two-decimal display differ.
    static GoodsEntry tile()
    {
        GoodsEntry e;
        e.company = QStringLiteral(" 东鹏 抛光砖 ");
        e.cc = QStringLiteral("800x800");
        e.unit = QStringLiteral("箱");
        e.spec = QStringLiteral(" 佛山 ");
        e.jj = QStringLiteral("S01");
        e.cls = QStringLiteral("抛光砖");
        e.color = QStringLiteral("优等品");
        e.tm = QStringLiteral("6901");
        e.zbtm = QStringLiteral("A-1");
        e.gtbh = QStringLiteral("3-2");
        e.hsdw = QStringLiteral("片");
        e.hssl = QStringLiteral("4");
        e.kcsx = QStringLiteral("500");
        e.kcxx = QStringLiteral("10");
        e.ckjj = QStringLiteral("12.3456789");
        e.cksj = QStringLiteral("20");
        e.jjtc = QStringLiteral("0.5");
        e.retail = QStringLiteral("12.3456789");
        e.member = QStringLiteral("11");
        e.dpjf = QStringLiteral("2");
        e.spjx = true;
        e.bz = QStringLiteral(" 样品 ");
        return e;
    }
    QVariant col(int goodsid, const char* column)
    {
        // The column name is spliced into the SQL rather than bound, so callers pass only fixed
        // column literals. The goods id is bound.
        return db().scalar(QStringLiteral("select %1 from t_goods_info where goodsid=:a").arg(QLatin1String(column)),
                           {{QStringLiteral(":a"), goodsid}});
    }
    int count(const char* table)
    {
        // Like col, the table name is spliced, so only fixed table names are passed.
        return db().scalar(QStringLiteral("select count(*) from %1").arg(QLatin1String(table))).toInt();
    }
};

}  // namespace

TEST_F(GoodsTest, NewGoodsIsStoredTrimmedWithItsPricesThroughSixDecimals)
{
    // A zero id is passed in New mode, and the new goods receives id 1 on the fresh database. An
    // empty byte array means no photo was given.
    const GoodsSave r = SaveGoods(db(), GoodsEditMode::New, 0, tile(), QByteArray());
    ASSERT_TRUE(r.ok()) << r.detail.toStdString();
    EXPECT_EQ(r.message, QStringLiteral("保存成功！"));
    EXPECT_EQ(r.goodsid, 1);
    EXPECT_EQ(col(1, "company").toString(), QStringLiteral("东鹏 抛光砖"));
    EXPECT_EQ(col(1, "goods").toString(), QStringLiteral("东鹏 抛光砖"));
    // The stored pym is derived from the trimmed company, so the outer spaces of tile() leave no
    // trace in it.
    EXPECT_EQ(col(1, "pym").toString(), QStringLiteral("dppgz"));
    EXPECT_EQ(col(1, "spec").toString(), QStringLiteral("佛山"));
    EXPECT_EQ(col(1, "bz").toString(), QStringLiteral("样品"));
    // The ckjj column keeps all seven decimals, while the price table below holds 12.3456789 as
    // 12.345679.
    EXPECT_DOUBLE_EQ(col(1, "ckjj").toDouble(), 12.3456789);  // not rounded
    EXPECT_DOUBLE_EQ(col(1, "hssl").toDouble(), 4);
    EXPECT_EQ(col(1, "dpjf").toInt(), 2);
    EXPECT_EQ(col(1, "spjx").toInt(), 1);
    EXPECT_EQ(col(1, "dpjfqy").toInt(), 1);
    EXPECT_EQ(col(1, "jpgbs").toString(), QString());
    // PriceOf returns an optional; dereferencing asserts that a retail row was written for goods
    // 1.
    EXPECT_DOUBLE_EQ(*PriceOf(db(), 1, RetailPriceName()), 12.345679);
    EXPECT_DOUBLE_EQ(*PriceOf(db(), 1, MemberPriceName()), 11);

    // Shown again as the editor shows it.
    const LoadedGoods g = *LoadGoods(db(), 1);
    // Loading rounds to two decimals: 12.3456789 shows as "12.35" and kcxx 10 as "10.00". hssl and
    // dpjf come back without decimals ("4", "2").
    EXPECT_EQ(g.entry.ckjj, QStringLiteral("12.35"));
    EXPECT_EQ(g.entry.retail, QStringLiteral("12.35"));
    EXPECT_EQ(g.entry.hssl, QStringLiteral("4"));
    EXPECT_EQ(g.entry.kcxx, QStringLiteral("10.00"));
    EXPECT_EQ(g.entry.dpjf, QStringLiteral("2"));
    // Goods 2 was never saved, so LoadGoods returns an empty optional.
    EXPECT_FALSE(LoadGoods(db(), 2));
}

TEST_F(GoodsTest, ChecksRunInOrderAndTheStrategiesComeAfterTheFirst)
{
    // The strategy table is emptied first so that its row count shows when SaveGoods creates the
    // retail and member strategies.
    db().exec(QStringLiteral("delete from t_price_cl"));
    struct Case {
        const char* what;
        std::function<void(GoodsEntry&)> change;
        GoodsSave::Status status;
        QString message;
        int strategiesAfter;
    };
    // The cases run in the order of the checks. The unit case also clears company, and it still
    // reports UnitClash, so the unit check comes before the brand check. It leaves 0 strategy rows
    // while the later cases see 2, so the strategies are made after that first check. Rows made
    // there stay across the later cases. " 箱 " clashes with unit "箱" only once trimmed.
    const Case cases[] = {
        {"unit", [](GoodsEntry& e) { e.hsdw = QStringLiteral(" 箱 "); e.company.clear(); }, GoodsSave::UnitClash,
         QStringLiteral("换算单位不能和基本单位相同！"), 0},
        {"brand", [](GoodsEntry& e) { e.company = QStringLiteral("  "); }, GoodsSave::MissingBrand,
         QStringLiteral("请输入品牌名称"), 2},
        {"class", [](GoodsEntry& e) { e.cls.clear(); }, GoodsSave::MissingClass, QStringLiteral("请输入商品分类"), 2},
        {"number", [](GoodsEntry& e) { e.hssl.clear(); }, GoodsSave::Failed, QStringLiteral("初始化新增失败！"), 2},
        {"price", [](GoodsEntry& e) { e.retail = QStringLiteral("12元"); }, GoodsSave::Failed,
         QStringLiteral("初始化新增失败！"), 2},
    };
    // Each case starts from a fresh tile() and fails. Both goods tables stay empty afterwards, so
    // no failure leaves partial goods or price rows behind.
    for (const Case& c : cases) {
        GoodsEntry e = tile();
        c.change(e);
        const GoodsSave r = SaveGoods(db(), GoodsEditMode::New, 0, e, QByteArray());
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_EQ(r.message, c.message) << c.what;
        EXPECT_EQ(count("t_price_cl"), c.strategiesAfter) << c.what;
        EXPECT_EQ(count("t_goods_info"), 0) << c.what;
        EXPECT_EQ(count("t_goods_price"), 0) << c.what;
    }
    // The first saved goods made 零售价 and then 会员价; its rows refer to them.
    EXPECT_EQ(db().scalar(QStringLiteral("select group_concat(jgclid || jgcl) from (select * from t_price_cl order by jgclid) as s"))
                  .toString(),
              QStringLiteral("1零售价,2会员价"));
    // An empty conversion unit passes whatever the unit; an empty points box is 0.
    GoodsEntry e = tile();
    // With hsdw empty, the unit clash check is skipped even though unit is still set.
    e.hsdw.clear();
    e.dpjf.clear();
    ASSERT_TRUE(SaveGoods(db(), GoodsEditMode::New, 0, e, QByteArray()).ok());
    // The cleared dpjf box is stored as 0 rather than failing, unlike the cleared hssl box in the
    // "number" case above.
    EXPECT_EQ(col(1, "dpjf").toInt(), 0);
}

TEST_F(GoodsTest, ModifyRewritesTheGoodsAndAddsAMissingPriceRow)
{
    // The saved photo bytes start with the JPEG marker so that the jpg column can be compared byte
    // for byte later.
    ASSERT_TRUE(SaveGoods(db(), GoodsEditMode::New, 0, tile(), QByteArray("\xFF\xD8jpegdata")).ok());
    // Removing the member price row shows that Modify inserts a price row that is missing.
    db().exec(QStringLiteral("delete from t_goods_price where jgcl='会员价'"));
    // The retail row's ID is kept so that the test can show Modify updates that row in place
    // instead of replacing it.
    const int retailRow = db().scalar(QStringLiteral("select ID from t_goods_price where jgcl='零售价'")).toInt();
    GoodsEntry e = tile();
    e.company = QStringLiteral("马可波罗");
    e.retail = QStringLiteral("30");
    e.member = QStringLiteral("28.5");
    const GoodsSave r = SaveGoods(db(), GoodsEditMode::Modify, 1, e, QByteArray());
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.goodsid, 1);
    EXPECT_EQ(col(1, "pym").toString(), QStringLiteral("mkbl"));
    EXPECT_EQ(col(1, "jpg").toByteArray(), QByteArray("\xFF\xD8jpegdata"));  // an empty photo box keeps the photo
    // After a photo has been stored, jpgbs reads "0". With no photo it reads as an empty string,
    // as in the first test.
    EXPECT_EQ(col(1, "jpgbs").toString(), QStringLiteral("0"));
    EXPECT_EQ(db().scalar(QStringLiteral("select ID from t_goods_price where jgcl='零售价'")).toInt(), retailRow);
    EXPECT_EQ(PriceOf(db(), 1, RetailPriceName()), 30.0);
    EXPECT_EQ(PriceOf(db(), 1, MemberPriceName()), 28.5);
    EXPECT_EQ(count("t_goods_info"), 1);

    // ClearGoodsPhoto sets jpg to NULL and sets jpgbs back to the empty string seen on goods that
    // never had a photo.
    ClearGoodsPhoto(db(), 1);
    EXPECT_TRUE(col(1, "jpg").isNull());
    EXPECT_EQ(col(1, "jpgbs").toString(), QString());
    // A goods that is gone is not written back.
    db().exec(QStringLiteral("delete from t_goods_info"));
    // Modify on an id with no goods row fails and does not insert one.
    EXPECT_EQ(SaveGoods(db(), GoodsEditMode::Modify, 1, e, QByteArray()).status, GoodsSave::Failed);
    EXPECT_EQ(count("t_goods_info"), 0);
}

// Mode 6 shows an import staging row and saves the corrections back into it; no goods.
TEST_F(GoodsTest, ImportRowIsCorrectedInItsStagingRow)
{
    // The strategies are cleared so that the later count shows ImportRow creates them even though
    // it writes no goods.
    db().exec(QStringLiteral("delete from t_price_cl"));
    // Staging row 4 has no hsdw, ckjj or hssl columns filled. jjtc 0.333 and lsj 9.999 have more
    // than two decimals, so rounding on load shows.
    db().exec(QStringLiteral("insert into t_goods_dr(ID,class,company,unit,kcsx,jjtc,dpjf,dpjfqy,lsj,hyj,tm) "
                             "values(4,'瓷片','冠珠','片',100,0.333,3,0,9.999,8,'69x')"));
    GoodsEntry boxes;
    boxes.hsdw = QStringLiteral("箱");
    boxes.ckjj = QStringLiteral("7");
    // The boxes argument supplies the boxes that the staging row does not fill; hsdw and ckjj come
    // back as given.
    GoodsEntry e = *LoadGoodsStaging(db(), 4, boxes);
    EXPECT_EQ(e.company, QStringLiteral("冠珠"));
    EXPECT_EQ(e.kcsx, QStringLiteral("100.00"));
    EXPECT_EQ(e.jjtc, QStringLiteral("0.33"));
    // lsj 9.999 rounded to two decimals shows as "10.00".
    EXPECT_EQ(e.retail, QStringLiteral("10.00"));
    EXPECT_EQ(e.dpjf, QStringLiteral("3"));
    EXPECT_FALSE(e.dpjfqy);
    EXPECT_EQ(e.hsdw, QStringLiteral("箱"));  // left as the boxes held it
    EXPECT_EQ(e.ckjj, QStringLiteral("7"));

    e.company = QStringLiteral(" 冠珠陶瓷 ");
    e.retail = QStringLiteral("12.5");
    e.kcxx.clear();
    e.dpjfqy = true;
    // In ImportRow mode the id is the staging row ID. The save writes only to t_goods_dr, so
    // t_goods_info stays empty.
    const GoodsSave r = SaveGoods(db(), GoodsEditMode::ImportRow, 4, e, QByteArray());
    EXPECT_EQ(r.status, GoodsSave::Saved);
    EXPECT_EQ(r.message, QStringLiteral("保存成功！"));
    EXPECT_EQ(count("t_goods_info"), 0);
    EXPECT_EQ(count("t_price_cl"), 2);
    Query q(db(), QStringLiteral("select * from t_goods_dr where ID=4"));
    q.exec();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.str(QStringLiteral("company")), QStringLiteral("冠珠陶瓷"));
    EXPECT_DOUBLE_EQ(q.dbl(QStringLiteral("lsj")), 12.5);
    EXPECT_DOUBLE_EQ(q.dbl(QStringLiteral("kcsx")), 100);
    // The cleared kcxx box is stored as NULL in the staging row, not as 0.
    EXPECT_TRUE(q.isNull(QStringLiteral("kcxx")));
    // Boxes left as shown keep the staged numbers unrounded (shown 0.33 and 8.00).
    EXPECT_DOUBLE_EQ(q.dbl(QStringLiteral("jjtc")), 0.333);
    EXPECT_DOUBLE_EQ(q.dbl(QStringLiteral("hyj")), 8);
    EXPECT_EQ(q.toInt(QStringLiteral("dpjfqy")), 1);
    // The staging row's tm was never shown as a box that changed, so it is left as inserted.
    EXPECT_EQ(q.str(QStringLiteral("tm")), QStringLiteral("69x"));

    // The editor's checks hold here too; a number box that is no number stores nothing.
    e.cls.clear();
    EXPECT_EQ(SaveGoods(db(), GoodsEditMode::ImportRow, 4, e, QByteArray()).status, GoodsSave::MissingClass);
    e.cls = QStringLiteral("瓷片");
    e.member = QStringLiteral("八元");
    // "八元" is not a number, so the save fails and the staged hyj keeps its earlier value of 8.
    EXPECT_EQ(SaveGoods(db(), GoodsEditMode::ImportRow, 4, e, QByteArray()).status, GoodsSave::Failed);
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("select hyj from t_goods_dr where ID=4")).toDouble(), 8);
}

TEST_F(GoodsTest, OpeningStockModesBookInTheSameTransaction)
{
    // In the opening-stock modes the cksj box carries the quantity, so its "5" is not a price
    // here.
    GoodsEntry e = tile();
    e.store = QStringLiteral("总仓");
    e.cksj = QStringLiteral("5");  // the quantity box
    e.kcsx.clear();                // empty boxes count as 0 here
    // With no booker installed, OpeningNew reports NotBuilt and writes no goods.
    EXPECT_EQ(SaveGoods(db(), GoodsEditMode::OpeningNew, 0, e, QByteArray()).status, GoodsSave::NotBuilt);
    EXPECT_EQ(count("t_goods_info"), 0);

    int booked = 0;
    {
        // The hook installs a booker for this block only. The booker asserts that it runs inside
        // an open transaction and that the emptied kcsx box reaches it as "0". It records the
        // goods id it was called with.
        ScopedHook hook(&SetOpeningStockBooker, OpeningStockBooker([&](Db& d, int goodsid, const GoodsEntry& b) {
                            RequireTransaction(d, QStringLiteral("期初入库"));
                            EXPECT_EQ(b.store, QStringLiteral("总仓"));
                            EXPECT_EQ(b.kcsx, QStringLiteral("0"));
                            booked = goodsid;
                        }));
        GoodsEntry noStore = e;
        noStore.store = QStringLiteral(" ");
        // A store made only of spaces counts as missing, and the save stops before any booking.
        EXPECT_EQ(SaveGoods(db(), GoodsEditMode::StockNew, 0, noStore, QByteArray()).message, QStringLiteral("请输入存放仓库"));
        ASSERT_TRUE(SaveGoods(db(), GoodsEditMode::StockNew, 0, e, QByteArray()).ok());
        EXPECT_EQ(booked, 1);
        // In this mode the cksj column is filled from the retail box, 12.3456789, rather than from
        // the quantity box.
        EXPECT_DOUBLE_EQ(col(1, "cksj").toDouble(), 12.3456789);  // the retail price
        EXPECT_DOUBLE_EQ(col(1, "ckjj").toDouble(), 12.3456789);  // the opening cost
    }
    // A booking that fails takes the goods back with it.
    ScopedHook failing(&SetOpeningStockBooker,
                       OpeningStockBooker([](Db&, int, const GoodsEntry&) { throw DbError(QStringLiteral("磁盘已满")); }));
    // The booker throws, so the whole save is rolled back. The DbError text is returned in detail,
    // and only the goods from the earlier StockNew save remains.
    const GoodsSave r = SaveGoods(db(), GoodsEditMode::OpeningNew, 0, e, QByteArray());
    EXPECT_EQ(r.message, QStringLiteral("初始化新增失败！"));
    EXPECT_EQ(r.detail, QStringLiteral("磁盘已满"));
    EXPECT_EQ(count("t_goods_info"), 1);
}

TEST_F(GoodsTest, ADeletedGoodsLeavesItsRowsAndItsIdIsNotGivenAgain)
{
    ASSERT_TRUE(SaveGoods(db(), GoodsEditMode::New, 0, tile(), QByteArray()).ok());
    ASSERT_TRUE(SaveGoods(db(), GoodsEditMode::New, 0, tile(), QByteArray()).ok());
    // A freshly saved goods already has price rows, so leftovers list only the price records.
    EXPECT_EQ(GoodsLeftovers(db(), 2), QStringList{QStringLiteral("价格记录")});
    db().exec(QStringLiteral("insert into t_store(store,goodsid,total) values('总仓',2,3)"));
    db().exec(QStringLiteral("insert into t_bill_detail(bseqid,goodsid) values(1,2)"));
    db().exec(QStringLiteral("insert into t_sale(goodsid) values(2)"));
    const QStringList left = GoodsLeftovers(db(), 2);
    // Leftovers come in a fixed order: stock, price, bill and unposted bill records. This order
    // does not follow the order in which the rows were inserted above.
    EXPECT_EQ(left, QStringList({"库存记录", "价格记录", "单据记录", "未过账单据"}));
    EXPECT_EQ(GoodsLeftoverQuestion(QStringLiteral("东鹏"), left),
              QStringLiteral("商品\"东鹏\"还有库存记录、价格记录、单据记录、未过账单据，删除后这些记录仍将保留。确定继续删除吗?"));
    // DeleteGoods removes only the t_goods_info row. All four price rows of goods 1 and goods 2
    // remain.
    DeleteGoods(db(), 2);
    EXPECT_EQ(count("t_goods_info"), 1);
    EXPECT_EQ(count("t_goods_price"), 4);
    const GoodsSave r = SaveGoods(db(), GoodsEditMode::New, 0, tile(), QByteArray());
    // The next new goods gets id 3, so the deleted id 2 is not reused, and the price rows left by
    // goods 2 belong to no later goods.
    EXPECT_EQ(r.goodsid, 3);
    EXPECT_EQ(PriceOf(db(), 2, RetailPriceName()), 12.345679);  // the old rows are nobody else's
    // An id with no rows anywhere gives an empty leftover list.
    EXPECT_TRUE(GoodsLeftovers(db(), 9).isEmpty());
}

TEST_F(GoodsTest, DropDownValuesInTableOrder)
{
    db().exec(QStringLiteral("insert into t_pp(pp,parentname,IsBase) values('东鹏','全部',0),('冠珠','全部',0)"));
    // The brand list keeps the table's row order, with "全部" ahead of the two brands inserted here.
    EXPECT_EQ(CodeValues(db(), CodeTable::Brands), QStringList({"全部", "东鹏", "冠珠"}));
    // The unit choices end with an empty entry.
    EXPECT_EQ(UnitChoices(), QStringList({"箱", "件", "片", ""}));
}
