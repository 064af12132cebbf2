// Settlement of open bills: what one settlement books in every record, the kinds and their
// signs, the refusals in their order, the bill leaving the list at 0.00, and the whole
// settlement rolled back when a write fails.
#include "core/documents/price_adjustment.h"
#include "core/documents/sales_delivery.h"
#include "core/documents/sales_return.h"
#include "core/finance/wholecents.h"
#include "core/login/migrations.h"
#include "core/masterdata/partners.h"
#include "core/stock/otherstock.h"
#include "core/util/numbers.h"
#include "core/util/scopedhook.h"
#include "finance_fixture.h"
#include "support/failing_writes.h"

using namespace syt;
using namespace syt::finance;
using namespace syt::posting;
using namespace syt::test;

class SettlementTest : public FinanceTest {};

// Every kind of open bill, posted through its own posting, settled by 10 from 工商银行:
// the ledger row's kind, the cash book's direction and item, which way the account and the
// bill move.
TEST_F(SettlementTest, EachKindSettlesWithItsItemAndDirection)
{
    AddPartner(db(), QStringLiteral("建材客户"), QStringLiteral("客户"));
    auto post = [&](posting::WorkTable table, double qty, double price, const QString& partner,
                    qint64 (*posting)(Db&, const posting::DocumentEntry&, const posting::LineProgress&)) {
        line(table, goodsA, qty, price, QStringLiteral("一号仓"));
        posting::DocumentEntry e = entry();
        e.partner = partner;
        return posting(db(), e, {});
    };
    const QString customer = QStringLiteral("建材客户");
    const QString supplierName = QStringLiteral("华南陶瓷厂");
    const qint64 in = receipt(10, 10);                                                              // 100
    const qint64 back = purchaseReturn(4, 20);                                                      // -80
    const qint64 up = priceAdjustment(10, 3);                                                       // 30
    const qint64 down = priceAdjustment(10, -3);                                                    // -30
    const qint64 other = post(posting::WorkTable::YdRk, 2, 10, supplierName, stock::PostOtherStockIn);    // 20
    const qint64 otherOut = post(posting::WorkTable::YdCk, 2, 10, supplierName, stock::PostOtherStockOut);  // -20
    const qint64 sale = post(posting::WorkTable::SaleCk, 2, 30, customer, documents::PostSalesDelivery);   // 60
    const qint64 saleBack = post(posting::WorkTable::SaleTh, 1, 30, customer, documents::PostSalesReturn);  // -30

    const struct {
        qint64 bseqid;
        Side side;
        const char* ledger;
        const char* szlb;
        const char* szxm;
        double wjsAfter;
    } cases[] = {
        {in, Side::Payable, "购进入库", "支出", "支付货款", 90},
        {other, Side::Payable, "异动入库", "支出", "异动支付", 10},
        {back, Side::Payable, "购进退货", "收入", "收退货款", -70},
        {otherOut, Side::Payable, "异动出库", "收入", "异动收入", -10},
        {up, Side::Payable, "购进调价", "支出", "调价支出", 20},
        {down, Side::Payable, "调价收入", "收入", "调价收入", -20},
        {sale, Side::Receivable, "销售出库", "收入", "收销售款", 50},
        {saleBack, Side::Receivable, "销售退回", "支出", "退销售款", -20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ledger);
        const Row before = account(QStringLiteral("工商银行"));
        const auto done = SettleBill(db(), settlement(billOf(c.bseqid, c.side), QStringLiteral("10"),
                                                      QStringLiteral("工商银行"), c.side));
        ASSERT_TRUE(done);
        const Params at{{QStringLiteral(":s"), done->jsbseqid}};
        const Row js = one(QStringLiteral("select * from t_js_detail where jsbseqid=:s"), at);
        EXPECT_EQ(js.s("jslx"), c.side == Side::Payable ? QStringLiteral("应付") : QStringLiteral("应收"));
        EXPECT_EQ(js.s("ywlx"), QString::fromUtf8(c.ledger));
        EXPECT_DOUBLE_EQ(js.d("jsamount"), 10);
        EXPECT_NEAR(js.d("wjs"), c.wjsAfter, 1e-9);
        const Row cash = one(QStringLiteral("select * from t_sz_detail where jsbseqid=:s"), at);
        EXPECT_EQ(cash.s("szlb"), QString::fromUtf8(c.szlb));
        EXPECT_EQ(cash.s("szxm"), QString::fromUtf8(c.szxm));
        const bool moneyIn = QString::fromUtf8(c.szlb) == QStringLiteral("收入");
        EXPECT_DOUBLE_EQ(cash.d(moneyIn ? "sr" : "zc"), 10);
        EXPECT_EQ(cash.s(moneyIn ? "srzh" : "zczh"), QStringLiteral("工商银行"));
        const Row after = account(QStringLiteral("工商银行"));
        EXPECT_DOUBLE_EQ(after.d("amount") - before.d("amount"), moneyIn ? 10 : -10);
        EXPECT_NEAR(header(c.bseqid).d("wjs"), c.wjsAfter, 1e-9);
    }
    EXPECT_TRUE(BooksBalance(db()));

    // A bill of a kind its side does not settle is left alone.
    db().exec(QStringLiteral("insert into t_yfjs_detail(bseqid,ywlx,companyid,companyinfo,amount,yjs,wjs) "
                             "values(99,'销售出库',1,'华南陶瓷厂',100,0,100)"));
    const int ledger = count(QStringLiteral("select count(*) from t_js_detail"));
    EXPECT_FALSE(SettleBill(db(), settlement(billOf(99), QStringLiteral("10"))));
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_js_detail")), ledger);
    EXPECT_DOUBLE_EQ(one(QStringLiteral("select wjs from t_yfjs_detail where bseqid=99")).d("wjs"), 100);

    // The lists: each side's open bills.
    auto listed = [&](Side side) {
        QStringList bills;
        Query q(db(), OpenBillsStatement(side));
        q.exec();
        while (q.next())
            bills << q.str(QStringLiteral("bseqid"));
        bills.sort();
        return bills;
    };
    QStringList payables;
    for (qint64 b : {in, back, up, down, other, otherOut, qint64(99)})
        payables << QString::number(b);
    payables.sort();
    EXPECT_EQ(listed(Side::Payable), payables);
    QStringList receivables{QString::number(sale), QString::number(saleBack)};
    receivables.sort();
    EXPECT_EQ(listed(Side::Receivable), receivables);
}

