// Crash safety of postings: a driver process posts documents of random size while this test
// kills it at random moments; after every kill the books still balance and no document is
// partial. Two drivers of two program folders (two workstations) posting into one shop at
// once never draw a number twice; on a server they post over TCP, as two computers would.
//
// SYT_CRASH_KINDS (default: every kind of the driver, documents, settlements, vouchers,
// opening stock, stock control and the till) chooses what is driven; SYT_CONCURRENT_SECONDS
// makes the two drivers run that long (a soak run) instead of a fixed number of postings each;
// SYT_CRASH_SEED the seed of the kills.
#include "core/data/inifile.h"
#include "core/posting/kinds.h"
#include "support/books.h"
#include "support/driver_run.h"
#include "support/fixtures.h"
#include "support/pg_server.h"
#include "support/trading.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

using namespace syt;
using namespace syt::test;

namespace {

QString driverKinds()
{
    const QString k = qEnvironmentVariable("SYT_CRASH_KINDS");
    return k.isEmpty() ? QStringLiteral("buy_rk,buy_th,yfjs,sale_ck,sale_th,ysjs,voucher,qc,buy_tj,yd_rk,yd_ck,check_ck,"
                                        "check_rk,store_yd,buy_dd,sale_dd,pos")
                       : k;
}

// Goods, warehouses, partners, handlers and accounts for the driver to choose from.
void SeedShop(Db& db)
{
    for (const char* s : {"一号仓", "二号仓", "三号仓"})
        AddWarehouse(db, QString::fromUtf8(s));
    for (int i = 1; i <= 25; ++i)
        AddGoods(db, QStringLiteral("瓷砖%1号").arg(i));
    for (const char* p : {"华南陶瓷厂", "金牌卫浴", "东鹏建材", "马可石材"})
        AddPartner(db, QString::fromUtf8(p));
    for (const char* e : {"张三", "李四"})
        AddEmployee(db, QString::fromUtf8(e));
    AddAccount(db, QStringLiteral("工商银行"), 10000);
    AddAccount(db, QStringLiteral("农业银行"), 0);
}

// Postings each of the two drivers makes at once; enough for their numbers to interleave often
// on a file, and on a server as many as a busy day of two computers brings.
int concurrentPostings()
{
    return OnServer() ? 1000 : 150;
}

int documents(Db& db)
{
    return db.scalar(QStringLiteral("select count(*) from t_bill_header")).toInt();
}

// The lines waiting in the work tables of every kind.
int unpostedLines(Db& db)
{
    QStringList counts;
    for (const posting::KindEntry& k : posting::AllKinds()) {
        const QString count = k.table ? QStringLiteral("(select count(*) from %1)").arg(WorkTableName(*k.table)) : QString();
        if (k.table && !counts.contains(count))
            counts << count;
    }
    return db.scalar(QStringLiteral("select ") + counts.join(QStringLiteral(" + "))).toInt();
}

}  // namespace

class CrashSafetyTest : public ShopTest {
protected:
    void SetUp() override
    {
        ShopTest::SetUp();
        SeedShop(db());
    }
};

TEST_F(CrashSafetyTest, KilledAtRandomTheBooksStillBalance)
{
    constexpr int kKills = 50;
    constexpr int kDocuments = 1000;
    QRandomGenerator rnd(qEnvironmentVariableIsSet("SYT_CRASH_SEED") ? qEnvironmentVariableIntValue("SYT_CRASH_SEED") : 20250301);
    int kills = 0;
    int interrupted = 0;  // kills that left unposted lines behind: mid-fill or mid-posting
    while (kills < kKills || documents(db()) < kDocuments) {
        const std::unique_ptr<QProcess> driver = StartDriver(shop->dbPath(), driverKinds(), rnd.generate());
        // Kills in the first few documents of a run, in the fill or the posting; once they
        // are made, runs of some dozens of documents reach the count, however slow the machine.
        const KillPoint at = kills < kKills ? RandomKillPoint(rnd, 0, 4) : RandomKillPoint(rnd, 40, 160);
        ASSERT_TRUE(KilledAt(*driver, at)) << "kill " << kills + 1 << ", " << documents(db()) << " documents posted";
        ++kills;
        if (unpostedLines(db()) > 0)
            ++interrupted;
        if (qEnvironmentVariableIsSet("SYT_CRASH_TRACE"))
            std::fprintf(stderr, "kill %d in turn %d%s: %d documents\n", kills, at.turn, at.posting ? " (posting)" : "",
                         documents(db()));
        ASSERT_TRUE(BooksBalance(db())) << "after kill " << kills;
    }
    EXPECT_GE(documents(db()), kDocuments);
    EXPECT_GE(interrupted, kKills / 5) << "the kills missed the postings";
    // Lines left in a work table by a kill are posted by the next run: nothing is lost.
    EXPECT_GT(db().scalar(QStringLiteral("select count(distinct ywlx) from t_bill_header")).toInt(), 0);
    // Driven by default, every kind got posted: 15 business types of the 17 kinds (settlements
    // and vouchers write no document of their own).
    if (!qEnvironmentVariableIsSet("SYT_CRASH_KINDS")) {
        EXPECT_EQ(db().scalar(QStringLiteral("select count(distinct ywlx) from t_bill_header")).toInt(), 15);
    }
}

