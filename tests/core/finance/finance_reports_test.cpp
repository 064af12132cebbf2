// The finance reports' statements over a month of purchases, returns, a price adjustment,
// settlements and vouchers whose figures are worked out by hand; payables summary and
// detail agree for every partner.
#include "core/documents/purchase_return.h"
#include "core/documents/sales_delivery.h"
#include "core/documents/sales_return.h"
#include "core/finance/vouchers.h"
#include "core/login/kepttotals.h"
#include "core/login/migrations.h"
#include "core/login/upgrade.h"
#include "core/reports/finance_reports.h"
#include "finance_fixture.h"
#include "support/old_shop.h"
#include "support/report_rows.h"

using namespace syt;
using namespace syt::finance;
using namespace syt::posting;
using namespace syt::reports;
using namespace syt::test;

namespace {

// The rows sorted: the statement's own order is not what these tests hold.
QStringList Rows(Db& db, const ReportStatement& st, const QStringList& fields)
{
    QStringList out = ReportRows(db, st, fields);
    out.sort();
    return out;
}

// What the grid shows of each row: caption=text for every column of the definition, the
// texts formatted as the grid formats them.
QStringList Cells(Db& db, const ReportDef& def, const ReportStatement& st)
{
    Query q(db, st.sql);
    q.bind(st.params).exec();
    QStringList out;
    while (q.next()) {
        QStringList cells;
        for (const ReportColumn& c : def.columns) {
            const QVariant v = q.value(c.field);
            QString text = v.isNull() ? QString() : v.toString();
            if (c.format == QLatin1String("0.00"))
                text = FormatFloat(c.format, v.toDouble());
            else if (c.format == QLatin1String("yyyy-MM-dd") || c.field == QLatin1String("fsrq"))
                text = text.left(10);
            cells << c.caption + u'=' + text;
        }
        out << cells.join(u'|');
    }
    return out;
}

Period March()
{
    return WholeDays(QDate(2025, 3, 1), QDate(2025, 3, 31));
}

ReportRequest Open(int mode, const QVariant& key = {}, const Period& p = March())
{
    ReportRequest r;
    r.trigger = Trigger::Open;
    r.open.mode = mode;
    r.open.key = key;
    r.period = p;
    return r;
}

ReportRequest Search(int key, MatchMode match, const QString& text, const Period& p = March())
{
    ReportRequest r;
    r.trigger = Trigger::Query;
    r.period = p;
    r.search = {key, match, text};
    return r;
}

// The partners' buckets built as the login builds them, its step recorded; slice runs each
// slice of the step in a transaction of its own, between runs the test may post or settle.
Migration LedgerStep()
{
    for (const Migration& m : Migrations(1, QDateTime(QDate(2026, 6, 20), QTime(9, 0))))
        if (m.name == migration::kLedgerSums)
            return m;
    return {};
}

void BuildLedgerSums(Db& db)
{
    const MigrationRun r = RunMigrations(db, 1, QDateTime(QDate(2026, 6, 20), QTime(9, 0)), {LedgerStep()});
    ASSERT_TRUE(r.failed.isEmpty());
    ASSERT_TRUE(MigrationApplied(db, migration::kLedgerSums));
}

}  // namespace

class FinanceReportsTest : public FinanceTest {
protected:
    void SetUp() override
    {
        FinanceTest::SetUp();
        east = AddPartner(db(), QStringLiteral("东方建材"), QStringLiteral("客户"));
        db().exec(QStringLiteral("update t_company_info set sf='广东', khh='工商银行' where companyid=:a"),
                  {{QStringLiteral(":a"), supplier}});
        // 2025-03-01: R1 100 unpaid (华南), R2 100 with 30 paid by bank (东方), T1 return of
        // 100 unpaid (华南), an adjustment of -30 (华南).
        r1 = receipt(10, 10);
        r2 = receipt(5, 20, QStringLiteral("30"), QStringLiteral("工商银行"), QStringLiteral("东方建材"));
        t1 = purchaseReturn(4, 25);
        adjustment = priceAdjustment(10, -3);
        // Settlements: R1 40 on the 5th and 60 on the 10th, T1 40 in cash on the 5th.
        auto settle = [&](qint64 bseqid, const QString& a, const QString& account, const QDate& day) {
            SettlementEntry e = settlement(billOf(bseqid), a, account);
            e.date = day;
            ASSERT_TRUE(SettleBill(db(), e));
        };
        settle(r1, QStringLiteral("40"), QStringLiteral("工商银行"), QDate(2025, 3, 5));
        settle(t1, QStringLiteral("40"), QStringLiteral("现金"), QDate(2025, 3, 5));
        settle(r1, QStringLiteral("60"), QStringLiteral("工商银行"), QDate(2025, 3, 10));
        // Vouchers: a deposit of 200, other income 15 from 东方, a loan of 500 from 华南 and
        // 100 paid back.
        auto voucher = [&](VoucherKind kind, const QString& partner, const QString& a, const QString& account,
                           const QDate& day) {
            VoucherEntry e;
            e.kind = kind;
            e.partner = partner;
            e.handler = QStringLiteral("张三");
            e.account = account;
            e.amount = a;
            e.date = day;
            PostVoucher(db(), e);
        };
        voucher(VoucherKind::Deposit, QString(), QStringLiteral("200"), QStringLiteral("工商银行"), QDate(2025, 3, 6));
        voucher(VoucherKind::OtherIncome, QStringLiteral("东方建材"), QStringLiteral("15"), QStringLiteral("现金"),
                QDate(2025, 3, 6));
        voucher(VoucherKind::Borrow, QStringLiteral("华南陶瓷厂"), QStringLiteral("500"), QStringLiteral("工商银行"),
                QDate(2025, 3, 7));
        voucher(VoucherKind::Repay, QStringLiteral("华南陶瓷厂"), QStringLiteral("100"), QStringLiteral("工商银行"),
                QDate(2025, 3, 8));
        ASSERT_TRUE(BooksBalance(db()));
    }

