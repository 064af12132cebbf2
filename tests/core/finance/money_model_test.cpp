// A seeded run of documents of every kind with partner money, at prices of three decimals and
// paid in part, whole or not at all, then settled at random, typed in part or clicked (the
// list's figure), as a shop would: money stays in whole cents everywhere. No cent is open
// without a bill nor a bill open without a cent (the books check), every row of 应付汇总 and
// 应收汇总 adds up, and 客户结算汇总 says what they say for every partner they list.
#include "core/documents/price_adjustment.h"
#include "core/documents/sales_delivery.h"
#include "core/documents/sales_return.h"
#include "core/reports/finance_reports.h"
#include "core/stock/otherstock.h"
#include "finance_fixture.h"

#include <random>

using namespace syt;
using namespace syt::finance;
using namespace syt::posting;
using namespace syt::reports;
using namespace syt::test;

namespace {

using Post = qint64 (*)(Db&, const DocumentEntry&, const LineProgress&);

struct Kind {
    WorkTable table;
    Post post;
    Side side;
    bool statement;  // listed in 应付汇总 / 应收汇总 (the price adjustment is not)
};

const Kind kKinds[] = {
    {WorkTable::BuyRk, documents::PostPurchaseReceipt, Side::Payable, true},
    {WorkTable::BuyTh, documents::PostPurchaseReturn, Side::Payable, true},
    {WorkTable::YdRk, stock::PostOtherStockIn, Side::Payable, true},
    {WorkTable::YdCk, stock::PostOtherStockOut, Side::Payable, true},
    {WorkTable::BuyTj, documents::PostPriceAdjustment, Side::Payable, false},
    {WorkTable::SaleCk, documents::PostSalesDelivery, Side::Receivable, true},
    {WorkTable::SaleTh, documents::PostSalesReturn, Side::Receivable, true},
};

// 客户结算汇总's side of a partner as the summaries' columns: "name|total|settled|open".
QString PartnerRow(Db& db, qint64 id, Side side)
{
    const bool p = side == Side::Payable;
    Query q(db, CompanyJsDef().statement([] {
                    ReportRequest r;
                    r.trigger = Trigger::Open;
                    return r;
                }())
                    .sql);
    q.exec();
    while (q.next())
        if (q.toInt64(QStringLiteral("companyid")) == id)
            return QStringLiteral("%1|%2|%3|%4")
                .arg(q.str(QStringLiteral("companyinfo")),
                     Fmt2(q.dbl(QLatin1String(p ? "amountyf" : "amountys"))),
                     Fmt2(q.dbl(QLatin1String(p ? "yfyjs" : "ysyjs"))),
                     Fmt2(q.dbl(QLatin1String(p ? "yfwjs" : "yswjs"))));
    return {};
}

}  // namespace

class MoneyModelTest : public FinanceTest {};

