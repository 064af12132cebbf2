// The money operations shared by postings, open-bill settlement and vouchers.
#include "core/documents/purchase_return.h"
#include "core/posting/money.h"
#include "core/shell/keys.h"
#include "../documents/posting_fixture.h"

#include <vector>

using namespace syt;
using namespace syt::posting;
using namespace syt::test;

namespace {

struct BillFigures {
    double yjs, wjs;
};

BillFigures header(Db& db, qint64 bseqid)
{
    Query q(db, QStringLiteral("select yjs, wjs from t_bill_header where bseqid=:b"));
    q.bind(QStringLiteral(":b"), bseqid).exec();
    EXPECT_TRUE(q.next());
    return {q.dbl(QStringLiteral("yjs")), q.dbl(QStringLiteral("wjs"))};
}

}  // namespace

class MoneyTest : public PostingTest {
protected:
    // A purchase return of 100.00 posted unpaid: its open bill has wjs -100.
    qint64 unpaidReturn()
    {
        line(posting::WorkTable::BuyTh, goodsA, 4, 25);
        const qint64 b = documents::PostPurchaseReturn(db(), entry());
        return db().scalar(QStringLiteral("select ID from t_yfjs_detail where bseqid=:b"), {{QStringLiteral(":b"), b}}).toLongLong();
    }
    // The payables settlement of a return bill: the bill, its header and the partner move,
    // then the ledger row, the cash-book row "收入"/"收退货款" and the account, then the bill
    // leaves the list when its rest reads 0.00.
    OpenBill settle(qint64 id, double typed)
    {
        const Money a = Money::Shown(typed);
        Transaction t(db());
        const OpenBill after = SettleOpenBill(db(), Side::Payable, id, a);
        const int serial = NextSettleSeq(db());
        SettlementRow js;
        js.jslx = QStringLiteral("应付");
        js.ywlx = after.ywlx;
        js.bseqid = after.bseqid;
        js.companyid = after.companyid;
        js.companyinfo = after.companyinfo;
        js.amount = after.amount;
        js.jsamount = a;
        js.yhje = Money();
        js.yjs = after.yjs;
        js.wjs = after.wjs;
        js.jsbseqid = serial;
        AppendSettlementRow(db(), js);
        CashBookRow cash;
        cash.direction = Direction::In;
        cash.szxm = QStringLiteral("收退货款");
        cash.jsbseqid = serial;
        cash.companyid = after.companyid;
        cash.money = a;
        cash.account = QStringLiteral("工商银行");
        cash.jsfs = QString(QLatin1String(""));
        cash.amount = after.amount;
        cash.bseqid = after.bseqid;
        cash.yhje = Money();
        AppendCashBookRow(db(), cash);
        ApplyAccountMovement(db(), QStringLiteral("工商银行"), a, Direction::In);
        DropSettledOpenBill(db(), Side::Payable, id);
        t.commit();
        return after;
    }
};

// Settling 40 of a return bill of -100: the bill and its header move towards zero, the
// supplier's settled total falls and its open total rises.
TEST_F(MoneyTest, SettlingAReturnBill)
{
    const qint64 id = unpaidReturn();
    const OpenBill after = settle(id, 40);
    EXPECT_EQ(after.amount, Money::FromCents(-10000));
    EXPECT_EQ(after.yjs, Money::FromCents(-4000));
    EXPECT_EQ(after.wjs, Money::FromCents(-6000));
    EXPECT_TRUE(LoadOpenBill(db(), Side::Payable, id).has_value());
    const BillFigures h = header(db(), after.bseqid);
    EXPECT_DOUBLE_EQ(h.yjs, -40);
    EXPECT_DOUBLE_EQ(h.wjs, -60);
    Query p(db(), QStringLiteral("select amountyf, yfyjs, yfwjs from t_company_info"));
    p.exec();
    ASSERT_TRUE(p.next());
    EXPECT_DOUBLE_EQ(p.dbl(QStringLiteral("amountyf")), -100);
    EXPECT_DOUBLE_EQ(p.dbl(QStringLiteral("yfyjs")), -40);
    EXPECT_DOUBLE_EQ(p.dbl(QStringLiteral("yfwjs")), -60);
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("select amount from t_yh_detail where yhname='工商银行'")).toDouble(), 5040);
    // A second settlement clears the bill.
    settle(id, 60);
    EXPECT_FALSE(LoadOpenBill(db(), Side::Payable, id).has_value());
    EXPECT_DOUBLE_EQ(header(db(), after.bseqid).wjs, 0);
    EXPECT_TRUE(BooksBalance(db()));
}

