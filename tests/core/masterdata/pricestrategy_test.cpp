/*
 * Tests price strategies in t_price_cl and per-goods prices in t_goods_price. It covers adding and
 * renaming with duplicate checks, deleting a strategy together with its prices, restoring the
 * built-in strategies, remembering a sales screen's pick in config.ini, and storing prices rounded
 * to six decimals. The fixture's helpers insert price rows directly and list the rows of both
 * tables in key order, so expected lists check order as well as contents. The tests expect 零售价 and
 * 会员价 to exist with ids 1 and 2 at the start.
 */
#include "core/data/inifile.h"
#include "core/masterdata/pricestrategy.h"
#include "support/fixtures.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace syt;
using namespace syt::test;

namespace {

class PriceStrategyTest : public ShopTest {
protected:
    // Inserts a price row directly, so tests can set up rows the editing functions might not
    // write, such as jgclid 0 or a mismatched name.
    void price(int goodsid, int jgclid, const QString& jgcl, double p)
    {
        db().exec(QStringLiteral("insert into t_goods_price(goodsid,jgclid,jgcl,price) values(:g,:s,:n,:p)"),
                  {{QStringLiteral(":g"), goodsid}, {QStringLiteral(":s"), jgclid}, {QStringLiteral(":n"), jgcl},
                   {QStringLiteral(":p"), p}});
    }
    // "goodsid:jgclid:jgcl" of every price row, in key order.
    QStringList prices()
    {
        QStringList out;
        Query q(db(), QStringLiteral("select goodsid, jgclid, jgcl from t_goods_price order by goodsid, jgclid, ID"));
        q.exec();
        while (q.next())
            out << q.str(QStringLiteral("goodsid")) + u':' + q.str(QStringLiteral("jgclid")) + u':' + q.str(QStringLiteral("jgcl"));
        return out;
    }
    QStringList strategies()
    {
        QStringList out;
        Query q(db(), QStringLiteral("select jgcl from t_price_cl order by jgclid"));
        q.exec();
        while (q.next())
            out << q.str(QStringLiteral("jgcl"));
        return out;
    }
};

}  // namespace

TEST_F(PriceStrategyTest, AddTestsTheNameIgnoringCaseAndBlanks)
{
    // Name and remark are stored trimmed. The new strategy gets id 3, after the two built-ins.
    const StrategyEdit a = AddPriceStrategy(db(), QStringLiteral(" VIP批发 "), QStringLiteral(" 大客户 "));
    ASSERT_TRUE(a.ok());
    EXPECT_EQ(a.jgclid, 3);
    EXPECT_EQ(db().scalar(QStringLiteral("select bz from t_price_cl where jgclid=3")).toString(), QStringLiteral("大客户"));

    struct Case {
        QString name;
        StrategyEdit::Status status;
        QString message;
    };
    // A blank name gives EmptyName. "vip批发" clashes despite its case, and "零售价 " clashes despite
    // its trailing blank. The messages quote the stored spelling.
    for (const Case& c : {Case{QStringLiteral("  "), StrategyEdit::EmptyName, QStringLiteral("请输入价格策略名称")},
                          Case{QStringLiteral("vip批发"), StrategyEdit::NameTaken, QStringLiteral("\"VIP批发\"已经存在,请重新输入")},
                          Case{QStringLiteral("零售价 "), StrategyEdit::NameTaken, QStringLiteral("\"零售价\"已经存在,请重新输入")}}) {
        const StrategyEdit r = AddPriceStrategy(db(), c.name, QString());
        EXPECT_EQ(r.status, c.status) << c.name.toStdString();
        EXPECT_EQ(r.message, c.message);
    }
    EXPECT_EQ(strategies(), QStringList({QStringLiteral("零售价"), QStringLiteral("会员价"), QStringLiteral("VIP批发")}));
}

