// Writes this build's shops for tests/fixtures/releases (scripts/release-fixture.sh runs it on
// a release's commit): a shop on a file and one on the test server, each made new, logged in
// once and given a few documents by this build, dumped into $SYT_RELEASE_FIXTURE as shop.sql
// (sqlite3's .dump) and shop_pg.sql (pg_dump); and the same for a shop of documents paid and
// settled to within a fraction of a cent, as rests.sql and rests_pg.sql. It tests nothing, so
// it is disabled:
//     SYT_RELEASE_FIXTURE=<folder> ./build/tests/test_core_releases
//         --gtest_also_run_disabled_tests --gtest_filter='ReleaseShopWriter*'
// The script copies this file into a release's tree that lacks it: it uses only the test
// kit's shops and the postings' own entry points, which older builds share.
#include "core/data/db.h"
#include "core/documents/purchase_receipt.h"
#include "core/documents/purchase_return.h"
#include "core/documents/sales_delivery.h"
#include "core/finance/settlement.h"
#include "core/login/login.h"
#include "core/pos/cart.h"
#include "core/pos/retail_sale.h"
#include "core/pos/settlement.h"
#include "core/posting/worktable.h"
#include "core/util/clock.h"
#include "core/util/scopedhook.h"
#include "support/fixtures.h"
#include "support/trading.h"

#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>

using namespace syt;
using namespace syt::test;