TEST(SettlementRules, TheAmountBoxTakesTheOpenAmountAsAPositiveNumber)
{
    EXPECT_EQ(OpenAmountText(Money::Shown(-80)), QStringLiteral("80"));
    EXPECT_EQ(OpenAmountText(Money::Shown(2.645)), QStringLiteral("2.65"));
    EXPECT_EQ(OpenAmountText(Money::Shown(-0.1)), QStringLiteral("0.1"));
}

TEST_F(SettlementTest, TwoPartsSettleAReceiptAndBookEveryRecord)
{
    const qint64 b = receipt(10, 10);  // 100.00, nothing paid
    const qint64 id = billOf(b);
    ASSERT_GT(id, 0);

    const auto first = SettleBill(db(), settlement(id, QStringLiteral("40")));
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->cleared);
    EXPECT_EQ(first->bill.yjs, Money::Shown(40));
    EXPECT_EQ(first->bill.wjs, Money::Shown(60));

    const Row bill = one(QStringLiteral("select * from t_yfjs_detail"));
    EXPECT_DOUBLE_EQ(bill.d("yjs"), 40);
    EXPECT_DOUBLE_EQ(bill.d("wjs"), 60);
    EXPECT_DOUBLE_EQ(header(b).d("yjs"), 40);
    EXPECT_DOUBLE_EQ(header(b).d("wjs"), 60);
    EXPECT_DOUBLE_EQ(partner(supplier).d("amountyf"), 100);
    EXPECT_DOUBLE_EQ(partner(supplier).d("yfyjs"), 40);
    EXPECT_DOUBLE_EQ(partner(supplier).d("yfwjs"), 60);

    const Row js = one(QStringLiteral("select * from t_js_detail where jsbseqid=:s"), {{QStringLiteral(":s"), first->jsbseqid}});
    EXPECT_EQ(js.s("jslx"), QStringLiteral("应付"));
    EXPECT_EQ(js.s("ywlx"), QStringLiteral("购进入库"));
    EXPECT_EQ(js.i("bseqid"), b);
    EXPECT_EQ(js.i("companyid"), supplier);
    EXPECT_EQ(js.s("companyinfo"), QStringLiteral("华南陶瓷厂"));
    EXPECT_DOUBLE_EQ(js.d("amount"), 100);
    EXPECT_DOUBLE_EQ(js.d("jsamount"), 40);
    EXPECT_DOUBLE_EQ(js.d("yhje"), 0);
    EXPECT_DOUBLE_EQ(js.d("yjs"), 40);
    EXPECT_DOUBLE_EQ(js.d("wjs"), 60);
    EXPECT_EQ(js.i("userid"), 1);
    EXPECT_EQ(js.i("jbrid"), handler);
    EXPECT_EQ(js.s("fsrq"), QStringLiteral("2025-03-05 00:00:00"));
    EXPECT_EQ(js.s("czrq"), QStringLiteral("2025-03-02 09:30:15"));
    EXPECT_EQ(js.s("bz"), QStringLiteral("付款"));

    const Row cash = one(QStringLiteral("select * from t_sz_detail where jsbseqid=:s"), {{QStringLiteral(":s"), first->jsbseqid}});
    EXPECT_EQ(cash.s("szlb"), QStringLiteral("支出"));
    EXPECT_EQ(cash.s("szxm"), QStringLiteral("支付货款"));
    EXPECT_DOUBLE_EQ(cash.d("zc"), 40);
    EXPECT_EQ(cash.s("zczh"), QStringLiteral("工商银行"));
    EXPECT_TRUE(cash.isNull("sr"));
    EXPECT_TRUE(cash.isNull("srzh"));
    EXPECT_EQ(cash.s("jsfs"), QString());
    EXPECT_FALSE(cash.isNull("jsfs"));
    EXPECT_DOUBLE_EQ(cash.d("amount"), 100);
    EXPECT_EQ(cash.i("bseqid"), b);
    EXPECT_DOUBLE_EQ(cash.d("yhje"), 0);
    EXPECT_EQ(cash.i("companyid"), supplier);
    EXPECT_EQ(cash.s("kprq"), QStringLiteral("2025-03-02 09:30:15"));
    EXPECT_EQ(cash.s("fsrq"), QStringLiteral("2025-03-05 00:00:00"));

    const Row bank = account(QStringLiteral("工商银行"));
    EXPECT_DOUBLE_EQ(bank.d("zc"), 40);
    EXPECT_DOUBLE_EQ(bank.d("amount"), 4960);

    // The rest clears the bill: the ledger row that clears it shows 0 open.
    const auto second = SettleBill(db(), settlement(id, QStringLiteral("60")));
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->cleared);
    EXPECT_GT(second->jsbseqid, first->jsbseqid);
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_yfjs_detail")), 0);
    EXPECT_DOUBLE_EQ(one(QStringLiteral("select wjs from t_js_detail where jsbseqid=:s"),
                         {{QStringLiteral(":s"), second->jsbseqid}})
                         .d("wjs"),
                     0);
    EXPECT_DOUBLE_EQ(header(b).d("yjs"), 100);
    EXPECT_DOUBLE_EQ(partner(supplier).d("yfwjs"), 0);
    EXPECT_DOUBLE_EQ(account(QStringLiteral("工商银行")).d("amount"), 4900);
    EXPECT_TRUE(BooksBalance(db()));
}

