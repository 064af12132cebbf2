// What an administrator sets or leaves on a shop's server switches none of the shop's rules off
// without a word: session_replication_role = replica on the database or the role (every trigger
// made the ordinary way skipped), the shop's triggers disabled, a rule or a row-level security
// policy on its tables, a type, domain, enum or sequence in a table's place, a table gone. The
// login puts each back and says so, or refuses in one line naming it; after a receipt the books
// and the kept totals hold. The server's on the test server in both passes, in a database of
// the shop's own role reached as that role (no superuser, as scripts/server.sh sets a shop up),
// the administrator's changes through the server's superuser; a table gone on either engine.
#include "core/data/failurelog.h"
#include "core/admin/backup.h"
#include "core/admin/shop_role.h"
#include "core/data/db.h"
#include "core/data/foreignobjects.h"
#include "core/data/objectkinds.h"
#include "core/data/schemaobjects.h"
#include "core/documents/purchase_receipt.h"
#include "core/documents/rows.h"
#include "core/login/keptcheck.h"
#include "core/login/login.h"
#include "core/posting/worktable.h"
#include "core/shell/session.h"
#include "support/books.h"
#include "support/fixtures.h"
#include "support/pg_server.h"
#include "support/trading.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <utility>

using namespace syt;

namespace {

const QString kStore = QStringLiteral("一号仓");

// Every trigger of the schema made as a build before AlwaysFiringSql made them: firing only
// where the session's session_replication_role is origin.
const QString kEarlierTriggers = QStringLiteral(
    "do $$ declare r record; begin for r in select t.tgname, c.relname from pg_trigger t join pg_class c on c.oid=t.tgrelid "
    "where not t.tgisinternal loop execute format('alter table %I enable trigger %I', r.relname, r.tgname); end loop; end $$");

// 10 抛光砖 at 9.20 from 华南陶瓷厂 into 一号仓.
void Receive(Db& db, int tile)
{
    test::AddLine(db, posting::WorkTable::BuyRk, tile, 10, 9.2, kStore);
    posting::DocumentEntry e;
    e.partner = QStringLiteral("华南陶瓷厂");
    e.handler = QStringLiteral("张三");
    e.warehouse = kStore;
    e.date = QDate(2026, 12, 16);
    ASSERT_GT(documents::PostPurchaseReceipt(db, e), 0);
}

class AdministratorsChangesTest : public test::ShopTest {
protected:
    AdministratorsChangesTest() { place = test::ShopPlace::Server; }

    void SetUp() override
    {
        test::ShopTest::SetUp();
        db().close();
        ASSERT_NO_FATAL_FAILURE(openShop());
    }
    void TearDown() override
    {
        dropShop();
        test::ShopTest::TearDown();
    }

    // A new shop of the shop's role, with one receipt: each case of a table starts from one.
    void openShop()
    {
        static int n = 0;
        database = QStringLiteral("admin_changes_%1_%2").arg(QCoreApplication::applicationPid()).arg(++n);
        address = test::ShopRoleDatabase(database);
        db().ConnectDatabase(address);
        test::LogInAs(1);
        test::AddWarehouse(db(), kStore);
        tile = test::AddGoods(db(), QStringLiteral("抛光砖"));
        other = test::AddGoods(db(), QStringLiteral("釉面砖"));
        db().exec(QStringLiteral("update t_goods_info set ckjj = 8.5"));
        test::AddPartner(db(), QStringLiteral("华南陶瓷厂"));
        test::AddEmployee(db(), QStringLiteral("张三"));
        ASSERT_NO_FATAL_FAILURE(receive());
    }
    void dropShop()
    {
        db().close();
        if (QSqlDatabase::contains(kAdmin)) {
            QSqlDatabase::database(kAdmin).close();
            QSqlDatabase::removeDatabase(kAdmin);
        }
        if (!database.isEmpty())
            test::PgServer::instance().drop(std::exchange(database, QString()));
    }

