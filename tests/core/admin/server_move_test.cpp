// Moving a shop file onto the test server: a day of documents moves row for row, the server
// goes on numbering and keeping its totals from there, a database that holds data is refused,
// and a move that fails or does not check out leaves the server's database as it was. A move
// is refused while another program has the file open, also one that opened it while the move
// ran; a moved file is marked, takes no posting and no login, and can be taken back on purpose.
// The shop is a file on both passes (it is what moves); the targets are databases of the
// test server on both.
#include "core/admin/servermove.h"
#include "core/data/movedmark.h"
#include "core/data/pgschema.h"
#include "core/data/schemastate.h"
#include "core/documents/opening_stock.h"
#include "core/documents/purchase_receipt.h"
#include "core/documents/sales_delivery.h"
#include "core/login/login.h"
#include "core/login/migrations.h"
#include "core/login/upgrade.h"
#include "core/masterdata/goods.h"
#include "core/pos/cart.h"
#include "core/pos/member_ops.h"
#include "core/pos/retail_sale.h"
#include "core/posting/worktable.h"
#include "core/shell/newshop.h"
#include "core/shell/session.h"
#include "core/util/clock.h"
#include "core/util/scopedhook.h"
#include "support/books.h"
#include "support/driver_run.h"
#include "support/failing_writes.h"
#include "support/fixtures.h"
#include "support/old_shop.h"
#include "support/pg_server.h"
#include "support/shop_holder.h"
#include "support/trading.h"
#include "support/waits.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace syt;
using namespace syt::test;
using namespace syt::posting;
using namespace syt::documents;

namespace {

QString cell(const QVariant& v)
{
    if (v.isNull())
        return QStringLiteral("∅");
    switch (v.typeId()) {
    case QMetaType::Double:
        return QString::number(v.toDouble(), 'g', 17);
    case QMetaType::QByteArray:
        return QString::fromLatin1(v.toByteArray().toHex());
    default:
        return v.toString();
    }
}

// Every row of the table, each as its cells in the server's column order, sorted.
QStringList tableRows(Db& db, const QString& table, const QStringList& columns)
{
    QStringList quotedColumns;
    for (const QString& c : columns)
        quotedColumns << u'"' + c + u'"';
    Query q(db, QStringLiteral("select %1 from \"%2\"").arg(quotedColumns.join(u','), table));
    q.exec();
    QStringList rows;
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < columns.size(); ++i)
            cells << cell(q.value(i));
        rows << cells.join(u'|');
    }
    rows.sort();
    return rows;
}

// The base tables of a database (views left out).
QStringList baseTables(Db& db)
{
    QStringList out;
    for (const QString& t : db.tableNames())
        out << t.toLower();
    out.sort();
    return out;
}

// Every row of every base table of the database, in one text.
QString everyRow(Db& db)
{
    QStringList out;
    for (const QString& t : baseTables(db))
        out << t + u':' + tableRows(db, t, db.columnNames(t)).join(u';');
    return out.join(u'\n');
}

class ServerMoveTest : public FileShopTest {
protected:
    void SetUp() override
    {
        FileShopTest::SetUp();
        clock = std::make_unique<ScopedHook<ClockHook>>(&SetClock, [this] { return now; });
        LogInAs(1);
        AddWarehouse(db(), QStringLiteral("一号仓"));
        AddWarehouse(db(), QStringLiteral("二号仓"));
        GoodsSpec a;
        a.company = QStringLiteral("抛光砖");
        goodsA = AddGoods(db(), a);
        GoodsSpec b;
        b.company = QStringLiteral("釉面砖");
        b.unit = QStringLiteral("片");
        goodsB = AddGoods(db(), b);
        AddPartner(db(), QStringLiteral("华南陶瓷厂"));
        AddPartner(db(), QStringLiteral("城东装修队"), QStringLiteral("客户"));
        AddEmployee(db(), QStringLiteral("张三"));
        AddAccount(db(), QStringLiteral("工商银行"), 5000.1);
        file = shop->dbPath();
    }
    void TearDown() override
    {
        Db::main().close();
        for (const QString& name : made)
            PgServer::instance().drop(name);
        clock.reset();
        FileShopTest::TearDown();
    }

