// The kept totals are written out three ways from their rules (core/data/keptsql.h): a file's
// triggers keep them, a server's trigger functions keep them, and the login's build
// (core/login/kepttotals.cpp) adds them up anew from the documents of a file that lacks them;
// bill_sums reads them back, in compiled code on a file and in schema_pg.sql on a server.
// Every kind of the registry is posted here through its own posting on a file and on a
// server, some headers changed after their posting and some lines taken away again by the
// data initialisation, and then
//   - on each engine, every row the triggers kept is the row the build makes from the same
//     documents, and
//   - bill_sums gives the server the rows it gives the file, for each kind and dim,
// so that a kind or a dim one of them leaves out fails here under the kind's name. It makes a
// file shop and a server shop of its own, whichever pass runs it (FileAndServerTest).
#include "core/admin/initialise.h"
#include "core/documents/opening_stock.h"
#include "core/documents/orders.h"
#include "core/documents/price_adjustment.h"
#include "core/documents/purchase_receipt.h"
#include "core/documents/purchase_return.h"
#include "core/documents/sales_delivery.h"
#include "core/documents/sales_return.h"
#include "core/finance/settlement.h"
#include "core/data/schemaobjects.h"
#include "core/login/kepttotals.h"
#include "core/login/upgrade.h"
#include "core/pos/cart.h"
#include "core/pos/retail_return.h"
#include "core/pos/retail_sale.h"
#include "core/pos/settlement.h"
#include "core/posting/kinds.h"
#include "core/stock/otherstock.h"
#include "core/stock/stocktaking.h"
#include "core/stock/transfer.h"
#include "core/util/clock.h"
#include "core/util/numbers.h"
#include "core/util/scopedhook.h"
#include "support/fixtures.h"
#include "support/pg_server.h"
#include "support/trading.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <sqlite3.h>

#include <algorithm>
#include <tuple>
#include <cmath>
#include <gtest/gtest.h>

using namespace syt;
using namespace syt::posting;
using namespace syt::test;

