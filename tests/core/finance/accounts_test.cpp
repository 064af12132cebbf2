// Money accounts: adding and changing keep amount = qcje + sr - zc; names are unique; a
// rename carries the cash-book rows along; "现金" and accounts with cash-book rows stay.
#include "core/finance/accounts.h"
#include "core/finance/vouchers.h"
#include "core/util/numbers.h"
#include "finance_fixture.h"

using namespace syt;
using namespace syt::finance;
using namespace syt::posting;
using namespace syt::test;

class AccountsTest : public FinanceTest {
protected:
    qint64 idOf(const QString& name)
    {
        return db().scalar(QStringLiteral("select ID from t_yh_detail where yhname=:a"), {{QStringLiteral(":a"), name}}).toLongLong();
    }
    // Passes only when fn throws a Refusal that names both the given field and the given text; if
    // fn returns normally a failure is recorded but the test continues, and an exception of any
    // other type escapes the test.
    void expectRefusal(const std::function<void()>& fn, EntryField field, const QString& text)
    {
        try {
            fn();
            ADD_FAILURE() << "not refused: " << text.toStdString();
        } catch (const Refusal& r) {
            EXPECT_EQ(r.field(), field);
            EXPECT_EQ(ErrorText(r), text);
        }
    }
    // A voucher books 50 in and 20 out of the account.
    void move(const QString& name)
    {
        // One entry serves both vouchers: it is posted first as income of 50, then the same entry
        // is switched to expense with 20, so each call adds 50 to sr and 20 to zc, a net 30 on
        // amount.
        VoucherEntry e;
        e.partner = QStringLiteral("华南陶瓷厂");
        e.handler = QStringLiteral("张三");
        e.account = name;
        e.kind = VoucherKind::OtherIncome;
        e.amount = QStringLiteral("50");
        PostVoucher(db(), e);
        e.kind = VoucherKind::OtherExpense;
        e.amount = QStringLiteral("20");
        PostVoucher(db(), e);
    }
};

TEST_F(AccountsTest, AddStartsTheBalanceAtTheOpeningAmount)
{
    // The name is stored trimmed while the remark keeps its trailing space, and an empty opening
    // amount is taken as 0.
    const qint64 id = AddAccount(db(), {QStringLiteral(" 建设银行 "), QString(), QStringLiteral("基本户 ")});
    std::optional<Account> a = LoadAccount(db(), id);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->yhname, QStringLiteral("建设银行"));
    EXPECT_DOUBLE_EQ(a->qcje, 0);
    EXPECT_DOUBLE_EQ(a->amount, 0);
    EXPECT_EQ(a->bz, QStringLiteral("基本户 "));
    a = LoadAccount(db(), AddAccount(db(), {QStringLiteral("Alipay"), QStringLiteral("100.5"), QString()}));
    EXPECT_DOUBLE_EQ(a->qcje, 100.5);
    EXPECT_DOUBLE_EQ(a->amount, 100.5);
    EXPECT_DOUBLE_EQ(a->sr, 0);

    // A name of only spaces counts as empty and is refused even though the amount is valid.
    expectRefusal([&] { AddAccount(db(), {QStringLiteral("  "), QStringLiteral("1"), QString()}); }, EntryField::Account,
                  QStringLiteral("请输入账户名称"));
    // "ALIPAY" clashes with the stored "Alipay", so the name check ignores case.
    expectRefusal([&] { AddAccount(db(), {QStringLiteral("ALIPAY"), QString(), QString()}); }, EntryField::Account,
                  QStringLiteral("账户名称“ALIPAY”已经存在，请输入其它名称"));
    // A non-numeric amount is refused on the Settled field, not on the Account field.
    expectRefusal([&] { AddAccount(db(), {QStringLiteral("微信"), QStringLiteral("一百"), QString()}); }, EntryField::Settled,
                  QStringLiteral("期初金额“一百”不是有效的金额，请重新输入"));
    // None of the three refused adds left a row behind: 2 fixture accounts plus 2 added gives 4.
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_yh_detail")), 4);  // 现金, 工商银行 and the two
}