TEST_F(PriceStrategyTest, RenameCarriesTheNameToItsOwnPricesInOneGo)
{
    price(1, 1, QStringLiteral("零售价"), 10);
    price(1, 2, QStringLiteral("会员价"), 9);
    price(2, 2, QStringLiteral("会员价"), 8);

    // A name in use by another strategy is refused; nothing changes.
    StrategyEdit r = RenamePriceStrategy(db(), 2, QStringLiteral("零售价"), QString());
    EXPECT_EQ(r.status, StrategyEdit::NameTaken);
    EXPECT_EQ(r.message, QStringLiteral("\"零售价\"已经存在,请重新输入"));
    EXPECT_EQ(RenamePriceStrategy(db(), 2, QString(), QString()).status, StrategyEdit::EmptyName);
    EXPECT_EQ(RenamePriceStrategy(db(), 99, QStringLiteral("新名"), QString()).status, StrategyEdit::Gone);
    // The refused and failed renames above left every price row as it was.
    EXPECT_EQ(prices(), QStringList({"1:1:零售价", "1:2:会员价", "2:2:会员价"}));

    // Every row with jgclid 2 takes the trimmed new name. The row of jgclid 1 keeps "零售价".
    r = RenamePriceStrategy(db(), 2, QStringLiteral(" 贵宾价 "), QStringLiteral("备注"));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(strategies(), QStringList({QStringLiteral("零售价"), QStringLiteral("贵宾价")}));
    EXPECT_EQ(prices(), QStringList({"1:1:零售价", "1:2:贵宾价", "2:2:贵宾价"}));
    // Its own name in other letters is no clash.
    db().exec(QStringLiteral("update t_price_cl set jgcl='vip' where jgclid=2"));
    EXPECT_TRUE(RenamePriceStrategy(db(), 2, QStringLiteral("VIP"), QString()).ok());
    // PriceOf finds goods 2 under the new name "VIP", with the price 8 stored earlier.
    EXPECT_EQ(PriceOf(db(), 2, QStringLiteral("VIP")), 8.0);
}

TEST_F(PriceStrategyTest, DeleteTakesItsPricesFromEveryGoodsAndNothingElse)
{
    price(1, 1, QStringLiteral("零售价"), 10);
    price(1, 2, QStringLiteral("会员价"), 9);
    price(2, 2, QStringLiteral("会员价"), 8);
    price(3, 0, QStringLiteral("会员价"), 7);  // another strategy's row that only shares the name stays
    // A row with no jgclid but the strategy's name is expected to be gone after the delete, unlike
    // the jgclid 0 row above.
    db().exec(QStringLiteral("insert into t_goods_price(goodsid,jgclid,jgcl,price) values(4,null,'会员价',6)"));
    EXPECT_EQ(DeleteStrategyQuestion(QStringLiteral("会员价")),
              QStringLiteral("确定删除价格策略\"会员价\"信息吗?所有已有该策略的价格信息将同时删除"));
    DeletePriceStrategy(db(), 2);
    EXPECT_EQ(strategies(), QStringList{QStringLiteral("零售价")});
    // Rows with jgclid 2 and the null-jgclid row are removed. The rows of 零售价 and of jgclid 0
    // remain.
    EXPECT_EQ(prices(), QStringList({"1:1:零售价", "3:0:会员价"}));
}

TEST_F(PriceStrategyTest, BuiltinStrategiesComeBackWithTheNextFreeIds)
{
    db().exec(QStringLiteral("delete from t_price_cl"));
    // Price rows still carry jgclid 5, so the restored built-ins start above it, at 6 and 7.
    price(1, 5, QStringLiteral("旧策略"), 3);  // an id still carried by prices is not given again
    EnsureBuiltinStrategies(db());
    // A second call adds nothing: the expected text lists each built-in once.
    EnsureBuiltinStrategies(db());
    EXPECT_EQ(db().scalar(QStringLiteral("select group_concat(jgclid || jgcl) from (select * from t_price_cl order by jgclid) as s"))
                  .toString(),
              QStringLiteral("6零售价,7会员价"));
}

TEST_F(PriceStrategyTest, SalesScreensRememberTheirPick)
{
    struct Case {
        PriceStrategyPickerMode mode;
        const char* section;
        const char* key;
    };
    // GoodsPrice mode has no remembered key. Mode 1 maintains strategies, while the sales modes
    // below do not.
    EXPECT_FALSE(RememberedStrategyKey(int(PriceStrategyPickerMode::GoodsPrice)));
    EXPECT_TRUE(StrategyPickerMaintains(1));
    for (const Case& c : {Case{PriceStrategyPickerMode::SaleCk, "SALECK", "JIAGECELUE"},
                          Case{PriceStrategyPickerMode::Pos, "SALE", "JIAGECELUE"},
                          Case{PriceStrategyPickerMode::SaleLsTh, "SALE", "THJIAGECELUE"},
                          Case{PriceStrategyPickerMode::SaleTh, "SALE", "XSTHJIAGECELUE"}}) {
        // Removing config.ini gives each mode a start with nothing remembered.
        QFile::remove(shop->file(QStringLiteral("config.ini")));
        EXPECT_FALSE(StrategyPickerMaintains(int(c.mode)));
        EXPECT_EQ(RememberedStrategy(db(), int(c.mode)), QString());  // no config.ini yet
        RememberStrategy(int(c.mode), QStringLiteral("会员价"));
        // Three of the modes share the SALE section but use different keys, so remembering a pick
        // for one does not overwrite another's.
        EXPECT_EQ(Config().ReadString(QLatin1String(c.section), QLatin1String(c.key)), QStringLiteral("会员价"));
        EXPECT_EQ(RememberedStrategy(db(), int(c.mode)), QStringLiteral("会员价"));
    }
    // A remembered strategy that is gone is not preselected.
    db().exec(QStringLiteral("delete from t_price_cl where jgclid=2"));
    // Deleting jgclid 2 removes 会员价, so the remembered value is no longer offered.
    EXPECT_EQ(RememberedStrategy(db(), int(PriceStrategyPickerMode::SaleTh)), QString());
}