namespace {

const QString kStoreA = QStringLiteral("一号仓"), kStoreB = QStringLiteral("二号仓");
const QString kSupplier = QStringLiteral("佛山陶瓷厂"), kCustomer = QStringLiteral("星河装饰");
const QStringList kHandlers = {QStringLiteral("张三"), QStringLiteral("李四")};

// Days in three years' months and quarters: a year's last day, a day inside a quarter, and
// the next quarter. The data initialisation takes some kinds' lines of one of them away.
const QDate kDays[] = {QDate(2024, 12, 31), QDate(2025, 2, 10), QDate(2025, 5, 20)};

// Three goods, two warehouses, a supplier and a customer, two employees (each a cashier on
// some days and a handler or promoter on others).
void SeedShop(Db& db)
{
    for (const char* name : {"抛光砖", "仿古砖", "大理石板"})
        AddGoods(db, QString::fromUtf8(name));
    AddWarehouse(db, kStoreA);
    AddWarehouse(db, kStoreB);
    AddPartner(db, kSupplier, QStringLiteral("厂家"));
    AddPartner(db, kCustomer, QStringLiteral("装饰公司"));
    for (const QString& h : kHandlers)
        AddEmployee(db, h);
    AddAccount(db, QStringLiteral("工商银行"), 5000);
}

// Two lines of goods g and g + 1 (g + 1 and g + 2 on odd turns) at prices of the turn, on the
// work table; the second in the other warehouse on odd turns unless the document has one only.
void Lines(Db& db, WorkTable table, int turn, int g, double price, const QString& only = QString())
{
    AddLine(db, table, g + turn % 2, 3 + turn, price, only.isEmpty() ? kStoreA : only);
    AddLine(db, table, g + 1 + turn % 2, 1.5, price * 1.25 + turn, !only.isEmpty() ? only : turn % 2 ? kStoreB : kStoreA);
}

DocumentEntry Entry(const QString& partner, int turn, const QDate& day, const QString& warehouse = kStoreA)
{
    DocumentEntry e;
    e.partner = partner;
    e.handler = kHandlers[turn % 2];
    e.warehouse = warehouse;
    e.date = day;
    e.settled = QStringLiteral("0");
    return e;
}

void RingUp(Db& db, int turn, int g, const QDate& day, double price)
{
    for (const int goodsid : {g + turn % 2, g + 2}) {
        const pos::AddLineResult r =
            pos::AddPickedLine(db, goodsid, kStoreA, FloatToStr(price + goodsid), QStringLiteral("2"), false);
        ASSERT_EQ(r.status, pos::AddLineResult::Added) << r.message.toStdString();
    }
    pos::RetailSaleEntry e;
    // A promoter on some days, none on others (the promoter's buckets keep both).
    e.salesperson = turn == 1 ? QString() : kHandlers[turn % 2];
    e.businessDate = day;
    pos::Tender& t = e.tender;
    t.total = Cents(pos::ReadCartTotals(db).amount) / 100.0;
    t.discount = turn == 2 ? 95 : 100;
    t.due = pos::AmountDue(t.total, t.discount);
    t.cash = std::ceil(t.due);
    t.change = StrToFloat(pos::ChangeText(t.cash, t.bankCard, 0, 0, t.due));
    ASSERT_FALSE(pos::CheckTender(db, t, e.card).has_value());
    ASSERT_GT(pos::PostRetailSale(db, e).bseqid, 0);
}

// A document of every kind on the day, each through its own posting, of the goods from g to
// g + 2; the till's sale and return by the turn's cashier.
void PostEveryKind(Db& db, QDateTime& clock, int turn, const QDate& day, int g = 1)
{
    using documents::OrderKind;
    clock = QDateTime(day, QTime(9, 0).addSecs(600 * turn));
    LogInAs(turn % 2 ? 3 : 1);
    const double p = 10 + turn * 1.37;
    {
        // Opening stock books today's document (the clock's day).
        Transaction t(db);
        documents::OpeningStockEntry e;
        e.cost = FloatToStr(p);
        e.quantity = QStringLiteral("20");
        e.warehouse = kStoreB;
        documents::BookOpeningStock(db, g + turn % 3, e);
        t.commit();
    }
    Lines(db, WorkTable::BuyRk, turn, g, p);
    ASSERT_GT(documents::PostPurchaseReceipt(db, Entry(kSupplier, turn, day)), 0);
    Lines(db, WorkTable::BuyTh, turn, g, p * 0.9);
    ASSERT_GT(documents::PostPurchaseReturn(db, Entry(kSupplier, turn, day)), 0);
    ASSERT_FALSE(documents::AddAdjustmentLine(db, {QString::number(g + turn % 3), kStoreA, QStringLiteral("4"),
                                                   turn == 1 ? QStringLiteral("-0.4") : QStringLiteral("0.75")}));
    ASSERT_GT(documents::PostPriceAdjustment(db, Entry(kSupplier, turn, day, QString())), 0);
    Lines(db, WorkTable::SaleCk, turn, g, p * 1.8);
    ASSERT_GT(documents::PostSalesDelivery(db, Entry(kCustomer, turn, day)), 0);
    Lines(db, WorkTable::SaleTh, turn, g, p * 1.7);
    ASSERT_GT(documents::PostSalesReturn(db, Entry(kCustomer, turn, day)), 0);
    Lines(db, WorkTable::BuyDd, turn, g, p);
    ASSERT_GT(documents::PostOrder(db, OrderKind::Purchase, Entry(kSupplier, turn, day)), 0);
    Lines(db, WorkTable::SaleDd, turn, g, p * 1.8);
    ASSERT_GT(documents::PostOrder(db, OrderKind::Sales, Entry(kCustomer, turn, day)), 0);
    Lines(db, WorkTable::YdRk, turn, g, p);
    ASSERT_GT(stock::PostOtherStockIn(db, Entry(kSupplier, turn, day)), 0);
    Lines(db, WorkTable::YdCk, turn, g, p);
    ASSERT_GT(stock::PostOtherStockOut(db, Entry(kCustomer, turn, day)), 0);
    Lines(db, WorkTable::CheckCk, turn, g, 0, kStoreA);
    ASSERT_GT(stock::PostStockCount(db, {kStoreA, kHandlers[0], day, QStringLiteral("盘点"), stock::CostRule::AverageCost}), 0);
    Lines(db, WorkTable::CheckRk, turn, g, 0, kStoreB);
    ASSERT_GT(stock::PostStockSurplus(db, {kStoreB, kHandlers[1], day, QString(), stock::CostRule::LatestPurchase}), 0);
    Lines(db, WorkTable::StoreYd, turn, g, 0, kStoreA);
    ASSERT_GT(stock::PostTransfer(db, {kStoreA, kStoreB, kHandlers[turn % 2], day}).moveOut, 0);
    clock = clock.addSecs(60);
    RingUp(db, turn, g, day, p * 2.2);
    ASSERT_EQ(pos::AddReturnLine(db, g + 2, kStoreA, FloatToStr(p * 2.2 + 3), QStringLiteral("1")).status,
              pos::ReturnLineResult::Added);
    pos::RetailReturnEntry r;
    r.warehouse = kStoreA;
    r.salesperson = kHandlers[(turn + 1) % 2];
    r.businessDate = day;
    ASSERT_GT(pos::PostRetailReturn(db, r).bseqid, 0);
}

// Headers changed after their posting, as the program changes them and as a repair by hand
// might: a second opening stock on a day grows that day's header, a payable and a receivable
// bill are settled in part, and a retail sale is moved to the other cashier and another day.
// The kept tables that follow a header take it off its old buckets and add it to its new ones.
void ChangeSomeHeaders(Db& db, QDateTime& clock)
{
    clock = QDateTime(kDays[1], QTime(18, 0));
    {
        Transaction t(db);
        documents::OpeningStockEntry e;
        e.cost = QStringLiteral("7.5");
        e.quantity = QStringLiteral("4");
        e.warehouse = kStoreB;
        documents::BookOpeningStock(db, 3, e);
        t.commit();
    }
    const std::tuple<Side, const char*, const char*> bills[] = {{Side::Payable, "t_yfjs_detail", "5"},
                                                               {Side::Receivable, "t_ysjs_detail", "7.25"}};
    for (const auto& [side, table, amount] : bills) {
        finance::SettlementEntry e;
        e.side = side;
        e.billId = db.scalar(QStringLiteral("select min(ID) from %1").arg(QLatin1String(table))).toLongLong();
        e.account = QStringLiteral("工商银行");
        e.handler = kHandlers[0];
        e.amount = QString::fromLatin1(amount);
        e.date = kDays[1];
        ASSERT_TRUE(finance::SettleBill(db, e).has_value()) << table;
    }
    db.exec(QStringLiteral("update t_bill_header set userid=3, fsrq=:d where bseqid=(select min(bseqid) from t_bill_header where ywlx=:k)"),
            {{QStringLiteral(":d"), kDays[2].toString(Qt::ISODate) + QStringLiteral(" 09:00:00")}, {QStringLiteral(":k"), ywlx::RetailSale()}});
}

// Lines of some kinds taken away again, so that the triggers on delete count too: the
// purchases of the first day, the sales of the second, the counts and surpluses of the third.
void TakeSomeLinesAway(Db& db, const QDateTime& now)
{
    const struct {
        admin::InitOp op;
        QDate day;
    } cuts[] = {{admin::InitOp::PurchaseLines, kDays[0]},
                {admin::InitOp::SalesLines, kDays[1]},
                {admin::InitOp::GainLossLines, kDays[2]},
                {admin::InitOp::SurplusLines, kDays[2]}};
    for (const auto& c : cuts)
        admin::RunInitOperation(db, c.op, 1, now,
                                admin::DateRange{QDateTime(c.day, QTime(0, 0)), QDateTime(c.day, QTime(23, 59, 59))});
}

// The shop's documents: every kind on each day, some headers changed, some lines taken away.
void PostTheDocuments(Db& db, QDateTime& clock)
{
    SeedShop(db);
    for (int turn = 0; turn < int(std::size(kDays)); ++turn) {
        PostEveryKind(db, clock, turn, kDays[turn]);
        if (::testing::Test::HasFatalFailure())
            return;
    }
    ChangeSomeHeaders(db, clock);
    if (!::testing::Test::HasFatalFailure())
        TakeSomeLinesAway(db, QDateTime(kDays[2], QTime(20, 0)));
}

// Rows by their key (the first keyColumns columns joined by '|'), each with its other values.
using Rows = QMap<QString, QVector<QVariant>>;

struct Read {
    QStringList fields;  // the value columns
    Rows rows;
};

Read ReadRows(Db& db, const QString& sql, const Params& params, int keyColumns)
{
    Read out;
    Query q(db, sql);
    q.bind(params).exec();
    const QStringList names = q.fieldNames();
    for (int i = keyColumns; i < names.size(); ++i)
        out.fields << names[i].toLower();  // a server names unquoted columns in lower case
    while (q.next()) {
        QStringList key;
        QVector<QVariant> values;
        for (int i = 0; i < names.size(); ++i) {
            if (i < keyColumns)
                key << q.value(i).toString();
            else
                values << q.value(i);
        }
        out.rows.insert(key.join(u'|'), values);
    }
    return out;
}

// The rows of b that differ from a's, one line each, in words: a row only one of them has,
// or a value that differs (numbers to a millionth, since the two add up in another order;
// null only with null).
QStringList Differences(const Read& a, const Read& b, const QString& aName, const QString& bName)
{
    QStringList out;
    for (auto it = a.rows.cbegin(); it != a.rows.cend(); ++it)
        if (!b.rows.contains(it.key()))
            out << QStringLiteral("%1 only: %2").arg(aName, it.key());
    for (auto it = b.rows.cbegin(); it != b.rows.cend(); ++it) {
        if (!a.rows.contains(it.key())) {
            out << QStringLiteral("%1 only: %2").arg(bName, it.key());
            continue;
        }
        const QVector<QVariant>& x = a.rows[it.key()];
        const QVector<QVariant>& y = it.value();
        for (int i = 0; i < a.fields.size(); ++i) {
            const bool same = x[i].isNull() || y[i].isNull() ? x[i].isNull() == y[i].isNull()
                                                              : std::fabs(x[i].toDouble() - y[i].toDouble()) <= 1e-6;
            if (!same)
                out << QStringLiteral("%1 %2: %3 %4, %5 %6")
                           .arg(it.key(), a.fields[i], aName, x[i].isNull() ? QStringLiteral("null") : x[i].toString(), bName,
                                y[i].isNull() ? QStringLiteral("null") : y[i].toString());
        }
    }
    return out;
}

// The kept tables with the number of key columns each begins with (its primary key).
const std::pair<QString, int> kKeptTables[] = {
    {QStringLiteral("t_bill_sums"), 5}, {QStringLiteral("t_header_sums"), 5}, {QStringLiteral("t_kind_sums"), 2}};

// Every kept row of a kind, per table ("t_bill_sums" -> rows).
QMap<QString, Read> KeptRows(Db& db, const QString& ywlx)
{
    QMap<QString, Read> out;
    for (const auto& [table, keys] : kKeptTables)
        out.insert(table, ReadRows(db, QStringLiteral("select * from %1 where ywlx=:k").arg(table), {{QStringLiteral(":k"), ywlx}},
                                   keys));
    return out;
}

// The periods bill_sums is read over: years whole, months and quarters with a partial month
// at either end, one day's lines alone, ends in the middle of a day.
const std::pair<const char*, const char*> kPeriods[] = {
    {"2024-01-01 00:00:00", "2025-12-31 23:59:59"},
    {"2024-12-01 00:00:00", "2025-06-30 23:59:59"},
    {"2025-02-10 00:00:00", "2025-02-10 23:59:59"},
    {"2024-12-15 12:00:00", "2025-05-20 08:00:00"},
};

Read BillSums(Db& db, const QStringList& kinds, QChar dim, const char* from, const char* to)
{
    return ReadRows(db,
                    QStringLiteral("select k, total, amount, ml, cb, jjtc, minprice, maxprice from bill_sums(:kinds, :dim, :a, :b)"),
                    {{QStringLiteral(":kinds"), kinds.join(u',')},
                     {QStringLiteral(":dim"), QString(dim)},
                     {QStringLiteral(":a"), QString::fromLatin1(from)},
                     {QStringLiteral(":b"), QString::fromLatin1(to)}},
                    1);
}

class KeptTotalsEveryKindTest : public FileAndServerTest {
protected:
    // Slices of a few rows, so that the build merges buckets across them.
    ScopedHook<int> m_fewRows{&SetKeptTotalsSliceRows, 7};
};

}  // namespace