    // A new database on the server, with no tables, dropped after the test.
    QString emptyDatabase(const char* tag)
    {
        const QString name = QStringLiteral("move_%1_%2").arg(QLatin1String(tag)).arg(QCoreApplication::applicationPid());
        PgServer::instance().drop(name);
        PgServer::instance().createEmpty(name);
        made << name;
        return PgServer::instance().address(name);
    }
    // A new shop database as the login's 新建数据库 makes it.
    QString newShopDatabase(const char* tag)
    {
        const QString name = QStringLiteral("move_%1_%2").arg(QLatin1String(tag)).arg(QCoreApplication::applicationPid());
        PgServer::instance().drop(name);
        made << name;
        const QString address = PgServer::instance().address(name);
        CreateShopDatabase(address);
        return address;
    }

    void line(Db& on, WorkTable table, int goodsid, double qty, double price, const QString& store)
    {
        NewWorkLine l;
        l.goodsid = goodsid;
        l.quantity = qty;
        l.price = price;
        l.store = store;
        ASSERT_GT(AddWorkLine(on, table, l), 0);
    }
    DocumentEntry entry(const QString& partner, const QString& settled, const QString& account)
    {
        DocumentEntry e;
        e.partner = partner;
        e.handler = QStringLiteral("张三");
        e.warehouse = QStringLiteral("一号仓");
        e.date = now.date();
        e.remark = QStringLiteral("到货");
        e.settled = settled;
        e.discount = QStringLiteral("0");
        e.account = account;
        return e;
    }
    // A day of the shop: a receipt paid in part from the bank, a delivery on credit, a till sale.
    void postDay(Db& on)
    {
        line(on, WorkTable::BuyRk, goodsA, 120, 33.35, QStringLiteral("一号仓"));
        line(on, WorkTable::BuyRk, goodsB, 1000, 1.17, QStringLiteral("二号仓"));
        ASSERT_NE(PostPurchaseReceipt(on, entry(QStringLiteral("华南陶瓷厂"), QStringLiteral("2000.05"), QStringLiteral("工商银行"))), 0);
        now = now.addSecs(3600);
        line(on, WorkTable::SaleCk, goodsA, 17.5, 52.1, QStringLiteral("一号仓"));
        ASSERT_NE(PostSalesDelivery(on, entry(QStringLiteral("城东装修队"), QStringLiteral("0"), QString())), 0);
        now = now.addSecs(3600);
        pos::AddPickedLine(on, goodsB, QStringLiteral("二号仓"), QStringLiteral("2.3"), QStringLiteral("13"), false);
        pos::RetailSaleEntry sale;
        sale.tender = {29.9, 100, 29.9, 0, 0, 0, 50, 20.1};
        ASSERT_NE(pos::PostRetailSale(on, sale).bseqid, 0);
        now = now.addSecs(3600);
    }

    // Every base table of the file and of the server holds the same rows, cell for cell; the
    // file's mark of the move stays in the file.
    void expectSameRows(Db& src, Db& dst)
    {
        const QStringList tables = baseTables(dst);
        QStringList fileTables = baseTables(src);
        fileTables.removeAll(QStringLiteral("t_server_move"));
        EXPECT_EQ(fileTables.join(u','), tables.join(u','));
        for (const QString& t : tables) {
            const QStringList columns = dst.columnNames(t);
            EXPECT_EQ(tableRows(src, t, columns).join(u'\n'), tableRows(dst, t, columns).join(u'\n')) << t.toStdString();
        }
    }

    QDateTime now{QDate(2025, 3, 2), QTime(9, 30, 15)};
    std::unique_ptr<ScopedHook<ClockHook>> clock;
    int goodsA = 0;
    int goodsB = 0;
    QString file;
    QStringList made;
};