// A bill leaves the open list when nothing of it is open: settled exactly; all but 0.01
// keeps it.
TEST_F(MoneyTest, SettledBillIsDroppedAtZeroCents)
{
    const struct {
        double a;
        bool dropped;
    } cases[] = {{100, true}, {99.99, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a);
        const qint64 id = unpaidReturn();
        settle(id, c.a);
        EXPECT_EQ(LoadOpenBill(db(), Side::Payable, id).has_value(), !c.dropped);
    }
    EXPECT_TRUE(BooksBalance(db()));
}

// A movement naming an account or a partner that does not exist is refused, so the owner
// rolls back instead of booking a cash-book row that no balance carries.
TEST_F(MoneyTest, UnknownAccountOrPartnerIsRefused)
{
    Transaction t(db());
    ApplyAccountMovement(db(), QStringLiteral(" 工商银行 "), Money::Shown(30), Direction::In);
    ApplyAccountMovement(db(), QStringLiteral("工商银行"), Money::Shown(10), Direction::Out);
    try {
        ApplyAccountMovement(db(), QStringLiteral("工商"), Money::Shown(10), Direction::Out);
        ADD_FAILURE();
    } catch (const MoneyError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("账户【工商】不存在，请重新选择账户"));
    }
    const Money one = Money::Shown(1);
    EXPECT_THROW(MovePartnerTotals(db(), 999, Side::Receivable, one, one, Money()), MoneyError);
    EXPECT_THROW(SettleOpenBill(db(), Side::Receivable, 12345, one), MoneyError);
    MovePartnerTotals(db(), supplier, Side::Receivable, Money::Shown(80), Money::Shown(30), Money::Shown(50));
    t.commit();
    Query a(db(), QStringLiteral("select sr, zc, amount from t_yh_detail where yhname='工商银行'"));
    a.exec();
    ASSERT_TRUE(a.next());
    EXPECT_DOUBLE_EQ(a.dbl(QStringLiteral("sr")), 30);
    EXPECT_DOUBLE_EQ(a.dbl(QStringLiteral("zc")), 10);
    EXPECT_DOUBLE_EQ(a.dbl(QStringLiteral("amount")), 5020);
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("select yswjs from t_company_info")).toDouble(), 50);
}

// An account moves by whole cents and holds whole cents, as a partner moved by the same
// money does: 0.10 and 0.20 in, 0.30 out leave 0.00 where the doubles' own sums leave
// 5.6e-17, and 100.00, 18.40 and 0.07 in read back 118.47.
TEST_F(MoneyTest, AnAccountHoldsWholeCentsAsAPartnerDoes)
{
    db().exec(QStringLiteral("insert into t_yh_detail(yhname, qcje, sr, zc, amount) values('零钱', 0, 0, 0, 0)"));
    const auto figures = [&] {
        Query q(db(), QStringLiteral("select qcje, sr, zc, amount from t_yh_detail where yhname='零钱'"));
        q.exec();
        EXPECT_TRUE(q.next());
        return std::vector<double>{q.dbl(QStringLiteral("qcje")), q.dbl(QStringLiteral("sr")), q.dbl(QStringLiteral("zc")),
                                   q.dbl(QStringLiteral("amount"))};
    };
    const auto move = [&](double a, Direction d) {
        Transaction t(db());
        ApplyAccountMovement(db(), QStringLiteral("零钱"), Money::Shown(a), d);
        MovePartnerTotals(db(), supplier, Side::Payable, Money(), (d == Direction::In ? Money::Shown(a) : -Money::Shown(a)), Money());
        t.commit();
    };
    move(0.1, Direction::In);
    move(0.2, Direction::In);
    move(0.3, Direction::Out);
    EXPECT_EQ(figures(), (std::vector<double>{0, 0.3, 0.3, 0}));
    for (const double a : {100.0, 18.4, 0.07})
        move(a, Direction::In);
    EXPECT_EQ(figures(), (std::vector<double>{0, 118.77, 0.3, 118.47}));
    EXPECT_EQ(db().scalar(QStringLiteral("select yfyjs from t_company_info where companyid=:c"), {{QStringLiteral(":c"), supplier}}).toDouble(),
              118.47);
    // Money paid before the books began keeps the balance.
    {
        Transaction t(db());
        ApplyOpeningPayment(db(), QStringLiteral("零钱"), Money::Shown(0.3));
        t.commit();
    }
    EXPECT_EQ(figures(), (std::vector<double>{0.3, 118.77, 0.6, 118.47}));
}

