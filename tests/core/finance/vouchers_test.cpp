// Money vouchers: what each of the eight kinds books, the pseudo partner of deposits, the
// refusals per screen (unknown partners and accounts included), signs, and the rollback.
#include "core/finance/vouchers.h"
#include "finance_fixture.h"
#include "support/injected_fault.h"

using namespace syt;
using namespace syt::finance;
using namespace syt::posting;
using namespace syt::test;

class VoucherTest : public FinanceTest {
protected:
    // Builds a valid entry that the other tests vary: partner 华南陶瓷厂, handler 张三 and, by default,
    // account 工商银行. The remark carries spaces on both sides so that its stored form can be checked
    // for trimming, and the date is stored with a midnight time.
    VoucherEntry voucher(VoucherKind kind, const QString& amount, const QString& account = QStringLiteral("工商银行"))
    {
        VoucherEntry e;
        e.kind = kind;
        e.partner = QStringLiteral("华南陶瓷厂");
        e.account = account;
        e.handler = QStringLiteral("张三");
        e.amount = amount;
        e.remark = QStringLiteral(" 三月 ");
        e.date = QDate(2025, 3, 6);
        return e;
    }
};

TEST_F(VoucherTest, EveryKindBooksLedgerCashBookPartnerAndAccount)
{
    struct Case {
        VoucherKind kind;
        const char* jslx;
        const char* ywlx;
        const char* szlb;
        const char* szxm;
        int sign;  // money in +1, out -1
    };
    // Each of the eight kinds appears once, four bringing money in and four taking it out, so the
    // running balance returns to where it started.
    const Case cases[] = {
        {VoucherKind::Deposit, "存入", "银行存取", "收入", "账户存入", 1},
        {VoucherKind::Withdrawal, "取出", "银行存取", "支出", "账户取出", -1},
        {VoucherKind::Borrow, "借入", "对外借入", "收入", "账户借入", 1},
        {VoucherKind::Repay, "还款", "对外借入", "支出", "账户还款", -1},
        {VoucherKind::Collect, "收回", "对外借出", "收入", "账户收款", 1},
        {VoucherKind::Lend, "借出", "对外借出", "支出", "账户借出", -1},
        {VoucherKind::OtherIncome, "收入", "其它收入", "收入", "其它收入", 1},
        {VoucherKind::OtherExpense, "支出", "其它支出", "支出", "其它支出", -1},
    };
    // This is the opening balance of 工商银行 in the fixture; the rollback test expects the same 5000
    // after its failed deposit.
    double balance = 5000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.jslx);
        // Kinds on the YhCq screen have no partner box and book to the pseudo partner, so the
        // companyid they return is not the supplier's and the supplier's payables are not checked.
        const bool pseudo = VoucherScreenOf(c.kind) == VoucherScreen::YhCq;
        const qint64 before = pseudo ? 0 : supplier;
        // The supplier's payable is read before each post, so each kind's own change can be
        // checked. Every kind, income or expense alike, moves amountyf by its sign times the
        // amount.
        const double yfBefore = before ? partner(before).d("amountyf") : 0;
        const VoucherDone done = PostVoucher(db(), voucher(c.kind, QStringLiteral("25.5")));
        if (!pseudo) {
            EXPECT_EQ(done.companyid, supplier);
        }

        const Row js = one(QStringLiteral("select * from t_js_detail where jsbseqid=:s"), {{QStringLiteral(":s"), done.jsbseqid}});
        EXPECT_EQ(js.s("jslx"), QString::fromUtf8(c.jslx));
        EXPECT_EQ(js.s("ywlx"), QString::fromUtf8(c.ywlx));
        EXPECT_EQ(js.i("companyid"), done.companyid);
        // A voucher is tied to no bill: its bill sequence, partner text and discount stay null.
        EXPECT_TRUE(js.isNull("bseqid"));
        EXPECT_TRUE(js.isNull("companyinfo"));
        EXPECT_TRUE(js.isNull("yhje"));
        EXPECT_DOUBLE_EQ(js.d("amount"), 25.5);
        EXPECT_DOUBLE_EQ(js.d("jsamount"), 25.5);
        EXPECT_DOUBLE_EQ(js.d("yjs"), 25.5);
        EXPECT_DOUBLE_EQ(js.d("wjs"), 0);
        EXPECT_EQ(js.i("jbrid"), handler);
        EXPECT_EQ(js.i("userid"), 1);
        EXPECT_EQ(js.s("fsrq"), QStringLiteral("2025-03-06 00:00:00"));
        EXPECT_EQ(js.s("bz"), QStringLiteral("三月"));

        const Row cash = one(QStringLiteral("select * from t_sz_detail where jsbseqid=:s"), {{QStringLiteral(":s"), done.jsbseqid}});
        EXPECT_EQ(cash.s("szlb"), QString::fromUtf8(c.szlb));
        EXPECT_EQ(cash.s("szxm"), QString::fromUtf8(c.szxm));
        // The sign picks the side: money in fills sr and srzh, money out fills zc and zczh. The
        // other side's amount stays null rather than zero.
        EXPECT_DOUBLE_EQ(cash.d(c.sign > 0 ? "sr" : "zc"), 25.5);
        EXPECT_EQ(cash.s(c.sign > 0 ? "srzh" : "zczh"), QStringLiteral("工商银行"));
        EXPECT_TRUE(cash.isNull(c.sign > 0 ? "zc" : "sr"));
        EXPECT_TRUE(cash.isNull("jsfs"));
        EXPECT_TRUE(cash.isNull("bseqid"));
        EXPECT_DOUBLE_EQ(cash.d("amount"), 25.5);
        EXPECT_EQ(cash.i("companyid"), done.companyid);

        // Traced over the cases: Deposit gives 5025.5, Withdrawal gives 5000, Borrow 5025.5, Repay
        // 5000, and so on, ending at 5000.
        balance += c.sign * 25.5;
        EXPECT_DOUBLE_EQ(account(QStringLiteral("工商银行")).d("amount"), balance);
        if (!pseudo) {
            EXPECT_DOUBLE_EQ(partner(supplier).d("amountyf"), yfBefore + c.sign * 25.5);
            EXPECT_DOUBLE_EQ(partner(supplier).d("yfwjs"), 0);
            EXPECT_DOUBLE_EQ(partner(supplier).d("amountys"), 0);
        }
    }
    // Four inflows and four outflows of 25.5 each give 102 on both sides of the account.
    EXPECT_DOUBLE_EQ(account(QStringLiteral("工商银行")).d("sr"), 4 * 25.5);
    EXPECT_DOUBLE_EQ(account(QStringLiteral("工商银行")).d("zc"), 4 * 25.5);
    EXPECT_TRUE(BooksBalance(db()));
}