TEST_F(ServerMoveTest, ADayOfTheShopMovesRowForRowAndTheServerGoesOnFromThere)
{
    postDay(db());
    ASSERT_TRUE(BooksBalance(db()));
    const int files = db().scalar(QStringLiteral("select count(*) from t_bill_detail")).toInt();
    ASSERT_EQ(files, 4);  // two goods received, one delivered, one sold at the till

    struct Target {
        const char* what;
        bool newShop;  // made by 新建数据库 (and logged in once), else made empty by the set-up
    };
    for (const Target& target : {Target{"no tables", false}, Target{"new shop", true}}) {
        SCOPED_TRACE(target.what);
        const QString address = target.newShop ? newShopDatabase("newshop") : emptyDatabase("empty");
        if (target.newShop) {
            // Its first login leaves it a database without data still.
            Db once(QStringLiteral("move-login"));
            ASSERT_EQ(RunLoginSequence(once, address, QStringLiteral("001"), QStringLiteral("666")).status, LoginStatus::LoggedIn);
        }
        QStringList said;
        const ServerMove m = MoveFileToServer(file, address, 1, [&](const QString& t) { said << t; });
        EXPECT_EQ(m.schemaMade, !target.newShop);
        EXPECT_TRUE(said.contains(QStringLiteral("正在迁移 t_bill_detail（%1/%2）...")
                                      .arg(std::find_if(m.tables.cbegin(), m.tables.cend(),
                                                        [](const MovedTable& t) { return t.name == QLatin1String("t_bill_detail"); }) -
                                           m.tables.cbegin() + 1)
                                      .arg(m.tables.size())))
            << said.join(u'\n').toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("正在核对数据...")));
        // Marked as moved; taken back here, as it is moved again (and posted into below).
        ASSERT_TRUE(MovedFileMark(db()));
        {
            Transaction t(db(), Transaction::OnMovedFile::Write);
            UnmarkFileMoved(db());
            t.commit();
        }

        Db dst(QStringLiteral("move-target"));
        dst.ConnectDatabase(address);
        expectSameRows(db(), dst);
        qint64 rows = 0;
        for (const MovedTable& t : m.tables) {
            EXPECT_EQ(t.rows, dst.scalar(QStringLiteral("select count(*) from %1").arg(t.name)).toLongLong()) << t.name.toStdString();
            rows += t.rows;
        }
        EXPECT_EQ(m.rows, rows);
        for (const char* t : {"t_bill_detail", "t_bill_header", "t_stock_rule", "t_jbsz", "t_user_info", "t_yh_detail"}) {
            const auto moved = std::find_if(m.tables.cbegin(), m.tables.cend(), [t](const MovedTable& x) { return x.name == QLatin1String(t); });
            ASSERT_NE(moved, m.tables.cend()) << t;
            EXPECT_GT(moved->rows, 0) << t;
        }
        EXPECT_EQ(ServerMoveText(m, address),
                  QStringLiteral("数据已迁移到 %1：\n共 %2 张表（%3 张有数据），%4 行，核对一致。\n"
                                 "此数据文件已标记为已迁移，不再记账：按“确定”选用服务器，再登录")
                      .arg(DatabaseDisplayName(address))
                      .arg(m.tables.size())
                      .arg(std::count_if(m.tables.cbegin(), m.tables.cend(), [](const MovedTable& t) { return t.rows > 0; }))
                      .arg(rows));
    }

    // The second target goes on from the file: the same day's next documents on both give the
    // same rows (new ids past the file's, the kept totals counted once by the triggers).
    const QString address = PgServer::instance().address(made.last());
    const QDateTime later = now;
    {
        Db dst(QStringLiteral("move-target"));
        dst.ConnectDatabase(address);
        postDay(dst);
        EXPECT_TRUE(BooksBalance(dst));
        EXPECT_EQ(dst.scalar(QStringLiteral("select min(id) from t_bill_detail where id > :a"), {{QStringLiteral(":a"), files}}).toInt(), files + 1);
    }
    now = later;
    postDay(db());
    Db dst(QStringLiteral("move-target"));
    dst.ConnectDatabase(address);
    expectSameRows(db(), dst);
}

TEST_F(ServerMoveTest, AFileOfAnEarlierReleaseMovesAsItsLoginBringsItUp)
{
    Db::main().close();
    const QString old = shop->file(QStringLiteral("old.db"));
    OldShopOptions o;
    o.plainPasswords = true;
    MakeOldShop(old, o);
    const QString address = emptyDatabase("old");
    MoveFileToServer(old, address, 0);

    Db src(QStringLiteral("move-source"));
    src.ConnectDatabase(old);
    EXPECT_EQ(SchemaVersion(src), QStringLiteral("235"));
    EXPECT_TRUE(MigrationApplied(src, migration::kGoodsStock));
    Db dst(QStringLiteral("move-target"));
    dst.ConnectDatabase(address);
    expectSameRows(src, dst);
    EXPECT_NE(dst.scalar(QStringLiteral("select pass from t_user_info where userid=1")).toString(), QStringLiteral("666"));
}