// An earlier release's sums of doubles and a payment typed to half a cent, in an account's
// figures, are brought to whole cents once: its opening, income and spending as the account
// list shows them, its balance as those make it (and what it differed from them by, which a
// hand edit may have left); an account of whole cents is left as it is.
TEST_F(MoneyTest, AnEarlierReleasesRestsInTheAccountsGoToWholeCents)
{
    db().exec(QStringLiteral("update t_yh_detail set qcje=0.30000000000000004, sr=118.46999999999966, zc=2.675, "
                             "amount=116.09499999999966 where yhname='现金'"));
    db().exec(QStringLiteral("insert into t_yh_detail(yhname, qcje, sr, zc, amount) values('零钱', 0, 10.005, 0, 15.005)"));
    const QString bank = QStringLiteral("select amount from t_yh_detail where yhname='工商银行'");
    const double before = db().scalar(bank).toDouble();
    const auto moved = [&] {
        Transaction t(db());
        const int n = AccountsToWholeCents(db());
        t.commit();
        return n;
    };
    EXPECT_EQ(moved(), 2);
    const auto figures = [&](const char* name) {
        Query q(db(), QStringLiteral("select qcje, sr, zc, amount from t_yh_detail where yhname=:n"));
        q.bind(QStringLiteral(":n"), QString::fromUtf8(name)).exec();
        EXPECT_TRUE(q.next());
        return std::vector<double>{q.dbl(QStringLiteral("qcje")), q.dbl(QStringLiteral("sr")), q.dbl(QStringLiteral("zc")),
                                   q.dbl(QStringLiteral("amount"))};
    };
    // 0.30 + 118.47 - 2.68 (2.675 as its list showed it).
    EXPECT_EQ(figures("现金"), (std::vector<double>{0.3, 118.47, 2.68, 116.09}));
    // 10.01, and the 5.00 the balance stood above its parts.
    EXPECT_EQ(figures("零钱"), (std::vector<double>{0, 10.01, 0, 15.01}));
    EXPECT_EQ(db().scalar(bank).toDouble(), before);
    EXPECT_EQ(moved(), 0);
}

// Ledger and cash-book rows keep what a movement does not write empty; the cash book puts
// the money into sr/srzh or zc/zczh by direction.
TEST_F(MoneyTest, LedgerAndCashBookRows)
{
    Transaction t(db());
    const int serial = NextSettleSeq(db());
    SettlementRow js;
    js.jslx = QStringLiteral("借入");
    js.ywlx = QStringLiteral("对外借入");
    js.companyid = supplier;
    js.amount = js.jsamount = js.yjs = Money::Shown(500);
    js.jsbseqid = serial;
    AppendSettlementRow(db(), js);
    CashBookRow in;
    in.direction = Direction::In;
    in.szxm = QStringLiteral("账户借入");
    in.jsbseqid = serial;
    in.money = Money::Shown(500);
    in.account = QStringLiteral("工商银行");
    AppendCashBookRow(db(), in);
    t.commit();
    EXPECT_EQ(NextSettleSeq(db()), serial + 1);
    Query q(db(), QStringLiteral("select j.bseqid, j.companyinfo, j.yhje, s.szlb, s.sr, s.srzh, s.zc, s.zczh, s.jsfs, s.bseqid as sb "
                                 "from t_js_detail j join t_sz_detail s on s.jsbseqid=j.jsbseqid"));
    q.exec();
    ASSERT_TRUE(q.next());
    for (const char* empty : {"bseqid", "companyinfo", "yhje", "zc", "zczh", "jsfs", "sb"})
        EXPECT_TRUE(q.isNull(QLatin1String(empty))) << empty;
    EXPECT_EQ(q.str(QStringLiteral("szlb")), QStringLiteral("收入"));
    EXPECT_DOUBLE_EQ(q.dbl(QStringLiteral("sr")), 500);
    EXPECT_EQ(q.str(QStringLiteral("srzh")), QStringLiteral("工商银行"));
}