// A supplier with open bills is not deleted until they are settled; a bill whose partner an
// older release deleted still settles, booked everywhere but in the partner's totals.
TEST_F(SettlementTest, PartnersWithOpenBillsStayAndBillsOfGonePartnersSettle)
{
    const qint64 b1 = receipt(10, 10);  // 100.00 unpaid
    const qint64 b2 = receipt(5, 10);   // 50.00 unpaid
    const EntryCheck refused = DeletePartner(db(), int(supplier));
    EXPECT_FALSE(refused.allowed);
    EXPECT_EQ(refused.refusal,
              QStringLiteral("往来单位\"华南陶瓷厂\"还有2张未结票据（应付未结算150.00，应收未结算0.00），请结清后再删除"));
    ASSERT_TRUE(SettleBill(db(), settlement(billOf(b1), QStringLiteral("100"))));
    ASSERT_TRUE(SettleBill(db(), settlement(billOf(b2), QStringLiteral("50"))));
    EXPECT_TRUE(DeletePartner(db(), int(supplier)).allowed);
    EXPECT_TRUE(BooksBalance(db()));

    const qint64 east = AddPartner(db(), QStringLiteral("东方建材"), QStringLiteral("客户"));
    const qint64 b3 = receipt(3, 10, QStringLiteral("0"), QString(), QStringLiteral("东方建材"));
    db().exec(QStringLiteral("delete from t_company_info where companyid=:c"), {{QStringLiteral(":c"), east}});
    const auto done = SettleBill(db(), settlement(billOf(b3), QStringLiteral("30")));
    ASSERT_TRUE(done);
    EXPECT_TRUE(done->cleared);
    EXPECT_DOUBLE_EQ(header(b3).d("yjs"), 30);
    EXPECT_DOUBLE_EQ(header(b3).d("wjs"), 0);
    const Row js = one(QStringLiteral("select * from t_js_detail where jsbseqid=:s"), {{QStringLiteral(":s"), done->jsbseqid}});
    EXPECT_EQ(js.i("companyid"), east);
    EXPECT_DOUBLE_EQ(js.d("jsamount"), 30);
    EXPECT_DOUBLE_EQ(one(QStringLiteral("select zc from t_sz_detail where jsbseqid=:s"), {{QStringLiteral(":s"), done->jsbseqid}})
                         .d("zc"),
                     30);
    EXPECT_DOUBLE_EQ(account(QStringLiteral("工商银行")).d("amount"), 5000 - 150 - 30);
    EXPECT_TRUE(BooksBalance(db()));
}

TEST_F(SettlementTest, AReturnOfHundredSettledForty)
{
    const qint64 b = purchaseReturn(4, 25);
    const qint64 id = billOf(b);
    const Row before = one(QStringLiteral("select * from t_yfjs_detail"));
    EXPECT_DOUBLE_EQ(before.d("amount"), -100);
    EXPECT_DOUBLE_EQ(before.d("wjs"), -100);

    const auto done = SettleBill(db(), settlement(id, QStringLiteral("40"), QStringLiteral("现金")));
    ASSERT_TRUE(done);
    EXPECT_EQ(done->bill.yjs, Money::Shown(-40));
    EXPECT_EQ(done->bill.wjs, Money::Shown(-60));
    EXPECT_DOUBLE_EQ(header(b).d("yjs"), -40);
    EXPECT_DOUBLE_EQ(header(b).d("wjs"), -60);
    // The return lowered the payable by 100 at posting; the settlement moves the pair back.
    EXPECT_DOUBLE_EQ(partner(supplier).d("yfyjs"), -40);
    EXPECT_DOUBLE_EQ(partner(supplier).d("yfwjs"), -60);
    const Row js = one(QStringLiteral("select * from t_js_detail"));
    EXPECT_DOUBLE_EQ(js.d("amount"), -100);
    EXPECT_DOUBLE_EQ(js.d("jsamount"), 40);
    EXPECT_DOUBLE_EQ(js.d("yjs"), -40);
    EXPECT_DOUBLE_EQ(js.d("wjs"), -60);
    const Row cash = one(QStringLiteral("select * from t_sz_detail"));
    EXPECT_EQ(cash.s("szlb"), QStringLiteral("收入"));
    EXPECT_EQ(cash.s("szxm"), QStringLiteral("收退货款"));
    EXPECT_DOUBLE_EQ(cash.d("sr"), 40);
    EXPECT_EQ(cash.s("srzh"), QStringLiteral("现金"));
    EXPECT_DOUBLE_EQ(account(QStringLiteral("现金")).d("sr"), 40);
    EXPECT_DOUBLE_EQ(account(QStringLiteral("现金")).d("amount"), 40);
    // The limit is the open amount's size.
    try {
        SettleBill(db(), settlement(id, QStringLiteral("60.01")));
        ADD_FAILURE() << "over the limit";
    } catch (const Refusal& r) {
        EXPECT_EQ(r.field(), EntryField::Settled);
        EXPECT_EQ(ErrorText(r), SettlementLimitRefusal());
    }
    EXPECT_TRUE(SettleBill(db(), settlement(id, QStringLiteral("60")))->cleared);
    EXPECT_TRUE(BooksBalance(db()));
}