    qint64 east = 0;
    qint64 r1 = 0, r2 = 0, t1 = 0, adjustment = 0;
};

TEST_F(FinanceReportsTest, CashBookByOpenModeAndSearch)
{
    const ReportDef& def = SzDetailDef();
    const QStringList f = {"szlb", "szxm", "companyinfo", "sr", "srzh", "zc", "zczh"};
    // Menu: the period's rows. The 5th holds two settlements.
    EXPECT_EQ(Rows(db(), def.statement(Open(1, {}, WholeDays(QDate(2025, 3, 5), QDate(2025, 3, 5)))), f),
              (QStringList{"支出|支付货款|华南陶瓷厂|-|-|40|工商银行", "收入|收退货款|华南陶瓷厂|40|现金|-|-"}));
    // One account, every date.
    EXPECT_EQ(Rows(db(), def.statement(Open(2, QStringLiteral("现金"), WholeDays(QDate(2030, 1, 1), QDate(2030, 1, 1)))),
                   {"szxm", "sr"}),
              (QStringList{"其它收入|15", "收退货款|40"}));
    // The deposit voucher: the pseudo partner's rows.
    EXPECT_EQ(Rows(db(), def.statement(Open(3)), {"szxm", "companyinfo", "sr"}), (QStringList{"账户存入|账户往来|200"}));
    // Borrowing: the partner's loan rows only; other income: only its income rows.
    EXPECT_EQ(Rows(db(), def.statement(Open(4, QStringLiteral(" 华南陶瓷厂 "))), {"szxm", "sr", "zc"}),
              (QStringList{"账户借入|500|-", "账户还款|-|100"}));
    EXPECT_EQ(Rows(db(), def.statement(Open(6, QStringLiteral("东方建材"))), {"szxm", "sr"}), (QStringList{"其它收入|15"}));
    EXPECT_TRUE(Rows(db(), def.statement(Open(7, QStringLiteral("东方建材"))), {"szxm"}).isEmpty());
    EXPECT_TRUE(Rows(db(), def.statement(Open(5, QStringLiteral("华南陶瓷厂"))), {"szxm"}).isEmpty());

    // 查询: the period and the search, the open mode's narrowing gone.
    EXPECT_EQ(Rows(db(), def.statement(Search(1, MatchMode::Exact, QStringLiteral("东方建材"))), {"szxm"}),
              (QStringList{"其它收入", "支付货款"}));
    EXPECT_EQ(Rows(db(), def.statement(Search(0, MatchMode::Fuzzy, QStringLiteral("zhw"))), {"szxm"}),
              (QStringList{"账户存入"}));
    const QString eastCode = QString::number(east);
    EXPECT_EQ(Rows(db(), def.statement(Search(2, MatchMode::Exact, eastCode)), {"szxm"}).size(), 2);
    // The code key with an empty text: fuzzy lists the whole period, exact nothing.
    EXPECT_EQ(Rows(db(), def.statement(Search(2, MatchMode::Fuzzy, QString())), {"szxm"}).size(), 8);
    EXPECT_TRUE(Rows(db(), def.statement(Search(2, MatchMode::Exact, QString())), {"szxm"}).isEmpty());
    EXPECT_THROW(def.statement(Search(2, MatchMode::Exact, QStringLiteral("12a"))), ReportInputError);

    // Grouped into money in and out with the sums of both: the rows of the month fall into
    // the groups 收入 (settlement of T1 40, other income 15, the deposit 200, the loan 500)
    // and 支出 (R2's 30 paid, R1's 40 and 60, the repayment 100).
    QMap<QString, QStringList> groups;
    {
        const ReportStatement st = def.statement(Open(1));
        Query q(db(), st.sql);
        q.bind(st.params).exec();
        QMap<QString, QVector<double>> sums;
        while (q.next()) {
            QVector<double>& g = sums[q.str(def.grouping.field)];
            g.resize(def.grouping.sums.size());
            for (int i = 0; i < def.grouping.sums.size(); ++i)
                g[i] += q.dbl(def.grouping.sums[i].field);
        }
        for (auto it = sums.cbegin(); it != sums.cend(); ++it)
            for (double v : *it)
                groups[it.key()] << FloatToStr(v);
    }
    EXPECT_EQ(def.grouping.caption, QStringLiteral("收支类别"));
    EXPECT_EQ(groups, (QMap<QString, QStringList>{{QStringLiteral("收入"), {"755", "0"}},
                                                  {QStringLiteral("支出"), {"0", "230"}}}));
}

