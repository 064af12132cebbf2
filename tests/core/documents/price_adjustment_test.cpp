// Purchase price adjustment: adding lines with their checks, the proposed settlement, and a
// hand-computed sequence (a goods received into two warehouses and returned from one, so that
// it has no stock there; a goods never received; an adjustment up and one down) read back from
// every table it touches; the refusals before anything is written.
#include "core/documents/price_adjustment.h"
#include "core/documents/purchase_receipt.h"
#include "core/documents/purchase_return.h"
#include "posting_fixture.h"
#include "rows.h"

using namespace syt;
using namespace syt::documents;
using namespace syt::posting;
using namespace syt::test;

// Fixture helpers that read back stock figures and add adjustment lines that are expected to pass.
class PriceAdjustmentTest : public PostingTest {
protected:
    // Returns the goods' t_stock row as "total|amount|price". value(0) yields an empty string when
    // there is no row.
    QString stock(int goodsid) { return Rows(db(), QStringLiteral("select total, amount, price from t_stock where goodsid=%1").arg(goodsid)).value(0); }
    QString store(const QString& s, int goodsid)
    {
        // Reads the same three figures for one warehouse and goods from t_store, bound by name.
        return Rows(db(), QStringLiteral("select total, amount, price from t_store where store=:s and goodsid=:g"),
                    {{QStringLiteral(":s"), s}, {QStringLiteral(":g"), goodsid}})
            .value(0);
    }
    void adjust(int goodsid, const QString& where, const QString& quantity, const QString& difference)
    {
        // The entry fields are, in order, the goods code, warehouse, quantity and difference. An
        // empty optional means the line was added.
        const auto refused = AddAdjustmentLine(db(), {QString::number(goodsid), where, quantity, difference});
        // On a refusal this prints the returned message.
        ASSERT_FALSE(refused) << refused->message.toStdString();
    }
};

TEST_F(PriceAdjustmentTest, AddingALineChecksInOrder)
{
    // An entry to add, the box the refusal must name (nullopt when the line must be accepted), and
    // the expected message.
    struct Case {
        AdjustmentEntry entry;
        std::optional<AdjustmentBox> box;
        const char* message;
    } cases[] = {
        {{QString(), QStringLiteral("一号仓"), QStringLiteral("5"), QStringLiteral("1")}, AdjustmentBox::Code, "请重新选择商品信息！"},
        {{QStringLiteral("1"), QStringLiteral("一号仓"), QStringLiteral(" "), QStringLiteral("0")}, AdjustmentBox::Quantity,
         "调整数量为0,该商品不需要进行调价操作！"},
        {{QStringLiteral("1"), QStringLiteral("一号仓"), QStringLiteral("0"), QStringLiteral("1")}, AdjustmentBox::Quantity,
         "调整数量为0,该商品不需要进行调价操作！"},
        {{QStringLiteral("1"), QStringLiteral("一号仓"), QStringLiteral("5"), QStringLiteral(" 0 ")}, AdjustmentBox::Difference,
         "差价为0,该商品不需要进行调价操作！"},
        {{QStringLiteral("1"), QStringLiteral("一号仓"), QStringLiteral("5"), QString()}, AdjustmentBox::Difference,
         "差价为0,该商品不需要进行调价操作！"},
        {{QStringLiteral("1"), QStringLiteral("一号仓"), QStringLiteral("五"), QStringLiteral("1")}, AdjustmentBox::Quantity, "请输入有效的数量"},
        {{QStringLiteral("1"), QStringLiteral("一号仓"), QStringLiteral("5"), QStringLiteral("1元")}, AdjustmentBox::Difference,
         "请输入有效的差价"},
        {{QStringLiteral("999"), QStringLiteral("一号仓"), QStringLiteral("5"), QStringLiteral("1")}, AdjustmentBox::Code,
         "请检查商品信息后重新录入！"},
        // A text comparison: "0.00" is not "0", and the line goes in with quantity 0.
        {{QStringLiteral("1"), QStringLiteral(" 二号仓 "), QStringLiteral("0.00"), QStringLiteral("1.5")}, std::nullopt, ""},
        {{QStringLiteral("1"), QStringLiteral("一号仓"), QStringLiteral("2.5"), QStringLiteral("0.3333333")}, std::nullopt, ""},
    };
    // The cases use the literal code "1", so goodsA must be the first goods the fixture created.
    ASSERT_EQ(goodsA, 1);
    // The cases are ordered to show the order of the checks. An empty code is refused before
    // anything else. A blank quantity is refused for Quantity even though the difference is also
    // 0. " 0 " counts as zero after trimming. Text that is not a number is refused before the
    // unknown code "999" is looked up.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const auto refused = AddAdjustmentLine(db(), c.entry);
        // Accepted cases return no refusal, and refused ones must return one.
        ASSERT_EQ(refused.has_value(), c.box.has_value());
        if (refused) {
            EXPECT_EQ(refused->box, *c.box);
            EXPECT_EQ(refused->message, QString::fromUtf8(c.message));
        }
    }
    // Only the two accepted lines are stored, in the order they were added. Each copies the goods'
    // columns from t_goods_info. " 二号仓 " is trimmed. "0.00" is stored as quantity 0 with amount 0.
    // 0.3333333 is kept to six places as 0.333333, and 2.5 x 0.333333 gives 0.833333.
    EXPECT_EQ(Rows(db(), QStringLiteral("select goodsid, company, cc, jj, unit, spec, color, price, total, amount, store, bz "
                                        "from t_buy_tj order by ID")),
              (QStringList{QStringLiteral("1|抛光砖|800x800|A01|箱|佛山|优等品|1.5|0|0|二号仓|易碎"),
                           QStringLiteral("1|抛光砖|800x800|A01|箱|佛山|优等品|0.333333|2.5|0.833333|一号仓|易碎")}));
}

