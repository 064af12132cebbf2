// What an administrator sets as defaults of the shop's database or of its role (isolation,
// time-outs, read-only) changes nothing the program does: it sets every one at each
// connection. Two programs saving new goods at once both save, whatever isolation the database
// asks for; postings, a long report and an idle program run as on a plain database.
#include "core/data/failurelog.h"
#include "core/masterdata/goods.h"
#include "support/fixtures.h"
#include "support/pg_server.h"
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