TEST_F(PriceStrategyTest, GoodsPricesAreStoredThroughSixDecimals)
{
    // The price is trimmed and rounded to six decimals: 12.3456789 is stored as 12.345679.
    PriceEdit r = AddGoodsPrice(db(), 7, 1, QStringLiteral("零售价"), QStringLiteral(" 12.3456789 "), QStringLiteral(" 门市 "));
    EXPECT_EQ(r.status, PriceEdit::Added);
    EXPECT_EQ(r.message, QStringLiteral("新增成功"));
    EXPECT_DOUBLE_EQ(*PriceOf(db(), 7, QStringLiteral("零售价")), 12.345679);

    struct Case {
        int jgclid;
        QString jgcl;
        QString price;
        PriceEdit::Status status;
        QString message;
    };
    // Re-adding 零售价 for goods 7 is a duplicate. A blank strategy name is refused. "5元" is not a
    // number.
    for (const Case& c : {Case{1, QStringLiteral("零售价"), QStringLiteral("5"), PriceEdit::Duplicate, QStringLiteral("价格策略重复！")},
                          Case{0, QStringLiteral(" "), QStringLiteral("5"), PriceEdit::EmptyStrategy, QStringLiteral("策略名称不能为空值！")},
                          Case{2, QStringLiteral("会员价"), QStringLiteral("5元"), PriceEdit::BadPrice, QStringLiteral("策略价格必须是数字！")}}) {
        r = AddGoodsPrice(db(), 7, c.jgclid, c.jgcl, c.price, QString());
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.message, c.message);
    }
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from t_goods_price")).toInt(), 1);

    const int id = db().scalar(QStringLiteral("select ID from t_goods_price")).toInt();
    // The seventh decimal is 4, so 0.1234564 rounds down to 0.123456.
    r = ModifyGoodsPrice(db(), id, QStringLiteral("零售价"), QStringLiteral("0.1234564"), QStringLiteral("改"));
    EXPECT_EQ(r.message, QStringLiteral("修改成功"));
    const GoodsPrice p = *LoadGoodsPrice(db(), id);
    EXPECT_DOUBLE_EQ(p.price, 0.123456);
    EXPECT_EQ(p.bz, QStringLiteral("改"));

    // The editor's write: the row of the strategy is updated, a missing one added.
    StoreGoodsPrice(db(), 7, QStringLiteral("零售价"), 20);
    StoreGoodsPrice(db(), 7, QStringLiteral("会员价"), 18.0000004);
    EXPECT_EQ(PriceOf(db(), 7, QStringLiteral("零售价")), 20.0);
    EXPECT_EQ(PriceOf(db(), 7, QStringLiteral("会员价")), 18.0);
    EXPECT_EQ(db().scalar(QStringLiteral("select jgclid from t_goods_price where goodsid=7 and jgcl='会员价'")).toInt(), 2);
    // Goods 8 has no price, so PriceOf returns an empty optional.
    EXPECT_FALSE(PriceOf(db(), 8, QStringLiteral("零售价")));
}

TEST_F(PriceStrategyTest, CostFiguresOrNone)
{
    GoodsCostTexts c = LoadGoodsCostTexts(db(), 1);
    // With no t_packno row for the goods, all three figures read "无".
    EXPECT_EQ(QStringList({c.latest, c.lowest, c.average}), QStringList({"无", "无", "无"}));
    db().exec(QStringLiteral("insert into t_packno(goodsid,packno,zjjj,zdjj,pjcb) values(1,2,10.456,9.1,9.996)"));
    c = LoadGoodsCostTexts(db(), 1);
    // The figures are shown to two decimals: 10.456 becomes 10.46, 9.1 becomes 9.10 and 9.996
    // becomes 10.00.
    EXPECT_EQ(QStringList({c.latest, c.lowest, c.average}), QStringList({"10.46", "9.10", "10.00"}));
}
