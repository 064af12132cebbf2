// What an administrator sets as defaults of the shop's database or of its role (isolation,
// time-outs, read-only) changes nothing the program does: it sets every one at each
// connection. Two programs saving new goods at once both save, whatever isolation the database
// asks for; postings, a long report and an idle program run as on a plain database.
#include "core/data/failurelog.h"
#include "core/documents/purchase_receipt.h"
#include "core/masterdata/goods.h"
#include "core/pos/cart.h"
#include "core/pos/retail_sale.h"
#include "core/posting/worktable.h"
#include "core/shell/newshop.h"
#include "core/util/numbers.h"
#include "support/fixtures.h"
#include "support/pg_cluster.h"
#include "support/pg_server.h"
#include "support/trading.h"
#include "support/waits.h"

#include <gtest/gtest.h>
#include <optional>
#include <thread>

using namespace syt;
using namespace syt::test;

namespace {

class AdminDefaultsTest : public ShopTest {
protected:
    void SetUp() override
    {
        ShopTest::SetUp();
        if (!shop->onServer())
            GTEST_SKIP() << "a file has no administrator's defaults";
        database = ServerAddress::parse(shop->dbPath())->database;
    }
    // The administrator's default for every new session on the shop's database.
    void databaseDefault(const QString& setting)
    {
        PgServer::instance().admin(QStringLiteral("alter database \"%1\" set %2").arg(database, setting));
    }
    void roleDefault(const QString& setting)
    {
        PgServer::instance().admin(
            QStringLiteral("alter role \"%1\" in database \"%2\" set %3").arg(PgServer::instance().user(), database, setting));
    }
    int goods() { return db().scalar(QStringLiteral("select count(*) from t_goods_info")).toInt(); }

    QString database;
};

GoodsEntry tile(const char* name)
{
    GoodsEntry e;
    e.company = QString::fromUtf8(name);
    e.cls = QStringLiteral("全部");
    e.unit = QStringLiteral("箱");
    for (QString* figure : {&e.hssl, &e.kcsx, &e.kcxx, &e.ckjj, &e.cksj, &e.jjtc, &e.retail, &e.member})
        *figure = QStringLiteral("0");
    return e;
}

}  // namespace

// Both programs wait for the writers' lock, which a third holds, then take it in turn: the
// second draws its key after the first committed its own, and sees it.
TEST_F(AdminDefaultsTest, TwoProgramsSavingNewGoodsAtOnceBothSaveWhateverIsolationTheDatabaseAsks)
{
    for (const char* isolation : {"repeatable read", "serializable"}) {
        SCOPED_TRACE(isolation);
        databaseDefault(QStringLiteral("default_transaction_isolation = '%1'").arg(QLatin1String(isolation)));
        const int before = goods();
        std::optional<Transaction> lock(std::in_place, db());
        GoodsSave saved[2];
        std::thread programs[2];
        for (int i = 0; i < 2; ++i) {
            saved[i].status = GoodsSave::Failed;
            programs[i] = std::thread([&, i] {
                try {
                    Db program(QStringLiteral("defaults-program-%1").arg(i));
                    program.ConnectDatabase(shop->dbPath());
                    saved[i] = SaveGoods(program, GoodsEditMode::New, 0, tile(i == 0 ? "抛光砖" : "釉面砖"), QByteArray());
                    program.close();
                } catch (const std::exception& e) {
                    saved[i].detail = ErrorText(e);
                }
            });
        }
        const bool waiting = WaitUntil([&] {
            return db().scalar(QStringLiteral("select count(*) from pg_locks where locktype='advisory' and not granted")).toInt() == 2;
        });
        lock.reset();
        for (std::thread& p : programs)
            p.join();
        ASSERT_TRUE(waiting) << "the programs never waited for the lock";
        for (const GoodsSave& s : saved)
            EXPECT_TRUE(s.ok()) << s.message.toStdString() << " " << s.detail.toStdString();
        EXPECT_NE(saved[0].goodsid, saved[1].goodsid);
        EXPECT_EQ(goods(), before + 2);
    }
}

