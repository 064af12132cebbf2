// Each table and view of the shop is of its kind, whatever a copy or a hand put in its place:
// a view over a renamed table where the table goes is made the table again with its rows, a
// table named like one of the build's views is kept aside, a trigger taken away comes back;
// the shop then logs in, posts and balances, and its kept totals count its lines. What cannot
// be made right (rows that cannot be read, or that break the table's rules) refuses the copy in
// one line, the shop as it was; at a login it ends the login in words.
#include "core/data/failurelog.h"
#include "core/admin/backup.h"
#include "crafted_copy.h"
#include "every_row.h"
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
    QStringList restore(const QString& copy)
    {
        return RestoreDatabase(db(), copy, BackupFileIn(backups, BackupTimeStamp(), QStringLiteral("恢复前的备份")));
    }
    // The shop as a dump would show it: its objects and every row of every table.
    QString dump() { return test::FileViewsAndTriggers(db()).join(u'\n') + u'\n' + test::EveryRow(db()); }

    QString backups;
    QStringList built;
};

// A view over the table renamed, put in its place.
QString ViewInPlaceOf(const QString& table)
{
    return QStringLiteral("alter table %1 rename to %1_old; create view %1 as select * from %1_old;").arg(table);
}

// The same reading the table's rows under other names: every column (columns), or one.
QString ViewUnderOtherNames(const QString& table, const QString& columns)
{
    return QStringLiteral("alter table %1 rename to %1_old; create view %1 as select %2 from %1_old;").arg(table, columns);
}
QString ViewWithOneColumnRenamed(const QString& table, const QString& column)
{
    return QStringLiteral("alter table %1 rename to %1_old; alter table %1_old rename column %2 to %2_was; "
                          "create view %1 as select * from %1_old;")
        .arg(table, column);
}
// The same reading no row.
QString ViewReadingNoRow(const QString& table)
{
    return QStringLiteral("alter table %1 rename to %1_old; create view %1 as select * from %1_old where 1=0;").arg(table);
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
        QString said;   // what the restore says it put right
    } cases[] = {
        {"t_user_info a view", ViewInPlaceOf(QStringLiteral("t_user_info")), QStringLiteral("t_user_info"),
         QStringLiteral("t_user_info 应是数据表，原为视图：已按本版建立数据表，并带入了它的数据（2 行）")},
        {"t_jbsz a view", ViewInPlaceOf(QStringLiteral("t_jbsz")), QStringLiteral("t_jbsz"),
         QStringLiteral("t_jbsz 应是数据表，原为视图：已按本版建立数据表，并带入了它的数据（1 行）")},
        // The receipt of the fixture and four of each case before: nine lines.
        {"t_bill_detail a view", ViewInPlaceOf(QStringLiteral("t_bill_detail")), QStringLiteral("t_bill_detail"),
         QStringLiteral("t_bill_detail 应是数据表，原为视图：已按本版建立数据表，并带入了它的数据（9 行）")},
        {"a table named like the view t_stock_detail",
         QStringLiteral("drop view t_stock_detail; create table t_stock_detail(goodsid integer, note text); "
                        "insert into t_stock_detail values(1, '手写的一行');"),
         QString(),
         QStringLiteral("数据表 t_stock_detail 与本软件的视图同名，已改名为 t_stock_detail_was（数据都在），好让本软件的视图在它的位置")},
        {"a trigger of the build's taken away", QStringLiteral("drop trigger tr_ksums_ins;"), QString(), QString()},
        // Every column of the table is there, and more under other names: the rows go whole.
        {"t_user_info a view of its columns and more under other names",
         QStringLiteral("alter table t_user_info rename to t_user_info_kept; "
                        "create view t_user_info as select *, userbh as number, name as xm from t_user_info_kept;"),
         QStringLiteral("t_user_info"),
         QStringLiteral("t_user_info 应是数据表，原为视图：已按本版建立数据表，并带入了它的数据（2 行）")},
        // Renamed, the administrator keeps his rights, 备份恢复 among them: he can log in and restore.
        {"the administrator renamed", QStringLiteral("update t_user_info set name='店长' where userid=1;"), QString(), QString()},
        // A kept table's rows are counted from the documents: one reading none is made empty.
        {"t_kind_sums a view reading no row", ViewReadingNoRow(QStringLiteral("t_kind_sums")), QString(),
         QStringLiteral("t_kind_sums 应是数据表，原为视图：已按本版建立数据表；它没有数据，将按单据重新统计")},
    };
    int receipts = 1;
    QStringList logged;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString everything = c.table.isEmpty() ? QString() : QStringLiteral("select * from %1 order by 1").arg(c.table);
        const QStringList before = everything.isEmpty() ? QStringList() : rows(everything);
        QStringList said;
        ASSERT_NO_THROW(said = restore(changedCopy(c.change)));
        EXPECT_EQ(said.join(u'\n').toStdString(), c.said.toStdString());
        // Told in the shop's own log, as the restored shop's history.
        if (!c.said.isEmpty())
            logged << QStringLiteral("[恢复]") + c.said;
        EXPECT_EQ(rows(QStringLiteral("select czzy from t_log where czzy like '[恢复]%' order by ID")).join(u'\n').toStdString(),
                  logged.join(u'\n').toStdString());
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