TEST_F(ServerMoveTest, ADatabaseThatHoldsDataIsRefusedAndNothingChanges)
{
    postDay(db());
    const QString address = emptyDatabase("twice");
    MoveFileToServer(file, address, 1);
    // Taken back, so that the file takes the line below.
    UnmarkMovedFile(file, 1);

    struct Case {
        const char* what;
        std::function<QString()> target;
        const char* says;
    };
    const Case cases[] = {
        {"moved once already", [&] { return address; }, "已有数据（t_bill_detail（4 行）、t_bill_header（3 行）、"},
        {"a goods added to a new shop",
         [&] {
             const QString a = newShopDatabase("goods");
             Db s(QStringLiteral("move-seed"));
             s.ConnectDatabase(a);
             AddGoods(s, QStringLiteral("马赛克"));
             return a;
         },
         "/move_goods_%1 已有数据（t_goods_info（1 行）），不能迁入。\n请选择一个空的数据库，或在服务器上新建一个。"},
        {"another program's tables",
         [&] {
             const QString a = emptyDatabase("foreign");
             Db s(QStringLiteral("move-seed"));
             s.ConnectServerDatabase(a);
             s.execScript(QStringLiteral("create table orders(id bigint)"));
             return a;
         },
         "已有别的表，不是本软件的空数据库"},
    };
    // One more line in the file: a move that went through would show it.
    line(db(), WorkTable::BuyRk, goodsA, 1, 1, QStringLiteral("一号仓"));
    const QString fileBefore = everyRow(db());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString a = c.target();
        Db dst(QStringLiteral("move-target"));
        dst.ConnectServerDatabase(a);
        const QString before = everyRow(dst);
        try {
            MoveFileToServer(file, a, 1);
            ADD_FAILURE() << "moved";
        } catch (const MoveRefused& e) {
            const QString says = QString::fromUtf8(c.says).replace(QStringLiteral("%1"), QString::number(QCoreApplication::applicationPid()));
            EXPECT_TRUE(e.message().contains(says)) << e.message().toStdString();
        }
        EXPECT_EQ(everyRow(dst), before);
        EXPECT_EQ(everyRow(db()), fileBefore);
    }
}

// A shop a newer build upgraded keeps that build's rules, on either side of a move: a file of
// a newer generation, and a server's new shop that a newer build made, are refused in words
// that name the newer release, before anything is written to either.
TEST_F(ServerMoveTest, AShopOfANewerBuildIsRefusedOnEitherSideAndNothingChanges)
{
    postDay(db());
    const auto newer = [](Db& on) {
        Transaction t(on);
        SetSchemaState(on, QStringLiteral("generation"), QString::number(kSchemaGeneration + 1));
        SetSchemaState(on, QStringLiteral("release"), QStringLiteral("2099-01-02-abcdef1"));
        t.commit();
    };
    const QString upgrade = QStringLiteral("此数据库已由较新版本的程序（2099-01-02-abcdef1）升级，请先把本机程序升级到这一版或更新的版本");
    // The file's views and triggers and its rows: what this build's bringing up would write.
    const auto fileNow = [this] {
        return everyRow(db()) + u'\n' + FirstColumn(db(), QStringLiteral("select type || ' ' || name || ' ' || coalesce(sql, '') "
                                                                         "from sqlite_master order by type, name")).join(u'\n');
    };
    struct Case {
        const char* what;
        bool newerFile;
        std::function<QString()> target;
        QString says;
    };
    const Case cases[] = {
        {"a file of a newer build", true, [&] { return emptyDatabase("newerfile"); }, QStringLiteral("数据文件：") + upgrade},
        {"a server's new shop of a newer build", false,
         [&] {
             const QString a = newShopDatabase("newertarget");
             Db s(QStringLiteral("move-seed"));
             s.ConnectDatabase(a);
             newer(s);
             return a;
         },
         DatabaseDisplayName(PgServer::instance().address(QStringLiteral("move_newertarget_%1").arg(QCoreApplication::applicationPid()))) +
             QStringLiteral("：") + upgrade},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.newerFile) {
            newer(db());
            // A trigger the newer build makes otherwise (here: none), which this build's would
            // take back.
            db().execScript(QStringLiteral("drop trigger tr_ksums_ins"));
        }
        const QString a = c.target();
        Db dst(QStringLiteral("move-target"));
        dst.ConnectServerDatabase(a);
        const QString before = everyRow(dst);
        const QString fileBefore = fileNow();
        try {
            MoveFileToServer(file, a, 1);
            ADD_FAILURE() << "moved";
        } catch (const MoveRefused& e) {
            EXPECT_EQ(e.message().toStdString(), c.says.toStdString());
        }
        EXPECT_EQ(everyRow(dst), before);
        EXPECT_EQ(fileNow(), fileBefore);
        if (c.newerFile) {
            Transaction t(db());
            SetSchemaState(db(), QStringLiteral("generation"), QString::number(kSchemaGeneration));
            t.commit();
        }
    }
}