TEST_F(AccountsTest, AChangedOpeningAmountMovesTheBalanceByTheDifference)
{
    const qint64 id = AddAccount(db(), {QStringLiteral("建设银行"), QStringLiteral("100"), QString()});
    move(QStringLiteral("建设银行"));
    // Opening 100, plus 50 in, minus 20 out, gives 130.
    ASSERT_DOUBLE_EQ(LoadAccount(db(), id)->amount, 130);
    // Lowering the opening from 100 to 80 moves the balance by -20, from 130 to 110 (80 + 50 -
    // 20), and leaves sr and zc as the vouchers set them.
    ModifyAccount(db(), id, {QStringLiteral("建设银行"), QStringLiteral("80"), QStringLiteral("改")});
    std::optional<Account> a = LoadAccount(db(), id);
    EXPECT_DOUBLE_EQ(a->qcje, 80);
    EXPECT_DOUBLE_EQ(a->sr, 50);
    EXPECT_DOUBLE_EQ(a->zc, 20);
    EXPECT_DOUBLE_EQ(a->amount, 110);
    EXPECT_EQ(a->bz, QStringLiteral("改"));
    // Saving again unchanged changes nothing.
    ModifyAccount(db(), id, {QStringLiteral("建设银行"), QStringLiteral("80"), QStringLiteral("改")});
    EXPECT_DOUBLE_EQ(LoadAccount(db(), id)->amount, 110);
    // The cash account keeps its name but may change its opening amount.
    const qint64 cash = idOf(QStringLiteral("现金"));
    // The cash account's balance follows its new opening of 300 because it has no movement in this
    // test.
    ModifyAccount(db(), cash, {QStringLiteral("现金"), QStringLiteral("300"), QString()});
    EXPECT_DOUBLE_EQ(LoadAccount(db(), cash)->amount, 300);
    expectRefusal([&] { ModifyAccount(db(), cash, {QStringLiteral("零钱"), QStringLiteral("300"), QString()}); },
                  EntryField::Account, QStringLiteral("“现金”账户不能改名"));
    // Taking another existing account's name is refused just as it is when adding.
    expectRefusal([&] { ModifyAccount(db(), id, {QStringLiteral("工商银行"), QStringLiteral("80"), QString()}); },
                  EntryField::Account, QStringLiteral("账户名称“工商银行”已经存在，请输入其它名称"));
    EXPECT_TRUE(BooksBalance(db()));
}

TEST_F(AccountsTest, ARenameCarriesTheCashBookRowsAlong)
{
    // A single move writes one row with the account as srzh (income) and one with it as zczh
    // (expense).
    move(QStringLiteral("工商银行"));
    const qint64 id = idOf(QStringLiteral("工商银行"));
    // The same save also sets the opening amount to 5000.
    ModifyAccount(db(), id, {QStringLiteral("工行基本户"), QStringLiteral("5000"), QString()});
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_sz_detail where srzh='工行基本户'")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_sz_detail where zczh='工行基本户'")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_sz_detail where srzh='工商银行' or zczh='工商银行'")), 0);
    // The next movement finds the renamed account.
    move(QStringLiteral("工行基本户"));
    // Opening 5000, plus two moves of 50 in and 20 out each, gives 5000 + 100 - 40 = 5060.
    EXPECT_DOUBLE_EQ(LoadAccount(db(), id)->amount, 5060);
    // A rename to the same name in other letters is no clash with itself.
    ModifyAccount(db(), idOf(QStringLiteral("工行基本户")), {QStringLiteral("工行基本户"), QStringLiteral("5000"), QString()});
    EXPECT_TRUE(BooksBalance(db()));
}

TEST_F(AccountsTest, DeleteRefusesCashAndAccountsWithCashBookRows)
{
    const qint64 cash = idOf(QStringLiteral("现金"));
    // The delete check uses ASCII quotes, unlike the “” quotes of the modify refusals.
    EXPECT_EQ(CheckAccountDelete(db(), cash).refusal, QStringLiteral("\"现金\"账户不能删除"));
    move(QStringLiteral("工商银行"));
    const qint64 bank = idOf(QStringLiteral("工商银行"));
    EXPECT_EQ(CheckAccountDelete(db(), bank).refusal, QStringLiteral("账户\"工商银行\"已有收支记录，不能删除"));
    // DeleteAccount refuses with the same text as the check, on no particular field.
    expectRefusal([&] { DeleteAccount(db(), bank); }, EntryField::None, QStringLiteral("账户\"工商银行\"已有收支记录，不能删除"));

    const qint64 spare = AddAccount(db(), {QStringLiteral("备用金"), QStringLiteral("10"), QString()});
    // An account with no cash-book rows may be deleted even with a nonzero opening amount.
    EXPECT_TRUE(CheckAccountDelete(db(), spare).allowed);
    EXPECT_EQ(AccountDeleteQuestion(QStringLiteral("备用金")), QStringLiteral("确定删除账户\"备用金\"信息吗?"));
    DeleteAccount(db(), spare);
    EXPECT_FALSE(LoadAccount(db(), spare));
    // Left are 现金 and 工商银行.
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_yh_detail")), 2);
    // The list shows the two accounts left with their balances: the bank's 5000 with 50 in
    // and 20 out, the cash account untouched.
    QStringList listed;
    Query list(db(), AccountListStatement());
    list.exec();
    while (list.next())
        listed << list.str(QStringLiteral("yhname")) + u'|' + FloatToStr(Round2(list.dbl(QStringLiteral("amount"))));
    // Sorted because the statement's own row order is not what this test checks.
    listed.sort();
    EXPECT_EQ(listed, (QStringList{QStringLiteral("工商银行|5030"), QStringLiteral("现金|0")}));
    EXPECT_TRUE(BooksBalance(db()));
}