TEST_F(PriceAdjustmentTest, SettlementProposesTheAbsoluteTotal)
{
    // With no shown total the proposal is "0".
    EXPECT_EQ(ProposedAdjustmentSettlement(QString(), 0), QStringLiteral("0"));
    // A positive total proposes the footer text as shown.
    EXPECT_EQ(ProposedAdjustmentSettlement(QStringLiteral("12.35"), 12.345), QStringLiteral("12.35"));
    // Money owed back is paid to the cent: 12.345 owes 12.35.
    EXPECT_EQ(ProposedAdjustmentSettlement(QStringLiteral("-12.35"), -12.345), QStringLiteral("12.35"));
    // A negative total proposes its absolute value, with trailing zeros dropped: "-30.00" becomes
    // "30".
    EXPECT_EQ(ProposedAdjustmentSettlement(QStringLiteral("-30.00"), -30), QStringLiteral("30"));
    EXPECT_EQ(ProposedAdjustmentSettlement(QStringLiteral("0.00"), 0), QStringLiteral("0"));
}

// The worked sequence. Receipt: 抛光砖 10 @ 20 into 一号仓 and 4 @ 25 into 二号仓; return of
// the 4 from 二号仓, which then holds nothing of it:
//   t_stock 抛光砖 10 / 200 / 20;  一号仓 10 / 200 / 20;  二号仓 0 / 0 / 25 (the cost the
//   stock left at).
// Adjustment up (S 20, D 1, cash):  抛光砖 一号仓 10 x 1.5 = 15, 抛光砖 二号仓 4 x 2.5 = 10,
// 釉面砖 (never received) 一号仓 3 x 2 = 6;  T = 31, paid and discounted 21, open 10.
//   t_stock 抛光砖 10 / 225 / 22.5;  一号仓 10 / 215 / 21.5;  二号仓 0 / 10 / 25 (no quantity:
//   the value waits for the next stock there, the cost stays);  釉面砖 created 0 / 6 / 2 (the difference as price) in t_stock and 一号仓.
// Adjustment down (S 5, 工商银行): 抛光砖 一号仓 10 x -0.8 = -8; T = -8, refunded 5, open 3.
//   t_stock 抛光砖 10 / 217 / 21.7;  一号仓 10 / 207 / 20.7.
TEST_F(PriceAdjustmentTest, HandComputedUpAndDown)
{
    // Receipt of 抛光砖: 10 @ 20 into 一号仓 and 4 @ 25 into 二号仓, 300 in all.
    line(WorkTable::BuyRk, goodsA, 10, 20, QStringLiteral("一号仓"));
    line(WorkTable::BuyRk, goodsA, 4, 25, QStringLiteral("二号仓"));
    ASSERT_GT(PostPurchaseReceipt(db(), entry()), 0);
    // Returns the 4 from 二号仓 at the price they came in, leaving that warehouse empty of the goods.
    line(WorkTable::BuyTh, goodsA, 4, 25, QStringLiteral("二号仓"));
    ASSERT_GT(PostPurchaseReturn(db(), entry()), 0);
    ASSERT_EQ(stock(goodsA), QStringLiteral("10|200|20"));
    ASSERT_EQ(store(QStringLiteral("二号仓"), goodsA), QStringLiteral("0|0|25"));
    // Keeps the receipt's cost-record number so the check after the adjustment can show it is
    // unchanged.
    const int packno = value(QStringLiteral("select packno from t_packno where goodsid=%1").arg(goodsA));

    adjust(goodsA, QStringLiteral("一号仓"), QStringLiteral("10"), QStringLiteral("1.5"));
    adjust(goodsA, QStringLiteral("二号仓"), QStringLiteral("4"), QStringLiteral("2.5"));
    // 釉面砖 was never received, so this line has no stock to land on. The three lines make T = 15 +
    // 10 + 6 = 31.
    adjust(goodsB, QStringLiteral("一号仓"), QStringLiteral("3"), QStringLiteral("2"));
    std::vector<QString> waits;
    // Settled 20 plus discount 1 makes yjs 21, leaving wjs 31 - 21 = 10.
    DocumentEntry up = entry(QStringLiteral("20"), QStringLiteral("1"));
    up.warehouse.clear();  // the screen has none
    const qint64 b1 = PostPriceAdjustment(db(), up, [&](const QString& t) { waits.push_back(t); });
    ASSERT_GT(b1, 0);
    // Three lines, each giving one message and one empty string.
    EXPECT_EQ(waits.size(), 6u);
    EXPECT_EQ(waits.front(), QStringLiteral("正在处理调价商品：抛光砖，请稍候..."));
    // Posting empties the adjustment work table.
    EXPECT_EQ(WorkLineCount(db(), WorkTable::BuyTj), 0);

    // 200 + 15 + 10 = 225 over the unchanged 10 pieces gives a price of 22.5.
    EXPECT_EQ(stock(goodsA), QStringLiteral("10|225|22.5"));
    // 200 + 15 = 215 over 10 gives 21.5.
    EXPECT_EQ(store(QStringLiteral("一号仓"), goodsA), QStringLiteral("10|215|21.5"));
    // With quantity 0, the 10 raises only the amount, and the price stays 25 because there is
    // nothing to divide by.
    EXPECT_EQ(store(QStringLiteral("二号仓"), goodsA), QStringLiteral("0|10|25"));
    // 釉面砖 gets new rows with quantity 0, amount 6 and the difference 2 as its price.
    EXPECT_EQ(stock(goodsB), QStringLiteral("0|6|2"));
    EXPECT_EQ(store(QStringLiteral("一号仓"), goodsB), QStringLiteral("0|6|2"));
    // totaltj and amounttj gather the adjusted quantities and values (A: 10 + 4 and 15 + 10; B: 3
    // and 6). total and amount mirror t_stock.
    EXPECT_EQ(Rows(db(), QStringLiteral("select goodsid, totaltj, amounttj, total, amount from t_jxc order by goodsid")),
              (QStringList{QStringLiteral("%1|14|25|10|225").arg(goodsA), QStringLiteral("%1|3|6|0|6").arg(goodsB)}));
    // The cost record keeps its running number and takes the new average cost; a goods
    // without one gets the next number.
    EXPECT_EQ(Rows(db(), QStringLiteral("select goodsid, packno, pjcb from t_packno order by goodsid")),
              (QStringList{QStringLiteral("%1|%2|22.5").arg(goodsA).arg(packno), QStringLiteral("%1|1|2").arg(goodsB)}));
    const Params k1{{QStringLiteral(":b"), b1}};
    // The header store is empty. amount 31, yjs 21, wjs 10 and yhje 1 follow the split above.
    EXPECT_EQ(Rows(db(), QStringLiteral("select ywlx, companyid, amount, yjs, wjs, yhje, jbrid, store, fsrq, bz "
                                        "from t_bill_header where bseqid=:b"), k1),
              QStringList{QStringLiteral("购进调价|%1|31|21|10|1|%2||2025-03-01 00:00:00|首批到货").arg(supplier).arg(handler)});
    // A detail line carries the difference as its price, the quantity as total and their product
    // as amount. Its bz is the goods' remark.
    EXPECT_EQ(Rows(db(), QStringLiteral("select goodsid, price, total, amount, store, bz from t_bill_detail where bseqid=:b order by ID"), k1),
              (QStringList{QStringLiteral("%1|1.5|10|15|一号仓|易碎").arg(goodsA), QStringLiteral("%1|2.5|4|10|二号仓|易碎").arg(goodsA),
                           QStringLiteral("%1|2|3|6|一号仓|").arg(goodsB)}));
    // An open bill is written because wjs is 10.
    EXPECT_EQ(Rows(db(), QStringLiteral("select ywlx, companyinfo, amount, yhje, yjs, wjs from t_yfjs_detail where bseqid=:b"), k1),
              QStringList{QStringLiteral("购进调价|华南陶瓷厂|31|1|21|10")});
    // jsamount is the money paid, 20, while yjs also counts the discount.
    EXPECT_EQ(Rows(db(), QStringLiteral("select jslx, ywlx, amount, jsamount, yhje, yjs, wjs from t_js_detail where bseqid=:b"), k1),
              QStringList{QStringLiteral("应付|购进调价|31|20|1|21|10")});
    // No account was named, so the payment is booked to 现金.
    EXPECT_EQ(Rows(db(), QStringLiteral("select szlb, szxm, zc, zczh, amount, yhje from t_sz_detail where bseqid=:b"), k1),
              QStringList{QStringLiteral("支出|支付货款|20|现金|31|1")});
    // The cash account row is created with zc 20, which takes its amount to -20.
    EXPECT_EQ(Rows(db(), QStringLiteral("select zc, amount from t_yh_detail where yhname='现金'")), QStringList{QStringLiteral("20|-20")});

    // Down: the refund comes back into the bank.
    adjust(goodsA, QStringLiteral("一号仓"), QStringLiteral("10"), QStringLiteral("-0.8"));
    // A reduction of 10 x -0.8 = -8, settled 5 into 工商银行 with no discount. Every figure carries
    // the sign of the total: yjs -5 and wjs -3.
    const qint64 b2 = PostPriceAdjustment(db(), entry(QStringLiteral("5"), QString(), QStringLiteral("工商银行")));
    // The second document draws a later number than the first.
    ASSERT_GT(b2, b1);
    // 225 - 8 = 217 over 10 gives 21.7. 一号仓 goes from 215 to 207.
    EXPECT_EQ(stock(goodsA), QStringLiteral("10|217|21.7"));
    EXPECT_EQ(store(QStringLiteral("一号仓"), goodsA), QStringLiteral("10|207|20.7"));
    const Params k2{{QStringLiteral(":b"), b2}};
    // abs makes the zero discount match whatever sign it is stored with.
    EXPECT_EQ(Rows(db(), QStringLiteral("select amount, yjs, wjs, abs(yhje) from t_bill_header where bseqid=:b"), k2),
              QStringList{QStringLiteral("-8|-5|-3|0")});
    EXPECT_EQ(Rows(db(), QStringLiteral("select amount, yjs, wjs from t_yfjs_detail where bseqid=:b"), k2),
              QStringList{QStringLiteral("-8|-5|-3")});
    // jsamount is the signed refund, -5.
    EXPECT_EQ(Rows(db(), QStringLiteral("select amount, jsamount, yjs, wjs from t_js_detail where bseqid=:b"), k2),
              QStringList{QStringLiteral("-8|-5|-5|-3")});
    // Still "支出", with the refund as a negative amount paid out.
    EXPECT_EQ(Rows(db(), QStringLiteral("select szlb, zc, zczh, amount from t_sz_detail where bseqid=:b"), k2),
              QStringList{QStringLiteral("支出|-5|工商银行|-8")});
    // Opening 5000 with zc -5 gives an amount of 5005.
    EXPECT_EQ(Rows(db(), QStringLiteral("select qcje, zc, amount from t_yh_detail where yhname='工商银行'")),
              QStringList{QStringLiteral("5000|-5|5005")});
    // Receipt 300 and return -100 left open, up 31 (21 settled), down -8 (-5 settled).
    EXPECT_EQ(Rows(db(), QStringLiteral("select amountyf, yfyjs, yfwjs from t_company_info where companyid=%1").arg(supplier)),
              QStringList{QStringLiteral("223|16|207")});
    EXPECT_TRUE(BooksBalance(db()));
}