// Statements cut after a moment, sessions read-only, idle sessions ended: the database's and
// the role's defaults, none of which the program's session keeps.
TEST_F(AdminDefaultsTest, PostingsALongReportAndAnIdleProgramRunAsOnAPlainDatabase)
{
    databaseDefault(QStringLiteral("default_transaction_read_only = on"));
    databaseDefault(QStringLiteral("idle_session_timeout = %1").arg(kAdminTimeoutMs));
    roleDefault(QStringLiteral("statement_timeout = %1").arg(kAdminTimeoutMs));
    Db program(QStringLiteral("defaults-program"));
    program.ConnectDatabase(shop->dbPath());
    const qint64 session = program.scalar(QStringLiteral("select pg_backend_pid()")).toLongLong();

    const GoodsSave saved = SaveGoods(program, GoodsEditMode::New, 0, tile("抛光砖"), QByteArray());
    EXPECT_TRUE(saved.ok()) << saved.detail.toStdString();
    try {
        EXPECT_EQ(program.scalar(QStringLiteral("select count(*) from (select pg_sleep(%1)) s").arg(kPastAdminTimeoutMs / 1000.0)).toInt(), 1);
    } catch (const DbError& e) {
        ADD_FAILURE() << "the report was cut: " << FailureReason(e).toStdString();
    }
    LetPass(kPastAdminTimeoutMs);
    // The same session, never ended for its idleness.
    EXPECT_EQ(program.scalar(QStringLiteral("select pg_backend_pid()")).toLongLong(), session);
    EXPECT_FALSE(program.serverLost());
    EXPECT_EQ(goods(), 1);
    program.close();
}

// Every setting the program's sessions rely on is its own, whatever an administrator gave the
// shop's database and its role: each set otherwise on both, a new session reads the program's.
TEST_F(AdminDefaultsTest, EverySettingTheSessionsRelyOnIsTheProgramsWhateverTheDatabaseAndItsRoleSay)
{
    struct Setting {
        const char* name;
        const char* administrators;
        const char* programs;
    };
    const Setting settings[] = {
        {"synchronous_commit", "off", "on"},
        {"default_transaction_isolation", "'serializable'", "read committed"},
        {"default_transaction_read_only", "on", "off"},
        {"default_transaction_deferrable", "on", "off"},
        {"statement_timeout", "'1h'", "0"},
        {"idle_session_timeout", "'1h'", "0"},
        {"standard_conforming_strings", "off", "on"},
        {"extra_float_digits", "0", "1"},
        {"search_path", "elsewhere", "public"},
        {"plan_cache_mode", "force_generic_plan", "force_custom_plan"},
    };
    for (const Setting& s : settings) {
        const QString set = QStringLiteral("%1 = %2").arg(QLatin1String(s.name), QLatin1String(s.administrators));
        databaseDefault(set);
        roleDefault(set);
    }
    Db program(QStringLiteral("defaults-program"));
    program.ConnectDatabase(shop->dbPath());
    for (const Setting& s : settings)
        EXPECT_EQ(program.scalar(QStringLiteral("select current_setting(:n)"), {{QStringLiteral(":n"), QLatin1String(s.name)}})
                      .toString()
                      .toStdString(),
                  s.programs)
            << s.name;
    program.close();
}

