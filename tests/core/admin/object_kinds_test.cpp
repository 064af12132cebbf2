// Each table and view of the shop is of its kind, whatever a copy or a hand put in its place:
// a view over a renamed table where the table goes is made the table again with its rows, a
// table named like one of the build's views is kept aside, a trigger taken away comes back;
// the shop then logs in, posts and balances, and its kept totals count its lines. What cannot
// be made right (rows that cannot be read, or that break the table's rules) refuses the copy in
// one line, the shop as it was; at a login it ends the login in words.
#include "core/admin/backup.h"
#include "crafted_copy.h"
#include "core/data/db.h"
#include "core/data/objectkinds.h"
#include "core/documents/purchase_receipt.h"
#include "core/documents/rows.h"
#include "core/login/keptcheck.h"
#include "core/login/login.h"
#include "core/posting/worktable.h"
#include "core/shell/session.h"
#include "core/stock/stockstatus.h"
#include "support/books.h"
#include "support/fixtures.h"
#include "support/pg_server.h"
#include "support/trading.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace syt;
using namespace syt::admin;

namespace {

const QString kStore = QStringLiteral("一号仓");

// A shop with one receipt of 10 抛光砖 at 9.20 from 华南陶瓷厂 on 2026-12-16.
class ObjectKindsTest : public test::ShopTest {
protected:
    void SetUp() override
    {
        test::ShopTest::SetUp();
        test::LogInAs(1);
        test::AddWarehouse(db(), kStore);
        tile = test::AddGoods(db(), QStringLiteral("抛光砖"));
        test::AddPartner(db(), QStringLiteral("华南陶瓷厂"));
        test::AddEmployee(db(), QStringLiteral("张三"));
        ASSERT_NO_FATAL_FAILURE(receive());
    }

    void receive()
    {
        test::AddLine(db(), posting::WorkTable::BuyRk, tile, 10, 9.2, kStore);
        posting::DocumentEntry e;
        e.partner = QStringLiteral("华南陶瓷厂");
        e.handler = QStringLiteral("张三");
        e.warehouse = kStore;
        e.date = QDate(2026, 12, 16);
        ASSERT_GT(documents::PostPurchaseReceipt(db(), e), 0);
    }
    LoginOutcome logIn()
    {
        const LoginOutcome r = RunLoginSequence(Db::main(), shop->dbPath(), QStringLiteral("001"), QStringLiteral("666"));
        test::LogInAs(1);
        return r;
    }
    // Runs sql on the shop as it is, not through the program's rewriting.
    void raw(const QString& sql)
    {
        if (db().engine() == Engine::Sqlite) {
            char* err = nullptr;
            const int rc = sqlite3_exec(db().raw(), sql.toUtf8().constData(), nullptr, nullptr, &err);
            const std::string message = err ? err : "";
            sqlite3_free(err);
            ASSERT_EQ(rc, SQLITE_OK) << message << "\n" << sql.toStdString();
            return;
        }
        for (const QString& statement : sql.split(u';', Qt::SkipEmptyParts)) {
            QSqlQuery q(db().handle());
            ASSERT_TRUE(q.exec(statement)) << statement.toStdString() << ": " << q.lastError().text().toStdString();
        }
    }
    QStringList rows(const QString& sql) { return test::Rows(db(), sql); }
    QString kindOf(const QString& name)
    {
        return db()
            .scalar(db().engine() == Engine::Sqlite
                        ? QStringLiteral("select type from sqlite_master where name=:n")
                        : QStringLiteral("select case relkind when 'r' then 'table' when 'v' then 'view' else cast(relkind as text) end from pg_class c "
                                         "join pg_namespace n on n.oid=c.relnamespace where n.nspname=current_schema() and relname=:n"),
                    {{QStringLiteral(":n"), name}})
            .toString();
    }
    // The purchases of the month as goods tracking keeps them: lines, quantity and amount in cents.
    QStringList purchasesKept()
    {
        return rows(QStringLiteral("select n, total, amount from t_kind_sums where ywlx='购进入库' and yf='2026-12'"));
    }

    int tile = 0;
};

// The same on a file in every pass: the restore replaces the file.
class CopyKindsTest : public ObjectKindsTest {
protected:
    CopyKindsTest() { place = test::ShopPlace::File; }
    void SetUp() override
    {
        ObjectKindsTest::SetUp();
        backups = shop->file(QStringLiteral("backups"));
        QDir().mkpath(backups);
        const QString fresh = shop->file(QStringLiteral("fresh.db"));
        test::CopyFreshShop(fresh);
        Db d(QStringLiteral("test-fresh"));
        d.ConnectDatabase(fresh);
        built = test::FileViewsAndTriggers(d);
    }
    // A copy of the shop changed by sql, with a record written to match: its digest holds.
    QString changedCopy(const QString& sql)
    {
        const QString copy = backups + QStringLiteral("/copy.db");
        test::CraftCopy(db(), copy, sql);
        return copy;
    }
    void restore(const QString& copy) { RestoreDatabase(db(), copy, BackupFileIn(backups, BackupTimeStamp(), QStringLiteral("恢复前的备份"))); }