TEST_F(SettlementTest, PriceAdjustmentsSettleByTheirDirection)
{
    const qint64 down = priceAdjustment(10, -3);  // wjs -30: money comes back
    const qint64 up = priceAdjustment(5, 2);      // wjs 10: money goes out
    EXPECT_DOUBLE_EQ(one(QStringLiteral("select wjs from t_yfjs_detail where bseqid=:b"), {{QStringLiteral(":b"), down}}).d("wjs"),
                     -30);

    const auto back = SettleBill(db(), settlement(billOf(down), QStringLiteral("30")));
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->cleared);
    const Row js = one(QStringLiteral("select * from t_js_detail where bseqid=:b"), {{QStringLiteral(":b"), down}});
    EXPECT_EQ(js.s("ywlx"), QStringLiteral("调价收入"));
    EXPECT_DOUBLE_EQ(js.d("amount"), -30);
    const Row in = one(QStringLiteral("select * from t_sz_detail where bseqid=:b"), {{QStringLiteral(":b"), down}});
    EXPECT_EQ(in.s("szlb"), QStringLiteral("收入"));
    EXPECT_EQ(in.s("szxm"), QStringLiteral("调价收入"));
    EXPECT_DOUBLE_EQ(in.d("sr"), 30);

    const auto paid = SettleBill(db(), settlement(billOf(up), QStringLiteral("10")));
    ASSERT_TRUE(paid);
    const Row out = one(QStringLiteral("select * from t_sz_detail where bseqid=:b"), {{QStringLiteral(":b"), up}});
    EXPECT_EQ(out.s("szxm"), QStringLiteral("调价支出"));
    EXPECT_DOUBLE_EQ(out.d("zc"), 10);
    EXPECT_EQ(one(QStringLiteral("select ywlx from t_js_detail where bseqid=:b"), {{QStringLiteral(":b"), up}}).s("ywlx"),
              QStringLiteral("购进调价"));
    EXPECT_DOUBLE_EQ(account(QStringLiteral("工商银行")).d("amount"), 5000 + 30 - 10);
    EXPECT_TRUE(BooksBalance(db()));
}

// Money is settled in whole cents: a fraction of a cent is refused in words, writing nothing;
// a cent short keeps the bill open by that cent, on its header and the partner alike, and
// that cent then settles it; a return's rest has the other sign.
TEST_F(SettlementTest, AFractionOfACentIsRefusedACentShortKeepsTheBill)
{
    const qint64 a = billOf(receipt(10, 10));
    for (const char* typed : {"99.999", "0.001", "100.005"}) {
        try {
            SettleBill(db(), settlement(a, QString::fromLatin1(typed)));
            ADD_FAILURE() << typed << " was settled";
        } catch (const posting::Refusal& r) {
            EXPECT_EQ(r.message(), QStringLiteral("结算金额只能精确到分（最多两位小数），请重新输入")) << typed;
            EXPECT_EQ(r.field(), EntryField::Settled);
        }
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_js_detail")), 0);
    EXPECT_DOUBLE_EQ(account(QStringLiteral("工商银行")).d("amount"), 5000);

    const auto short1 = SettleBill(db(), settlement(a, QStringLiteral("99.99")));
    ASSERT_TRUE(short1);
    EXPECT_FALSE(short1->cleared);
    EXPECT_EQ(short1->bill.wjs, Money::FromCents(1));
    EXPECT_EQ(header(1).d("yjs"), 99.99);
    EXPECT_EQ(header(1).d("wjs"), 0.01);
    EXPECT_EQ(partner(supplier).d("yfyjs"), 99.99);
    EXPECT_EQ(partner(supplier).d("yfwjs"), 0.01);
    const auto last = SettleBill(db(), settlement(a, QStringLiteral("0.01")));
    ASSERT_TRUE(last);
    EXPECT_TRUE(last->cleared);
    EXPECT_EQ(header(1).d("wjs"), 0.0);
    EXPECT_EQ(partner(supplier).d("yfwjs"), 0.0);
    EXPECT_EQ(partner(supplier).d("yfyjs"), 100.0);

    // A return of -80 settled by 79.99 stays open by -0.01.
    const qint64 t = billOf(purchaseReturn(4, 20));
    const auto back = SettleBill(db(), settlement(t, QStringLiteral("79.99")));
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->cleared);
    EXPECT_EQ(back->bill.wjs, Money::FromCents(-1));
    EXPECT_EQ(partner(supplier).d("yfwjs"), -0.01);
    EXPECT_EQ(partner(supplier).d("yfyjs"), 20.01);

    // A bill whose partner is gone settles as well.
    const qint64 east = AddPartner(db(), QStringLiteral("东方建材"), QStringLiteral("客户"));
    const qint64 c = receipt(3, 10, QStringLiteral("0"), QString(), QStringLiteral("东方建材"));
    db().exec(QStringLiteral("delete from t_company_info where companyid=:c"), {{QStringLiteral(":c"), east}});
    const auto gone = SettleBill(db(), settlement(billOf(c), QStringLiteral("30")));
    ASSERT_TRUE(gone);
    EXPECT_TRUE(gone->cleared);
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_yfjs_detail")), 1);
}

// A document owes its total as shown (1 x 100.475 owes 100.48); the list shows that, typing
// it settles the bill whole and leaves nothing open, a cent more is refused. What was typed is
// what moves the money.
TEST_F(SettlementTest, TheAmountTheListShowsSettlesTheBillWhole)
{
    const qint64 bill = billOf(receipt(1, 100.475));
    EXPECT_EQ(one(QStringLiteral("select amount, wjs from t_yfjs_detail")).d("wjs"), 100.48);
    EXPECT_EQ(one(QStringLiteral("select amount from t_yfjs_detail")).d("amount"), 100.48);
    try {
        SettleBill(db(), settlement(bill, QStringLiteral("100.49")));
        ADD_FAILURE() << "a cent more than the list shows was settled";
    } catch (const posting::Refusal& r) {
        EXPECT_EQ(r.message(), QStringLiteral("结算金额超出票据未结算金额，请重新输入结算金额"));
    }
    const auto done = SettleBill(db(), settlement(bill, QStringLiteral("100.48")));
    ASSERT_TRUE(done);
    EXPECT_TRUE(done->cleared);
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_yfjs_detail")), 0);
    EXPECT_DOUBLE_EQ(one(QStringLiteral("select zc from t_sz_detail where bseqid=1")).d("zc"), 100.48);
    EXPECT_DOUBLE_EQ(account(QStringLiteral("工商银行")).d("amount"), 5000 - 100.48);
    EXPECT_EQ(header(1).d("amount"), 100.48);
    EXPECT_EQ(header(1).d("wjs"), 0.0);
    EXPECT_EQ(partner(supplier).d("yfwjs"), 0.0);
    EXPECT_EQ(partner(supplier).d("yfyjs"), 100.48);
    EXPECT_TRUE(BooksBalance(db()));
}