    void receive() { ASSERT_NO_FATAL_FAILURE(Receive(db(), tile)); }
    LoginOutcome logIn()
    {
        const LoginOutcome r = RunLoginSequence(Db::main(), address, QStringLiteral("001"), QStringLiteral("666"));
        test::LogInAs(1);
        return r;
    }
    // The program's connection anew, as the next program started: under the settings the
    // administrator gave the database and the role.
    void reconnect()
    {
        db().close();
        db().ConnectDatabase(address);
    }
    // The server's superuser on the shop's database, as an administrator works there.
    QSqlDatabase administrator()
    {
        if (QSqlDatabase::contains(kAdmin))
            return QSqlDatabase::database(kAdmin);
        QSqlDatabase d = test::PgServer::instance().connect(database, kAdmin);
        QSqlQuery(d).exec(QStringLiteral("set client_min_messages = warning"));
        return d;
    }
    // Statements (";\n" between them) as the administrator runs them.
    void asAdministrator(const QString& statements)
    {
        QSqlQuery q(administrator());
        for (const QString& s : statements.split(QStringLiteral(";\n"), Qt::SkipEmptyParts))
            ASSERT_TRUE(q.exec(s)) << s.toStdString() << ": " << q.lastError().text().toStdString();
    }
    QString asAdministratorScalar(const QString& select)
    {
        QSqlQuery q(administrator());
        EXPECT_TRUE(q.exec(select) && q.next()) << select.toStdString() << ": " << q.lastError().text().toStdString();
        return q.value(0).toString();
    }
    QStringList rows(const QString& sql) { return test::Rows(db(), sql); }
    // The month's purchases as goods tracking keeps them: lines, quantity and amount in cents.
    QStringList purchasesKept() { return rows(QStringLiteral("select n, total, amount from t_kind_sums where ywlx='购进入库' and yf='2026-12'")); }
    QString otherPrice()
    {
        return db().scalar(QStringLiteral("select cast(ckjj as text) from t_goods_info where goodsid = :g"), {{QStringLiteral(":g"), other}}).toString();
    }

    const QString kAdmin = QStringLiteral("test-administrator");
    QString database, address;
    int tile = 0, other = 0;
};

}  // namespace