TEST_F(FinanceReportsTest, PayablesSummaryAndDetailAgreeForEveryPartner)
{
    const QStringList hz = Rows(db(), YfHzDef().statement(Open(1)), {"companyinfo", "amounthj", "yjshj", "wjshj", "yhhj"});
    // 华南: R1 100 settled in full, T1 -100 with 40 received back; the adjustment is not
    // summed. 东方: R2 100 with 30 paid.
    EXPECT_EQ(hz, (QStringList{"东方建材|100|30|70|0", "华南陶瓷厂|0|60|-60|0"}));
    // The receivables summary has no purchase rows.
    EXPECT_TRUE(Rows(db(), YsHzDef().statement(Open(1)), {"companyinfo"}).isEmpty());

    // For each partner the settled total of the summary is what the detail's rows of the
    // summed kinds settled (returns the other way), and what each bill's last row shows.
    Query partners(db(), YfHzDef().statement(Open(1)).sql);
    partners.bind(YfHzDef().statement(Open(1)).params).exec();
    int seen = 0;
    while (partners.next()) {
        ++seen;
        const qint64 id = partners.toInt64(QStringLiteral("companyid"));
        const ReportStatement st = YfDetailDef().statement(Open(int(PayableDetailMode::FromSummary), id));
        Query q(db(), st.sql + QStringLiteral(" order by jsbseqid"));
        q.bind(st.params).exec();
        double settled = 0;
        QMap<qint64, double> lastYjs;
        while (q.next()) {
            const QString kind = q.str(QStringLiteral("ywlx"));
            if (kind == QLatin1String("购进调价") || kind == QLatin1String("调价收入"))
                continue;
            const bool back = kind == QStringLiteral("购进退货") || kind == QStringLiteral("异动出库");
            settled += (back ? -1 : 1) * (q.dbl(QStringLiteral("jsamount")) + q.dbl(QStringLiteral("yhje")));
            lastYjs[q.toInt64(QStringLiteral("bseqid"))] = q.dbl(QStringLiteral("yjs"));
        }
        double last = 0;
        for (double v : lastYjs)
            last += v;
        EXPECT_NEAR(partners.dbl(QStringLiteral("yjshj")), settled, 1e-9) << id;
        EXPECT_NEAR(partners.dbl(QStringLiteral("yjshj")), last, 1e-9) << id;
        EXPECT_NEAR(partners.dbl(QStringLiteral("wjshj")),
                    partners.dbl(QStringLiteral("amounthj")) - partners.dbl(QStringLiteral("yjshj")), 1e-9)
            << id;
    }
    EXPECT_EQ(seen, 2);
}

// Three documents of 5,295.01, 807.926 and -6,791.431: what is owed on each is its total as
// its slip shows it, 5,295.01, 807.93 and -6,791.43, so the partner owes -688.49 (their exact
// sum, -688.495, would show -688.50). Each summary lists its partners in the order of their
// key, not of their names or of the server's grouping, on either engine.
TEST_F(FinanceReportsTest, SummariesAddToTheCentAndListPartnersByKey)
{
    using Post = qint64 (*)(Db&, const posting::DocumentEntry&, const posting::LineProgress&);
    const QDate april(2025, 4, 2);
    auto post = [&](posting::WorkTable table, double qty, double price, const QString& partner, Post posting,
                    const QString& settled = QStringLiteral("0")) {
        line(table, goodsA, qty, price, QStringLiteral("一号仓"));
        posting::DocumentEntry e = entry(settled);
        e.partner = partner;
        e.date = april;
        ASSERT_GT(posting(db(), e, {}), 0) << partner.toStdString();
    };
    // Keys in the order made, names in another: 西 > 南 > 东 as text.
    const QStringList suppliers = {QStringLiteral("西城供应"), QStringLiteral("南城供应"), QStringLiteral("东城供应")};
    const QStringList customers = {QStringLiteral("西城装饰"), QStringLiteral("南城装饰"), QStringLiteral("东城装饰")};
    QVector<qint64> supplierIds, customerIds;
    for (const QString& n : suppliers)
        supplierIds << AddPartner(db(), n, QStringLiteral("供应商"));
    for (const QString& n : customers)
        customerIds << AddPartner(db(), n, QStringLiteral("客户"));
    for (int i : {2, 0, 1}) {
        post(posting::WorkTable::BuyRk, 1, 5295.01, suppliers[i], documents::PostPurchaseReceipt);
        post(posting::WorkTable::SaleCk, 1, 5295.01, customers[i], documents::PostSalesDelivery);
    }
    post(posting::WorkTable::BuyRk, 2, 403.963, suppliers[0], documents::PostPurchaseReceipt);
    post(posting::WorkTable::BuyTh, 1, 6791.431, suppliers[0], documents::PostPurchaseReturn);
    post(posting::WorkTable::SaleCk, 2, 403.963, customers[0], documents::PostSalesDelivery);
    post(posting::WorkTable::SaleTh, 1, 6791.431, customers[0], documents::PostSalesReturn);
    post(posting::WorkTable::BuyRk, 1, 0.5, suppliers[1], documents::PostPurchaseReceipt, QStringLiteral("0.5"));

    const Period p = WholeDays(april, april);
    const auto row = [](qint64 id, const QString& name, const char* figures) {
        return QStringLiteral("代号=%1|往来单位=%2|%3").arg(id).arg(name, QString::fromUtf8(figures));
    };
    EXPECT_EQ(Cells(db(), YfHzDef(), YfHzDef().statement(Open(1, {}, p))),
              (QStringList{row(supplierIds[0], suppliers[0], "票据金额=-688.49|已结算=0.00|未结算=-688.49|优惠金额=0.00"),
                           row(supplierIds[1], suppliers[1], "票据金额=5295.51|已结算=0.50|未结算=5295.01|优惠金额=0.00"),
                           row(supplierIds[2], suppliers[2], "票据金额=5295.01|已结算=0.00|未结算=5295.01|优惠金额=0.00")}));
    EXPECT_EQ(Cells(db(), YsHzDef(), YsHzDef().statement(Open(1, {}, p))),
              (QStringList{row(customerIds[0], customers[0], "票据金额=-688.49|已结算=0.00|未结算=-688.49|优惠金额=0.00"),
                           row(customerIds[1], customers[1], "票据金额=5295.01|已结算=0.00|未结算=5295.01|优惠金额=0.00"),
                           row(customerIds[2], customers[2], "票据金额=5295.01|已结算=0.00|未结算=5295.01|优惠金额=0.00")}));
    EXPECT_TRUE(BooksBalance(db()));

    // The same sums over the whole of April from the partners' buckets.
    BuildLedgerSums(db());
    const Period april2025 = WholeDays(QDate(2025, 4, 1), QDate(2025, 4, 30));
    EXPECT_EQ(Cells(db(), YfHzDef(), YfHzDef().statement(Open(1, {}, april2025))),
              (QStringList{row(supplierIds[0], suppliers[0], "票据金额=-688.49|已结算=0.00|未结算=-688.49|优惠金额=0.00"),
                           row(supplierIds[1], suppliers[1], "票据金额=5295.51|已结算=0.50|未结算=5295.01|优惠金额=0.00"),
                           row(supplierIds[2], suppliers[2], "票据金额=5295.01|已结算=0.00|未结算=5295.01|优惠金额=0.00")}));
    EXPECT_EQ(Cells(db(), YsHzDef(), YsHzDef().statement(Open(1, {}, april2025))).value(0),
              row(customerIds[0], customers[0], "票据金额=-688.49|已结算=0.00|未结算=-688.49|优惠金额=0.00"));
}