// Two sales returns of 0.1 x 100.03 (10.003, owed back 10.00) each settled by the 10.00 the
// list shows: nothing is open on the documents or the partner, who can then be deleted.
TEST_F(SettlementTest, ReturnsSettledAtTheListedFigureLeaveNothingOpen)
{
    const qint64 customer = AddPartner(db(), QStringLiteral("西城装饰"), QStringLiteral("客户"));
    for (int i = 0; i < 2; ++i) {
        line(posting::WorkTable::SaleTh, goodsA, 0.1, 100.03);
        posting::DocumentEntry e = entry();
        e.partner = QStringLiteral("西城装饰");
        const qint64 b = documents::PostSalesReturn(db(), e);
        const auto done = SettleBill(db(), settlement(billOf(b, posting::Side::Receivable), QStringLiteral("10.00"),
                                                      QStringLiteral("工商银行"), posting::Side::Receivable));
        ASSERT_TRUE(done);
        EXPECT_TRUE(done->cleared);
    }
    const Row p = partner(customer);
    EXPECT_EQ(p.d("amountys"), -20.0);
    EXPECT_EQ(p.d("ysyjs"), -20.0);
    EXPECT_EQ(p.d("yswjs"), 0.0);
    EXPECT_EQ(value(QStringLiteral("select sum(wjs) from t_bill_header where companyid=:c"), {{QStringLiteral(":c"), customer}}), 0.0);
    EXPECT_TRUE(BooksBalance(db()));
    EXPECT_TRUE(CheckPartnerDelete(db(), int(customer)).allowed);
}

// 2.5 x 40.19 is 100.475, held a hair below it, shown 100.48. Paid the footer's 100.48 it is
// settled in full: no open bill, whichever kind posts it. Paid a cent less, 100.47, it stays
// open by that cent (the rest of 0.005 shows 0.01), and paid 100.46 by two (0.015 shows 0.02):
// each bill settles whole at what it shows. Once its documents are settled the partner can be
// deleted.
TEST_F(SettlementTest, AnOpenBillForEveryCentTheFooterLeavesOfAnyKind)
{
    using Post = qint64 (*)(Db&, const posting::DocumentEntry&, const posting::LineProgress&);
    struct Kind {
        const char* partner;
        posting::WorkTable table;  // BuyTj: a price adjustment
        Post post;
        Side side;
    };
    const Kind kinds[] = {
        {"入库供应商", posting::WorkTable::BuyRk, documents::PostPurchaseReceipt, Side::Payable},
        {"退货供应商", posting::WorkTable::BuyTh, documents::PostPurchaseReturn, Side::Payable},
        {"销售客户", posting::WorkTable::SaleCk, documents::PostSalesDelivery, Side::Receivable},
        {"退回客户", posting::WorkTable::SaleTh, documents::PostSalesReturn, Side::Receivable},
        {"异动入库单位", posting::WorkTable::YdRk, stock::PostOtherStockIn, Side::Payable},
        {"异动出库单位", posting::WorkTable::YdCk, stock::PostOtherStockOut, Side::Payable},
        {"调价供应商", posting::WorkTable::BuyTj, documents::PostPriceAdjustment, Side::Payable},
    };
    receipt(100, 10, QStringLiteral("1000"));
    for (const Kind& k : kinds) {
        const QString name = QString::fromUtf8(k.partner);
        const qint64 partnerId =
            AddPartner(db(), name, k.side == Side::Receivable ? QStringLiteral("客户") : QStringLiteral("供应商"));
        auto post = [&](const char* settled) {
            if (k.table == posting::WorkTable::BuyTj) {
                const auto refused = documents::AddAdjustmentLine(
                    db(), {QString::number(goodsA), QStringLiteral("一号仓"), QStringLiteral("2.5"), QStringLiteral("40.19")});
                EXPECT_FALSE(refused) << refused->message.toStdString();
            } else {
                line(k.table, goodsA, 2.5, 40.19, QStringLiteral("一号仓"));
            }
            posting::DocumentEntry e = entry(QString::fromUtf8(settled));
            e.partner = name;
            return k.post(db(), e, {});
        };
        const QString bills = k.side == Side::Payable ? QStringLiteral("select count(*) from t_yfjs_detail where companyid=:c")
                                                      : QStringLiteral("select count(*) from t_ysjs_detail where companyid=:c");
        const Params ofPartner{{QStringLiteral(":c"), partnerId}};
        ASSERT_GT(post("100.48"), 0) << k.partner;
        EXPECT_EQ(db().scalar(bills, ofPartner).toInt(), 0) << k.partner << " paid in full";
        for (const auto& [settled, shown] : {std::pair{"100.47", "0.01"}, {"100.46", "0.02"}}) {
            const qint64 posted = post(settled);
            ASSERT_EQ(db().scalar(bills, ofPartner).toInt(), 1) << k.partner << " paid " << settled;
            const qint64 bill = billOf(posted, k.side);
            const double open = db().scalar(k.side == Side::Payable ? QStringLiteral("select wjs from t_yfjs_detail where ID=:b")
                                                                     : QStringLiteral("select wjs from t_ysjs_detail where ID=:b"),
                                            {{QStringLiteral(":b"), bill}})
                                    .toDouble();
            EXPECT_EQ(FormatFloat(QStringLiteral("0.00"), std::abs(open)), QString::fromLatin1(shown)) << k.partner;
            const auto done = SettleBill(db(), settlement(bill, QString::fromLatin1(shown), QStringLiteral("工商银行"), k.side));
            ASSERT_TRUE(done) << k.partner;
            EXPECT_TRUE(done->cleared) << k.partner;
        }
        EXPECT_TRUE(CheckPartnerDelete(db(), int(partnerId)).allowed) << k.partner;
    }
    EXPECT_TRUE(BooksBalance(db()));
}