    QString backups;
    QStringList built;
};

// A view over the table renamed, put in its place.
QString ViewInPlaceOf(const QString& table)
{
    return QStringLiteral("alter table %1 rename to %1_old; create view %1 as select * from %1_old;").arg(table);
}

}  // namespace

// The shop's report: 恢复 said "系统恢复成功" and the table was gone, the view dropped as foreign;
// with t_user_info or t_jbsz no login worked any more, with t_bill_detail no posting. Now each
// is the table again with its rows, and the shop works as before; and a table named like a
// view, or a trigger of the build's taken away, no longer leaves the kept totals wrong.
TEST_F(CopyKindsTest, ACopyWithAnObjectOfAnotherKindIsRestoredWithEveryObjectTheBuilds)
{
    const struct {
        const char* what;
        QString change;
        QString table;  // a table made again from a view: its rows as before
    } cases[] = {
        {"t_user_info a view", ViewInPlaceOf(QStringLiteral("t_user_info")), QStringLiteral("t_user_info")},
        {"t_jbsz a view", ViewInPlaceOf(QStringLiteral("t_jbsz")), QStringLiteral("t_jbsz")},
        {"t_bill_detail a view", ViewInPlaceOf(QStringLiteral("t_bill_detail")), QStringLiteral("t_bill_detail")},
        {"a table named like the view t_stock_detail",
         QStringLiteral("drop view t_stock_detail; create table t_stock_detail(goodsid integer, note text); "
                        "insert into t_stock_detail values(1, '手写的一行');"),
         QString()},
        {"a trigger of the build's taken away", QStringLiteral("drop trigger tr_ksums_ins;"), QString()},
    };
    int receipts = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString everything = c.table.isEmpty() ? QString() : QStringLiteral("select * from %1 order by 1").arg(c.table);
        const QStringList before = everything.isEmpty() ? QStringList() : rows(everything);
        ASSERT_NO_THROW(restore(changedCopy(c.change)));
        // Restored with every view and trigger of the build's: the start-up reminders, which
        // read t_stock_detail before the login's own steps, find it.
        EXPECT_EQ(test::FileViewsAndTriggers(db()), built);
        if (!c.table.isEmpty()) {
            EXPECT_EQ(kindOf(c.table), QStringLiteral("table"));
            EXPECT_EQ(rows(everything), before);
        }

        const LoginOutcome login = logIn();
        ASSERT_EQ(login.status, LoginStatus::LoggedIn) << login.refusal.toStdString();
        EXPECT_EQ(test::FileViewsAndTriggers(db()), built);
        for (int i = 0; i < 4; ++i)
            ASSERT_NO_FATAL_FAILURE(receive());
        receipts += 4;
        // Every receipt's line counted: 10 at 9.20 each, in cents.
        EXPECT_EQ(purchasesKept(), QStringList{QStringLiteral("%1|%2|%3").arg(receipts).arg(receipts * 1000).arg(receipts * 9200)});
        EXPECT_TRUE(KeptTablesOffTheirRows(db()).isEmpty());
        EXPECT_EQ(stock::StockStatusAll(db()).ids, QVector<int>{tile});
        EXPECT_TRUE(test::BooksBalance(db()));
    }
    // The table that stood in the view's place is kept aside with its row.
    EXPECT_EQ(rows(QStringLiteral("select goodsid, note from t_stock_detail_was")), QStringList{QStringLiteral("1|手写的一行")});
}