// A document owes its total as the footer shows it (3 x 1.215 is 3.645, shown 3.65): paid
// that, nothing is open on its header, no open bill, no cent in 应付汇总. Paid a cent less,
// it stays open by that cent, with a bill of that cent.
TEST_F(FinanceReportsTest, ATotalPaidAsShownIsSettledInFull)
{
    const QDate april(2025, 4, 2);
    const auto post = [&](posting::WorkTable table, double qty, double price, const QString& partner, const char* settled) {
        line(table, goodsA, qty, price, QStringLiteral("一号仓"));
        posting::DocumentEntry e = entry(QString::fromLatin1(settled), QStringLiteral("0"), QStringLiteral("现金"));
        e.partner = partner;
        e.date = april;
        const qint64 b = table == posting::WorkTable::BuyRk ? documents::PostPurchaseReceipt(db(), e, {})
                                                            : documents::PostPurchaseReturn(db(), e, {});
        EXPECT_GT(b, 0) << partner.toStdString();
        return b;
    };
    const qint64 jia = AddPartner(db(), QStringLiteral("甲厂"), QStringLiteral("供应商"));
    const qint64 yi = AddPartner(db(), QStringLiteral("乙厂"), QStringLiteral("供应商"));
    const qint64 bing = AddPartner(db(), QStringLiteral("丙厂"), QStringLiteral("供应商"));
    const qint64 returned = post(posting::WorkTable::BuyTh, 1, 487.645, QStringLiteral("甲厂"), "487.65");
    const qint64 received = post(posting::WorkTable::BuyRk, 3, 1.215, QStringLiteral("乙厂"), "3.65");
    const qint64 short1 = post(posting::WorkTable::BuyRk, 3, 1.215, QStringLiteral("丙厂"), "3.64");

    const auto open = [&](qint64 b) {
        return db().scalar(QStringLiteral("select wjs from t_bill_header where bseqid=:b"), {{QStringLiteral(":b"), b}}).toDouble();
    };
    EXPECT_EQ(open(returned), 0.0);
    EXPECT_EQ(open(received), 0.0);
    EXPECT_EQ(open(short1), 0.01);
    EXPECT_EQ(ReportRows(db(), {QStringLiteral("select bseqid, amount, yjs, wjs from t_yfjs_detail where bseqid in (:a, :b, :c)"),
                                {{QStringLiteral(":a"), returned}, {QStringLiteral(":b"), received}, {QStringLiteral(":c"), short1}}},
                         {"bseqid", "amount", "yjs", "wjs"}),
              QStringList{QStringLiteral("%1|3.65|3.64|0.01").arg(short1)});

    const auto row = [](qint64 id, const QString& name, const char* figures) {
        return QStringLiteral("代号=%1|往来单位=%2|%3").arg(id).arg(name, QString::fromUtf8(figures));
    };
    const QStringList expected = {row(jia, QStringLiteral("甲厂"), "票据金额=-487.65|已结算=-487.65|未结算=0.00|优惠金额=0.00"),
                                  row(yi, QStringLiteral("乙厂"), "票据金额=3.65|已结算=3.65|未结算=0.00|优惠金额=0.00"),
                                  row(bing, QStringLiteral("丙厂"), "票据金额=3.65|已结算=3.64|未结算=0.01|优惠金额=0.00")};
    EXPECT_EQ(Cells(db(), YfHzDef(), YfHzDef().statement(Open(1, {}, WholeDays(april, april)))), expected);
    BuildLedgerSums(db());
    EXPECT_EQ(Cells(db(), YfHzDef(), YfHzDef().statement(Open(1, {}, WholeDays(QDate(2025, 4, 1), QDate(2025, 4, 30))))),
              expected);
    EXPECT_TRUE(BooksBalance(db()));
}

