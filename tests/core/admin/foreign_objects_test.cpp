// A copy brings the shop's rows, not what acts on them: a view or trigger that this build does
// not make, brought by a copy whose record was written to match or written into the file
// itself, is gone after the restore and the login, and the next posting changes no price.
// About the file's own objects: a file shop on every run.
#include "core/admin/backup.h"
#include "crafted_copy.h"
#include "core/data/db.h"
#include "core/data/foreignobjects.h"
#include "core/documents/purchase_receipt.h"
#include "core/login/login.h"
#include "core/posting/worktable.h"
#include "support/books.h"
#include "support/fixtures.h"
#include "support/trading.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace syt;
using namespace syt::admin;

namespace {

// What whoever can write a copy adds to it: a trigger that makes every goods cheap at the next
// posting, a view, and one of the build's own triggers in another form.
const char* const kForeign =
    "create trigger tr_cheap_goods after insert on t_bill_detail begin update t_goods_info set ckjj = 0.01; end;"
    "create view v_every_goods as select goodsid, ckjj from t_goods_info;"
    "drop trigger tr_sums_d_ins;"
    "create trigger tr_sums_d_ins after insert on t_bill_detail begin update t_goods_info set cksj = 0.02; end;";

class ForeignObjectsTest : public test::FileShopTest {
protected:
    void SetUp() override
    {
        test::FileShopTest::SetUp();
        backups = shop->file(QStringLiteral("backups"));
        QDir().mkpath(backups);
        test::LogInAs(1);
        test::AddWarehouse(db(), QStringLiteral("一号仓"));
        received = test::AddGoods(db(), QStringLiteral("抛光砖"));
        other = test::AddGoods(db(), QStringLiteral("釉面砖"));
        db().exec(QStringLiteral("update t_goods_info set ckjj = 8.5, cksj = 12"));
        test::AddPartner(db(), QStringLiteral("华南陶瓷厂"));
        test::AddEmployee(db(), QStringLiteral("张三"));
    }

    static QStringList objects(Db& d) { return test::FileViewsAndTriggers(d); }
    // Those of a new shop: what the build makes.
    QStringList built()
    {
        const QString fresh = shop->file(QStringLiteral("fresh.db"));
        test::CopyFreshShop(fresh);
        Db d(QStringLiteral("test-fresh"));
        d.ConnectDatabase(fresh);
        return objects(d);
    }

    void receive()
    {
        test::AddLine(db(), posting::WorkTable::BuyRk, received, 10, 9.2, QStringLiteral("一号仓"));
        posting::DocumentEntry e;
        e.partner = QStringLiteral("华南陶瓷厂");
        e.handler = QStringLiteral("张三");
        e.warehouse = QStringLiteral("一号仓");
        e.date = QDate(2026, 12, 16);
        ASSERT_GT(documents::PostPurchaseReceipt(db(), e), 0);
    }
    // The other goods' prices: the posting has nothing to change there.
    QString otherPrices()
    {
        return db().scalar(QStringLiteral("select cast(ckjj as text) || ' ' || cast(cksj as text) from t_goods_info where goodsid = :g"),
                           {{QStringLiteral(":g"), other}})
            .toString();
    }
    QString logIn()
    {
        const LoginOutcome r = RunLoginSequence(Db::main(), shop->dbPath(), QStringLiteral("001"), QStringLiteral("666"));
        return r.status == LoginStatus::LoggedIn ? QStringLiteral("logged in") : r.error;
    }

    QString backups;
    int received = 0, other = 0;
};

}  // namespace

TEST_F(ForeignObjectsTest, ACopysOwnTriggerAndViewAreGoneAfterTheRestoreAndTheLogin)
{
    const QStringList build = built();
    ASSERT_TRUE(build.contains(QStringLiteral("trigger tr_sums_d_ins")));
    ASSERT_TRUE(build.contains(QStringLiteral("view t_goods_id")));
    ASSERT_EQ(objects(db()), build);

    // The copy, changed, with a record written to match: its digest holds.
    const QString copy = backups + QStringLiteral("/copy.db");
    ASSERT_NO_FATAL_FAILURE(test::CraftCopy(db(), copy, QString::fromLatin1(kForeign)));

    RestoreDatabase(db(), copy, BackupFileIn(backups, BackupTimeStamp(), QStringLiteral("恢复前的备份")));
    // The build's own trigger is made again with the restore; the login finds them all so.
    EXPECT_EQ(objects(db()), build);
    EXPECT_EQ(logIn(), QStringLiteral("logged in"));
    EXPECT_EQ(objects(db()), build);

    receive();
    EXPECT_EQ(otherPrices(), QStringLiteral("8.5 12.0"));
    EXPECT_TRUE(test::BooksBalance(db()));
}

// Written into the file itself (by hand, or by a restore of an earlier release): the login
// drops them, and only them, once; a second login writes nothing.
TEST_F(ForeignObjectsTest, TheLoginDropsWhatTheFileHoldsBesidesTheBuildsOwn)
{
    const QStringList build = built();
    db().execScript(QString::fromLatin1(kForeign));
    ASSERT_NE(objects(db()), build);
    EXPECT_EQ(logIn(), QStringLiteral("logged in"));
    EXPECT_EQ(objects(db()), build);
    EXPECT_EQ(DropForeignSchemaObjects(db()), QStringList());

    receive();
    EXPECT_EQ(otherPrices(), QStringLiteral("8.5 12.0"));
    EXPECT_TRUE(test::BooksBalance(db()));
}