// What cannot be made the table again: a view that reads nothing any more, one whose rows break
// the table's rules (a second price of a goods in one strategy). Refused in one line naming it,
// the shop as it was.
TEST_F(CopyKindsTest, ACopyWhoseObjectCannotBeMadeRightIsRefusedAndTheShopLeftAsItWas)
{
    const struct {
        const char* what;
        QString change;
        QString said;
    } cases[] = {
        {"a view over a table gone", ViewInPlaceOf(QStringLiteral("t_user_info")) + QStringLiteral("drop table t_user_info_old;"),
         QStringLiteral("所选文件中的 t_user_info 是视图，不是本软件的数据表，读不出它的数据，不能用来恢复")},
        {"a view of twice the rows",
         QStringLiteral("alter table t_goods_price rename to t_goods_price_old; "
                        "create view t_goods_price as select * from t_goods_price_old union all select * from t_goods_price_old;"),
         QStringLiteral("所选文件的数据表 t_goods_price 中有数据不符合本软件的表结构，不能用来恢复")},
    };
    db().exec(QStringLiteral("insert into t_goods_price(goodsid, jgclid, jgcl, price) values(:g, 1, '零售价', 21)"), {{QStringLiteral(":g"), tile}});
    const QString everything = QStringLiteral(
        "select (select group_concat(userid || ' ' || userbh, ',') from t_user_info) || ' / ' || "
        "(select group_concat(goodsid || ' ' || jgclid || ' ' || price, ',') from t_goods_price) || ' / ' || "
        "(select count(*) from t_bill_detail)");
    const QStringList objects = test::FileViewsAndTriggers(db());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString before = db().scalar(everything).toString();
        const QString copy = changedCopy(c.change);
        try {
            restore(copy);
            ADD_FAILURE() << "restored";
        } catch (const RestoreRefused& e) {
            EXPECT_EQ(e.message().toStdString(), c.said.toStdString());
        }
        EXPECT_EQ(db().scalar(everything).toString().toStdString(), before.toStdString());
        EXPECT_EQ(kindOf(QStringLiteral("t_user_info")), QStringLiteral("table"));
        EXPECT_EQ(kindOf(QStringLiteral("t_goods_price")), QStringLiteral("table"));
        EXPECT_EQ(test::FileViewsAndTriggers(db()), objects);
    }
}

// The shop's own database changed where it lies (by hand, by another program): the login puts
// each object in its place, says so, and the shop posts and balances.
TEST_F(ObjectKindsTest, TheLoginPutsEachObjectInItsPlace)
{
    const QString lines = QStringLiteral("select ID, goodsid, ywlx, total, amount from t_bill_detail order by ID");
    const QStringList before = rows(lines);
    ASSERT_NO_FATAL_FAILURE(raw(ViewInPlaceOf(QStringLiteral("t_bill_detail")) +
                                QStringLiteral("drop view t_stock_detail%1; create table t_stock_detail(goodsid integer, note text)")
                                    .arg(db().engine() == Engine::Sqlite ? QString() : QStringLiteral(" cascade"))));
    ASSERT_EQ(kindOf(QStringLiteral("t_bill_detail")), QStringLiteral("view"));

    const LoginOutcome login = logIn();
    ASSERT_EQ(login.status, LoginStatus::LoggedIn) << login.refusal.toStdString();
    const QString notes = login.migrationNotes.join(u'\n');
    EXPECT_TRUE(notes.contains(QStringLiteral("t_bill_detail 应是数据表，原为视图"))) << notes.toStdString();
    EXPECT_TRUE(notes.contains(QStringLiteral("已改名为 t_stock_detail_was"))) << notes.toStdString();
    EXPECT_EQ(kindOf(QStringLiteral("t_bill_detail")), QStringLiteral("table"));
    EXPECT_EQ(kindOf(QStringLiteral("t_stock_detail")), QStringLiteral("view"));
    EXPECT_EQ(rows(lines), before);
    EXPECT_TRUE(MisplacedObjects(db()).isEmpty());

    ASSERT_NO_FATAL_FAILURE(receive());
    EXPECT_EQ(purchasesKept(), QStringList{QStringLiteral("2|2000|18400")});
    EXPECT_EQ(rows(QStringLiteral("select count(*) from t_bill_detail")), QStringList{QStringLiteral("2")});
    EXPECT_TRUE(KeptTablesOffTheirRows(db()).isEmpty());
    EXPECT_TRUE(test::BooksBalance(db()));
    // The next login finds every object in its place.
    EXPECT_EQ(logIn().migrationNotes, QStringList());
}

// A step of the login that fails ends the login in one line: here the lines' table is a view
// that reads nothing. Nobody is logged in, and the database is left as the failed step found it.
TEST_F(ObjectKindsTest, ALoginStepThatFailsEndsTheLoginInWords)
{
    ASSERT_NO_FATAL_FAILURE(raw(db().engine() == Engine::Sqlite
                                    ? ViewInPlaceOf(QStringLiteral("t_bill_detail")) + QStringLiteral("drop table t_bill_detail_old;")
                                    : QStringLiteral("alter table t_bill_detail rename to t_bill_detail_old; "
                                                     "create view t_bill_detail as select *, cast(ywlx || '无' as integer) as x from t_bill_detail_old")));
    Session::current() = Session{};
    SetLoggedIn(false);

    const LoginOutcome login = RunLoginSequence(Db::main(), shop->dbPath(), QStringLiteral("001"), QStringLiteral("666"));
    EXPECT_EQ(login.status, LoginStatus::Refused);
    EXPECT_EQ(login.refusal.toStdString(),
              QStringLiteral("登录没有完成：整理数据（视图和触发器）时出错：t_bill_detail 应是数据表，却是视图，读不出它的数据。详情已记入错误日志")
                  .toStdString());
    EXPECT_FALSE(LoggedIn());
    EXPECT_EQ(Session::current().userid, 0);
    EXPECT_FALSE(Db::main().connected());
}