namespace {

const QString kWriterStore = QStringLiteral("一号仓");
const QString kWriterHandler = QStringLiteral("张三");

// The test kit's AddLine, which the earlier releases' kits lack.
void AddWriterLine(Db& db, posting::WorkTable table, int goodsid, double quantity, double price)
{
    posting::NewWorkLine l;
    l.goodsid = goodsid;
    l.quantity = quantity;
    l.price = price;
    l.store = kWriterStore;
    ASSERT_GT(posting::AddWorkLine(db, table, l), 0);
}

// The goods 抛光砖 and 仿古砖, the warehouse, the partners (supplier of 厂家, the last a
// customer of 装饰公司) and the handler; returns an entry of the day by them.
posting::DocumentEntry WriterShop(Db& db, const QDate& day, const QStringList& suppliers)
{
    AddGoods(db, QStringLiteral("抛光砖"));
    AddGoods(db, QStringLiteral("仿古砖"));
    AddWarehouse(db, kWriterStore);
    for (const QString& s : suppliers)
        AddPartner(db, s, QStringLiteral("厂家"));
    AddPartner(db, QStringLiteral("星河装饰"), QStringLiteral("装饰公司"));
    AddEmployee(db, kWriterHandler);
    posting::DocumentEntry e;
    e.handler = kWriterHandler;
    e.warehouse = kWriterStore;
    e.date = day;
    e.partner = suppliers.first();
    return e;
}

// The documents, on 2025-03-10, nothing settled: a purchase of two goods from 佛山陶瓷厂
// (抛光砖 10 x 20, 仿古砖 5 x 30), a return of 1 抛光砖 at 20, a delivery of 4 抛光砖 at 35
// to 星河装饰 and a till's sale of 2 仿古砖 at 50 paid 100 in cash.
void PostTheDocuments(Db& db)
{
    ScopedHook clock(&SetClock, ClockHook([] { return QDateTime(QDate(2025, 3, 10), QTime(10, 0)); }));
    posting::DocumentEntry e = WriterShop(db, QDate(2025, 3, 10), {QStringLiteral("佛山陶瓷厂")});
    e.settled = QStringLiteral("0");
    AddWriterLine(db, posting::WorkTable::BuyRk, 1, 10, 20);
    AddWriterLine(db, posting::WorkTable::BuyRk, 2, 5, 30);
    ASSERT_GT(documents::PostPurchaseReceipt(db, e), 0);
    AddWriterLine(db, posting::WorkTable::BuyTh, 1, 1, 20);
    ASSERT_GT(documents::PostPurchaseReturn(db, e), 0);
    e.partner = QStringLiteral("星河装饰");
    AddWriterLine(db, posting::WorkTable::SaleCk, 1, 4, 35);
    ASSERT_GT(documents::PostSalesDelivery(db, e), 0);
    ASSERT_EQ(pos::AddPickedLine(db, 2, kWriterStore, QStringLiteral("50"), QStringLiteral("2"), false).status,
              pos::AddLineResult::Added);
    pos::RetailSaleEntry sale;
    sale.businessDate = QDate(2025, 3, 10);
    sale.tender.total = 100;
    sale.tender.discount = 100;
    sale.tender.due = pos::AmountDue(100, 100);
    sale.tender.cash = 100;
    ASSERT_FALSE(pos::CheckTender(db, sale.tender, sale.card).has_value());
    ASSERT_GT(pos::PostRetailSale(db, sale).bseqid, 0);
}

// The open bill of a document: its row in the side's list.
qint64 WriterBill(Db& db, posting::Side side, qint64 bseqid)
{
    return db
        .scalar(side == posting::Side::Payable ? QStringLiteral("select ID from t_yfjs_detail where bseqid=:b")
                                               : QStringLiteral("select ID from t_ysjs_detail where bseqid=:b"),
                {{QStringLiteral(":b"), bseqid}})
        .toLongLong();
}

// Settles the bill by amount, or by fallback where the build refuses amount (a build that
// takes money to the cent only).
void WriterSettle(Db& db, posting::Side side, qint64 bseqid, const QString& amount, const QString& fallback = QString())
{
    finance::SettlementEntry s;
    s.side = side;
    s.billId = WriterBill(db, side, bseqid);
    ASSERT_GT(s.billId, 0) << bseqid;
    s.account = QStringLiteral("现金");
    s.handler = kWriterHandler;
    s.date = QDate(2025, 3, 11);
    s.amount = amount;
    try {
        ASSERT_TRUE(finance::SettleBill(db, s).has_value());
    } catch (const posting::Refusal&) {
        ASSERT_FALSE(fallback.isEmpty()) << amount.toStdString();
        s.amount = fallback;
        ASSERT_TRUE(finance::SettleBill(db, s).has_value());
    }
}

// The documents of the shop with rests, on 2025-03-11, paid in cash: 2 仿古砖 at 400 from 佛山陶瓷厂
// paid 800; 3 抛光砖 at 1.215 (3.645, shown 3.65) from it paid 3.64 and its open cent settled;
// 1 抛光砖 at 100.015 (shown 100.02) from 金地建材 settled by 100.01; 3 抛光砖 at 1.215 to 星河装饰
// paid 1 and settled by 2.645, as a click on its bill typed the open amount (2.65 where the
// build takes no fraction of a cent); 1 仿古砖 at 487.645 returned to 佛山陶瓷厂 paid 487.65.
void PostTheDocumentsWithRests(Db& db)
{
    ScopedHook clock(&SetClock, ClockHook([] { return QDateTime(QDate(2025, 3, 11), QTime(10, 0)); }));
    posting::DocumentEntry e = WriterShop(db, QDate(2025, 3, 11), {QStringLiteral("佛山陶瓷厂"), QStringLiteral("金地建材")});
    e.settled = QStringLiteral("800");
    AddWriterLine(db, posting::WorkTable::BuyRk, 2, 2, 400);
    ASSERT_GT(documents::PostPurchaseReceipt(db, e), 0);
    e.settled = QStringLiteral("3.64");
    AddWriterLine(db, posting::WorkTable::BuyRk, 1, 3, 1.215);
    const qint64 r1 = documents::PostPurchaseReceipt(db, e);
    ASSERT_GT(r1, 0);
    ASSERT_NO_FATAL_FAILURE(WriterSettle(db, posting::Side::Payable, r1, QStringLiteral("0.01")));
    e.partner = QStringLiteral("金地建材");
    e.settled = QStringLiteral("0");
    AddWriterLine(db, posting::WorkTable::BuyRk, 1, 1, 100.015);
    const qint64 r2 = documents::PostPurchaseReceipt(db, e);
    ASSERT_GT(r2, 0);
    ASSERT_NO_FATAL_FAILURE(WriterSettle(db, posting::Side::Payable, r2, QStringLiteral("100.01")));
    e.partner = QStringLiteral("星河装饰");
    e.settled = QStringLiteral("1");
    AddWriterLine(db, posting::WorkTable::SaleCk, 1, 3, 1.215);
    const qint64 d1 = documents::PostSalesDelivery(db, e);
    ASSERT_GT(d1, 0);
    ASSERT_NO_FATAL_FAILURE(WriterSettle(db, posting::Side::Receivable, d1, QStringLiteral("2.645"), QStringLiteral("2.65")));
    e.partner = QStringLiteral("佛山陶瓷厂");
    e.settled = QStringLiteral("487.65");
    AddWriterLine(db, posting::WorkTable::BuyTh, 2, 1, 487.645);
    ASSERT_GT(documents::PostPurchaseReturn(db, e), 0);
}

// Runs program with args; fails the test on a non-zero exit.
void RunTool(const QString& program, const QStringList& args, const QString& output = QString())
{
    QProcess p;
    p.setProgram(program);
    p.setArguments(args);
    if (!output.isEmpty())
        p.setStandardOutputFile(output);
    p.start();
    ASSERT_TRUE(p.waitForFinished(-1)) << program.toStdString();
    ASSERT_EQ(p.exitCode(), 0) << program.toStdString() << ": " << p.readAllStandardError().toStdString();
}

}  // namespace