// What cannot be made the table again, nor restored as it is: a view that reads nothing any
// more, one whose rows break the table's rules (a second price of a goods in one strategy), one
// that reads the rows under other column names (restored, the users' table had none of its
// users and nobody logged in again; the warehouses and lines lost what the names held), one
// that reads no row where nothing else holds the table's rows, and a copy without a user who
// can log in and restore again. Refused in one line naming it, the shop as it was; 001 still
// logs in.
TEST_F(CopyKindsTest, ACopyWhoseObjectCannotBeMadeRightIsRefusedAndTheShopLeftAsItWas)
{
    const QString nobody = QStringLiteral("所选文件中没有能登录的系统管理员或有“备份恢复”权限的用户，恢复后将无人能登录，不能用来恢复");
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
        {"t_user_info a view under other column names",
         ViewUnderOtherNames(QStringLiteral("t_user_info"), QStringLiteral("userid as a, userbh as b, name as c, pass as d")),
         QStringLiteral("所选文件中的 t_user_info 是视图，不是本软件的数据表，没有数据表的列 userid、userbh、name、pass、pym 等 15 列，"
                        "它的数据带不过来，不能用来恢复")},
        {"t_store_info a view under other column names",
         ViewUnderOtherNames(QStringLiteral("t_store_info"), QStringLiteral("ID as n, store as ck, parentname as sj, IsBase as jc, bz as note")),
         QStringLiteral("所选文件中的 t_store_info 是视图，不是本软件的数据表，没有数据表的列 ID、store、parentname、IsBase、bz，"
                        "它的数据带不过来，不能用来恢复")},
        {"t_bill_detail a view with its amounts under another name",
         ViewWithOneColumnRenamed(QStringLiteral("t_bill_detail"), QStringLiteral("amount")),
         QStringLiteral("所选文件中的 t_bill_detail 是视图，不是本软件的数据表，没有数据表的列 amount，它的数据带不过来，不能用来恢复")},
        {"t_bill_detail a view reading no row", ViewReadingNoRow(QStringLiteral("t_bill_detail")),
         QStringLiteral("所选文件中的 t_bill_detail 是视图，不是本软件的数据表，读不出一行数据，不能用来恢复")},
        {"the users' table emptied", QStringLiteral("delete from t_user_info;"), nobody},
        {"the administrator without his password", QStringLiteral("update t_user_info set pass=null where userid=1;"), nobody},
        {"the administrator's row gone, another user's left", QStringLiteral("delete from t_user_info where userid=1;"), nobody},
    };
    db().exec(QStringLiteral("insert into t_goods_price(goodsid, jgclid, jgcl, price) values(:g, 1, '零售价', 21)"), {{QStringLiteral(":g"), tile}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString before = dump();
        const QString copy = changedCopy(c.change);
        try {
            restore(copy);
            ADD_FAILURE() << "restored";
        } catch (const RestoreRefused& e) {
            EXPECT_EQ(e.message().toStdString(), c.said.toStdString());
        }
        EXPECT_EQ(dump().toStdString(), before.toStdString());
        const LoginOutcome login = logIn();
        EXPECT_EQ(login.status, LoginStatus::LoggedIn) << login.refusal.toStdString();
        EXPECT_EQ(login.migrationNotes, QStringList());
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

// A login on a shop (a server's, where the restore makes the tables itself) whose lines' table is
// a view it cannot carry whole: it said "并带入了它的数据" and the lines had lost their amounts,
// or every earlier document its lines. Refused in one line naming it, the shop as it was; put
// back by hand, 001 logs in and the lines are all there.
TEST_F(ObjectKindsTest, TheLoginRefusesAViewWhoseRowsItCannotCarryWhole)
{
    const QString cascade = db().engine() == Engine::Sqlite ? QString() : QStringLiteral(" cascade");
    const struct {
        const char* what;
        QString change;
        QString undo;
        QString said;
    } cases[] = {
        {"the amounts under another name", ViewWithOneColumnRenamed(QStringLiteral("t_bill_detail"), QStringLiteral("amount")),
         QStringLiteral("drop view t_bill_detail%1; alter table t_bill_detail_old rename column amount_was to amount; "
                        "alter table t_bill_detail_old rename to t_bill_detail")
             .arg(cascade),
         QStringLiteral("登录没有完成：整理数据（视图和触发器）时出错：t_bill_detail 应是数据表，却是视图，没有数据表的列 amount，"
                        "它的数据带不过来。详情已记入错误日志")},
        {"no row read", ViewReadingNoRow(QStringLiteral("t_bill_detail")),
         QStringLiteral("drop view t_bill_detail%1; alter table t_bill_detail_old rename to t_bill_detail").arg(cascade),
         QStringLiteral("登录没有完成：整理数据（视图和触发器）时出错：t_bill_detail 应是数据表，却是视图，读不出一行数据。详情已记入错误日志")},
    };
    const QString lines = QStringLiteral("select ID, goodsid, ywlx, total, amount from t_bill_detail order by ID");
    const QStringList before = rows(lines);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(raw(c.change));
        const QString held = test::EveryRow(db());
        Session::current() = Session{};
        SetLoggedIn(false);
        const LoginOutcome login = RunLoginSequence(Db::main(), shop->dbPath(), QStringLiteral("001"), QStringLiteral("666"));
        EXPECT_EQ(login.status, LoginStatus::Refused);
        EXPECT_EQ(login.refusal.toStdString(), (c.said + u' ' + FailureLogPath(shop->dbPath())).toStdString());
        EXPECT_FALSE(LoggedIn());

        Db::main().ConnectDatabase(shop->dbPath());
        EXPECT_EQ(kindOf(QStringLiteral("t_bill_detail")), QStringLiteral("view"));
        // As it was, but the failure's line in t_log.
        const auto withoutLog = [](QString all) {
            QStringList tables = all.split(u'\n');
            tables.removeIf([](const QString& t) { return t.startsWith(QLatin1String("t_log:")); });
            return tables.join(u'\n');
        };
        EXPECT_EQ(withoutLog(test::EveryRow(db())).toStdString(), withoutLog(held).toStdString());
        ASSERT_NO_FATAL_FAILURE(raw(c.undo));
        const LoginOutcome again = logIn();
        ASSERT_EQ(again.status, LoginStatus::LoggedIn) << again.refusal.toStdString();
        EXPECT_EQ(rows(lines), before);
    }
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
              (QStringLiteral("登录没有完成：整理数据（视图和触发器）时出错：t_bill_detail 应是数据表，却是视图，读不出它的数据。详情已记入错误日志 ") +
               FailureLogPath(shop->dbPath()))
                  .toStdString());
    EXPECT_FALSE(LoggedIn());
    EXPECT_EQ(Session::current().userid, 0);
    EXPECT_FALSE(Db::main().connected());
}