TEST_F(PriceAdjustmentTest, SettledInFullLeavesNoOpenBillAndNothingPaidNoMoneyRows)
{
    // -3 x 2 = -6, and settled 5.5 plus discount 0.5 covers the 6 in full. So there is no open
    // bill, yet the refund still writes one cash-book row.
    adjust(goodsA, QStringLiteral("一号仓"), QStringLiteral("2"), QStringLiteral("-3"));
    const qint64 full = PostPriceAdjustment(db(), entry(QStringLiteral("5.5"), QStringLiteral("0.5")));
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_yfjs_detail where bseqid=%1").arg(full)), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_sz_detail where bseqid=%1").arg(full)), 1);

    // +6 with the default entry (settled and discount "0"): no settlement or cash-book rows, and
    // an open bill for the 6.
    adjust(goodsA, QStringLiteral("一号仓"), QStringLiteral("2"), QStringLiteral("3"));
    const qint64 unpaid = PostPriceAdjustment(db(), entry());
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_js_detail where bseqid=%1").arg(unpaid)), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_sz_detail where bseqid=%1").arg(unpaid)), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_yfjs_detail where bseqid=%1").arg(unpaid)), 1);
    // The cash account moves by nothing, yet exists.
    EXPECT_EQ(Rows(db(), QStringLiteral("select coalesce(zc,0) from t_yh_detail where yhname='现金'")), QStringList{QStringLiteral("-5.5")});
    // Both documents together must leave the books balanced.
    EXPECT_TRUE(BooksBalance(db()));
}