TEST_F(VoucherTest, TheFirstDepositMakesThePseudoPartnerTheSecondReusesIt)
{
    // A shop whose partner classes lost even their root.
    db().exec(QStringLiteral("delete from t_kh_class"));
    // With t_kh_class emptied, this first deposit must create the root class 全部 and the class 期初新增
    // under it, as well as the pseudo partner itself.
    const VoucherDone first = PostVoucher(db(), voucher(VoucherKind::Deposit, QStringLiteral("100")));
    const Row p = partner(first.companyid);
    EXPECT_EQ(p.s("companyinfo"), QStringLiteral("账户往来"));
    EXPECT_EQ(p.s("khmc"), QStringLiteral("期初新增"));
    EXPECT_EQ(p.s("pym"), QStringLiteral("zhwl"));
    EXPECT_EQ(p.s("bz"), QStringLiteral("财务临时账号,勿删"));
    // A higher id than the fixture's supplier shows the pseudo partner was inserted by this post.
    EXPECT_GT(first.companyid, supplier);
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_kh_class where khmc='全部' and IsBase=1 and parentname=''")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_kh_class where khmc='期初新增' and IsBase=0 and parentname='全部'")), 1);

    // The withdrawal of 50 from the cash account.
    const VoucherDone second = PostVoucher(db(), voucher(VoucherKind::Withdrawal, QStringLiteral("50"), QStringLiteral("现金")));
    // The withdrawal finds the existing pseudo partner by companyinfo and creates no second one.
    EXPECT_EQ(second.companyid, first.companyid);
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_company_info where companyinfo='账户往来'")), 1);
    // The pseudo partner's payable is 100 from the deposit less 50 from the withdrawal, fully
    // settled.
    EXPECT_DOUBLE_EQ(partner(first.companyid).d("amountyf"), 50);
    EXPECT_DOUBLE_EQ(partner(first.companyid).d("yfyjs"), 50);
    const Row cash = one(QStringLiteral("select * from t_sz_detail where jsbseqid=:s"), {{QStringLiteral(":s"), second.jsbseqid}});
    EXPECT_EQ(cash.s("szxm"), QStringLiteral("账户取出"));
    EXPECT_DOUBLE_EQ(cash.d("zc"), 50);
    EXPECT_EQ(cash.s("zczh"), QStringLiteral("现金"));
    EXPECT_DOUBLE_EQ(account(QStringLiteral("现金")).d("zc"), 50);
    // The cash account may go negative: a withdrawal is not refused for lack of funds.
    EXPECT_DOUBLE_EQ(account(QStringLiteral("现金")).d("amount"), -50);
    EXPECT_TRUE(BooksBalance(db()));
}