// The moved shop's first statements on the server are planned for what its tables hold: the
// move leaves the planner's statistics of every table it filled.
TEST_F(ServerMoveTest, TheMovedTablesHaveTheirStatisticsBeforeTheShopWorksOnThem)
{
    postDay(db());
    const QString address = emptyDatabase("statistics");
    MoveFileToServer(file, address, 1);
    Db dst(QStringLiteral("move-target"));
    dst.ConnectDatabase(address);
    // reltuples: -1 for a table never analysed, its rows once it is.
    EXPECT_EQ(dst.scalar(QStringLiteral("select reltuples from pg_class where relname='t_bill_detail' and relkind='r'")).toInt(), 4);
    EXPECT_EQ(dst.scalar(QStringLiteral("select count(*) from pg_class c join pg_namespace n on n.oid=c.relnamespace "
                                        "where n.nspname='public' and c.relkind='r' and c.reltuples < 0")).toInt(),
              0);
}

TEST_F(ServerMoveTest, AMoveThatFailsHalfwayLeavesTheServerDatabaseAsItWas)
{
    postDay(db());
    // A value the file took and the server's number column refuses, in a table copied late.
    db().exec(QStringLiteral("update t_goods_info set kcsx='十二' where goodsid=:g"), {{QStringLiteral(":g"), goodsA}});
    const QString empty = emptyDatabase("half");
    try {
        MoveFileToServer(file, empty, 1);
        ADD_FAILURE() << "moved";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("复制表 t_goods_info 的第 1 至 2 行时出错"))) << e.message().toStdString();
    }
    Db dst(QStringLiteral("move-target"));
    dst.ConnectServerDatabase(empty);
    EXPECT_EQ(baseTables(dst).join(u','), QString());
    dst.close();

    // A new shop whose inserts fail in the middle: its fresh rows stay, its triggers stay on.
    db().exec(QStringLiteral("update t_goods_info set kcsx=12 where goodsid=:g"), {{QStringLiteral(":g"), goodsA}});
    const QString fresh = newShopDatabase("half2");
    dst.ConnectDatabase(fresh);
    FailWrites(dst, "full_disk", "insert", "t_bill_detail", {}, "53100");
    const QString before = everyRow(dst);
    EXPECT_THROW(MoveFileToServer(file, fresh, 1), DbError);
    EXPECT_EQ(everyRow(dst), before);
    EXPECT_EQ(dst.scalar(QStringLiteral("select count(*) from pg_trigger where tgenabled='D'")).toInt(), 0);
}

TEST_F(ServerMoveTest, ADifferenceFoundByTheCheckRollsTheMoveBack)
{
    postDay(db());
    const QString fresh = newShopDatabase("check");
    Db dst(QStringLiteral("move-target"));
    dst.ConnectDatabase(fresh);
    // A server that keeps another amount than it was given.
    dst.execScript(QStringLiteral(
        "create function shave() returns trigger language plpgsql as $$ begin new.amount := new.amount - 0.01; return new; end $$"));
    dst.execScript(QStringLiteral("create trigger shave before insert on t_bill_detail for each row execute function shave()"));
    const QString before = everyRow(dst);
    try {
        MoveFileToServer(file, fresh, 1);
        ADD_FAILURE() << "moved";
    } catch (const MoveCheckFailed& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("t_bill_detail.amount：合计 "))) << e.message().toStdString();
        EXPECT_FALSE(e.message().contains(QStringLiteral("t_bill_detail.total"))) << e.message().toStdString();
    }
    EXPECT_EQ(everyRow(dst), before);
}