// Writes a shop of the documents post writes on a file and on the test server, as name.sql
// and name_pg.sql.
void WriteShops(const QString& name, void (*post)(Db&))
{
    const QString dir = qEnvironmentVariable("SYT_RELEASE_FIXTURE");
    ASSERT_FALSE(dir.isEmpty()) << "SYT_RELEASE_FIXTURE names the folder to write";
    ASSERT_TRUE(QDir().mkpath(dir));
    for (const ShopPlace place : {ShopPlace::File, ShopPlace::Server}) {
        // A shop as the build's 新建数据库 makes it, its first login, then its documents.
        TempShop shop(false, place);
        const LoginOutcome login = RunLoginSequence(Db::main(), shop.dbPath(), QStringLiteral("001"), QStringLiteral("666"));
        ASSERT_EQ(login.status, LoginStatus::LoggedIn) << login.error.toStdString();
        ASSERT_NO_FATAL_FAILURE(post(Db::main()));
        Db::main().close();
        if (place == ShopPlace::File) {
            ASSERT_NO_FATAL_FAILURE(RunTool(QStringLiteral("sqlite3"), {shop.dbPath(), QStringLiteral(".dump")},
                                        QDir(dir).filePath(name + QStringLiteral(".sql"))));
        } else {
            ASSERT_NO_FATAL_FAILURE(RunTool(QStringLiteral("/usr/lib/postgresql/15/bin/pg_dump"),
                                        {QStringLiteral("--no-owner"), QStringLiteral("--no-privileges"),
                                         QStringLiteral("--dbname=") + shop.dbPath(),
                                         QStringLiteral("--file=") + QDir(dir).filePath(name + QStringLiteral("_pg.sql"))}));
        }
    }
}

TEST(ReleaseShopWriter, DISABLED_WritesTheShopsOfThisBuild)
{
    WriteShops(QStringLiteral("shop"), [](Db& db) { PostTheDocuments(db); });
}

TEST(ReleaseShopWriter, DISABLED_WritesTheShopsWithRests)
{
    WriteShops(QStringLiteral("rests"), [](Db& db) { PostTheDocumentsWithRests(db); });
}
