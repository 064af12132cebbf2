// Held bills: a hold takes the whole cart with its member, strategy and salesperson under a
// key of its own; a recall brings the lines back after the cart's own, with their
// conversion flag, and hands the member as it is now.
#include "core/login/upgrade.h"
#include "core/pos/heldbills.h"
#include "till_fixture.h"
#include "support/failing_writes.h"

using namespace syt;
using namespace syt::pos;
using namespace syt::test;

class HeldBillsTest : public TillTest {
protected:
    HoldInput hold(const QString& card, const QString& who = QStringLiteral("李丽"))
    {
        // The strategy and the time are fixed, so every hold in a test falls in the same second
        // and only the card and the salesperson vary.
        return {card, QStringLiteral("零售价"), who, QDateTime(QDate(2025, 3, 2), QTime(9, 0, 5))};
    }
    QVector<TillRow> list() { return Rows(db(), HeldBillListSql()); }
};

TEST_F(HeldBillsTest, HoldAndRecallKeepEveryLineAsItWas)
{
    // An empty cart returns 0 held lines and adds no row to the list.
    EXPECT_EQ(HoldCart(db(), hold(QString())), 0);  // an empty cart holds nothing
    EXPECT_TRUE(list().isEmpty());

    const int box = goods(QStringLiteral("仿古砖"), 100, -1, QString(), 4, QStringLiteral("片"));
    const int plain = goods(QStringLiteral("水泥"), 30);
    level(QStringLiteral("金卡"), 95, true);
    member(QStringLiteral("G01"), QStringLiteral("王芳"), QStringLiteral("金卡"), 12.5);
    // The box goods holds 4 pieces a box; this line is kept in pieces, which the hs checks after
    // the recall rely on.
    add(box, QStringLiteral("一号仓"), 6, 25, true);
    add(plain, QStringLiteral("二号仓"), 2, 30);
    // The last line is made a gift before the hold, so the line-by-line comparison also covers
    // what that change wrote.
    MakeGiftLine(db(), ReadCart(db()).last().id);
    const QVector<CartLine> before = ReadCart(db());

    // The card is given with spaces and is listed as G01, so the hold trims it; the return value
    // is the number of lines moved out of the cart.
    EXPECT_EQ(HoldCart(db(), hold(QStringLiteral(" G01 "))), 2);
    EXPECT_EQ(CartLineCount(db()), 0);
    EXPECT_EQ(HeldLineCount(db()), 2);
    const QVector<TillRow> rows = list();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].s("fssj"), QStringLiteral("2025-03-02 09:00:05"));
    EXPECT_EQ(rows[0].s("card"), QStringLiteral("G01"));
    EXPECT_EQ(rows[0].s("jgcl"), QStringLiteral("零售价"));
    EXPECT_EQ(rows[0].s("cxyname"), QStringLiteral("李丽"));
    EXPECT_EQ(Rows(db(), HeldBillLinesSql(), {{QStringLiteral(":a"), rows[0].i("gdid")}}).size(), 2);

    // Recalled behind a line rung up meanwhile.
    add(plain, QStringLiteral("一号仓"), 1, 30);
    // The points change after the hold, and the recall reports 20, so the member is read when the
    // bill is recalled, not when it was held.
    db().exec(QStringLiteral("update t_member set jf=20"));
    const RecalledBill r = RecallHeldBill(db(), rows[0].i("gdid"));
    EXPECT_EQ(r.lines, 2);
    EXPECT_EQ(r.strategy, QStringLiteral("零售价"));
    EXPECT_EQ(r.salesperson, QStringLiteral("李丽"));
    ASSERT_TRUE(r.member);
    EXPECT_EQ(r.member->member, QStringLiteral("王芳"));
    EXPECT_EQ(r.member->hydj, QStringLiteral("金卡"));
    EXPECT_EQ(r.member->card, QStringLiteral("G01"));
    EXPECT_EQ(r.member->jf, QStringLiteral("20"));
    EXPECT_TRUE(list().isEmpty());
    const QVector<CartLine> after = ReadCart(db());
    ASSERT_EQ(after.size(), 3);
    for (int i = 0; i < 2; ++i) {
        // after[0] is the line rung up meanwhile; the recalled lines follow it in their held
        // order, hence the offset of one.
        const CartLine& a = after[i + 1];
        const CartLine& b = before[i];
        EXPECT_EQ(a.goodsid, b.goodsid);
        EXPECT_EQ(a.unit, b.unit);
        EXPECT_EQ(a.jj, b.jj);
        EXPECT_EQ(a.cc, b.cc);
        EXPECT_EQ(a.store, b.store);
        EXPECT_DOUBLE_EQ(a.price, b.price);
        EXPECT_DOUBLE_EQ(a.total, b.total);
        EXPECT_DOUBLE_EQ(a.amount, b.amount);
        EXPECT_EQ(a.bz, b.bz);
        EXPECT_EQ(a.dpzk, b.dpzk);
        EXPECT_EQ(a.hs, b.hs);  // the box line still sells 6 pieces, not 6 boxes
    }
    EXPECT_TRUE(after[1].hs);

    // Settled, the recalled box line moves 1.5 boxes.
    stock(box, QStringLiteral("一号仓"), 10, 60);
    VoidCart(db());
    // The cart was just voided, so this hold finds no lines and adds no bill; the only listed bill
    // is then the box hold below.
    HoldCart(db(), hold(QString()));
    add(box, QStringLiteral("一号仓"), 6, 25, true);
    HoldCart(db(), hold(QString()));
    RecallHeldBill(db(), list().last().i("gdid"));
    settle();
    // 10 boxes less 6 pieces at 4 a box: 10 - 1.5 = 8.5.
    EXPECT_DOUBLE_EQ(StoreRow(db(), QStringLiteral("一号仓"), box).total, 8.5);
    EXPECT_TRUE(BooksBalance(db()));
}