TEST_F(MoneyModelTest, ARandomShopKeepsItsMoneyInWholeCents)
{
    std::mt19937 rnd(20261217);
    auto between = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rnd); };
    // A price of three decimals: totals of a fraction of a cent, as tiles priced per piece make.
    auto price = [&] { return between(1, 99999) / 1000.0; };

    receipt(100000, 10, QStringLiteral("1000000"));  // stock to sell and return
    QStringList suppliers, customers;
    QVector<qint64> supplierIds, customerIds;
    for (int i = 0; i < 4; ++i) {
        suppliers << QStringLiteral("供应商%1").arg(i);
        supplierIds << AddPartner(db(), suppliers.last(), QStringLiteral("供应商"));
        customers << QStringLiteral("客户%1").arg(i);
        customerIds << AddPartner(db(), customers.last(), QStringLiteral("客户"));
    }
    // Price adjustments go to a supplier of their own: 应付汇总 does not list them, 客户结算汇总 does.
    const QString adjusted = QStringLiteral("调价厂");
    AddPartner(db(), adjusted, QStringLiteral("供应商"));

    int posted = 0, settled = 0, clicked = 0;
    for (int turn = 0; turn < 160; ++turn) {
        const Kind& k = kKinds[between(0, int(std::size(kKinds)) - 1)];
        double total = 0;
        for (int n = between(1, 3); n > 0; --n) {
            const double qty = between(1, 40) / (between(0, 1) ? 1.0 : 4.0);
            if (k.table == WorkTable::BuyTj) {
                const double diff = (between(0, 1) ? 1 : -1) * price() / 10;
                ASSERT_FALSE(documents::AddAdjustmentLine(db(), {QString::number(goodsA), kStoreOne, QString::number(qty),
                                                                 QString::number(diff)}));
                total += Round6(qty * diff);
            } else {
                const double p = price();
                line(k.table, goodsA, qty, p, kStoreOne);
                total += Round6(qty * p);
            }
        }
        // Nothing, part, the footer's figure, or the footer's less a discount.
        const qint64 owed = Cents(std::fabs(total));
        const int pay = between(0, 3);
        const qint64 discount = pay == 3 ? between(0, int(owed / 10)) : 0;
        const qint64 paid = pay == 0 ? 0 : pay == 1 ? between(0, int(owed)) : owed - discount;
        DocumentEntry e = entry(Fmt2(paid / 100.0), Fmt2(discount / 100.0), between(0, 1) ? QString() : QStringLiteral("工商银行"));
        e.partner = k.table == WorkTable::BuyTj ? adjusted
                    : k.side == Side::Payable  ? suppliers[between(0, 3)]
                                               : customers[between(0, 3)];
        ASSERT_GT(k.post(db(), e, {}), 0) << turn;
        ++posted;

        // Now and then a settlement of an open bill of either side: the list's figure as a click
        // puts it, or a part typed to the cent.
        if (between(0, 2) != 0)
            continue;
        const Side side = between(0, 1) ? Side::Payable : Side::Receivable;
        const QString table = side == Side::Payable ? QStringLiteral("t_yfjs_detail") : QStringLiteral("t_ysjs_detail");
        const QVector<Row> bills = ReadRows(db(), QStringLiteral("select ID, wjs from %1 order by ID").arg(table));
        if (bills.isEmpty())
            continue;
        const Row& bill = bills[between(0, int(bills.size()) - 1)];
        const Money open = Money::Shown(bill.d("wjs")).abs();
        const bool click = between(0, 1) == 0;
        const QString amount = click ? OpenAmountText(Money::Shown(bill.d("wjs")))
                                     : Fmt2(between(1, int(std::max<qint64>(open.cents(), 1))) / 100.0);
        const auto done = SettleBill(db(), settlement(bill.i("ID"), amount, QStringLiteral("工商银行"), side));
        ASSERT_TRUE(done) << turn;
        EXPECT_EQ(done->cleared, click) << turn << " " << amount.toStdString();
        ++settled;
        clicked += click ? 1 : 0;
    }
    EXPECT_EQ(posted, 160);
    EXPECT_GT(settled, 20);
    EXPECT_GT(clicked, 10);
    ASSERT_TRUE(BooksBalance(db()));

    // Each row of the summaries adds up to the cent, and is what 客户结算汇总 says of the partner.
    ReportRequest all;
    all.trigger = Trigger::Open;
    all.open.mode = 1;
    all.period = WholeDays(QDate(2025, 1, 1), QDate(2025, 12, 31));
    for (const auto& [def, side] : {std::pair{&YfHzDef(), Side::Payable}, {&YsHzDef(), Side::Receivable}}) {
        Query q(db(), def->statement(all).sql);
        q.bind(def->statement(all).params).exec();
        int listed = 0;
        while (q.next()) {
            const Money total = Money::FromStored(q.dbl(QStringLiteral("amounthj")));
            const Money paid = Money::FromStored(q.dbl(QStringLiteral("yjshj")));
            const Money open = Money::FromStored(q.dbl(QStringLiteral("wjshj")));
            const QString name = q.str(QStringLiteral("companyinfo"));
            EXPECT_EQ(total - paid, open) << name.toStdString();
            if (name == adjusted)
                continue;
            ++listed;
            EXPECT_EQ(PartnerRow(db(), q.toInt64(QStringLiteral("companyid")), side),
                      QStringLiteral("%1|%2|%3|%4").arg(name, Fmt2(total.value()), Fmt2(paid.value()), Fmt2(open.value())));
        }
        EXPECT_GE(listed, 4);
    }
}