// Documents as earlier releases left them, with rests of a fraction of a cent, come to whole
// cents at the first login: each owes its total as shown, its settled part to the cent, and a
// bill is open exactly while a cent is; the ledger rows likewise, the partners' totals counted
// from the documents. What was really paid stays in the accounts.
TEST_F(SettlementTest, EarlierReleasesRestsComeToWholeCentsAtTheLogin)
{
    struct Figures {
        double amount, yjs, wjs;
    };
    struct Case {
        const char* partner;
        posting::WorkTable table;
        double qty, price;
        const char* paid;                   // at posting, then settled by this build
        std::vector<const char*> settled;
        Figures old;                        // the header as the earlier release left it
        std::optional<Figures> oldBill;     // and its open bill
        Figures now;                        // after the login
        bool bill;                          // a bill with the header's figures
        qint64 bseqid = 0;
        qint64 companyid = 0;
    };
    Case cases[] = {
        // Paid 3.64 of 3.645 (shown 3.65), its cent settled later: told overpaid by half a cent.
        {"甲厂", posting::WorkTable::BuyRk, 3, 1.215, "3.64", {"0.01"}, {3.645, 3.65, -0.005}, std::nullopt, {3.65, 3.65, 0}, false},
        // 100.015 settled by 100.01: the bill was dropped with 0.005 open.
        {"乙厂", posting::WorkTable::BuyRk, 1, 100.015, "0", {"100.01"}, {100.015, 100.01, 0.005}, std::nullopt, {100.02, 100.01, 0.01}, true},
        // 0.015 settled by 0.01: a bill of 0.005 kept.
        {"丙厂", posting::WorkTable::BuyRk, 1, 0.015, "0", {"0.01"}, {0.015, 0.01, 0.005}, Figures{0.015, 0.01, 0.005}, {0.02, 0.01, 0.01}, true},
        // 10.004 paid 10.00 at posting: a bill of 0.004 that shows 0.00.
        {"丁厂", posting::WorkTable::BuyRk, 1, 10.004, "10", {}, {10.004, 10, 0.004}, Figures{10.004, 10, 0.004}, {10, 10, 0}, false},
        // A return of 487.645 paid 487.65.
        {"戊厂", posting::WorkTable::BuyTh, 1, 487.645, "487.65", {}, {-487.645, -487.65, 0.005}, std::nullopt, {-487.65, -487.65, 0}, false},
    };
    receipt(1000, 10, QStringLiteral("10000"));  // stock to return
    for (Case& c : cases) {
        const QString name = QString::fromUtf8(c.partner);
        c.companyid = AddPartner(db(), name, QStringLiteral("供应商"));
        line(c.table, goodsA, c.qty, c.price);
        posting::DocumentEntry e = entry(QString::fromLatin1(c.paid), QStringLiteral("0"), QStringLiteral("工商银行"));
        e.partner = name;
        c.bseqid = c.table == posting::WorkTable::BuyRk ? documents::PostPurchaseReceipt(db(), e) : documents::PostPurchaseReturn(db(), e);
        ASSERT_GT(c.bseqid, 0) << c.partner;
        for (const char* a : c.settled)
            ASSERT_TRUE(SettleBill(db(), settlement(billOf(c.bseqid), QString::fromLatin1(a))));
        // As the earlier release wrote them: the header, its bill, the ledger rows' figures and
        // the partner's totals with the rest.
        const Params b{{QStringLiteral(":b"), c.bseqid}, {QStringLiteral(":a"), c.old.amount}, {QStringLiteral(":y"), c.old.yjs},
                       {QStringLiteral(":w"), c.old.wjs}};
        db().exec(QStringLiteral("update t_bill_header set amount=:a, yjs=:y, wjs=:w where bseqid=:b"), b);
        db().exec(QStringLiteral("update t_js_detail set amount=:a, wjs=:a-yjs where bseqid=:b"),
                  {{QStringLiteral(":b"), c.bseqid}, {QStringLiteral(":a"), c.old.amount}});
        db().exec(QStringLiteral("delete from t_yfjs_detail where bseqid=:b"), {{QStringLiteral(":b"), c.bseqid}});
        if (c.oldBill)
            db().exec(QStringLiteral("insert into t_yfjs_detail(ywlx, bseqid, companyid, companyinfo, amount, yhje, yjs, wjs, fsrq) "
                                     "values('购进入库', :b, :c, :n, :a, 0, :y, :w, '2025-03-05 00:00:00')"),
                      {{QStringLiteral(":b"), c.bseqid}, {QStringLiteral(":c"), c.companyid}, {QStringLiteral(":n"), name},
                       {QStringLiteral(":a"), c.oldBill->amount}, {QStringLiteral(":y"), c.oldBill->yjs},
                       {QStringLiteral(":w"), c.oldBill->wjs}});
        db().exec(QStringLiteral("update t_company_info set amountyf=:a, yfyjs=:y, yfwjs=:w where companyid=:c"),
                  {{QStringLiteral(":c"), c.companyid}, {QStringLiteral(":a"), c.old.amount}, {QStringLiteral(":y"), c.old.yjs},
                   {QStringLiteral(":w"), c.old.wjs}});
    }
    // A settlement of a bill of 3.645 paid 1.00 by the 2.645 a click put in the box: the
    // account moved by the half cent. (甲厂's totals take this build's posting and settlement
    // to the cent: only the four others are counted anew.)
    const qint64 clicked = receipt(3, 1.215, QStringLiteral("1"), QStringLiteral("工商银行"), QStringLiteral("甲厂"));
    ASSERT_TRUE(SettleBill(db(), settlement(billOf(clicked), QStringLiteral("2.65"))));
    const Params half{{QStringLiteral(":b"), clicked}};
    db().exec(QStringLiteral("update t_bill_header set amount=3.645, yjs=3.645, wjs=0 where bseqid=:b"), half);
    db().exec(QStringLiteral("update t_js_detail set amount=3.645, jsamount=2.645, yjs=3.645, wjs=0 where bseqid=:b and jsamount=2.65"), half);
    db().exec(QStringLiteral("update t_sz_detail set zc=2.645 where bseqid=:b and zc=2.65"), half);
    db().exec(QStringLiteral("update t_yh_detail set zc=zc-0.005, amount=amount+0.005 where yhname='工商银行'"));
    const double bank = account(QStringLiteral("工商银行")).d("amount");
    EXPECT_FALSE(BooksBalance(db()));

    db().exec(QStringLiteral("delete from t_migration where name=:n"), {{QStringLiteral(":n"), migration::kMoneyInWholeCents}});
    const ScopedHook<int> oneHeader(&SetWholeCentsSliceRows, 2);
    QVector<Migration> steps;
    for (const Migration& m : Migrations(1, QDateTime(QDate(2025, 3, 6), QTime(9, 30))))
        if (m.name == migration::kMoneyInWholeCents)
            steps << m;
    const MigrationRun r = RunMigrations(db(), 1, QDateTime(QDate(2025, 3, 6), QTime(9, 30)), steps);
    ASSERT_TRUE(r.failed.isEmpty()) << qPrintable(r.failed);
    EXPECT_EQ(r.notes, QStringList{QStringLiteral("6张往来单据的金额按分核对，结算和未结算的零头已归整；往来单位余额按单据重算：4个单位有变动")});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.partner);
        const Row h = header(c.bseqid);
        EXPECT_EQ(h.d("amount"), c.now.amount);
        EXPECT_EQ(h.d("yjs"), c.now.yjs);
        EXPECT_EQ(h.d("wjs"), c.now.wjs);
        const QVector<Row> bills = ReadRows(db(), QStringLiteral("select * from t_yfjs_detail where bseqid=:b"), {{QStringLiteral(":b"), c.bseqid}});
        ASSERT_EQ(bills.size(), c.bill ? 1 : 0);
        if (c.bill) {
            EXPECT_EQ(bills[0].d("amount"), c.now.amount);
            EXPECT_EQ(bills[0].d("yjs"), c.now.yjs);
            EXPECT_EQ(bills[0].d("wjs"), c.now.wjs);
        }
        // The ledger's last row shows the bill as it now stands.
        const Row last = one(QStringLiteral("select amount, yjs, wjs from t_js_detail where ID=(select max(ID) from t_js_detail where bseqid=:b)"),
                             {{QStringLiteral(":b"), c.bseqid}});
        EXPECT_EQ(last.d("amount"), c.now.amount);
        EXPECT_EQ(last.d("wjs"), c.now.wjs);
    }
    // 甲厂 holds the clicked document too: 3.65 + 3.65, all of it settled.
    EXPECT_EQ(header(clicked).d("amount"), 3.65);
    EXPECT_EQ(header(clicked).d("wjs"), 0.0);
    const Row jia = partner(cases[0].companyid);
    EXPECT_EQ(jia.d("amountyf"), 7.3);
    EXPECT_EQ(jia.d("yfyjs"), 7.3);
    EXPECT_EQ(jia.d("yfwjs"), 0.0);
    EXPECT_EQ(partner(cases[1].companyid).d("yfwjs"), 0.01);
    EXPECT_EQ(partner(cases[4].companyid).d("amountyf"), -487.65);
    // What was paid stays paid: the half cent of the click is still out of the account.
    EXPECT_DOUBLE_EQ(account(QStringLiteral("工商银行")).d("amount"), bank);
    EXPECT_TRUE(BooksBalance(db()));
    // The bill of 100.02 left with a cent open settles whole by what the list shows.
    const auto done = SettleBill(db(), settlement(billOf(cases[1].bseqid), QStringLiteral("0.01")));
    ASSERT_TRUE(done);
    EXPECT_TRUE(done->cleared);
    EXPECT_TRUE(CheckPartnerDelete(db(), int(cases[1].companyid)).allowed);
}