// The shop's report: postings told posted, every kept total missing them, no login noticing; a
// receipt with no lines while the stock rose; every receipt refused in English. Each setting
// or object now is put back at the login, which says so, and the receipts before it are
// counted anew with the one after.
TEST_F(AdministratorsChangesTest, TheLoginPutsBackWhatSwitchesTheRulesOff)
{
    // What acted on the lines may have kept their totals wrong: those the lines feed are counted anew.
    const QString kLinesCounted = QStringLiteral("汇总数据已按本版的规则重算：进销汇总、商品跟踪汇总");
    const struct {
        const char* what;
        QString change;         // as the administrator; {db}: the shop's database
        bool earlierTriggers;   // the shop's triggers as a build before this one made them
        bool postedBefore;      // a receipt between the change and the login
        QStringList said;       // what the login says it put right
    } cases[] = {
        {"replica on the database, an earlier build's triggers",
         QStringLiteral("alter database {db} set session_replication_role = replica"), true, true,
         {QStringLiteral("数据库设置了 session_replication_role = replica，本软件的触发器在这样的会话中原不执行：已让它们在任何会话中都执行"),
          QStringLiteral("汇总数据已按本版的规则重算：进销汇总、收银汇总、应收应付汇总、商品跟踪汇总")}},
        {"replica on the role, this build's triggers",
         QStringLiteral("alter role syt_shop in database {db} set session_replication_role = replica"), false, true, {}},
        {"the triggers of the lines disabled",
         QStringLiteral("alter table t_bill_detail disable trigger user"), false, true,
         {QStringLiteral("数据表 t_bill_detail 上本软件的 14 个触发器没有在执行：已重新启用"), kLinesCounted}},
        {"one trigger made to fire only in replication",
         QStringLiteral("alter table t_bill_detail enable replica trigger tr_ksums_ins"), false, true,
         {QStringLiteral("数据表 t_bill_detail 上本软件的 1 个触发器没有在执行：已重新启用"),
          QStringLiteral("汇总数据已按本版的规则重算：商品跟踪汇总")}},
        {"a rule: do instead nothing",
         QStringLiteral("create rule r_no_lines as on insert to t_bill_detail do instead nothing"), false, false,
         {QStringLiteral("数据表 t_bill_detail 上有本软件没有的规则 r_no_lines，会改变或挡住本软件对该表的读写：已去掉"), kLinesCounted}},
        {"a rule: do also",
         QStringLiteral("create rule r_cheap as on insert to t_bill_detail do also update t_goods_info set ckjj = 0.01"), false, false,
         {QStringLiteral("数据表 t_bill_detail 上有本软件没有的规则 r_cheap，会改变或挡住本软件对该表的读写：已去掉"), kLinesCounted}},
        {"a forced policy",
         QStringLiteral("alter table t_bill_detail enable row level security;\nalter table t_bill_detail force row level security;\n"
                        "create policy p_none on t_bill_detail using (false)"),
         false, false,
         {QStringLiteral("数据表 t_bill_detail 上有行级安全策略 p_none，会改变或挡住本软件对该表的读写：已去掉"),
          QStringLiteral("数据表 t_bill_detail 上有强制的行级安全，会改变或挡住本软件对该表的读写：已去掉"), kLinesCounted}},
        {"a domain in the receipt's lines' place",
         QStringLiteral("drop table t_buy_rk;\ncreate domain t_buy_rk as text"), false, false,
         {QStringLiteral("t_buy_rk 应是数据表，原为域：已删去该域"), QStringLiteral("数据库中没有数据表 t_buy_rk：已按本版建立空表")}},
        {"a sequence in a kept table's place",
         QStringLiteral("drop table t_kind_sums;\ncreate sequence t_kind_sums"), false, false,
         {QStringLiteral("t_kind_sums 应是数据表，原为序列：已删去该序列"), QStringLiteral("数据库中没有数据表 t_kind_sums：已按本版建立空表"),
          QStringLiteral("汇总数据已按本版的规则重算：商品跟踪汇总")}},
        {"the held bills' table gone", QStringLiteral("drop table t_sale_gdqd"), false, false,
         {QStringLiteral("数据库中没有数据表 t_sale_gdqd：已按本版建立空表")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dropShop();
        ASSERT_NO_FATAL_FAILURE(openShop());
        if (c.earlierTriggers) {
            ASSERT_NO_FATAL_FAILURE(asAdministrator(kEarlierTriggers));
        }
        ASSERT_NO_FATAL_FAILURE(asAdministrator(QString(c.change).replace(QStringLiteral("{db}"), database)));
        int receipts = 1;
        if (c.postedBefore) {
            reconnect();
            ASSERT_NO_FATAL_FAILURE(receive());
            ++receipts;
        }

        const LoginOutcome login = logIn();
        ASSERT_EQ(login.status, LoginStatus::LoggedIn) << login.refusal.toStdString() << login.error.toStdString();
        EXPECT_EQ(login.migrationNotes.join(u'\n').toStdString(), c.said.join(u'\n').toStdString());
        // Written to t_log as the maintenance's own lines.
        for (const QString& note : c.said)
            EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from t_log where czzy = :n"), {{QStringLiteral(":n"), QStringLiteral("[数据维护]") + note}})
                          .toInt(),
                      1)
                << note.toStdString();
        EXPECT_TRUE(TriggersNotAlwaysFiring(db()).isEmpty());
        EXPECT_TRUE(ForeignSchemaObjects(db()).isEmpty()) << ForeignSchemaObjects(db()).join(u' ').toStdString();
        EXPECT_TRUE(MisplacedObjects(db()).isEmpty());
        EXPECT_TRUE(MissingTables(db()).isEmpty());
        // The program's session runs as the administrator set it: the rules fire all the same.
        if (c.change.endsWith(QStringLiteral("= replica"))) {
            EXPECT_EQ(db().scalar(QStringLiteral("show session_replication_role")).toString(), QStringLiteral("replica"));
        }

        ASSERT_NO_FATAL_FAILURE(receive());
        ++receipts;
        // Every receipt's line counted: 10 at 9.20 each, in cents.
        EXPECT_EQ(purchasesKept(), QStringList{QStringLiteral("%1|%2|%3").arg(receipts).arg(receipts * 1000).arg(receipts * 9200)});
        EXPECT_EQ(rows(QStringLiteral("select count(*) from t_bill_detail")), QStringList{QString::number(receipts)});
        EXPECT_EQ(otherPrice(), QStringLiteral("8.5"));
        EXPECT_TRUE(KeptTablesOffTheirRows(db()).isEmpty());
        EXPECT_TRUE(test::BooksBalance(db()));
        // The next login finds nothing to put right.
        EXPECT_EQ(logIn().migrationNotes.join(u'\n').toStdString(), "");
    }
}

// What the login cannot make right: a table of the shop's records gone, whatever holds its name
// now; a trigger switched off on a table the shop's role does not own. Refused in one line
// naming it, nobody logged in, the database as it was. A table the shop's role does not own
// is named before the login's first step, whatever else is done to it.
TEST_F(AdministratorsChangesTest, TheLoginRefusesWhatItCannotPutBackNamingIt)
{
    const QString step = QStringLiteral("登录没有完成：整理数据（视图和触发器）时出错：%1。详情已记入错误日志");
    const QString kNotOwned = QStringLiteral(
        "登录没有完成：数据库中有1个对象（如数据表 t_bill_detail）属于数据库角色 syt，不属于登录用的角色 syt_shop，本软件不能把它们整理成"
        "这一版的（多半是管理员以 syt 恢复了数据库）。请在数据库服务器上以管理员身份再运行一次 scripts/server.sh（用当初的 --user 和 "
        "--database），它会把这些对象交给 syt_shop，然后再登录；此前原来版本的程序照常可用。");
    const struct {
        const char* what;
        QString change;
        QString said;
        QString stays;  // a query of the administrator's that gives "1" while the change stands
    } cases[] = {
        {"an enum in the lines' place",
         QStringLiteral("alter table t_bill_detail rename to t_bill_detail_aside;\ncreate type t_bill_detail as enum ('x')"),
         step.arg(QStringLiteral("数据库中没有数据表 t_bill_detail（原处是枚举类型）：本店的数据原在其中，不能另建空表接着记账，请从备份恢复")),
         QStringLiteral("select count(*) from pg_type where typname = 't_bill_detail' and typtype = 'e'")},
        {"the partners' table gone", QStringLiteral("drop table t_company_info cascade"),
         step.arg(QStringLiteral("数据库中没有数据表 t_company_info：本店的数据原在其中，不能另建空表接着记账，请从备份恢复")),
         QStringLiteral("select 1 - count(*) from pg_class where relname = 't_company_info'")},
        {"a domain in the users' place", QStringLiteral("drop table t_user_info cascade;\ncreate domain t_user_info as text"),
         QStringLiteral("数据库中没有数据表 t_user_info（原处是域）：本店的数据原在其中，不能另建空表接着记账，请从备份恢复"),
         QStringLiteral("select count(*) from pg_type where typname = 't_user_info' and typtype = 'd'")},
        {"the lines' triggers disabled on a table of the administrator's",
         QStringLiteral("alter table t_bill_detail owner to syt;\nalter table t_bill_detail disable trigger tr_ksums_ins"),
         // The login owns none of that table: it says so before its first step.
         kNotOwned,
         QStringLiteral("select count(*) from pg_trigger where tgname = 'tr_ksums_ins' and tgenabled = 'D'")},
        {"a rule on a table of the administrator's",
         QStringLiteral("alter table t_bill_detail owner to syt;\ncreate rule r_no_lines as on insert to t_bill_detail do instead nothing"),
         // The login owns none of that table: it says so before its first step.
         kNotOwned,
         QStringLiteral("select count(*) from pg_rewrite where rulename = 'r_no_lines'")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dropShop();
        ASSERT_NO_FATAL_FAILURE(openShop());
        ASSERT_NO_FATAL_FAILURE(asAdministrator(c.change));
        ASSERT_EQ(asAdministratorScalar(c.stays), QStringLiteral("1"));
        Session::current() = Session{};
        SetLoggedIn(false);

        const LoginOutcome login = RunLoginSequence(Db::main(), address, QStringLiteral("001"), QStringLiteral("666"));
        EXPECT_EQ(login.status, LoginStatus::Refused) << login.error.toStdString();
        // A step's failure names the error log that took its detail.
        const QString log = c.said.endsWith(QStringLiteral("详情已记入错误日志")) ? u' ' + FailureLogPath(address) : QString();
        EXPECT_EQ(login.refusal.toStdString(), (c.said + log).toStdString());
        EXPECT_FALSE(LoggedIn());
        EXPECT_FALSE(Db::main().connected());
        EXPECT_EQ(asAdministratorScalar(c.stays), QStringLiteral("1"));
    }
}

// 优化 while the shop works: the triggers switched off by hand after the login, a receipt
// missed meanwhile. 优化 switches them on and counts anew, and the next receipt is counted.
TEST_F(AdministratorsChangesTest, CompactingPutsBackTheTriggersBeforeItCounts)
{
    ASSERT_EQ(logIn().status, LoginStatus::LoggedIn);
    ASSERT_NO_FATAL_FAILURE(asAdministrator(QStringLiteral("alter table t_bill_detail disable trigger user")));
    ASSERT_NO_FATAL_FAILURE(receive());
    ASSERT_EQ(purchasesKept(), QStringList{QStringLiteral("1|1000|9200")});

    const QString folder = shop->file(QStringLiteral("backups"));
    QDir().mkpath(folder);
    const QStringList said = admin::CompactDatabase(db(), admin::BackupFileIn(folder, admin::BackupTimeStamp(), QStringLiteral("优化前的备份")));
    ASSERT_FALSE(said.isEmpty());
    EXPECT_EQ(said.first(), QStringLiteral("数据表 t_bill_detail 上本软件的 14 个触发器没有在执行：已重新启用"));
    EXPECT_TRUE(TriggersNotAlwaysFiring(db()).isEmpty());
    EXPECT_EQ(purchasesKept(), QStringList{QStringLiteral("2|2000|18400")});

    ASSERT_NO_FATAL_FAILURE(receive());
    EXPECT_EQ(purchasesKept(), QStringList{QStringLiteral("3|3000|27600")});
    EXPECT_TRUE(KeptTablesOffTheirRows(db()).isEmpty());
    EXPECT_TRUE(test::BooksBalance(db()));
}

namespace {

// The same login on either engine, as the run puts shops (a file, or the test server).
class MissingTablesTest : public test::ShopTest {
protected:
    void SetUp() override
    {
        test::ShopTest::SetUp();
        test::LogInAs(1);
        test::AddWarehouse(db(), kStore);
        tile = test::AddGoods(db(), QStringLiteral("抛光砖"));
        test::AddPartner(db(), QStringLiteral("华南陶瓷厂"));
        test::AddEmployee(db(), QStringLiteral("张三"));
    }
    void drop(const QString& table)
    {
        db().execScript(QStringLiteral("drop table %1%2").arg(table, db().engine() == Engine::Postgres ? QStringLiteral(" cascade") : QString()));
    }
    LoginOutcome logIn() { return RunLoginSequence(Db::main(), shop->dbPath(), QStringLiteral("001"), QStringLiteral("666")); }

    int tile = 0;
};

}  // namespace

// A file loses a table as a server does (a hand, a tool): the receipt's lines are made again
// empty and the receipt posts; the documents' headers gone refuse the login in words, the shop
// as it was.
TEST_F(MissingTablesTest, AMissingTableIsMadeOrRefusedOnEitherEngine)
{
    drop(QStringLiteral("t_buy_rk"));
    LoginOutcome login = logIn();
    ASSERT_EQ(login.status, LoginStatus::LoggedIn) << login.refusal.toStdString() << login.error.toStdString();
    EXPECT_EQ(login.migrationNotes, QStringList{QStringLiteral("数据库中没有数据表 t_buy_rk：已按本版建立空表")});
    test::LogInAs(1);
    ASSERT_NO_FATAL_FAILURE(Receive(db(), tile));
    EXPECT_TRUE(test::BooksBalance(db()));

    drop(QStringLiteral("t_bill_header"));
    login = logIn();
    EXPECT_EQ(login.status, LoginStatus::Refused);
    EXPECT_EQ(login.refusal.toStdString(),
              ("登录没有完成：整理数据（视图和触发器）时出错：数据库中没有数据表 t_bill_header：本店的数据原在其中，不能另建空表接着记账，"
               "请从备份恢复。详情已记入错误日志 " + FailureLogPath(shop->dbPath())).toStdString());
    db().ConnectDatabase(shop->dbPath());
    EXPECT_FALSE(db().hasTable(QStringLiteral("t_bill_header")));
}
