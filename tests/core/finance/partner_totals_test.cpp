// The partners' totals computed anew from their documents by the first login's named step, a
// few partners a slice, while a till posts between the slices: every partner ends with the
// totals of its documents, the same figures the whole recompute in one transaction writes.
#include "core/documents/sales_delivery.h"
#include "core/documents/sales_return.h"
#include "core/finance/partner_totals.h"
#include "core/finance/vouchers.h"
#include "core/login/migrations.h"
#include "core/util/scopedhook.h"
#include "finance_fixture.h"

using namespace syt;
using namespace syt::finance;
using namespace syt::test;

namespace {

const QDateTime kNow(QDate(2025, 3, 2), QTime(9, 30));

class PartnerTotalsTest : public FinanceTest {
protected:
    qint64 post(posting::WorkTable table, double qty, double price, const QString& partner,
                qint64 (*posting)(Db&, const posting::DocumentEntry&, const posting::LineProgress&),
                const QString& settled = QStringLiteral("0"))
    {
        line(table, goodsA, qty, price, QStringLiteral("一号仓"));
        posting::DocumentEntry e = entry(settled);
        e.partner = partner;
        return posting(db(), e, {});
    }
    // The six totals of each partner made here, in the order of their key, to the last bit.
    QStringList totals()
    {
        QStringList out;
        Query q(db(), QStringLiteral("select companyinfo, amountyf, yfyjs, yfwjs, amountys, ysyjs, yswjs from t_company_info "
                                     "where companyid in (:a, :b, :c, :d, :e) order by companyid"));
        q.bind(QStringLiteral(":a"), supplier).bind(QStringLiteral(":b"), east).bind(QStringLiteral(":c"), west);
        q.bind(QStringLiteral(":d"), north).bind(QStringLiteral(":e"), idle).exec();
        while (q.next()) {
            QStringList row{q.str(QStringLiteral("companyinfo"))};
            for (const char* c : {"amountyf", "yfyjs", "yfwjs", "amountys", "ysyjs", "yswjs"})
                row << QString::number(q.dbl(QLatin1String(c)), 'g', 17);
            out << row.join(u'|');
        }
        return out;
    }
    // Totals that an earlier build left wrong on every partner made here.
    void spoil()
    {
        for (const qint64 id : {supplier, east, west, north, idle})
            db().exec(QStringLiteral("update t_company_info set amountyf=1, yfyjs=2, yfwjs=3, amountys=4, ysyjs=5, yswjs=6 "
                                     "where companyid=:id"),
                      {{QStringLiteral(":id"), id}});
    }
    // The partners of the step's tests: 华南: 100 with 30 paid, a return of 20 unpaid. 东方: 60
    // paid in full. 西城: 15 unpaid, a return of 5 paid back. 北方, 空闲: nothing yet.
    void partnersWithDocuments()
    {
        east = AddPartner(db(), QStringLiteral("东方建材"), QStringLiteral("客户"));
        west = AddPartner(db(), QStringLiteral("西城装饰"), QStringLiteral("客户"));
        north = AddPartner(db(), QStringLiteral("北方石材"));
        idle = AddPartner(db(), QStringLiteral("空闲单位"));
        receipt(10, 10, QStringLiteral("30"));
        purchaseReturn(2, 10);
        post(posting::WorkTable::SaleCk, 3, 20, QStringLiteral("东方建材"), documents::PostSalesDelivery, QStringLiteral("60"));
        post(posting::WorkTable::SaleCk, 1, 15, QStringLiteral("西城装饰"), documents::PostSalesDelivery);
        post(posting::WorkTable::SaleTh, 1, 5, QStringLiteral("西城装饰"), documents::PostSalesReturn, QStringLiteral("5"));
    }
    qint64 east = 0, west = 0, north = 0, idle = 0;
};

}  // namespace