TEST_F(ServerMoveTest, AFileAnotherProgramHasOpenIsRefusedAlsoWhenItWasOpenedDuringTheMove)
{
    postDay(db());
    const qint64 headers = db().scalar(QStringLiteral("select count(*) from t_bill_header")).toLongLong();
    const QString address = emptyDatabase("held");
    Db dst(QStringLiteral("move-target"));
    dst.ConnectServerDatabase(address);

    // Open before the move: refused before anything is touched.
    {
        auto holder = StartShopHolder(file);
        try {
            MoveFileToServer(file, address, 1);
            ADD_FAILURE() << "moved";
        } catch (const MoveRefused& e) {
            EXPECT_EQ(e.message(), QStringLiteral("另有1个程序正在使用此数据文件，请先关闭它们再迁移"));
        }
        StopShopHolder(*holder);
    }
    EXPECT_EQ(baseTables(dst).join(u','), QString());

    // Opened after the first count, before the file's write lock: the count under the lock
    // refuses it, and the server's transaction (the schema made in it) is rolled back.
    std::unique_ptr<QProcess> late;
    try {
        MoveFileToServer(file, address, 1, [&](const QString& step) {
            if (step == QStringLiteral("正在检查数据文件...") && !late)
                late = StartShopHolder(file);
        });
        ADD_FAILURE() << "moved";
    } catch (const MoveRefused& e) {
        EXPECT_EQ(e.message(), QStringLiteral("另有1个程序正在使用此数据文件，请先关闭它们再迁移"));
    }
    ASSERT_TRUE(late);
    StopShopHolder(*late);
    EXPECT_EQ(baseTables(dst).join(u','), QString());
    EXPECT_FALSE(MovedFileMark(db()));

    // Opened after the count under the lock: it posts only once the move let go of the file,
    // and then finds it marked. Nothing it posts reaches the file or the server.
    std::vector<std::unique_ptr<QProcess>> drivers;
    MoveFileToServer(file, address, 1, [&](const QString& step) {
        if (step.startsWith(QStringLiteral("正在迁移 t_bill_detail")) && drivers.empty())
            drivers = StartDriversTogether(file, QStringLiteral("buy_rk"), {7}, QStringLiteral("1t"));
    });
    ASSERT_EQ(drivers.size(), 1u);
    QProcess& driver = *drivers[0];
    ASSERT_TRUE(driver.waitForFinished(kHangGuardMs));
    EXPECT_EQ(driver.exitCode(), 0) << driver.readAllStandardError().toStdString();
    const QString said = QString::fromUtf8(driver.readAllStandardOutput());
    EXPECT_TRUE(said.startsWith(QLatin1String("posted 0 refused "))) << said.toStdString();
    EXPECT_FALSE(said.startsWith(QLatin1String("posted 0 refused 0 "))) << said.toStdString();
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from t_bill_header")).toLongLong(), headers);
    Db check(QStringLiteral("move-check"));
    check.ConnectDatabase(address);
    EXPECT_EQ(check.scalar(QStringLiteral("select count(*) from t_bill_header")).toLongLong(), headers);
    EXPECT_TRUE(BooksBalance(db()));
}