// Two computers: on a server the drivers reach it over TCP (the one test that opens the port;
// opened before the shop is made, as opening it starts the server anew).
class TwoWorkstationsTest : public CrashSafetyTest {
protected:
    void SetUp() override
    {
        if (OnServer())
            PgServer::instance().tcpAddress(QStringLiteral("postgres"));
        CrashSafetyTest::SetUp();
    }
    QString driverAddress() const
    {
        return shop->onServer() ? PgServer::instance().tcpAddress(ServerAddress::parse(shop->dbPath())->database) : shop->dbPath();
    }
};

TEST_F(TwoWorkstationsTest, TwoProgramsPostingAtOnceDrawNoNumberTwice)
{
    // A fixed number of postings each keeps the run short; the check below makes sure the two
    // programs' postings really interleaved rather than ran one after the other.
    const QString stop = StopArg("SYT_CONCURRENT_SECONDS", concurrentPostings());
    QTemporaryDir folders[2];
    const std::vector<std::unique_ptr<QProcess>> drivers =
        StartDriversTogether(driverAddress(), driverKinds(), {1, 2}, stop, {folders[0].path(), folders[1].path()});
    // Ready, each has its connection: on a server, over TCP.
    if (shop->onServer()) {
        EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from pg_stat_activity where datname=current_database() "
                                             "and client_addr='127.0.0.1'"))
                      .toInt(),
                  2);
    }
    ASSERT_TRUE(EndedCleanly(drivers));
    // Two workstations: each its own till's cart.
    QStringList workstations;
    for (const QTemporaryDir& f : folders)
        workstations << IniFile(f.filePath(QStringLiteral("config.ini"))).ReadString(QStringLiteral("WORKSTATION"), QStringLiteral("ID"));
    EXPECT_FALSE(workstations[0].isEmpty());
    EXPECT_NE(workstations[0], workstations[1]);
    // The numbers passed from one driver to the other many times.
    const int switches = DriverSwitches(db());
    EXPECT_GE(switches, 20) << "the two drivers hardly posted at the same time";

    const struct {
        const char* what;
        const char* sql;
    } duplicates[] = {
        {"document numbers", "select bseqid from t_bill_header group by bseqid having count(*) > 1"},
        {"settlement numbers", "select jsbseqid from t_js_detail group by jsbseqid having count(*) > 1"},
        {"cash-book numbers", "select jsbseqid from t_sz_detail group by jsbseqid having count(*) > 1"},
        {"open bills", "select bseqid from t_yfjs_detail group by bseqid having count(*) > 1"},
        {"open sales bills", "select bseqid from t_ysjs_detail group by bseqid having count(*) > 1"},
        {"opening documents of one day", "select fsrq from t_bill_header where ywlx='期初入库' group by fsrq having count(*) > 1"},
        {"lines of two kinds under one number",
         "select d.bseqid from t_bill_detail d join t_bill_header h on h.bseqid=d.bseqid where d.ywlx<>h.ywlx"},
        {"cash book and ledger disagree",
         "select s.jsbseqid from t_sz_detail s left join t_js_detail j on j.jsbseqid=s.jsbseqid "
         "where j.ID is null or j.bseqid is not s.bseqid"},
    };
    for (const auto& d : duplicates)
        EXPECT_FALSE(db().scalar(QString::fromUtf8(d.sql)).isValid()) << d.what;
    // Every sale took the goods of its own cart ("零售N" the lines "第N单"), and the books
    // check holds its money to those lines.
    EXPECT_FALSE(db().scalar(QStringLiteral("select h.bseqid from t_bill_header h join t_bill_detail d on d.bseqid=h.bseqid "
                                            "where h.ywlx='零售出库' and d.bz <> '第' || substr(h.bz, 3) || '单' limit 1"))
                     .isValid());
    EXPECT_GT(db().scalar(QStringLiteral("select count(*) from t_bill_header where ywlx='零售出库'")).toInt(), 0);
    EXPECT_GT(documents(db()), 20);
    EXPECT_TRUE(BooksBalance(db()));
}

// Without any kill, a long run of every kind keeps each partner's totals the sums of its
// documents to the millionth: settlements of amounts typed to the cent leave rests on the
// documents and the partners alike (the run that once drifted: seed 2, 1,500 postings).
TEST_F(CrashSafetyTest, ALongRunKeepsThePartnersTotalsTheSumsOfTheirDocuments)
{
    const std::unique_ptr<QProcess> driver = StartDriver(shop->dbPath(), driverKinds(), 2, QStringLiteral("1500p"));
    ASSERT_TRUE(EndedCleanly(*driver));
    EXPECT_GE(documents(db()), 1000);
    EXPECT_TRUE(BooksBalance(db()));
}