TEST_F(PartnerTotalsTest, RecomputedInSlicesAsInOneGoWhileATillPosts)
{
    partnersWithDocuments();
    // 北方: a loan of 500.
    VoucherEntry loan;
    loan.kind = VoucherKind::Borrow;
    loan.partner = QStringLiteral("北方石材");
    loan.handler = QStringLiteral("张三");
    loan.account = QStringLiteral("工商银行");
    loan.amount = QStringLiteral("500");
    PostVoucher(db(), loan);
    spoil();

    // The step as a first login runs it, two headers a slice: 华南, then 东方, then 西城 with the
    // partners after it. After the first slice the till posts to 华南, recomputed already, and
    // to 西城, not yet.
    db().exec(QStringLiteral("delete from t_migration where name=:n"), {{QStringLiteral(":n"), migration::kPartnerTotals}});
    const ScopedHook<int> twoHeaders(&SetPartnerTotalsSliceRows, 2);
    QVector<Migration> steps;
    for (const Migration& m : Migrations(1, kNow))
        if (m.name == migration::kPartnerTotals)
            steps << m;
    QStringList told;
    const MigrationRun r = RunMigrations(db(), 1, kNow, steps, [&](const QString& text) {
        told << text;
        if (told.size() == 2) {
            receipt(5, 10);
            post(posting::WorkTable::SaleCk, 2, 15, QStringLiteral("西城装饰"), documents::PostSalesDelivery);
        }
    });
    ASSERT_TRUE(r.failed.isEmpty()) << qPrintable(r.failed);
    EXPECT_EQ(r.applied, QStringList{migration::kPartnerTotals});
    EXPECT_EQ(r.notes, QStringList{QStringLiteral("往来单位余额按单据重算：5个单位有变动")});
    EXPECT_EQ(told, (QStringList{"正在整理数据…（按单据重算往来余额）", "正在整理数据…（按单据重算往来余额 33%）",
                                 "正在整理数据…（按单据重算往来余额 66%）"}));

    // amountyf, yfyjs, yfwjs, amountys, ysyjs, yswjs; 华南 with the receipt of 50 unpaid, 西城
    // with the delivery of 30.
    const QStringList expected = {"华南陶瓷厂|130|30|100|0|0|0", "东方建材|0|0|0|60|60|0", "西城装饰|0|0|0|40|-5|45",
                                  "北方石材|500|500|0|0|0|0", "空闲单位|0|0|0|0|0|0"};
    const QStringList sliced = totals();
    EXPECT_EQ(sliced, expected);
    EXPECT_TRUE(BooksBalance(db()));

    spoil();
    {
        Transaction t(db());
        EXPECT_EQ(RecomputePartnerTotals(db()), 5);
        t.commit();
    }
    EXPECT_EQ(totals(), sliced);
}

TEST_F(PartnerTotalsTest, APartnerTooBigForASliceIsReadInAViewAndKeepsWhatPostedSince)
{
    // 华南: 100 with 30 paid, a return of 20 unpaid: 80 | 30 | 50 by its books.
    receipt(10, 10, QStringLiteral("30"));
    purchaseReturn(2, 10);
    spoil();
    const PartnerSnapshot view = TakePartnerSnapshot(db(), supplier);
    ASSERT_TRUE(view.found);
    EXPECT_EQ(view.books.payable, Money::FromCents(8000));
    EXPECT_EQ(view.books.payableSettled, Money::FromCents(3000));
    EXPECT_EQ(view.books.payableOpen, Money::FromCents(5000));
    EXPECT_EQ(view.stored.payable, Money::FromCents(100));
    // A receipt of 50 unpaid after the view moves the stored totals as it moves the books:
    // amountyf and yfwjs keep its 50, yfyjs takes the books' figure.
    receipt(5, 10);
    {
        Transaction t(db());
        EXPECT_TRUE(ApplyPartnerSnapshot(db(), view));
        t.commit();
    }
    EXPECT_EQ(totals().first(), QStringLiteral("华南陶瓷厂|130|30|100|0|0|0"));
    // Applied again with nothing moved since, it changes nothing.
    const PartnerSnapshot again = TakePartnerSnapshot(db(), supplier);
    Transaction t(db());
    EXPECT_FALSE(ApplyPartnerSnapshot(db(), again));
    t.commit();
    EXPECT_TRUE(BooksBalance(db()));
}

TEST_F(PartnerTotalsTest, TheStepWithPartnersTooBigForASliceComesToTheirBooks)
{
    partnersWithDocuments();
    spoil();

    // One header a slice: 华南 and 西城, two each, are read in a view of their own; a till
    // posts to 西城 after the first slice, before its view.
    db().exec(QStringLiteral("delete from t_migration where name=:n"), {{QStringLiteral(":n"), migration::kPartnerTotals}});
    const ScopedHook<int> oneHeader(&SetPartnerTotalsSliceRows, 1);
    QVector<Migration> steps;
    for (const Migration& m : Migrations(1, kNow))
        if (m.name == migration::kPartnerTotals)
            steps << m;
    int slices = 0;
    const MigrationRun r = RunMigrations(db(), 1, kNow, steps, [&](const QString&) {
        if (++slices == 2)
            post(posting::WorkTable::SaleCk, 2, 15, QStringLiteral("西城装饰"), documents::PostSalesDelivery);
    });
    ASSERT_TRUE(r.failed.isEmpty()) << qPrintable(r.failed);
    EXPECT_EQ(r.notes, QStringList{QStringLiteral("往来单位余额按单据重算：5个单位有变动")});
    EXPECT_EQ(totals(), (QStringList{"华南陶瓷厂|80|30|50|0|0|0", "东方建材|0|0|0|60|60|0", "西城装饰|0|0|0|40|-5|45",
                                     "北方石材|0|0|0|0|0|0", "空闲单位|0|0|0|0|0|0"}));
    EXPECT_TRUE(BooksBalance(db()));
}