TEST_F(KeptTotalsEveryKindTest, TriggersBuildAndBillSumsAgreeForEveryKindOnBothEngines)
{
    QDateTime clock;
    ScopedHook hook(&SetClock, ClockHook([&clock] { return clock; }));
    for (Db* db : {&m_file, &m_pg}) {
        PostTheDocuments(*db, clock);
        ASSERT_FALSE(HasFatalFailure()) << "on the " << engineName(*db).toStdString();
    }
    // Every kind was posted, and some of each of those the initialisation cuts are gone.
    for (const KindEntry& k : AllKinds())
        for (Db* db : {&m_file, &m_pg})
            EXPECT_GT(db->scalar(QStringLiteral("select count(*) from t_bill_detail where ywlx=:k"), {{QStringLiteral(":k"), k.ywlx}})
                          .toInt(),
                      0)
                << k.ywlx.toStdString() << " is not posted on the " << engineName(*db).toStdString()
                << ": PostEveryKind posts every kind of the registry";
    for (Db* db : {&m_file, &m_pg})
        EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from t_bill_detail where ywlx='销售出库' and fsrq like '2025-02-10%'"))
                      .toInt(),
                  0)
            << "on the " << engineName(*db).toStdString();

    // bill_sums of each kind and dim, and of all the kinds of a dim together, over each
    // period: the server's rows are the file's.
    for (const KindEntry& k : AllKinds()) {
        int compared = 0;
        for (const QChar dim : k.buckets) {
            if (dim == u'd')  // the business-time buckets are read by the statements, not bill_sums
                continue;
            for (const auto& [from, to] : kPeriods) {
                const Read file = BillSums(m_file, {k.ywlx}, dim, from, to), pg = BillSums(m_pg, {k.ywlx}, dim, from, to);
                EXPECT_EQ(Differences(file, pg, QStringLiteral("file"), QStringLiteral("server")).join(u'\n').toStdString(), "")
                    << "bill_sums of " << k.ywlx.toStdString() << ", dim " << dim.toLatin1() << ", " << from << " to " << to;
                compared += file.rows.size();
            }
        }
        if (!k.buckets.isEmpty()) {
            EXPECT_GT(compared, 0) << "no bill_sums rows of " << k.ywlx.toStdString() << " to compare";
        }
    }
    for (const char dim : {'g', 'c', 'j', 'u', 'x'}) {
        const QStringList kinds = BucketKinds(QLatin1Char(dim));
        for (const auto& [from, to] : kPeriods) {
            EXPECT_EQ(Differences(BillSums(m_file, kinds, QLatin1Char(dim), from, to), BillSums(m_pg, kinds, QLatin1Char(dim), from, to),
                                  QStringLiteral("file"), QStringLiteral("server"))
                          .join(u'\n')
                          .toStdString(),
                      "")
                << "bill_sums of " << kinds.join(u',').toStdString() << ", dim " << dim << ", " << from << " to " << to;
        }
    }

    // On each engine: the rows the triggers kept are the rows the build makes anew from the
    // same documents, kind by kind.
    QStringList tables;
    for (const auto& [table, keys] : kKeptTables)
        tables << table;
    ASSERT_EQ(tables, KeptTotalsTables()) << "a kept table this test does not know";
    for (Db* db : {&m_file, &m_pg}) {
        QMap<QString, QMap<QString, Read>> kept;
        for (const KindEntry& k : AllKinds())
            kept.insert(k.ywlx, KeptRows(*db, k.ywlx));
        ASSERT_FALSE(kept[ywlx::RetailSale()]["t_header_sums"].rows.isEmpty());
        const qint64 keptRows = db->scalar(QStringLiteral("select (select count(*) from t_bill_sums) + (select count(*) from "
                                                          "t_header_sums) + (select count(*) from t_kind_sums)"))
                                    .toLongLong();
        db->execScript(QStringLiteral("drop table t_bill_sums; drop table t_header_sums; drop table t_kind_sums"));
        ASSERT_TRUE(EnsureSummaryBuckets(*db));
        qint64 perKind = 0;
        for (const KindEntry& k : AllKinds()) {
            const QMap<QString, Read> built = KeptRows(*db, k.ywlx);
            for (const auto& [table, keys] : kKeptTables) {
                perKind += built[table].rows.size();
                EXPECT_EQ(Differences(kept[k.ywlx][table], built[table], QStringLiteral("triggers"), QStringLiteral("build"))
                              .join(u'\n')
                              .toStdString(),
                          "")
                    << k.ywlx.toStdString() << " in " << table.toStdString() << " on the " << engineName(*db).toStdString();
            }
        }
        // No rows of a kind the registry does not know, before or after.
        EXPECT_EQ(perKind, keptRows) << "on the " << engineName(*db).toStdString();
    }

    // The partners' statement buckets: every statement kind has some, the server's are the
    // file's, and on each engine the triggers kept what the login's build counts anew.
    const auto ledger = [](Db& db) {
        Query q(db, QStringLiteral("select ywlx, grain, yf, k, n, amount, yjs, wjs, yhje from t_ledger_sums "
                                   "order by ywlx, grain, yf, k"));
        q.exec();
        QStringList out;
        while (q.next()) {
            QStringList cells;
            for (int c = 0; c < 9; ++c)
                cells << (q.value(c).isNull() ? QStringLiteral("null") : q.value(c).toString());
            out << cells.join(u'|');
        }
        return out;
    };
    const QStringList fileLedger = ledger(m_file);
    for (const QString& kind : StatementHeaderKinds(Side::Payable) + StatementHeaderKinds(Side::Receivable))
        EXPECT_TRUE(std::any_of(fileLedger.cbegin(), fileLedger.cend(), [&kind](const QString& r) { return r.startsWith(kind + u'|'); }))
            << "no bucket of " << kind.toStdString();
    EXPECT_EQ(ledger(m_pg), fileLedger);
    for (Db* db : {&m_file, &m_pg}) {
        db->exec(QStringLiteral("drop table t_ledger_sums"));
        LedgerSumsProgress progress;
        for (bool finished = false; !finished;) {
            Transaction t(*db);
            finished = LedgerSumsSlice(*db, progress).finished;
            t.commit();
        }
        EXPECT_EQ(ledger(*db), fileLedger) << "on the " << engineName(*db).toStdString();
    }
}