TEST_F(ServerMoveTest, AMovedFileTakesNoPostingNorLoginUntilItIsTakenBackOnPurpose)
{
    postDay(db());
    const qint64 headers = db().scalar(QStringLiteral("select count(*) from t_bill_header")).toLongLong();
    const QString name = QStringLiteral("move_marked_%1").arg(QCoreApplication::applicationPid());
    const QString address = emptyDatabase("marked");
    ASSERT_EQ(address, PgServer::instance().address(name));
    const QString server = QStringLiteral("服务器 %1:5432/%2").arg(PgServer::instance().socketDir(), name);
    // A receipt's lines entered in this program before the move.
    line(db(), WorkTable::BuyRk, goodsA, 3, 30, QStringLiteral("一号仓"));
    MoveFileToServer(file, address, 1);

    // The mark names the server as the workstations reach it; the server's copy has none.
    const std::optional<MovedMark> mark = MovedFileMark(db());
    ASSERT_TRUE(mark);
    EXPECT_EQ(mark->server.text(), address);
    EXPECT_EQ(mark->moved, QStringLiteral("2025-03-02 12:30:15"));
    EXPECT_EQ(MovedFileMarkOf(file)->server.display(), server);
    {
        Db dst(QStringLiteral("move-target"));
        dst.ConnectDatabase(address);
        EXPECT_FALSE(dst.hasTable(QStringLiteral("t_server_move")));
        EXPECT_FALSE(MovedFileMark(dst));
    }

    // Their posting in this program, which had the file open all along: refused, its lines kept.
    try {
        PostPurchaseReceipt(db(), entry(QStringLiteral("华南陶瓷厂"), QStringLiteral("0"), QString()));
        ADD_FAILURE() << "posted";
    } catch (const MovedFileRefusal& r) {
        EXPECT_EQ(r.message(),
                  QStringLiteral("此数据文件已于 2025-03-02 12:30:15 迁移到%1，本次没有保存：请重新登录，改用该服务器").arg(server));
    }
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from t_bill_header")).toLongLong(), headers);
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from t_buy_rk")).toInt(), 1);

    // A login on it ends before anything is checked or written, and lets go of the file.
    const Session before = Session::current();
    const LoginOutcome in = RunLoginSequence(Db::main(), file, QStringLiteral("001"), QStringLiteral("666"));
    EXPECT_EQ(in.status, LoginStatus::MovedToServer);
    ASSERT_TRUE(in.movedTo);
    EXPECT_EQ(in.movedTo->server.text(), address);
    EXPECT_FALSE(Db::main().connected());
    EXPECT_EQ(Session::current().dbPath, before.dbPath);
    EXPECT_EQ(MovedFileLoginText(*in.movedTo),
              QStringLiteral("此数据文件已于 2025-03-02 12:30:15 迁移到%1，此后的单据都记在服务器上，不能再在此文件中记账。\n"
                             "要改用该服务器登录吗？")
                  .arg(server));
    // Nor does it move again.
    try {
        MoveFileToServer(file, emptyDatabase("again"), 1);
        ADD_FAILURE() << "moved";
    } catch (const MoveRefused& e) {
        EXPECT_TRUE(e.message().endsWith(QStringLiteral("，不能再迁移：要再迁移，先在“数据库”中改回使用此文件"))) << e.message().toStdString();
    }

    // Taken back on purpose: the mark goes, the file says so in its log, and it posts again.
    UnmarkMovedFile(file, 1);
    EXPECT_FALSE(MovedFileMarkOf(file));
    EXPECT_EQ(RunLoginSequence(Db::main(), file, QStringLiteral("001"), QStringLiteral("666")).status, LoginStatus::LoggedIn);
    EXPECT_EQ(db().scalar(QStringLiteral("select czzy from t_log order by ID desc limit 1")).toString(),
              QStringLiteral("[取消迁移标记]改回使用此数据文件（曾迁移到%1）").arg(server));
    EXPECT_GT(PostPurchaseReceipt(db(), entry(QStringLiteral("华南陶瓷厂"), QStringLiteral("0"), QString())), 0);
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from t_bill_header")).toLongLong(), headers + 1);
    EXPECT_TRUE(BooksBalance(db()));
}