TEST_F(HeldBillsTest, TwoHoldsInOneSecondStayTwoBills)
{
    const int a = goods(QStringLiteral("抛光砖"), 10);
    add(a, QStringLiteral("一号仓"), 1, 10);
    HoldCart(db(), hold(QStringLiteral("C1"), QStringLiteral("张三")));
    add(a, QStringLiteral("一号仓"), 2, 10);
    add(a, QStringLiteral("一号仓"), 3, 10);
    HoldCart(db(), hold(QStringLiteral("C1"), QStringLiteral("张三")));  // same second, same card
    const QVector<TillRow> rows = list();
    ASSERT_EQ(rows.size(), 2);
    // Both bills share the time and the card, so only their gdid keys keep them apart.
    EXPECT_EQ(rows[0].s("fssj"), rows[1].s("fssj"));
    // Recalling the second brings back its own two lines only.
    const RecalledBill r = RecallHeldBill(db(), rows[1].i("gdid"));
    EXPECT_EQ(r.lines, 2);
    EXPECT_FALSE(r.member);  // C1 is no card of this shop
    EXPECT_EQ(r.card, QStringLiteral("C1"));
    // 2 + 3 = 5: the first bill's single line stays held.
    EXPECT_DOUBLE_EQ(ReadCartTotals(db()).quantity, 5);
    EXPECT_EQ(list().size(), 1);
    // A bill that is gone recalls nothing.
    EXPECT_EQ(RecallHeldBill(db(), rows[1].i("gdid")).lines, 0);
}

TEST_F(HeldBillsTest, AFailedHoldOrRecallChangesNothing)
{
    const int a = goods(QStringLiteral("抛光砖"), 10);
    add(a, QStringLiteral("一号仓"), 1, 10);
    // Deletes from the cart table fail, so the hold fails after it has copied the lines; a held
    // line count of 0 shows that the copy was undone as well.
    FailWrites(db(), QStringLiteral("no_clear"), QStringLiteral("delete"), QStringLiteral("t_sale"));
    EXPECT_THROW(HoldCart(db(), hold(QString())), std::exception);
    EXPECT_EQ(HeldLineCount(db()), 0);
    StopFailingWrites(db(), QStringLiteral("no_clear"), QStringLiteral("t_sale"));
    HoldCart(db(), hold(QString()));
    // Deletes from the held table fail during the recall; the cart stays empty and the held line
    // is kept.
    FailWrites(db(), QStringLiteral("no_recall"), QStringLiteral("delete"), QStringLiteral("t_sale_gdqd"));
    EXPECT_THROW(RecallHeldBill(db(), list()[0].i("gdid")), std::exception);
    EXPECT_EQ(CartLineCount(db()), 0);
    EXPECT_EQ(HeldLineCount(db()), 1);
}

TEST_F(HeldBillsTest, UpgradeGivesOldHoldsTheirKeys)
{
    // Holds written before keys existed: two list rows in one second, one in another.
    for (const auto& [fsrq, card] : {std::pair{"2024-01-01 10:00:00", "A"}, {"2024-01-01 10:00:00", "A"},
                                     {"2024-01-01 10:00:00", "B"}, {"2023-12-31 09:00:00", ""}})
        db().exec(QStringLiteral("insert into t_sale_gdqd(fsrq, goodsid, card, total) values(:f, 1, :c, 1)"),
                  {{QStringLiteral(":f"), QString::fromLatin1(fsrq)}, {QStringLiteral(":c"), QString::fromLatin1(card)}});
    // A row that already has key 7, beside four rows without a key.
    db().exec(QStringLiteral("insert into t_sale_gdqd(gdid, fsrq, goodsid, total) values(7, '2025-01-01 00:00:00', 1, 1)"));
    {
        Transaction t(db());
        // NumberOldHolds runs inside a transaction that the test commits itself.
        NumberOldHolds(db());
        t.commit();
    }
    const QVector<TillRow> rows = list();
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].i("gdid"), 7);
    EXPECT_EQ(rows[1].s("fssj"), QStringLiteral("2023-12-31 09:00:00"));
    // The existing key 7 is kept and new keys start after it, the earliest hold taking 8.
    EXPECT_EQ(rows[1].i("gdid"), 8);
    EXPECT_EQ(rows[2].s("card"), QStringLiteral("A"));
    // Rows with the same time and card share one key, so the two A lines make a single bill while
    // B gets its own.
    EXPECT_EQ(Rows(db(), HeldBillLinesSql(), {{QStringLiteral(":a"), rows[2].i("gdid")}}).size(), 2);
    EXPECT_EQ(rows[3].s("card"), QStringLiteral("B"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_sale_gdqd where gdid is null")), 0);
}