// What a partner owes and has paid, case by case in whole cents, every figure by hand: the
// open bill (in the list or not, and what it shows), the partner's row of 应付汇总, its rows
// of 应付明细 (票据金额|结算金额|已结算|未结算), its row of 客户结算汇总 (应付金额|已结算|未结算),
// and what the money account moved. Every payment is from 农业银行.
TEST_F(FinanceReportsTest, EveryPartnerFigureComesFromTheSameCents)
{
    const QDate april(2025, 4, 2);
    AddAccount(db(), QStringLiteral("农业银行"), 0);
    struct Doc {
        posting::WorkTable table;
        double qty, price;
        const char* paid;
        std::vector<const char*> settlements;  // "click": the figure the list shows
    };
    struct Case {
        const char* partner;
        std::vector<Doc> docs;
        const char* bill;     // what the list shows of the partner's open bills, "" for none
        const char* summary;  // 票据金额|已结算|未结算
        QStringList ledger;   // 票据金额|结算金额|已结算|未结算, in the order written
    };
    const Doc receipt3x1215{posting::WorkTable::BuyRk, 3, 1.215, "1", {"click"}};
    const Case cases[] = {
        {"甲厂", {{posting::WorkTable::BuyRk, 3, 1.215, "3.65", {}}}, "", "3.65|3.65|0", {"3.65|3.65|3.65|0"}},
        {"乙厂", {{posting::WorkTable::BuyRk, 3, 1.215, "3.64", {"0.01"}}}, "", "3.65|3.65|0",
         {"3.65|3.64|3.64|0.01", "3.65|0.01|3.65|0"}},
        {"丙厂", {{posting::WorkTable::BuyRk, 3, 1.215, "3.64", {"click"}}}, "", "3.65|3.65|0",
         {"3.65|3.64|3.64|0.01", "3.65|0.01|3.65|0"}},
        {"丁厂", {{posting::WorkTable::BuyRk, 1, 100.015, "0", {"100.01"}}}, "0.01", "100.02|100.01|0.01",
         {"100.02|100.01|100.01|0.01"}},
        {"戊厂", {{posting::WorkTable::BuyRk, 1, 100.015, "0", {"100.01", "0.01"}}}, "", "100.02|100.02|0",
         {"100.02|100.01|100.01|0.01", "100.02|0.01|100.02|0"}},
        {"己厂", {{posting::WorkTable::BuyRk, 1, 0.015, "0", {"0.01"}}}, "0.01", "0.02|0.01|0.01", {"0.02|0.01|0.01|0.01"}},
        {"庚厂", {{posting::WorkTable::BuyRk, 1, 10.005, "0", {"10.00"}}}, "0.01", "10.01|10|0.01", {"10.01|10|10|0.01"}},
        {"辛厂", {{posting::WorkTable::BuyTh, 1, 487.645, "487.65", {}}}, "", "-487.65|-487.65|0", {"-487.65|-487.65|-487.65|0"}},
        {"壬厂", {receipt3x1215, receipt3x1215, receipt3x1215, receipt3x1215}, "", "14.6|14.6|0",
         {"3.65|1|1|2.65", "3.65|2.65|3.65|0", "3.65|1|1|2.65", "3.65|2.65|3.65|0", "3.65|1|1|2.65", "3.65|2.65|3.65|0",
          "3.65|1|1|2.65", "3.65|2.65|3.65|0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.partner);
        const QString name = QString::fromUtf8(c.partner);
        const qint64 id = AddPartner(db(), name, QStringLiteral("供应商"));
        for (const Doc& d : c.docs) {
            line(d.table, goodsA, d.qty, d.price, QStringLiteral("一号仓"));
            posting::DocumentEntry e = entry(QString::fromLatin1(d.paid), QStringLiteral("0"), QStringLiteral("农业银行"));
            e.partner = name;
            e.date = april;
            const qint64 b = d.table == posting::WorkTable::BuyRk ? documents::PostPurchaseReceipt(db(), e, {})
                                                                  : documents::PostPurchaseReturn(db(), e, {});
            ASSERT_GT(b, 0);
            for (const char* typed : d.settlements) {
                const qint64 bill = billOf(b);
                const QString amount = QString::fromLatin1(typed) == QLatin1String("click")
                                           ? OpenAmountText(Money::Shown(one(QStringLiteral("select wjs from t_yfjs_detail where ID=:b"),
                                                                             {{QStringLiteral(":b"), bill}})
                                                                             .d("wjs")))
                                           : QString::fromLatin1(typed);
                SettlementEntry s = settlement(bill, amount, QStringLiteral("农业银行"));
                s.date = april;
                ASSERT_TRUE(SettleBill(db(), s));
            }
        }
        const QStringList bills = ReportRows(db(), {QStringLiteral("select wjs from t_yfjs_detail where companyid=:c"), {{QStringLiteral(":c"), id}}},
                                             {"wjs"});
        EXPECT_EQ(bills, QString::fromLatin1(c.bill).isEmpty() ? QStringList() : QStringList{QString::fromLatin1(c.bill)});
        EXPECT_EQ(ReportRows(db(), YfHzDef().statement(Open(1, {}, WholeDays(april, april))), {"companyid", "amounthj", "yjshj", "wjshj"})
                      .filter(QRegularExpression(QStringLiteral("^%1\\|").arg(id))),
                  QStringList{QStringLiteral("%1|%2").arg(id).arg(QString::fromLatin1(c.summary))});
        const ReportStatement detail = YfDetailDef().statement(Open(int(PayableDetailMode::FromSummary), id, WholeDays(april, april)));
        EXPECT_EQ(ReportRows(db(), {detail.sql + QStringLiteral(" order by jsbseqid"), detail.params}, {"amount", "jsamount", "yjs", "wjs"}),
                  c.ledger);
        EXPECT_EQ(ReportRows(db(), {QStringLiteral("select amountyf, yfyjs, yfwjs from t_company_info where companyid=:c"), {{QStringLiteral(":c"), id}}},
                             {"amountyf", "yfyjs", "yfwjs"}),
                  QStringList{QString::fromLatin1(c.summary)});
    }
    // Paid out 3.65 three times, 100.01, 100.02, 0.01, 10.00 and 14.60 (235.59); 487.65 back
    // for the return.
    EXPECT_DOUBLE_EQ(account(QStringLiteral("农业银行")).d("amount"), 252.06);
    EXPECT_TRUE(BooksBalance(db()));
}

// Earlier builds left the half cent of a total paid as shown open on its header (3.645 paid
// 3.65 kept 3.645 - 3.65). The login's step of money in whole cents settles such a rest: the
// document owes its total as shown and nothing is open, in each summary from the headers and
// from the partners' buckets.
TEST_F(FinanceReportsTest, AnOpenRestUnderHalfACentIsSettledAtTheLogin)
{
    const QDate april(2025, 4, 2);
    struct Old {
        posting::WorkTable table;
        double qty, price;
        const char* partner;
        const char* kind;
        const char* settled;
        double sign;
        qint64 id = 0;
    };
    Old olds[] = {{posting::WorkTable::BuyTh, 1, 487.645, "甲厂", "供应商", "487.65", -1},
                  {posting::WorkTable::BuyRk, 3, 1.215, "乙厂", "供应商", "3.65", 1},
                  {posting::WorkTable::SaleCk, 3, 1.215, "丙店", "客户", "3.65", 1},
                  {posting::WorkTable::SaleTh, 1, 487.645, "丁店", "客户", "487.65", -1}};
    for (Old& o : olds) {
        o.id = AddPartner(db(), QString::fromUtf8(o.partner), QString::fromUtf8(o.kind));
        line(o.table, goodsA, o.qty, o.price, QStringLiteral("一号仓"));
        posting::DocumentEntry e = entry(QString::fromLatin1(o.settled), QStringLiteral("0"), QStringLiteral("现金"));
        e.partner = QString::fromUtf8(o.partner);
        e.date = april;
        qint64 b = 0;
        switch (o.table) {
        case posting::WorkTable::BuyRk: b = documents::PostPurchaseReceipt(db(), e, {}); break;
        case posting::WorkTable::BuyTh: b = documents::PostPurchaseReturn(db(), e, {}); break;
        case posting::WorkTable::SaleCk: b = documents::PostSalesDelivery(db(), e, {}); break;
        default: b = documents::PostSalesReturn(db(), e, {}); break;
        }
        ASSERT_GT(b, 0) << o.partner;
        // The header as those builds wrote it: the money settled, the total less it open, unrounded.
        const double paid = StrToFloat(QString::fromLatin1(o.settled));
        db().exec(QStringLiteral("update t_bill_header set yjs=:y, wjs=:w where bseqid=:b"),
                  {{QStringLiteral(":y"), o.sign * paid}, {QStringLiteral(":w"), o.sign * (Round6(o.qty * o.price) - paid)},
                   {QStringLiteral(":b"), b}});
    }
    const auto row = [](const Old& o, const char* figures) {
        return QStringLiteral("代号=%1|往来单位=%2|%3").arg(o.id).arg(QString::fromUtf8(o.partner), QString::fromUtf8(figures));
    };
    db().exec(QStringLiteral("delete from t_migration where name=:n"), {{QStringLiteral(":n"), migration::kMoneyInWholeCents}});
    QVector<Migration> steps;
    for (const Migration& m : Migrations(1, QDateTime(QDate(2026, 6, 20), QTime(9, 0))))
        if (m.name == migration::kMoneyInWholeCents)
            steps << m;
    ASSERT_TRUE(RunMigrations(db(), 1, QDateTime(QDate(2026, 6, 20), QTime(9, 0)), steps).failed.isEmpty());
    // The day from the headers, the whole month from the partners' buckets.
    for (const Period& period : {WholeDays(april, april), WholeDays(QDate(2025, 4, 1), QDate(2025, 4, 30))}) {
        EXPECT_EQ(Cells(db(), YfHzDef(), YfHzDef().statement(Open(1, {}, period))),
                  (QStringList{row(olds[0], "票据金额=-487.65|已结算=-487.65|未结算=0.00|优惠金额=0.00"),
                               row(olds[1], "票据金额=3.65|已结算=3.65|未结算=0.00|优惠金额=0.00")}));
        EXPECT_EQ(Cells(db(), YsHzDef(), YsHzDef().statement(Open(1, {}, period))),
                  (QStringList{row(olds[2], "票据金额=3.65|已结算=3.65|未结算=0.00|优惠金额=0.00"),
                               row(olds[3], "票据金额=-487.65|已结算=-487.65|未结算=0.00|优惠金额=0.00")}));
    }
}

// Over whole months and years the two summaries read the partners' buckets, kept by every
// posting and settlement; the login builds them month by month from the headers, and a
// settlement between two of its slices is kept whichever side of it its month falls. Before
// the build and after it the figures are the headers' own.
TEST_F(FinanceReportsTest, WholeMonthsComeFromThePartnersBucketsKeptThroughSettlements)
{
    // Besides March 2025 (东方 100 with 30 paid; 华南 R1 100 settled, T1 -100 with 40 back):
    // 华南 100 unpaid in April 2025, 东方 20.5 paid in full in February 2026.
    posting::DocumentEntry april = entry();
    line(posting::WorkTable::BuyRk, goodsA, 2, 50);
    april.date = QDate(2025, 4, 8);
    const qint64 r3 = documents::PostPurchaseReceipt(db(), april);
    ASSERT_GT(r3, 0);
    line(posting::WorkTable::BuyRk, goodsA, 1, 20.5);
    posting::DocumentEntry february = entry(QStringLiteral("20.5"), QStringLiteral("0"), QStringLiteral("现金"));
    february.partner = QStringLiteral("东方建材");
    february.date = QDate(2026, 2, 3);
    ASSERT_GT(documents::PostPurchaseReceipt(db(), february), 0);

    // Inside months (February 2025 to May 2026 whole) and two whole years.
    const QVector<Period> periods = {WholeDays(QDate(2025, 1, 15), QDate(2026, 6, 20)),
                                     WholeDays(QDate(2025, 1, 1), QDate(2026, 12, 31))};
    const QStringList fields = {"companyinfo", "amounthj", "yjshj", "wjshj", "yhhj"};
    const auto summary = [&](const Period& p) { return ReportRows(db(), YfHzDef().statement(Open(1, {}, p)), fields); };
    for (const Period& p : periods)
        EXPECT_EQ(summary(p), (QStringList{"华南陶瓷厂|100|60|40|0", "东方建材|120.5|50.5|70|0"}));

    // On a shop without the buckets (a new server's has them from the start) the build's first
    // slice makes them, the next counts March 2025; then R2 (March) and R3 (April, not counted
    // yet) are settled, and the build goes on.
    const auto forget = [&] {
        db().exec(QStringLiteral("drop table t_ledger_sums"));
        db().exec(QStringLiteral("delete from t_migration where name=:n"), {{QStringLiteral(":n"), migration::kLedgerSums}});
    };
    forget();
    const Migration step = LedgerStep();
    for (int i = 0; i < 2; ++i) {
        Transaction t(db());
        ASSERT_FALSE(step.slice(db()).finished);
        t.commit();
    }
    auto settle = [&](qint64 bseqid, const char* amount) {
        SettlementEntry e = settlement(billOf(bseqid), QString::fromLatin1(amount), QStringLiteral("现金"));
        e.date = QDate(2026, 6, 1);
        ASSERT_TRUE(SettleBill(db(), e));
    };
    settle(r2, "10");
    settle(r3, "25");
    BuildLedgerSums(db());
    const QStringList settled = {"华南陶瓷厂|100|85|15|0", "东方建材|120.5|60.5|60|0"};
    for (const Period& p : periods)
        EXPECT_EQ(summary(p), settled);

    // The buckets are what a build from the documents as they are now gives, and they are read:
    // a bucket of April moved by hand moves the summary.
    const auto buckets = [&] {
        return ReportRows(db(), {QStringLiteral("select * from t_ledger_sums order by ywlx, grain, yf, k"), {}},
                          {"ywlx", "grain", "yf", "k", "n", "amount", "yjs", "wjs", "yhje"});
    };
    const QStringList kept = buckets();
    // 购进入库: March (two partners), April, February 2026 by month; 2025 (two), 2026 by year.
    // 购进退货: March and 2025.
    EXPECT_EQ(kept.size(), 9);
    forget();
    BuildLedgerSums(db());
    EXPECT_EQ(buckets(), kept);
    db().exec(QStringLiteral("update t_ledger_sums set amount=amount+1000000 where grain='m' and yf='2025-04'"));
    EXPECT_EQ(summary(periods[0]).value(0), QStringLiteral("华南陶瓷厂|101|85|15|0"));
    EXPECT_EQ(summary(WholeDays(QDate(2025, 4, 2), QDate(2025, 4, 30))).value(0), QStringLiteral("华南陶瓷厂|100|25|75|0"));
}

TEST_F(FinanceReportsTest, PayablesDetailByOpenMode)
{
    const ReportDef& def = YfDetailDef();
    const QStringList f = {"ywlx", "jsamount", "yjs", "wjs"};
    // Menu: the period's 应付 rows, the adjustment's none (it was not paid).
    EXPECT_EQ(Rows(db(), def.statement(Open(1, {}, WholeDays(QDate(2025, 3, 5), QDate(2025, 3, 5)))), f),
              (QStringList{"购进入库|40|40|60", "购进退货|40|-40|-60"}));
    // From the summary: the partner's rows in the summary's period.
    EXPECT_EQ(Rows(db(), def.statement(Open(2, east)), f), (QStringList{"购进入库|30|30|70"}));
    // From the settlement screen: the bill's rows of the day the window opens on (R1 was
    // settled on the 5th and the 10th; T1 on the 5th too, which is not R1).
    EXPECT_EQ(Rows(db(), def.statement(Open(3, r1, WholeDays(QDate(2025, 3, 10), QDate(2025, 3, 10)))), f),
              (QStringList{"购进入库|60|100|0"}));
    EXPECT_EQ(Rows(db(), def.statement(Open(3, r1, WholeDays(QDate(2025, 3, 5), QDate(2025, 3, 5)))), f),
              (QStringList{"购进入库|40|40|60"}));
    EXPECT_TRUE(Rows(db(), def.statement(Open(3, r1, WholeDays(QDate(2025, 3, 6), QDate(2025, 3, 6)))), f).isEmpty());
    // From a document screen: the partner's whole history.
    for (int mode : {4, 5, 6, 7})
        EXPECT_EQ(Rows(db(), def.statement(Open(mode, QStringLiteral("东方建材"), WholeDays(QDate(2030, 1, 1), QDate(2030, 1, 1)))),
                       f)
                      .size(),
                  1)
            << mode;
    // 查询 by partner name, fuzzy.
    EXPECT_EQ(Rows(db(), def.statement(Search(1, MatchMode::Fuzzy, QStringLiteral("华南"))), {"ywlx"}).size(), 3);
    // What the grid shows of R2's settlement row, column by column: 经办人 is the handler's
    // name, 流水 the settlement serial (1, the first settlement drawn: R2's payment).
    EXPECT_EQ(Cells(db(), def, def.statement(Open(2, east))),
              (QStringList{QStringLiteral("单据类型=购进入库|往来单位=东方建材|票据金额=100.00|结算金额=30.00|经办人=张三|"
                                          "生效日期=2025-03-01|流水=1|已结算=30.00|未结算=70.00|优惠金额=0.00|摘要=首批到货")}));
}

// The receivables detail shows the handler too, and its 流水 is the document number.
TEST_F(FinanceReportsTest, TheReceivablesDetailShowsTheDocumentNumber)
{
    line(posting::WorkTable::SaleCk, goodsA, 2, 30, QStringLiteral("一号仓"));
    posting::DocumentEntry e = entry(QStringLiteral("25"));
    e.partner = QStringLiteral("东方建材");
    const qint64 sale = documents::PostSalesDelivery(db(), e);
    const ReportDef& def = YsDetailDef();
    EXPECT_EQ(Cells(db(), def, def.statement(Open(2, east))),
              (QStringList{QStringLiteral("单据类型=销售出库|往来单位=东方建材|票据金额=60.00|结算金额=25.00|经办人=张三|"
                                          "生效日期=2025-03-01|流水=%1|已结算=25.00|未结算=35.00|优惠金额=0.00|摘要=首批到货")
                               .arg(sale)}));
}

TEST_F(FinanceReportsTest, PartnerSettlementSummaryAndDetail)
{
    const ReportDef& def = CompanyJsDef();
    const QStringList f = {"companyinfo", "amountyf", "yfyjs", "yfwjs"};
    // Every partner, the pseudo partner and those without movement included.
    EXPECT_EQ(Rows(db(), def.statement(Open(0)), f),
              (QStringList{"东方建材|115|45|70", "华南陶瓷厂|370|460|-90", "账户往来|200|200|0"}));
    // In the order of their key, as the other partner lists.
    EXPECT_EQ(ReportRows(db(), def.statement(Open(0)), {"companyinfo"}), (QStringList{"华南陶瓷厂", "东方建材", "账户往来"}));
    EXPECT_EQ(ReportRows(db(), def.statement(Search(1, MatchMode::Fuzzy, QString())), {"companyinfo"}),
              (QStringList{"华南陶瓷厂", "东方建材", "账户往来"}));
    EXPECT_EQ(Rows(db(), def.statement(Search(3, MatchMode::Exact, QStringLiteral("广东"))), {"companyinfo"}),
              (QStringList{"华南陶瓷厂"}));
    EXPECT_EQ(Rows(db(), def.statement(Search(4, MatchMode::Fuzzy, QStringLiteral("工商"))), {"companyinfo"}),
              (QStringList{"华南陶瓷厂"}));
    EXPECT_EQ(Rows(db(), def.statement(Search(1, MatchMode::Fuzzy, QString())), {"companyinfo"}).size(), 3);
    EXPECT_TRUE(Rows(db(), def.statement(Search(1, MatchMode::Exact, QString())), {"companyinfo"}).isEmpty());
    EXPECT_EQ(Rows(db(), def.statement(Search(1, MatchMode::Exact, QString::number(east))), {"companyinfo"}),
              (QStringList{"东方建材"}));

    // The detail from the summary: all the partner's ledger rows, of any kind and date.
    const ReportDef& detail = CompanyJsDetailDef();
    EXPECT_EQ(Rows(db(), detail.statement(Open(2, supplier, WholeDays(QDate(2030, 1, 1), QDate(2030, 1, 1)))), {"ywlx", "jsamount"}),
              (QStringList{"对外借入|100", "对外借入|500", "购进入库|40", "购进入库|60", "购进退货|40"}));
    // From the menu: the period, every kind.
    EXPECT_EQ(Rows(db(), detail.statement(Open(1, {}, WholeDays(QDate(2025, 3, 6), QDate(2025, 3, 6)))), {"ywlx", "companyinfo"}),
              (QStringList{"其它收入|东方建材", "银行存取|账户往来"}));
    EXPECT_TRUE(IsVoucherBusinessType(QStringLiteral("银行存取")));
    EXPECT_TRUE(CashBookItemOpensDocument(QStringLiteral("收销售款")));
    EXPECT_TRUE(CashBookItemOpensDocument(QStringLiteral("退销售款")));
    EXPECT_FALSE(CashBookItemOpensDocument(QStringLiteral("账户存入")));
}

TEST(FinanceViews, AnUpgradedShopShowsTheReceivablesHandler)
{
    TempShop shop(false);
    const QString path = shop.file(QStringLiteral("old.db"));
    MakeOldShop(path);
    Db old(QStringLiteral("old"));
    old.ConnectDatabase(path);
    UpgradeSchema(old);
    for (const char* view : {"t_js_detail_detail", "t_sz_detail_detail"}) {
        const QStringList cols = old.columnNames(QString::fromLatin1(view));
        EXPECT_TRUE(cols.contains(QStringLiteral("jbrname"))) << view;
        EXPECT_TRUE(cols.contains(QStringLiteral("t_jbr.name"))) << view;
    }
    EXPECT_TRUE(old.columnNames(QStringLiteral("t_js_detail_hz")).contains(QStringLiteral("yhje")));
    old.close();
}
