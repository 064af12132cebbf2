// Tills on one file: each program folder is a workstation with a key kept in its config.ini,
// and each till's cart and retail return hold only its own lines: it sees, changes, holds,
// voids and posts those alone, while a held bill can be recalled at any till.
#include "core/data/apppaths.h"
#include "core/data/inifile.h"
#include "core/data/workstation.h"
#include "core/pos/heldbills.h"
#include "core/pos/promotion.h"
#include "core/pos/retail_return.h"
#include "till_fixture.h"

#include <QTemporaryDir>

using namespace syt;
using namespace syt::pos;
using namespace syt::test;

class WorkstationTest : public TillTest {
protected:
    void TearDown() override
    {
        AppPaths::setProgramDir(shop->dir());
        TillTest::TearDown();
    }
    // The till of the shop's own folder, or the second till's folder.
    void atFirstTill() { AppPaths::setProgramDir(shop->dir()); }
    void atSecondTill() { AppPaths::setProgramDir(second.path()); }
    QStringList cartGoods()
    {
        QStringList out;
        for (const CartLine& l : ReadCart(db()))
            out << l.company;
        return out;
    }
    PostedRetailReturn postReturn()
    {
        RetailReturnEntry e;
        e.warehouse = QStringLiteral("一号仓");
        e.businessDate = now.date();
        return PostRetailReturn(db(), e);
    }

    QTemporaryDir second;
};

TEST_F(WorkstationTest, EachProgramFolderKeepsItsOwnKey)
{
    const QString first = WorkstationKey();
    EXPECT_FALSE(first.isEmpty());
    EXPECT_EQ(Config().ReadString(QStringLiteral("WORKSTATION"), QStringLiteral("ID")), first);
    EXPECT_EQ(WorkstationKey(), first);  // made once, then read
    EXPECT_EQ(db().workstation(), first);

    atSecondTill();
    const QString other = WorkstationKey();
    EXPECT_NE(other, first);
    EXPECT_EQ(db().workstation(), other);
    atFirstTill();
    EXPECT_EQ(db().workstation(), first);
}

TEST_F(WorkstationTest, EachTillSeesChangesAndPostsOnlyItsOwnLines)
{
    const int tile = goods(QStringLiteral("抛光砖"), 12.5);
    const int slab = goods(QStringLiteral("大理石"), 30);
    stock(tile, QStringLiteral("一号仓"), 20, 8);
    stock(slab, QStringLiteral("一号仓"), 20, 20);

    atFirstTill();
    add(tile, QStringLiteral("一号仓"), 2, 12.5);
    atSecondTill();
    const qint64 slabLine = add(slab, QStringLiteral("一号仓"), 1, 30);
    EXPECT_EQ(cartGoods(), QStringList{QStringLiteral("大理石")});

    atFirstTill();
    EXPECT_EQ(cartGoods(), QStringList{QStringLiteral("抛光砖")});
    const CartTotals totals = ReadCartTotals(db());
    EXPECT_EQ(totals.lines, 1);
    EXPECT_DOUBLE_EQ(totals.amount, 25);
    EXPECT_EQ(CartLineCount(db()), 1);
    // The other till's line is out of reach, by its id too.
    MakeGiftLine(db(), slabLine);
    DeleteCartLine(db(), slabLine);
    // 满10折1 lowers this till's 25.00 to 23.00 and leaves the other's 30.00.
    EXPECT_EQ(ApplyPromotion(db(), QStringLiteral("10"), QStringLiteral("1"), QStringLiteral("零售价")), 1);

    const PostedRetailSale sale = settle();
    ASSERT_NE(sale.bseqid, 0);
    EXPECT_DOUBLE_EQ(sale.billSum, 23);
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_bill_detail where bseqid=:b"), {{QStringLiteral(":b"), sale.bseqid}}), 1);
    EXPECT_EQ(count(QStringLiteral("select goodsid from t_bill_detail where bseqid=:b"), {{QStringLiteral(":b"), sale.bseqid}}), tile);
    EXPECT_EQ(CartLineCount(db()), 0);

    atSecondTill();
    const QVector<CartLine> kept = ReadCart(db());
    ASSERT_EQ(kept.size(), 1);
    EXPECT_DOUBLE_EQ(kept[0].amount, 30);
    EXPECT_EQ(kept[0].bz, QString());
    EXPECT_EQ(kept[0].dpzk, 100);

    // Voiding empties one cart only.
    atFirstTill();
    add(tile, QStringLiteral("一号仓"), 1, 12.5);
    VoidCart(db());
    EXPECT_EQ(CartLineCount(db()), 0);
    atSecondTill();
    EXPECT_EQ(CartLineCount(db()), 1);

    // Held at the second till, recalled at the first: the lines move to the recalling cart.
    EXPECT_EQ(HoldCart(db(), {QString(), QStringLiteral("零售价"), QString(), now}), 1);
    EXPECT_EQ(CartLineCount(db()), 0);
    atFirstTill();
    EXPECT_EQ(HeldLineCount(db()), 1);
    const QVector<TillRow> held = Rows(db(), HeldBillListSql());
    ASSERT_EQ(held.size(), 1);
    EXPECT_EQ(RecallHeldBill(db(), held[0].i("gdid")).lines, 1);
    EXPECT_EQ(cartGoods(), QStringList{QStringLiteral("大理石")});
    atSecondTill();
    EXPECT_EQ(CartLineCount(db()), 0);

    // The retail return's lines are the till's own in the same way.
    EXPECT_EQ(AddReturnLine(db(), slab, QStringLiteral("一号仓"), QStringLiteral("30"), QStringLiteral("1")).status,
              ReturnLineResult::Added);
    atFirstTill();
    EXPECT_EQ(AddReturnLine(db(), tile, QStringLiteral("一号仓"), QStringLiteral("12.5"), QStringLiteral("2")).status,
              ReturnLineResult::Added);
    EXPECT_EQ(posting::WorkLineCount(db(), posting::WorkTable::SaleLsTh), 1);
    const PostedRetailReturn back = postReturn();
    EXPECT_DOUBLE_EQ(back.refund, 25);
    EXPECT_EQ(count(QStringLiteral("select goodsid from t_bill_detail where bseqid=:b"), {{QStringLiteral(":b"), back.bseqid}}), tile);
    atSecondTill();
    EXPECT_EQ(posting::WorkLineCount(db(), posting::WorkTable::SaleLsTh), 1);
    posting::VoidWorkTable(db(), posting::WorkTable::SaleLsTh);
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_sale_ls_th")), 0);
    EXPECT_TRUE(BooksBalance(db()));
}