TEST_F(PriceAdjustmentTest, RefusalsWriteNothing)
{
    // An empty work table returns 0 before any check runs.
    EXPECT_EQ(PostPriceAdjustment(db(), entry()), 0);  // no lines: nothing, not even a refusal
    // Goods 50 exists only for the deleted-goods case below.
    db().exec(QStringLiteral("insert into t_goods_info(goodsid, company) values(50, '马赛克')"));
    adjust(goodsA, QStringLiteral("一号仓"), QStringLiteral("10"), QStringLiteral("-1"));  // F = -10
    // An edit applied to a valid entry, and the field and message its refusal must carry.
    struct Case {
        const char* what;
        std::function<void(DocumentEntry&)> change;
        EntryField field;
        const char* message;
    } cases[] = {
        {"no supplier", [](DocumentEntry& e) { e.partner.clear(); }, EntryField::Partner, "请选择有效【供货单位】"},
        {"supplier renamed", [](DocumentEntry& e) { e.partner = QStringLiteral("华南"); }, EntryField::Partner, "请选择有效【供货单位】"},
        {"no handler", [](DocumentEntry& e) { e.handler = QStringLiteral(" "); }, EntryField::Handler, "请选择有效【经办人】"},
        {"handler unknown", [](DocumentEntry& e) { e.handler = QStringLiteral("王五"); }, EntryField::Handler, "请选择有效【经办人】"},
        {"refund above the reduction", [](DocumentEntry& e) { e.settled = QStringLiteral("9.5"); e.discount = QStringLiteral("0.51"); },
         EntryField::Settled, "结算金额大于入库金额,请重新收入"},
        {"unknown account", [](DocumentEntry& e) { e.settled = QStringLiteral("10"); e.account = QStringLiteral("建设银行"); },
         EntryField::Account, "账户【建设银行】不存在，请重新选择账户"},
        {"deleted goods", [this](DocumentEntry&) { adjust(50, QStringLiteral("一号仓"), QStringLiteral("1"), QStringLiteral("1"));
                                                   db().exec(QStringLiteral("delete from t_goods_info where goodsid=50")); },
         EntryField::Lines, "第2行的商品[50]马赛克已被删除，请删除这一行后再审核"},
    };
    // Each case starts from a fresh valid entry, so exactly one thing is wrong.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DocumentEntry e = entry();
        c.change(e);
        try {
            PostPriceAdjustment(db(), e);
            ADD_FAILURE() << "posted";
        } catch (const Refusal& r) {
            EXPECT_EQ(r.field(), c.field);
            EXPECT_EQ(r.message(), QString::fromUtf8(c.message));
        }
    }
    // No header, no stock and no bank movement from any refusal.
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_bill_header")) + count(QStringLiteral("select count(*) from t_stock")) +
                  count(QStringLiteral("select count(*) from t_yh_detail where zc<>0")),
              0);
    // Both work lines stay, the deleted goods' line included.
    EXPECT_EQ(WorkLineCount(db(), WorkTable::BuyTj), 2);
    // Exactly the reduction passes: 9.5 + 0.5 = 10.
    db().exec(QStringLiteral("delete from t_buy_tj where goodsid=50"));
    // With goods 50's line gone, 9.5 + 0.5 = 10 equals the reduction exactly and posts.
    EXPECT_GT(PostPriceAdjustment(db(), entry(QStringLiteral("9.5"), QStringLiteral("0.5"))), 0);
    EXPECT_TRUE(BooksBalance(db()));
}