TEST_F(VoucherTest, AFailedDepositTakesThePseudoPartnerBackWithIt)
{
    // Makes the insert into the cash book fail with the given message. Everything the deposit
    // wrote before that point must then be undone with it.
    InjectedFault fault(db(), QStringLiteral("before insert"), QStringLiteral("t_sz_detail"), QStringLiteral("磁盘已满"));
    EXPECT_THROW(PostVoucher(db(), voucher(VoucherKind::Deposit, QStringLiteral("100"))), std::exception);
    // The fault is removed before the checks that follow.
    fault.remove();
    // The rollback takes back the pseudo partner and its class along with the ledger rows, and
    // leaves the bank balance untouched.
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_company_info where companyinfo='账户往来'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_kh_class where khmc='期初新增'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_js_detail")), 0);
    EXPECT_DOUBLE_EQ(account(QStringLiteral("工商银行")).d("amount"), 5000);
    EXPECT_TRUE(BooksBalance(db()));
}

TEST_F(VoucherTest, ANegativeAmountBooksWithItsSign)
{
    // A negative amount is neither refused nor turned into an expense. Income of -20 lowers sr and
    // the balance (5000 - 20 = 4980) and the payable by the same amount.
    PostVoucher(db(), voucher(VoucherKind::OtherIncome, QStringLiteral("-20")));
    const Row bank = account(QStringLiteral("工商银行"));
    EXPECT_DOUBLE_EQ(bank.d("sr"), -20);
    EXPECT_DOUBLE_EQ(bank.d("amount"), 4980);
    EXPECT_DOUBLE_EQ(partner(supplier).d("amountyf"), -20);
    EXPECT_DOUBLE_EQ(partner(supplier).d("yfyjs"), -20);
    EXPECT_TRUE(BooksBalance(db()));
}