// What every login looks for: a document whose money is not the double of its cents, or
// whose open part is not what is owed less what is settled, however the figure came.
TEST_F(SettlementTest, TheLoginsCheckFindsEveryFigureOffTheCentAndNoWholeOne)
{
    struct Case {
        const char* what;
        double amount, yjs, wjs, yhje;
        bool off;
    };
    const double sumOfDoubles = 0.1 + 0.2;  // 0.30000000000000004
    const Case cases[] = {
        {"whole cents", 0.29, 0.1, 0.19, 0, false},
        {"a large whole figure", 123456789.01, 0, 123456789.01, 0, false},
        {"a return's whole figures", -3.65, -1.82, -1.83, 0, false},
        {"a discount in whole cents", 10.00, 10.00, 0, 0.50, false},
        {"half a cent owed", 3.645, 0, 3.645, 0, true},
        {"a return's half cent", -3.645, 0, -3.645, 0, true},
        {"doubles added up", sumOfDoubles, 0, sumOfDoubles, 0, true},
        {"the open part by double subtraction", 3.65, 1.82, 3.65 - 1.82, 0, true},
        {"the open part a cent out", 3.65, 1.82, 1.84, 0, true},
        {"half a cent of discount", 10.00, 10.00, 0, 0.005, true},
    };
    QVector<qint64> off;
    for (const Case& c : cases) {
        const qint64 b = receipt(1, 1.00);
        ASSERT_GT(b, 0) << c.what;
        db().exec(QStringLiteral("update t_bill_header set amount=:a, yjs=:y, wjs=:w, yhje=:d where bseqid=:b"),
                  {{QStringLiteral(":a"), c.amount}, {QStringLiteral(":y"), c.yjs}, {QStringLiteral(":w"), c.wjs},
                   {QStringLiteral(":d"), c.yhje}, {QStringLiteral(":b"), b}});
        if (c.off)
            off << b;
    }
    EXPECT_EQ(finance::DocumentsOffTheCent(db(), 100), off);
    EXPECT_EQ(finance::DocumentsOffTheCent(db(), 2), off.mid(0, 2));
}