namespace {

// A shop on a server of its own, which writes the log of a commit that did not wait for the
// disk late (kLateLogWriterMs) and is stopped at once as a power cut stops it
// (pg_ctl stop -m immediate); the database and its role both ask for commits that do not wait
// (synchronous_commit = off).
class DurableCommitTest : public ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        if (!OnServer())
            GTEST_SKIP() << "a file's commit is on the disk (synchronous=FULL) before it is told saved";
        cluster.emplace(QStringLiteral("/tmp/syt-durable-"));
        start();
        ServerAddress a;
        a.host = cluster->dir();
        a.port = kPort;
        a.database = QStringLiteral("durable");
        a.user = ThrowAwayCluster::user();
        address = a.text();
        CreateShopDatabase(address);
        LogInAs(1);
        {
            Db db(QStringLiteral("durable-seed"));
            db.ConnectDatabase(address);
            AddWarehouse(db, QStringLiteral("一号仓"));
            AddPartner(db, QStringLiteral("华南陶瓷厂"));
            AddEmployee(db, QStringLiteral("张三"));
            for (const char* name : {"抛光砖", "釉面砖"}) {
                goods << AddGoods(db, QString::fromUtf8(name));
                receiveLine(db, goods.last(), 10);
            }
            documents::PostPurchaseReceipt(db, entry());
            db.execScript(QStringLiteral("alter database durable set synchronous_commit = off; "
                                         "alter role %1 set synchronous_commit = off").arg(ThrowAwayCluster::user()));
        }
    }

    void start() { cluster->start(kPort, false, {QStringLiteral("wal_writer_delay=%1ms").arg(kLateLogWriterMs), QStringLiteral("autovacuum=off")}, true); }
    // The server stopped at once and started again.
    void powerCut()
    {
        cluster->stop(ThrowAwayCluster::Stop::Immediate);
        start();
    }
    static void receiveLine(Db& db, int goodsid, double quantity)
    {
        posting::NewWorkLine l;
        l.goodsid = goodsid;
        l.store = QStringLiteral("一号仓");
        l.quantity = quantity;
        l.price = 8;
        posting::AddWorkLine(db, posting::WorkTable::BuyRk, l);
    }
    static posting::DocumentEntry entry()
    {
        posting::DocumentEntry e;
        e.partner = QStringLiteral("华南陶瓷厂");
        e.handler = QStringLiteral("张三");
        e.warehouse = QStringLiteral("一号仓");
        return e;
    }
    // The headers of the document and its lines, after the server came back.
    QPair<int, int> documentRows(qint64 bseqid)
    {
        Db db(QStringLiteral("durable-after"));
        db.ConnectDatabase(address);
        const Params p{{QStringLiteral(":b"), bseqid}};
        return {db.scalar(QStringLiteral("select count(*) from t_bill_header where bseqid=:b"), p).toInt(),
                db.scalar(QStringLiteral("select count(*) from t_bill_detail where bseqid=:b"), p).toInt()};
    }

    static constexpr int kPort = 5432;
    std::optional<ThrowAwayCluster> cluster;
    QString address;
    QVector<int> goods;
};

}  // namespace

// The program's sessions commit to the disk whatever the database and its role ask: a receipt
// and a till's sale, each told posted right before the server stops at once, are both there
// when it is back.
TEST_F(DurableCommitTest, AReceiptAndATillSaleToldPostedSurviveTheServerStoppingAtOnce)
{
    qint64 receipt = 0;
    {
        Db program(QStringLiteral("durable-program"));
        program.ConnectDatabase(address);
        // Asked for by the database and by the role.
        ASSERT_EQ(program.scalar(QStringLiteral("select count(*) from pg_db_role_setting where 'synchronous_commit=off' = any(setconfig)")).toInt(), 2);
        receiveLine(program, goods[0], 3);
        receipt = documents::PostPurchaseReceipt(program, entry());
        powerCut();
    }
    EXPECT_EQ(documentRows(receipt), qMakePair(1, 1)) << "the receipt told posted was lost";

    qint64 sale = 0;
    {
        Db till(QStringLiteral("durable-till"));
        till.ConnectDatabase(address);
        {
            Transaction fill(till);
            for (const int goodsid : goods)
                pos::AddPickedLine(till, goodsid, QStringLiteral("一号仓"), QStringLiteral("12.50"), QStringLiteral("1"), false);
            fill.commit();
        }
        pos::RetailSaleEntry e;
        const pos::CartTotals shown = pos::ReadCartTotals(till);
        e.shown = posting::ShownLines{shown.lines, shown.amount, shown.quantity};
        e.tender.total = Cents(shown.amount) / 100.0;
        e.tender.due = pos::AmountDue(e.tender.total, 100);
        e.tender.cash = e.tender.due;
        sale = pos::PostRetailSale(till, e).bseqid;
        powerCut();
    }
    EXPECT_EQ(documentRows(sale), qMakePair(1, 2)) << "the sale told posted was lost";
}