TEST_F(VoucherTest, ChecksRefusePerScreenInTheirOrder)
{
    struct Case {
        VoucherKind kind;
        const char* partner;
        const char* handler;
        const char* account;
        const char* amount;
        EntryField field;
        const char* text;
    };
    // Each row leaves the fields checked earlier valid and breaks the next one, so the field named
    // by the refusal shows the order of checks on that screen.
    const Case cases[] = {
        // 账户存取: handler, account, amount; no partner box.
        {VoucherKind::Deposit, "", "", "", "0", EntryField::Handler, "请选择有效【经办人】"},
        {VoucherKind::Deposit, "", "张三", "", "0", EntryField::Account, "请选择有效【存入账户】"},
        {VoucherKind::Withdrawal, "", "张三", "", "0", EntryField::Account, "请选择有效【取出账户】"},
        {VoucherKind::Deposit, "", "张三", "不存在的账户", "10", EntryField::Account, "请选择有效【存入账户】"},
        {VoucherKind::Deposit, "", "张三", "工商银行", "0", EntryField::Settled, "请输入存入金额"},
        {VoucherKind::Withdrawal, "", "张三", "工商银行", "", EntryField::Settled, "请输入取出金额"},
        // 对外借入/借出: partner, handler, account, amount.
        {VoucherKind::Borrow, "", "", "", "0", EntryField::Partner, "请选择有效【对方单位】"},
        {VoucherKind::Lend, "已删除的单位", "张三", "工商银行", "10", EntryField::Partner, "请选择有效【对方单位】"},
        {VoucherKind::Repay, "华南陶瓷厂", "", "", "0", EntryField::Handler, "请选择有效【经办人】"},
        {VoucherKind::Collect, "华南陶瓷厂", "张三", "", "0", EntryField::Account, "请选择有效【账户】"},
        {VoucherKind::Borrow, "华南陶瓷厂", "张三", "工商银行", "0.00", EntryField::Settled, "请输入操作金额"},
        // 其它收入/支出: handler, partner, account, amount.
        {VoucherKind::OtherIncome, "", "", "", "0", EntryField::Handler, "请选择有效【经办人】"},
        {VoucherKind::OtherExpense, "", "张三", "", "0", EntryField::Partner, "请选择有效【对方单位】"},
        {VoucherKind::OtherExpense, "华南陶瓷厂", "张三", "农业银行", "10", EntryField::Account, "请选择有效【账户】"},
        {VoucherKind::OtherIncome, "华南陶瓷厂", "张三", "工商银行", "abc", EntryField::Settled, "请输入操作金额"},
    };
    for (const Case& c : cases) {
        VoucherEntry e = voucher(c.kind, QString::fromUtf8(c.amount), QString::fromUtf8(c.account));
        e.partner = QString::fromUtf8(c.partner);
        e.handler = QString::fromUtf8(c.handler);
        try {
            PostVoucher(db(), e);
            // An entry that posts counts as a failure. Any exception other than Refusal escapes
            // the loop and fails the test.
            ADD_FAILURE() << "not refused: " << c.text;
        } catch (const Refusal& r) {
            EXPECT_EQ(r.field(), c.field) << c.text;
            EXPECT_EQ(ErrorText(r), QString::fromUtf8(c.text));
        }
    }
    // Refused entries leave no ledger rows and no pseudo partner: each check runs before anything
    // is written.
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_js_detail")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_company_info where companyinfo='账户往来'")), 0);
    // A handler who left books as nobody, as before.
    VoucherEntry e = voucher(VoucherKind::OtherExpense, QStringLiteral("5"));
    // An unknown handler name is not refused here, unlike an empty one. The entry posts with
    // handler id 0.
    e.handler = QStringLiteral("离职员工");
    const VoucherDone done = PostVoucher(db(), e);
    EXPECT_EQ(one(QStringLiteral("select jbrid from t_js_detail where jsbseqid=:s"), {{QStringLiteral(":s"), done.jsbseqid}})
                  .i("jbrid"),
              0);
    EXPECT_TRUE(BooksBalance(db()));
}

TEST(VoucherKinds, ScreensAndBusinessTypes)
{
    // The Dwjc screen offers Lend before Collect, and that order is part of the expectation.
    EXPECT_EQ(VoucherKindsOf(VoucherScreen::Dwjc), (QVector<VoucherKind>{VoucherKind::Lend, VoucherKind::Collect}));
    EXPECT_EQ(VoucherKindsOf(VoucherScreen::Qtsr), QVector<VoucherKind>{VoucherKind::OtherIncome});
    for (const char* y : {"银行存取", "对外借入", "对外借出", "其它收入", "其它支出"})
        EXPECT_TRUE(IsVoucherBusinessType(QString::fromUtf8(y))) << y;
    // A sales business type is not a voucher type.
    EXPECT_FALSE(IsVoucherBusinessType(QStringLiteral("销售出库")));
}