namespace {

// How often SQLite prepared the file's kept statements anew (a schema change under them).
int Reprepared(Db& db)
{
    int n = 0;
    for (sqlite3_stmt* st = sqlite3_next_stmt(db.raw(), nullptr); st; st = sqlite3_next_stmt(db.raw(), st))
        n += sqlite3_stmt_status(st, SQLITE_STMTSTATUS_REPREPARE, 0);
    return n;
}

class PostingStatementsTest : public FileAndServerTest {};

}  // namespace

// A posting runs its kind's statements again, whatever its goods: once every kind was posted
// on three days (rows made and rows moved, in one warehouse and in two), every kind posted
// again, of goods never posted before, prepares no statement, on either engine, and the file
// prepares none of its kept ones anew. A statement written with its goods in it (a text and a
// prepare for every goods, several times a line's read) fails here, named.
TEST_F(PostingStatementsTest, EveryKindPostedAgainPreparesNoStatement)
{
    QDateTime clock;
    ScopedHook hook(&SetClock, ClockHook([&clock] { return clock; }));
    for (Db* db : {&m_file, &m_pg}) {
        SCOPED_TRACE(engineName(*db).toStdString());
        SeedShop(*db);
        for (const char* name : {"木纹砖", "马赛克", "花岗岩板"})
            AddGoods(*db, QString::fromUtf8(name));
        for (int turn = 0; turn < int(std::size(kDays)); ++turn) {
            PostEveryKind(*db, clock, turn, kDays[turn]);
            ASSERT_FALSE(HasFatalFailure());
        }
        const int prepared = db->statementsPrepared();
        const QStringList kept = db->keptStatements();
        const int reprepared = db == &m_file ? Reprepared(*db) : 0;
        PostEveryKind(*db, clock, 0, kDays[0].addDays(1), 4);
        ASSERT_FALSE(HasFatalFailure());
        QStringList made;
        for (const QString& sql : db->keptStatements())
            if (!kept.contains(sql))
                made << sql;
        EXPECT_EQ(db->statementsPrepared() - prepared, 0) << kept.size() << " kept before; made since:\n"
                                                          << made.join(u'\n').toStdString();
        if (db == &m_file) {
            EXPECT_EQ(Reprepared(*db), reprepared);
        }
    }
}