TEST_F(SettlementTest, ChecksRefuseInTheirOrderAndWriteNothing)
{
    const qint64 id = billOf(receipt(10, 10));
    db().exec(QStringLiteral("insert into t_yh_detail(yhname) values('空账户')"));
    struct Case {
        const char* account;
        const char* handler;
        const char* amount;
        EntryField field;
        QString text;
    };
    const Case cases[] = {
        {"", "张三", "10", EntryField::Account, SettlementAccountRefusal(Side::Payable)},
        {"农业银行", "张三", "10", EntryField::Account, SettlementAccountRefusal(Side::Payable)},
        {"工商银行", "", "", EntryField::Handler, SettlementHandlerRefusal()},
        {"工商银行", "李四", "10", EntryField::Handler, SettlementHandlerRefusal()},
        {"工商银行", "张三", "", EntryField::Settled, SettlementAmountRefusal()},
        {"工商银行", "张三", "十元", EntryField::Settled, SettlementAmountRefusal()},
        {"工商银行", "张三", "0", EntryField::Settled, SettlementAmountRefusal()},
        {"工商银行", "张三", "-5", EntryField::Settled, SettlementAmountRefusal()},
        {"工商银行", "张三", "100.01", EntryField::Settled, SettlementLimitRefusal()},
    };
    for (const Case& c : cases) {
        SettlementEntry e = settlement(id, QString::fromUtf8(c.amount), QString::fromUtf8(c.account));
        e.handler = QString::fromUtf8(c.handler);
        try {
            SettleBill(db(), e);
            ADD_FAILURE() << "not refused: " << c.account << " " << c.handler << " " << c.amount;
        } catch (const Refusal& r) {
            EXPECT_EQ(r.field(), c.field) << c.amount;
            EXPECT_EQ(ErrorText(r), c.text) << c.amount;
        }
    }
    EXPECT_EQ(SettlementAccountRefusal(Side::Receivable), QStringLiteral("请选择有效【应收账户】"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_js_detail")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_sz_detail")), 0);
    EXPECT_DOUBLE_EQ(one(QStringLiteral("select wjs from t_yfjs_detail")).d("wjs"), 100);
    // Exactly the open amount passes, as a plain number or with trailing zeros.
    EXPECT_TRUE(SettleBill(db(), settlement(id, QStringLiteral("100.00")))->cleared);
    // A bill settled meanwhile (at another workstation) is refused, not settled twice.
    try {
        SettleBill(db(), settlement(id, QStringLiteral("1")));
        ADD_FAILURE() << "settled a bill that is gone";
    } catch (const Refusal& r) {
        EXPECT_EQ(ErrorText(r), QStringLiteral("这张票据已经结清或已被删除，请重新选择"));
    }
    EXPECT_TRUE(BooksBalance(db()));
}

TEST_F(SettlementTest, ABillOfAKindTheSideDoesNotSettleIsLeftAlone)
{
    // A purchase bill handed to the receivables side (a row of the wrong list) books nothing.
    const qint64 b = receipt(10, 10);
    db().exec(QStringLiteral("insert into t_ysjs_detail(ywlx, bseqid, companyid, companyinfo, amount, yjs, wjs) "
                             "select ywlx, bseqid, companyid, companyinfo, amount, yjs, wjs from t_yfjs_detail"));
    const qint64 stray = billOf(b, Side::Receivable);
    EXPECT_FALSE(SettleBill(db(), settlement(stray, QStringLiteral("10"), QStringLiteral("工商银行"), Side::Receivable)));
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_js_detail")), 0);
    EXPECT_DOUBLE_EQ(one(QStringLiteral("select wjs from t_ysjs_detail")).d("wjs"), 100);
    db().exec(QStringLiteral("delete from t_ysjs_detail"));
    EXPECT_TRUE(BooksBalance(db()));
}

TEST_F(SettlementTest, AFailedWriteRollsTheWholeSettlementBack)
{
    const qint64 b = receipt(10, 10);
    const qint64 id = billOf(b);
    FailWrites(db(), QStringLiteral("fail_cash"), QStringLiteral("insert"), QStringLiteral("t_sz_detail"));
    EXPECT_THROW(SettleBill(db(), settlement(id, QStringLiteral("100"))), std::exception);
    StopFailingWrites(db(), QStringLiteral("fail_cash"), QStringLiteral("t_sz_detail"));
    EXPECT_FALSE(db().inTransaction());
    // Bill, header, partner, ledger and account as before the press.
    EXPECT_DOUBLE_EQ(one(QStringLiteral("select wjs from t_yfjs_detail")).d("wjs"), 100);
    EXPECT_DOUBLE_EQ(header(b).d("wjs"), 100);
    EXPECT_DOUBLE_EQ(partner(supplier).d("yfwjs"), 100);
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_js_detail")), 0);
    EXPECT_DOUBLE_EQ(account(QStringLiteral("工商银行")).d("amount"), 5000);
    EXPECT_TRUE(BooksBalance(db()));
}

TEST_F(SettlementTest, ABlankDateIsTheDayOfPosting)
{
    SettlementEntry e = settlement(billOf(receipt(1, 10)), QStringLiteral("5"));
    e.date = QDate();
    const auto done = SettleBill(db(), e);
    ASSERT_TRUE(done);
    EXPECT_EQ(one(QStringLiteral("select fsrq from t_js_detail where jsbseqid=:s"), {{QStringLiteral(":s"), done->jsbseqid}})
                  .s("fsrq"),
              QStringLiteral("2025-03-02 00:00:00"));
    EXPECT_TRUE(BooksBalance(db()));
}