// Nor anything else: a program that had the file open, and wrote into it just before the
// move, writes nothing into it after. A new goods, an opening stock, a member's recharge and
// a till's cart line are each refused with the shop's new place, and the file keeps every
// row as the move left it. Taken back on purpose, the file takes them again.
TEST_F(ServerMoveTest, AProgramThatHadTheFileOpenWritesNothingIntoItOnceMoved)
{
    postDay(db());
    db().exec(QStringLiteral("insert into t_member(memberid, card, member, dzqb) values(1, 'A001', '甲', 100)"));
    ASSERT_EQ(pos::AddPickedLine(db(), goodsB, QStringLiteral("二号仓"), QStringLiteral("2.3"), QStringLiteral("1"), false).status,
              pos::AddLineResult::Added);
    const QString name = QStringLiteral("move_nowrite_%1").arg(QCoreApplication::applicationPid());
    MoveFileToServer(file, emptyDatabase("nowrite"), 1);
    const QString refused = QStringLiteral("此数据文件已于 2025-03-02 12:30:15 迁移到服务器 %1:5432/%2，本次没有保存：请重新登录，改用该服务器")
                                .arg(PgServer::instance().socketDir(), name);
    const QString rows = everyRow(db());

    const ScopedHook booker(&SetOpeningStockBooker, OpeningStockBooker([](Db& d, int goodsid, const GoodsEntry& g) {
                                OpeningStockEntry e;
                                e.cost = g.ckjj;
                                e.quantity = g.cksj;
                                e.warehouse = g.store;
                                BookOpeningStock(d, goodsid, e);
                            }));
    GoodsEntry goods;
    goods.company = QStringLiteral("仿古砖");
    goods.cls = QStringLiteral("全部");
    goods.unit = QStringLiteral("箱");
    for (QString* box : {&goods.hssl, &goods.kcsx, &goods.kcxx, &goods.jjtc})
        *box = QStringLiteral("0");
    goods.ckjj = QStringLiteral("30");
    goods.cksj = QStringLiteral("40");
    goods.retail = QStringLiteral("40");
    goods.member = QStringLiteral("38");
    GoodsEntry opening = goods;
    opening.store = QStringLiteral("一号仓");
    opening.ckjj = QStringLiteral("30");
    opening.cksj = QStringLiteral("12");
    // What the user is told.
    const auto refusal = [](const std::function<void()>& write) {
        try {
            write();
        } catch (const MovedFileRefusal& e) {
            return e.message();
        }
        return QStringLiteral("written");
    };
    const auto saved = [&](GoodsEditMode mode, const GoodsEntry& e) {
        const GoodsSave r = SaveGoods(db(), mode, 0, e, QByteArray());
        return r.ok() ? QStringLiteral("written") : r.detail;
    };
    const struct {
        const char* what;
        std::function<QString()> told;
    } cases[] = {
        {"a new goods", [&] { return saved(GoodsEditMode::New, goods); }},
        {"an opening stock", [&] { return saved(GoodsEditMode::OpeningNew, opening); }},
        {"a member's recharge",
         [&] { return refusal([&] { pos::RunMemberMoneyOp(db(), {pos::MemberMoneyOpMode::Recharge, QStringLiteral("A001"), 500}, 1, now); }); }},
        {"a cart line",
         [&] {
             return refusal([&] { pos::AddPickedLine(db(), goodsB, QStringLiteral("二号仓"), QStringLiteral("2.3"), QStringLiteral("1"), false); });
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.told().toStdString(), refused.toStdString());
        EXPECT_EQ(everyRow(db()).toStdString(), rows.toStdString());
    }

    UnmarkMovedFile(file, 1);
    EXPECT_EQ(pos::AddPickedLine(db(), goodsB, QStringLiteral("二号仓"), QStringLiteral("2.3"), QStringLiteral("1"), false).status,
              pos::AddLineResult::Added);
    EXPECT_EQ(pos::CartLineCount(db()), 2);
}

TEST_F(ServerMoveTest, ARefusedMoveSaysWhatHappenedInChineseAndLogsTheRest)
{
    const QString address = emptyDatabase("says");
    const QString where = QStringLiteral("%1:5432").arg(PgServer::instance().socketDir());
    const QString notShop = shop->file(QStringLiteral("notes.db"));
    {
        QFile f(notShop);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("这不是数据库，只是一段文字。\n").repeated(300));
    }
    const struct {
        const char* what;
        std::function<void()> prepare;
        QString file;
        QString target;
        QString says;
    } cases[] = {
        {"a file that is no database", [] {}, notShop, address, QStringLiteral("所选文件不是本软件的数据文件，没有迁移：请选择商店的数据文件（data.db）")},
        {"a value the server's number column refuses",
         [&] { db().exec(QStringLiteral("update t_goods_info set kcsx='十二' where goodsid=:g"), {{QStringLiteral(":g"), goodsB}}); },
         file, address, QStringLiteral("数据文件的表 t_goods_info 第 1 至 2 行中有服务器不接受的值（例如数字栏中的文字）：请改正后再迁移，详情见错误日志")},
        {"a server that is not there", [] {}, file, QStringLiteral("postgresql://syt@127.0.0.1:1/shop"),
         QStringLiteral("无法连接数据库服务器 127.0.0.1:1，请确认服务器已开启，地址和端口无误")},
        {"a database that is not there", [] {}, file, PgServer::instance().address(QStringLiteral("no_such_shop")),
         QStringLiteral("数据库服务器 %1 上没有数据库 no_such_shop").arg(where)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.prepare();
        try {
            MoveFileToServer(c.file, c.target, 1);
            ADD_FAILURE() << "moved";
        } catch (const std::exception& e) {
            EXPECT_EQ(MoveFailureText(e, c.target), c.says);
        }
    }
}

}  // namespace
