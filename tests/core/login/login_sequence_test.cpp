#include "core/data/apppaths.h"
#include "core/data/failurelog.h"
#include "core/data/inifile.h"
#include "core/data/schemastate.h"
#include "core/data/writerguard.h"
#include "core/documents/stored_repairs.h"
#include "core/login/login.h"
#include "core/login/migrations.h"
#include "core/login/upgrade.h"
#include "core/pos/cart.h"
#include "core/posting/worktable.h"
#include "core/shell/passwords.h"
#include "core/shell/session.h"
#include "core/util/scopedhook.h"
#include "support/fixtures.h"
#include "support/old_shop.h"
#include "support/waits.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace syt;
using namespace syt::test;

namespace {

// A program folder; the database is made by each test.
class LoginSequenceTest : public ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        ResetLoginFailures();
    }
    // Logs in on a file already at 235 that the script changed first; it is not upgraded.
    void loginAt235(const QString& script)
    {
        MakeOldShop(path(), {OldVersion::V235});
        {
            Db old(QStringLiteral("login-at-235"));
            old.ConnectDatabase(path());
            old.execScript(script);
            old.close();
        }
        LoginHooks hooks;
        hooks.upgrade = [](Db&) { FAIL() << "a file at 235 is not upgraded"; };
        ASSERT_EQ(RunLoginSequence(Db::main(), path(), QStringLiteral("001"), QStringLiteral("666"), hooks).status,
                  LoginStatus::LoggedIn);
    }
};

// The bytes of a file as another process reads them: a descriptor of the database opened and
// closed in this process would drop the locks SQLite holds on it here.
QByteArray bytesReadElsewhere(const QString& path)
{
    QProcess cat;
    cat.start(QStringLiteral("cat"), {path});
    EXPECT_TRUE(cat.waitForFinished(syt::test::kHangGuardMs));
    return cat.readAllStandardOutput();
}

}  // namespace

TEST_F(LoginSequenceTest, FreshStartCreatesTheDatabaseAndLogsTheAdministratorIn)
{
    ASSERT_FALSE(QFileInfo::exists(path()));
    const LoginOutcome r = RunLoginSequence(Db::main(), path(), QStringLiteral("001"), DefaultPassword());
    ASSERT_EQ(r.status, LoginStatus::LoggedIn) << qPrintable(r.error);
    EXPECT_TRUE(QFileInfo::exists(path()));
    EXPECT_EQ(Session::current().userid, 1);
    EXPECT_EQ(Session::current().name, QStringLiteral("系统管理员"));
    EXPECT_EQ(Session::current().userbh, QStringLiteral("001"));
    EXPECT_EQ(Session::current().dbPath, path());
    EXPECT_TRUE(Session::current().isAdministrator());
    EXPECT_TRUE(LoggedIn());
    // The password is stored only as its hash.
    const QString stored = Db::main().scalar(QStringLiteral("select pass from t_user_info where userid=1")).toString();
    EXPECT_NE(stored, DefaultPassword());
    EXPECT_TRUE(stored.startsWith(QStringLiteral("$argon2id$")));
}

TEST_F(LoginSequenceTest, DefaultPasswordComesFromTheSettings)
{
    Config().WriteString(QStringLiteral("DATA"), QStringLiteral("MORENMIMA"), QStringLiteral("8642"));
    EXPECT_EQ(RunLoginSequence(Db::main(), path(), QStringLiteral("001"), QStringLiteral("666")).status,
              LoginStatus::WrongUser);
    EXPECT_EQ(RunLoginSequence(Db::main(), path(), QStringLiteral("001"), QStringLiteral("8642")).status,
              LoginStatus::LoggedIn);
}

TEST_F(LoginSequenceTest, UserCheckCases)
{
    CopyFreshShop(path());
    {
        Db db(QStringLiteral("login-seed"));
        db.ConnectDatabase(path());
        // Two employees share a number; each logs in with his own password.
        db.exec(QStringLiteral("insert into t_user_info(userid,userbh,name,pass) values(2,'A7','张三',:p),(3,'a7','李四',:q)"),
                {{QStringLiteral(":p"), HashPassword(QStringLiteral("zs"))}, {QStringLiteral(":q"), HashPassword(QStringLiteral("ls"))}});
        db.exec(QStringLiteral("insert into t_user_info(userid,userbh,name,pass) values(4,'009','明文',:p)"),
                {{QStringLiteral(":p"), QStringLiteral("plain")}});
    }
    const struct {
        const char* userbh;
        const char* password;
        int userid;  // 0: refused
    } cases[] = {
        {"001", "666", 1},      {" 001 ", " 666 ", 1},  // blanks around either are ignored
        {"001", "667", 0},      {"001", "", 0},        {"01", "666", 0},   {"0010", "666", 0},
        {"%", "666", 0},        {"001' or '1'='1", "666", 0},             {"", "666", 0},
        {"A7", "zs", 2},        {"A7", "ls", 3},        {"A7", "x", 0},
        {"009", "plain", 4},  // kept in plain by an old release: hashed at the login
    };
    for (const auto& c : cases) {
        Session::current() = Session();
        const LoginOutcome r = RunLoginSequence(Db::main(), path(), QString::fromUtf8(c.userbh), QString::fromUtf8(c.password));
        if (c.userid) {
            EXPECT_EQ(r.status, LoginStatus::LoggedIn) << c.userbh << "/" << c.password;
            EXPECT_EQ(Session::current().userid, c.userid) << c.userbh << "/" << c.password;
        } else {
            EXPECT_EQ(r.status, LoginStatus::WrongUser) << c.userbh << "/" << c.password;
            EXPECT_EQ(Session::current().userid, 0) << c.userbh << "/" << c.password;
        }
    }
}

TEST_F(LoginSequenceTest, WrongPasswordKeepsThePreviousOperator)
{
    CopyFreshShop(path());
    ASSERT_EQ(RunLoginSequence(Db::main(), path(), QStringLiteral("001"), QStringLiteral("666")).status, LoginStatus::LoggedIn);
    const LoginOutcome r = RunLoginSequence(Db::main(), path(), QStringLiteral("001"), QStringLiteral("nope"));
    EXPECT_EQ(r.status, LoginStatus::WrongUser);
    EXPECT_EQ(Session::current().userid, 1);
    EXPECT_TRUE(LoggedIn());
}

TEST_F(LoginSequenceTest, AnUnknownNumberCostsAsMuchAsAWrongPassword)
{
    CopyFreshShop(path());
    Db::main().ConnectDatabase(path());
    ScopedHook noWait(&SetLoginDelay, LoginDelay([](int) {}));
    // The work done, not the clock: a busy machine must not decide the test.
    auto hashes = [](const char* userbh) {
        const long long before = PasswordHashesComputed();
        EXPECT_FALSE(CheckUser(Db::main(), QLatin1String(userbh), QStringLiteral("wrong")));
        return PasswordHashesComputed() - before;
    };
    EXPECT_EQ(hashes("001"), 1);
    EXPECT_EQ(hashes("999"), 1);
    // A stored text that is no hash (written behind the login's back) costs a hash as well.
    for (const char* stored : {"wrong", "", "$argon2id$v=19$m=8,t=1,p=1$bad"}) {
        Db::main().exec(QStringLiteral("update t_user_info set pass=:p where userid=1"), {{QStringLiteral(":p"), QLatin1String(stored)}});
        EXPECT_EQ(hashes("001"), 1) << stored;
    }
}

TEST_F(LoginSequenceTest, AnOldShopsPlainPasswordsAreHashedAtTheFirstLogin)
{
    // The old program wrote version 235 and kept every password in plain.
    MakeOldShop(path(), {OldVersion::V235, false, false, true});
    {
        Db old(QStringLiteral("old-users"));
        old.ConnectDatabase(path());
        old.execScript(QStringLiteral("insert into t_user_info(userid,userbh,name,pass) values"
                                      "(2,'002','王五','abc'),(3,'003','赵六',null),(4,'004','钱七','')"));
    }
    const LoginOutcome r = RunLoginSequence(Db::main(), path(), QStringLiteral("001"), QStringLiteral("666"));
    ASSERT_EQ(r.status, LoginStatus::LoggedIn) << qPrintable(r.error);
    EXPECT_EQ(Session::current().userid, 1);
    QStringList plain;
    {
        Query q(Db::main(), QStringLiteral("select userid, pass from t_user_info order by userid"));
        q.exec();
        while (q.next()) {
            const QString pass = q.str(QStringLiteral("pass"));
            if (q.value(QStringLiteral("pass")).isNull())
                plain << QStringLiteral("null");
            else if (!pass.startsWith(QStringLiteral("$argon2id$")))
                plain << pass;
        }
    }
    EXPECT_EQ(plain, QStringList{QStringLiteral("null")});  // a missing password stays missing
    const struct {
        const char* userbh;
        const char* password;
        bool in;
    } cases[] = {{"002", "abc", true}, {"002", "ABC", false}, {"004", "", true}, {"003", "", false}};
    for (const auto& c : cases)
        EXPECT_EQ(CheckUser(Db::main(), QLatin1String(c.userbh), QLatin1String(c.password)).has_value(), c.in)
            << c.userbh << "/" << c.password;
    // Nothing left to do at the next login.
    EXPECT_EQ(HashPlainPasswords(Db::main()), 0);
}

// The hashes replace the plain passwords in the database file itself at the login, not only
// in the -wal: no plain password is left in the file while the program runs.
TEST_F(LoginSequenceTest, NoPlainPasswordStaysInTheFileWhileTheProgramRuns)
{
    const QByteArray secret = "Plain-Secret-7391";
    MakeOldShop(path(), {OldVersion::V235, false, false, true});
    {
        Db old(QStringLiteral("old-users"));
        old.ConnectDatabase(path());
        old.exec(QStringLiteral("insert into t_user_info(userid,userbh,name,pass) values(2,'002','王五',:p)"),
                 {{QStringLiteral(":p"), QString::fromLatin1(secret)}});
    }
    ASSERT_TRUE(bytesReadElsewhere(path()).contains(secret));  // as the old program left it
    const LoginOutcome r = RunLoginSequence(Db::main(), path(), QStringLiteral("002"), QString::fromLatin1(secret));
    ASSERT_EQ(r.status, LoginStatus::LoggedIn) << qPrintable(r.error);
    ASSERT_TRUE(Db::main().connected());
    EXPECT_FALSE(bytesReadElsewhere(path()).contains(secret));
    EXPECT_FALSE(bytesReadElsewhere(path() + QStringLiteral("-wal")).contains(secret));
    // The program goes on with the file as before.
    EXPECT_TRUE(CheckUser(Db::main(), QStringLiteral("002"), QString::fromLatin1(secret)).has_value());
    Db::main().exec(QStringLiteral("insert into t_log(czrq, userid, czzy) values('2024-01-01 00:00:00', 2, 'after')"));
}

TEST_F(LoginSequenceTest, PlainPasswordsAreHashedAllOrNone)
{
    MakeOldShop(path(), {OldVersion::V235, false, false, true});
    Db::main().ConnectDatabase(path());
    Db::main().execScript(QStringLiteral(
        "insert into t_user_info(userid,userbh,name,pass) values(2,'002','王五','abc'),(3,'003','赵六','xyz');"
        "create trigger refuse_third before update on t_user_info when old.userid=3 "
        "begin select raise(abort, 'refused'); end;"));
    EXPECT_THROW(HashPlainPasswords(Db::main()), DbError);
    EXPECT_EQ(Db::main().scalar(QStringLiteral("select group_concat(pass, ',') from (select pass from t_user_info order by userid)"))
                  .toString(),
              QStringLiteral("666,abc,xyz"));
}

TEST_F(LoginSequenceTest, RepeatedFailuresOfANumberWaitLongerUntilASuccess)
{
    CopyFreshShop(path());
    Db::main().ConnectDatabase(path());
    QVector<int> waits;
    ScopedHook record(&SetLoginDelay, LoginDelay([&waits](int ms) { waits << ms; }));
    auto check = [](const char* userbh, const char* password) {
        return CheckUser(Db::main(), QLatin1String(userbh), QLatin1String(password)).has_value();
    };
    for (int i = 0; i < 9; ++i)
        EXPECT_FALSE(check(i % 2 ? " 001 " : "001", "x"));
    // Three free tries, then a wait that doubles up to its bound.
    EXPECT_EQ(waits, (QVector<int>{500, 1000, 2000, 4000, 8000, 8000}));
    // Another number is not slowed down, letter case does not make a new number.
    waits.clear();
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(check("a7", "x"));
    EXPECT_FALSE(check("A7", "x"));
    EXPECT_EQ(waits, QVector<int>{500});
    // The right password still gets in after its wait, and clears the count.
    waits.clear();
    EXPECT_TRUE(check("001", "666"));
    EXPECT_EQ(waits, QVector<int>{8000});
    waits.clear();
    EXPECT_FALSE(check("001", "x"));
    EXPECT_TRUE(check("001", "666"));
    EXPECT_TRUE(waits.isEmpty());
}

TEST_F(LoginSequenceTest, OldDatabases)
{
    const struct {
        OldVersion version;
        bool upgrades;
    } cases[] = {{OldVersion::Missing, true}, {OldVersion::Empty, true}, {OldVersion::V235, false}};
    for (const auto& c : cases) {
        const QString p = path(c.version == OldVersion::Missing ? "missing.db" : c.version == OldVersion::Empty ? "empty.db" : "v235.db");
        MakeOldShop(p, {c.version});
        int upgrades = 0;
        LoginHooks hooks;
        hooks.upgrade = [&upgrades](Db& db) {
            ++upgrades;
            UpgradeSchema(db);
        };
        Session::current() = Session();
        const LoginOutcome r = RunLoginSequence(Db::main(), p, QStringLiteral("001"), QStringLiteral("666"), hooks);
        ASSERT_EQ(r.status, LoginStatus::LoggedIn) << qPrintable(r.error);
        EXPECT_EQ(upgrades, c.upgrades ? 1 : 0);
        EXPECT_EQ(SchemaVersion(Db::main()), QStringLiteral("235"));
        // A file that says 235 is taken at its word, not upgraded; the tables it lacks that the
        // upgrade makes empty the login makes so, and a table it has is made as this build
        // makes it all the same, the column it lacked with it.
        EXPECT_TRUE(Db::main().hasTable(QStringLiteral("t_buy_tj")));
        EXPECT_TRUE(Db::main().hasTable(QStringLiteral("t_rc")));
        EXPECT_TRUE(Db::main().hasColumn(QStringLiteral("t_sale"), QStringLiteral("hs")));

        // The second login on the same file skips the upgrade.
        ASSERT_EQ(RunLoginSequence(Db::main(), p, QStringLiteral("001"), QStringLiteral("666"), hooks).status,
                  LoginStatus::LoggedIn);
        EXPECT_EQ(upgrades, c.upgrades ? 1 : 0);
    }
}

// A file in use at 235 written before each till kept its own cart gets the column at login,
// and the cart and return lines it holds stay at the till that logs in; another till's
// program sees none of them.
TEST_F(LoginSequenceTest, FileInUseGetsTheTillsColumnAndKeepsItsCart)
{
    loginAt235(QStringLiteral("insert into t_sale(goodsid, goods, price, total, amount) values(1, '抛光砖', 12.5, 2, 25);"
                              "insert into t_sale_ls_th(goodsid, goods, price, total, amount) values(1, '抛光砖', 12.5, 1, 12.5)"));
    Db& db = Db::main();
    EXPECT_TRUE(db.hasColumn(QStringLiteral("t_sale"), QStringLiteral("workstation")));
    EXPECT_TRUE(db.hasColumn(QStringLiteral("t_sale_ls_th"), QStringLiteral("workstation")));
    EXPECT_EQ(pos::ReadCartTotals(db).amount, 25.0);
    EXPECT_EQ(posting::WorkLineCount(db, posting::WorkTable::SaleLsTh), 1);
    const QString mine = db.workstation();
    db.setWorkstation(QStringLiteral("另一台收银机"));
    EXPECT_EQ(pos::CartLineCount(db), 0);
    EXPECT_EQ(posting::WorkLineCount(db, posting::WorkTable::SaleLsTh), 0);
    db.setWorkstation(QString());
    EXPECT_EQ(db.workstation(), mine);
    // A second login finds nothing to do.
    EXPECT_FALSE(EnsureWorkstationColumns(db));
}

// A file at 235 written before the trade summaries' buckets came gets them at login, filled
// from its documents and kept from then on, without the upgrade.
TEST_F(LoginSequenceTest, FileWithoutTheBucketsGetsThem)
{
    ASSERT_NO_FATAL_FAILURE(loginAt235(QStringLiteral(
        "insert into t_bill_header(bseqid,ywlx,userid,amount,fsrq) values(1,'零售出库',1,30,'2024-03-01 00:00:00');"
        "insert into t_bill_detail(bseqid,ywlx,goodsid,total,amount,fsrq) values(1,'零售出库',1,1,30,'2024-03-01 00:00:00');"
        "drop table t_bill_sums; drop table t_header_sums; drop table t_kind_sums")));
    Db& db = Db::main();
    // Goods tracking's kinds keep whole cents.
    EXPECT_EQ(db.scalar(QStringLiteral("select amount from t_kind_sums where ywlx='零售出库' and yf='2024-03'")).toDouble(), 3000.0);
    EXPECT_EQ(db.scalar(QStringLiteral("select amount from t_header_sums where dim='u' and grain='y'")).toDouble(), 30.0);
    EXPECT_EQ(db.scalar(QStringLiteral("select amount from t_bill_sums where dim='g' and grain='y'")).toDouble(), 30.0);
    db.exec(QStringLiteral("insert into t_bill_header(bseqid,ywlx,userid,amount,fsrq) values(2,'零售出库',1,5,'2024-03-02 00:00:00')"));
    EXPECT_EQ(db.scalar(QStringLiteral("select amount from t_header_sums where dim='u' and grain='y'")).toDouble(), 35.0);
    EXPECT_TRUE(MigrationApplied(db, migration::kKeptTotals));
}

// A file at 235 whose cash book view an earlier build made gets the current one, and the
// till's handovers of that build, which booked nothing, are booked into 现金 once.
TEST_F(LoginSequenceTest, ViewsOfAnEarlierBuildAreMadeAnewAtLogin)
{
    CopyFreshShop(path());
    {
        Db earlier(QStringLiteral("earlier-build"));
        earlier.ConnectDatabase(path());
        earlier.execScript(QStringLiteral(
            "drop view t_sz_detail_detail;"
            "create view t_sz_detail_detail as select sz.*, null as companyinfo, null as pym from t_sz_detail sz;"
            "insert into t_qxjb(fsrq, amountsy, userid) values('2025-03-02 18:00:05', 120, 1)"));
        earlier.close();
    }
    const LoginOutcome r = RunLoginSequence(Db::main(), path(), QStringLiteral("001"), DefaultPassword());
    ASSERT_EQ(r.status, LoginStatus::LoggedIn);
    EXPECT_EQ(Db::main().scalar(QStringLiteral("select sr from t_sz_detail_detail where szxm='POS营业款'")).toDouble(), 120.0);
    EXPECT_EQ(Db::main().scalar(QStringLiteral("select kprq from t_sz_detail where szxm='POS营业款'")).toString(),
              QStringLiteral("2025-03-02 18:00:05"));
    EXPECT_EQ(Db::main().scalar(QStringLiteral("select sr from t_yh_detail where yhname='现金'")).toDouble(), 120.0);
    EXPECT_TRUE(r.migrationNotes.contains(QStringLiteral("以前的1次钱箱结款已记入现金账户，合计120.00元")));
    EXPECT_TRUE(MigrationApplied(Db::main(), QStringLiteral("till-takings-into-cash-account")));
    // Once: the next login books nothing more.
    ASSERT_EQ(RunLoginSequence(Db::main(), path(), QStringLiteral("001"), DefaultPassword()).status, LoginStatus::LoggedIn);
    EXPECT_EQ(Db::main().scalar(QStringLiteral("select count(*) from t_sz_detail where szxm='POS营业款'")).toInt(), 1);
    EXPECT_EQ(Db::main().scalar(QStringLiteral("select sr from t_yh_detail where yhname='现金'")).toDouble(), 120.0);
}

// An earlier build moved the rest of a settled bill from the partner's open total to its
// settled one, left the rest itself on the documents, and a binary trace of stock with its
// cost averaged over the trace. The first login mends them once, each migration by name (the
// documents come to whole cents: each return owes back 10.00, all of it settled), and logs
// what it changed; the next login changes nothing.
TEST_F(LoginSequenceTest, MigrationsMendWhatEarlierBuildsWroteOnce)
{
    ASSERT_NO_FATAL_FAILURE(loginAt235(QStringLiteral(
        "insert into t_company_info(companyid, companyinfo, amountys, ysyjs, yswjs) values(5, '西城装饰', -20.006, -20.006, 0);"
        "insert into t_company_info(companyid, companyinfo) values(6, '东方建材');"
        "insert into t_bill_header(bseqid,ywlx,companyid,amount,yjs,wjs,fsrq) "
        "values(1,'销售退回',5,-10.003,-10,-0.003,'2025-03-01 00:00:00');"
        "insert into t_bill_header(bseqid,ywlx,companyid,amount,yjs,wjs,fsrq) "
        "values(2,'销售退回',5,-10.003,-10,-0.003,'2025-03-01 00:00:00');"
        "insert into t_packno(goodsid, packno, pjcb) values(1, 2, 14.210526);"
        "insert into t_stock(goodsid,total,amount,price) values(1, 4.440892098500626e-16, 0, 2251799813.685248);"
        "insert into t_store(store,goodsid,total,amount,price) values('一号仓', 1, 4.440892098500626e-16, 0, 2251799813.685248);"
        "insert into t_jxc(goodsid,total,totalls) values(1, -5.6843418860808015e-15, 2.2800000000000002);"
        "update t_yh_detail set sr=118.46999999999966, zc=0.30000000000000004, amount=118.16999999999966 where yhname='现金'")));
    Db& db = Db::main();
    const auto partner = [&db](const char* column) {
        return db.scalar(QStringLiteral("select %1 from t_company_info where companyid=5").arg(QLatin1String(column))).toDouble();
    };
    EXPECT_EQ(partner("amountys"), -20.0);
    EXPECT_EQ(partner("ysyjs"), -20.0);
    EXPECT_EQ(partner("yswjs"), 0.0);
    EXPECT_EQ(db.scalar(QStringLiteral("select wjs from t_bill_header where bseqid=2")).toDouble(), 0.0);
    for (const char* table : {"t_stock", "t_store"}) {
        SCOPED_TRACE(table);
        EXPECT_EQ(db.scalar(QStringLiteral("select total from %1").arg(QLatin1String(table))).toDouble(), 0.0);
        EXPECT_DOUBLE_EQ(db.scalar(QStringLiteral("select price from %1").arg(QLatin1String(table))).toDouble(), 14.210526);
    }
    EXPECT_EQ(db.scalar(QStringLiteral("select total from t_jxc")).toDouble(), 0.0);
    EXPECT_EQ(db.scalar(QStringLiteral("select totalls from t_jxc")).toDouble(), 2.28);
    for (const char* name : {"partner-totals-from-documents", "stock-quantities-to-grain", "till-takings-into-cash-account",
                             "money-in-whole-cents", "account-balances-in-whole-cents"})
        EXPECT_TRUE(MigrationApplied(db, QString::fromLatin1(name))) << name;
    // The cash account's sums of doubles, in whole cents.
    for (const auto& [column, cents] : {std::pair{"sr", 118.47}, std::pair{"zc", 0.3}, std::pair{"amount", 118.17}})
        EXPECT_EQ(db.scalar(QStringLiteral("select %1 from t_yh_detail where yhname='现金'").arg(QLatin1String(column))).toDouble(), cents)
            << column;
    const QString log = QStringLiteral("select count(*) from t_log where czzy=:a");
    EXPECT_EQ(db.scalar(log, {{QStringLiteral(":a"), QStringLiteral("[数据维护]往来单位余额按单据重算：1个单位有变动")}}).toInt(), 1);
    EXPECT_EQ(db.scalar(log, {{QStringLiteral(":a"), QStringLiteral("[数据维护]库存数量取整到六位小数：3行有变动")}}).toInt(), 1);
    EXPECT_EQ(db.scalar(log, {{QStringLiteral(":a"), QStringLiteral("[数据维护]账户的金额按分核对：1个账户有变动")}}).toInt(), 1);
    EXPECT_EQ(db.scalar(log, {{QStringLiteral(":a"), QStringLiteral("[数据维护]2张往来单据的金额按分核对，结算和未结算的零头已归整；"
                                                                   "往来单位余额按单据重算：1个单位有变动")}})
                  .toInt(),
              1);

    // A second login finds every step applied: the figures and the log stay as they are.
    db.exec(QStringLiteral("update t_company_info set yswjs=0 where companyid=5"));
    const LoginOutcome again = RunLoginSequence(db, path(), QStringLiteral("001"), QStringLiteral("666"));
    ASSERT_EQ(again.status, LoginStatus::LoggedIn);
    EXPECT_TRUE(again.migrationNotes.isEmpty());
    EXPECT_EQ(partner("yswjs"), 0.0);
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from t_log where czzy like '[数据维护]%'")).toInt(), 4);
}

// A migration that fails is rolled back, logged, and tried again at the next login; the steps
// after it wait.
TEST_F(LoginSequenceTest, AFailedMigrationIsLoggedAndTriedAgain)
{
    CopyFreshShop(path());
    Db& db = Db::main();
    db.ConnectDatabase(path());
    bool fail = true;
    const QVector<Migration> steps = {
        {QStringLiteral("first"),
         [&fail](Db& d) {
             d.exec(QStringLiteral("update t_jbsz set QIANXIANGYUE=99"));
             if (fail)
                 throw Error(QStringLiteral("磁盘已满"));
             return QStringLiteral("第一步");
         }},
        {QStringLiteral("second"), [](Db&) { return QString(); }},
    };
    const QDateTime now(QDate(2026, 12, 1), QTime(8, 0));
    MigrationRun r = RunMigrations(db, 1, now, steps);
    EXPECT_EQ(r.failed, QStringLiteral("first"));
    EXPECT_TRUE(r.applied.isEmpty());
    EXPECT_NE(db.scalar(QStringLiteral("select QIANXIANGYUE from t_jbsz")).toDouble(), 99.0);
    EXPECT_FALSE(MigrationApplied(db, QStringLiteral("second")));
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from t_log where czzy like '[数据维护]数据维护(first)失败%'")).toInt(), 1);
    fail = false;
    r = RunMigrations(db, 1, now, steps);
    EXPECT_EQ(r.applied, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
    EXPECT_EQ(r.notes, QStringList{QStringLiteral("第一步")});
    EXPECT_EQ(db.scalar(QStringLiteral("select QIANXIANGYUE from t_jbsz")).toDouble(), 99.0);
    EXPECT_TRUE(RunMigrations(db, 1, now, steps).applied.isEmpty());
}

// Figures older releases stored wrongly are mended at login, on a file already at 235:
// opening-stock documents get their settled figures (other documents keep theirs), margin
// rates taken over an amount that cancelled to a trace are those of no amount.
TEST_F(LoginSequenceTest, FiguresStoredWronglyAreMendedAtLogin)
{
    ASSERT_NO_FATAL_FAILURE(loginAt235(QStringLiteral(
        "insert into t_bill_header(bseqid,ywlx,companyid,amount,yjs,wjs,yhje,fsrq) "
        "values(1,'期初入库',1,70,null,null,null,'2024-03-01 00:00:00');"
        "insert into t_bill_header(bseqid,ywlx,companyid,amount,yjs,wjs,yhje,fsrq) "
        "values(2,'购进入库',1,100,30,70,0,'2024-03-01 00:00:00');"
        "insert into t_bill_header(bseqid,ywlx,companyid,amount,yjs,wjs,yhje,fsrq) "
        "values(3,'零售出库',1,5,null,null,null,'2024-03-01 00:00:00');"
        "insert into t_jxc(goodsid,amountxs,ml,mll,amountls,lsml,lsmll) values"
        "(1,4.440892098500626e-16,2.220446049250313e-16,50,200,50,25),"
        "(2,200,50,25,-7.105427357601002e-15,12,-1.6888e17),"
        "(3,0,5,100,0,0,0),"
        "(4,0.01,0.5,5000,0.004,0.004,100)")));
    Db& db = Db::main();
    auto figures = [&db](int bseqid) {
        Query q(db, QStringLiteral("select yjs, wjs, yhje from t_bill_header where bseqid=:b"));
        q.bind(QStringLiteral(":b"), bseqid).exec();
        EXPECT_TRUE(q.next());
        QStringList out;
        for (int i = 0; i < 3; ++i)
            out << (q.value(i).isNull() ? QStringLiteral("-") : q.value(i).toString());
        return out.join(u'|');
    };
    EXPECT_EQ(figures(1), QStringLiteral("70|0|0"));
    EXPECT_EQ(figures(2), QStringLiteral("30|70|0"));
    EXPECT_EQ(figures(3), QStringLiteral("-|-|-"));
    QStringList rates;
    Query q(db, QStringLiteral("select mll, lsmll from t_jxc order by goodsid"));
    q.exec();
    while (q.next())
        rates << QString::number(q.dbl(QStringLiteral("mll"))) + u'|' + QString::number(q.dbl(QStringLiteral("lsmll")));
    EXPECT_EQ(rates, (QStringList{"0|25", "25|100", "100|0", "5000|0"}));
    // Nothing left to mend: the next login writes nothing.
    EXPECT_FALSE(documents::RepairStoredFigures(db));
}

// A file in use whose goods row does not hold the sums of its warehouse rows is repaired at
// the login, once, and the login says how many rows it changed.
TEST_F(LoginSequenceTest, StockRowsWrittenUnderTheEarlierRuleAreRebuiltOnce)
{
    MakeOldShop(path(), {.version = OldVersion::V235,
                         .script = QStringLiteral("insert into t_store(store,goodsid,total,amount,price) values('一号仓',1,7,42,6);"
                                                  "insert into t_store(store,goodsid,total,amount,price) values('二号仓',1,3,26,8.666667);"
                                                  "insert into t_stock(goodsid,total,amount,price) values(1,10,70,7)")});
    LoginOutcome r = RunLoginSequence(Db::main(), path(), QStringLiteral("001"), QStringLiteral("666"));
    ASSERT_EQ(r.status, LoginStatus::LoggedIn) << qPrintable(r.error);
    EXPECT_EQ(r.stockRowsRebuilt, 1);
    EXPECT_EQ(Db::main().scalar(QStringLiteral("select amount || '/' || price from t_stock where goodsid=1")).toString(),
              QStringLiteral("68.0/6.8"));
    EXPECT_EQ(Db::main().scalar(QStringLiteral("select userid from t_log where czzy like '[库存重建]%'")).toInt(), 1);
    r = RunLoginSequence(Db::main(), path(), QStringLiteral("001"), QStringLiteral("666"));
    EXPECT_EQ(r.stockRowsRebuilt, 0);
    // A wrong password repairs nothing.
    Db::main().exec(QStringLiteral("update t_stock set amount=70 where goodsid=1"));
    EXPECT_EQ(RunLoginSequence(Db::main(), path(), QStringLiteral("001"), QStringLiteral("nope")).status, LoginStatus::WrongUser);
    EXPECT_EQ(Db::main().scalar(QStringLiteral("select amount from t_stock where goodsid=1")).toDouble(), 70.0);
}

// A login that finds the file as it should be writes nothing: another program on the file
// (a second till) sees no change and keeps its statements prepared.
TEST_F(LoginSequenceTest, LoginOnACurrentFileWritesNothing)
{
    const struct {
        const char* file;
        bool old;  // an older file, upgraded at its first login
    } cases[] = {{"fresh.db", false}, {"upgraded.db", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString p = path(c.file);
        if (c.old)
            MakeOldShop(p, {OldVersion::Empty});
        else
            CopyFreshShop(p);
        ASSERT_EQ(RunLoginSequence(Db::main(), p, QStringLiteral("001"), QStringLiteral("666")).status, LoginStatus::LoggedIn);
        Db other(QStringLiteral("login-watch"));
        other.ConnectDatabase(p);
        auto pragma = [&other](const char* name) {
            return other.scalar(QStringLiteral("pragma ") + QLatin1String(name)).toLongLong();
        };
        const qint64 data = pragma("data_version");
        const qint64 schema = pragma("schema_version");
        ASSERT_EQ(RunLoginSequence(Db::main(), p, QStringLiteral("001"), QStringLiteral("666")).status, LoginStatus::LoggedIn);
        EXPECT_EQ(pragma("data_version"), data) << "the second login committed a write";
        EXPECT_EQ(pragma("schema_version"), schema) << "the second login changed the schema";
        EXPECT_EQ(SchemaVersion(other), QStringLiteral("235"));
        other.close();
        Db::main().close();
    }
}

// A file at this version written by an earlier build, with a summary trigger of another text,
// one missing and a view of another text, gets schema.sql's at the login; the next login
// finds them as they should be.
TEST_F(LoginSequenceTest, ViewsAndTriggersOfAnotherTextAreMadeAnewAtLogin)
{
    const QString fresh = path("fresh.db");
    CopyFreshShop(fresh);
    CopyFreshShop(path());
    {
        Db old(QStringLiteral("login-earlier-build"));
        old.ConnectDatabase(path());
        old.execScript(QStringLiteral(
            "drop trigger tr_sums_doc_ins;"
            "drop trigger tr_sums_c_ins;"
            "create trigger tr_sums_c_ins after insert on t_bill_detail when new.fsrq is not null begin "
            "insert into t_bill_sums values(new.ywlx, 'c', 'm', substr(new.fsrq, 1, 7), new.companyid, 1, "
            "new.total, new.amount, new.ml, new.cb, new.jjtc, null, null); end;"
            "drop view t_goods_id;"
            "create view t_goods_id as select goodsid from t_goods_info;"));
        old.close();
    }
    ASSERT_EQ(RunLoginSequence(Db::main(), path(), QStringLiteral("001"), QStringLiteral("666")).status, LoginStatus::LoggedIn);
    Db model(QStringLiteral("login-model"));
    model.ConnectDatabase(fresh);
    for (const auto& [type, name] : {std::pair{"trigger", "tr_sums_doc_ins"}, std::pair{"trigger", "tr_sums_c_ins"},
                                     std::pair{"view", "t_goods_id"}}) {
        SCOPED_TRACE(name);
        const QString stored = StoredSql(Db::main(), QLatin1String(type), QLatin1String(name));
        EXPECT_FALSE(stored.isEmpty());
        EXPECT_EQ(stored, StoredSql(model, QLatin1String(type), QLatin1String(name)));
    }
    model.close();
    EXPECT_FALSE(EnsureSchemaViews(Db::main()));
    EXPECT_FALSE(EnsureSchemaTriggers(Db::main()));
}

// A shop made before the kept totals: a wrong password migrates nothing and writes nothing;
// the first right one runs every step of this build by name, saying what it does; the next
// login runs none and changes no row.
TEST_F(LoginSequenceTest, OnlyASuccessfulLoginMigratesAndTheNextOneWritesNothing)
{
    MakeOldShop(path(), {.version = OldVersion::V235,
                         .script = QStringLiteral(
                             "drop trigger tr_ksums_ins; drop trigger tr_ksums_del; drop table t_kind_sums;"
                             "insert into t_bill_detail(bseqid,ywlx,goodsid,total,amount,fsrq) values(1,'销售出库',1,2,30,'2024-03-01 00:00:00');"
                             "insert into t_bill_header(bseqid,ywlx,amount,fsrq) values(1,'销售出库',30,'2024-03-01 00:00:00')")});
    Db other(QStringLiteral("login-watch"));
    other.ConnectDatabase(path());
    auto pragma = [&other](const char* name) { return other.scalar(QStringLiteral("pragma ") + QLatin1String(name)).toLongLong(); };
    QStringList told;
    LoginHooks hooks;
    hooks.progress = [&told](const QString& text) { told << text; };
    const auto login = [&](const char* password) {
        told.clear();
        return RunLoginSequence(Db::main(), path(), QStringLiteral("001"), QLatin1String(password), hooks);
    };
    qint64 data = pragma("data_version"), schema = pragma("schema_version");

    EXPECT_EQ(login("nope").status, LoginStatus::WrongUser);
    EXPECT_TRUE(told.isEmpty());
    EXPECT_EQ(pragma("data_version"), data);
    EXPECT_EQ(pragma("schema_version"), schema);
    EXPECT_FALSE(other.hasTable(QStringLiteral("t_kind_sums")));

    LoginOutcome r = login("666");
    ASSERT_EQ(r.status, LoginStatus::LoggedIn) << qPrintable(r.error);
    EXPECT_EQ(r.migrationsApplied,
              (QStringList{"till-lines-own-workstation", "stored-figures-mended", "kept-totals", "partner-totals-from-documents",
                           "stock-quantities-to-grain", "till-takings-into-cash-account", "goods-stock-from-warehouses",
                           "member-figures-index", "bill-sums-kinds-plain", "open-bills-of-no-cent",
                           "server-page-indexes", "page-kind-amount-index", "ledger-sums", "kind-sums-in-cents",
                           "money-in-whole-cents", "account-balances-in-whole-cents"}));
    for (const QString& name : r.migrationsApplied)
        EXPECT_TRUE(MigrationApplied(other, name)) << qPrintable(name);
    EXPECT_TRUE(r.migrationFailed.isEmpty());
    EXPECT_TRUE(told.contains(QStringLiteral("正在整理数据…（建立汇总数据）")));
    EXPECT_EQ(other.scalar(QStringLiteral("select amount from t_kind_sums where ywlx='销售出库' and yf='2024-03'")).toDouble(), 3000.0);

    data = pragma("data_version");
    schema = pragma("schema_version");
    r = login("666");
    ASSERT_EQ(r.status, LoginStatus::LoggedIn);
    EXPECT_TRUE(r.migrationsApplied.isEmpty());
    EXPECT_TRUE(told.isEmpty());
    EXPECT_EQ(sqlite3_total_changes(Db::main().raw()), 0) << "the login changed rows of the file";
    EXPECT_EQ(pragma("data_version"), data) << "the login committed a write";
    EXPECT_EQ(pragma("schema_version"), schema);
    other.close();
}

// An old file whose upgrade fails (it lacks the till's cart): the upgrade's failure and a
// reminder that cannot be read are logged and the login goes on to the password check; the
// first step after it that needs what the file lacks ends the login in words, nobody logged in,
// the version left for the next try.
TEST_F(LoginSequenceTest, AFailedUpgradeIsLoggedAndTheStepThatNeedsItEndsTheLoginInWords)
{
    MakeOldShop(path(), {OldVersion::Empty, false, /*withoutSaleTable=*/true});
    LoginHooks hooks;
    hooks.reminders = [](Db&) { throw DbError(QStringLiteral("no such table: t_rc_wh")); };
    const LoginOutcome r = RunLoginSequence(Db::main(), path(), QStringLiteral("001"), QStringLiteral("666"), hooks);
    EXPECT_EQ(r.status, LoginStatus::Refused);
    EXPECT_EQ(r.refusal.toStdString(), ("登录没有完成：整理数据（收银台的购物车）时出错：数据库出错。在此之前原来版本的程序照常可用。"
                                        "详情已记入错误日志 " + FailureLogPath(path())).toStdString());
    EXPECT_TRUE(r.mayRestore);  // the administrator
    {
        Db& db = Db::main();
        db.ConnectDatabase(path());
        Transaction t(db);
        db.exec(QStringLiteral("insert into t_user_info(userid, userbh, name, pass) values(2, '002', '收银员', :p)"),
                {{QStringLiteral(":p"), HashPassword(QStringLiteral("222"))}});
        t.commit();
        db.close();
    }
    const LoginOutcome cashier = RunLoginSequence(Db::main(), path(), QStringLiteral("002"), QStringLiteral("222"), hooks);
    EXPECT_EQ(cashier.status, LoginStatus::Refused);
    EXPECT_FALSE(cashier.mayRestore);  // no right to 备份恢复
    EXPECT_EQ(r.migrationFailed, QStringLiteral("till-lines-own-workstation"));
    EXPECT_FALSE(LoggedIn());
    EXPECT_FALSE(Db::main().connected());
    QFile log(FailureLogPath(path()));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    for (const char* what : {"数据库连接失败", "开机提醒失败", "no such table: t_rc_wh", "数据维护("})
        EXPECT_TRUE(text.contains(QString::fromUtf8(what))) << what << "\n" << qPrintable(text);
    Db::main().ConnectDatabase(path());
    EXPECT_EQ(SchemaVersion(Db::main()), QString());
    // Left to the release that had it: no generation of this build, no table held to its rule.
    EXPECT_EQ(SchemaGenerationOf(Db::main()), 0);
    EXPECT_TRUE(TablesOutsideWriterGuard(Db::main()).contains(QStringLiteral("t_bill_header")));
}

// A full disk in the middle of the login's steps: the line says so in the shop's words and what
// to do, names the error log, and says when the disk kept even that from it; the shop stays the
// earlier release's.
TEST_F(LoginSequenceTest, AFullDiskEndsTheLoginSayingSoAndWhatToDo)
{
    MakeOldShop(path(), {.version = OldVersion::V235});
    LoginHooks hooks;
    // The file may grow no more than it is: every step that adds pages fails as on a full disk.
    hooks.reminders = [](Db& db) {
        db.execScript(QStringLiteral("PRAGMA max_page_count=%1").arg(db.scalar(QStringLiteral("PRAGMA page_count")).toInt()));
    };
    // Nor can the error log beside it be written.
    ASSERT_TRUE(QDir().mkpath(FailureLogPath(path())));
    const LoginOutcome r = RunLoginSequence(Db::main(), path(), QStringLiteral("001"), QStringLiteral("666"), hooks);
    EXPECT_EQ(r.status, LoginStatus::Refused);
    const QString told = r.refusal;
    EXPECT_TRUE(told.startsWith(QStringLiteral("登录没有完成：整理数据（"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("时出错：磁盘空间已满，数据库文件不能再写入。请腾出磁盘空间后再登录。在此之前原来版本的程序照常可用。")))
        << told.toStdString();
    EXPECT_TRUE(told.endsWith(QStringLiteral("错误日志 %1 也写不进去").arg(FailureLogPath(path())))) << told.toStdString();
    Db::main().ConnectDatabase(path());
    EXPECT_EQ(SchemaGenerationOf(Db::main()), 0);
}

TEST_F(LoginSequenceTest, ConnectionFailures)
{
    MakeOldShop(path("abc.db"), {OldVersion::NotANumber});
    QFile junk(path("junk.db"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("this is no database");
    junk.close();
    const char* paths[] = {"abc.db", "junk.db", "nowhere.db", ""};
    for (const char* name : paths) {
        const QString p = *name ? path(name) : QString();
        const LoginOutcome r = RunLoginSequence(Db::main(), p, QStringLiteral("001"), QStringLiteral("666"));
        EXPECT_EQ(r.status, LoginStatus::ConnectFailed) << name;
        EXPECT_FALSE(r.error.isEmpty()) << name;
        EXPECT_FALSE(LoggedIn()) << name;
        EXPECT_EQ(Session::current().userid, 0) << name;
    }
    // Only the default database is created on demand.
    EXPECT_FALSE(QFileInfo::exists(path("nowhere.db")));
}

TEST_F(LoginSequenceTest, StartupReminders)
{
    CopyFreshShop(path());
    int runs = 0;
    LoginHooks hooks;
    hooks.reminders = [&runs](Db&) {
        ++runs;
        throw DbError(QStringLiteral("no such table: t_rc_wh"));
    };
    // No config.ini: the reminders run; their failure is skipped.
    ASSERT_FALSE(Config().exists());
    EXPECT_EQ(RunLoginSequence(Db::main(), path(), QStringLiteral("001"), QStringLiteral("666"), hooks).status,
              LoginStatus::LoggedIn);
    EXPECT_EQ(runs, 1);
    Config().WriteString(QStringLiteral("DATAZORN"), QStringLiteral("KAIJITIXING"), QStringLiteral("0"));
    EXPECT_EQ(RunLoginSequence(Db::main(), path(), QStringLiteral("001"), QStringLiteral("666"), hooks).status,
              LoginStatus::LoggedIn);
    EXPECT_EQ(runs, 1);
    Config().WriteString(QStringLiteral("DATAZORN"), QStringLiteral("KAIJITIXING"), QStringLiteral("1"));
    RunLoginSequence(Db::main(), path(), QStringLiteral("001"), QStringLiteral("666"), hooks);
    EXPECT_EQ(runs, 2);
}

TEST_F(LoginSequenceTest, NamePreview)
{
    CopyFreshShop(path());
    Db::main().ConnectDatabase(path());
    EXPECT_EQ(UserNameByNumber(Db::main(), QStringLiteral(" 001")), QStringLiteral("系统管理员"));
    EXPECT_EQ(UserNameByNumber(Db::main(), QStringLiteral("00")), QString());
    EXPECT_EQ(UserNameByNumber(Db::main(), QString()), QString());
}

TEST(VersionCheckMessage, Answers)
{
    const QString host = QStringLiteral("127.0.0.1:8080");
    EXPECT_EQ(VersionCheckUrl(host), QStringLiteral("http://127.0.0.1:8080/vavevode.txt"));
    EXPECT_EQ(VersionCheckUrl(QStringLiteral("https://example.org/")), QStringLiteral("https://example.org/vavevode.txt"));
    EXPECT_EQ(VersionCheckUrl(QString()), QString());

    const QString newer = QStringLiteral("您使用的当前版本是【 Ver 1.7.0】;\n\n官方最新版本:【Ver 1.7.1】，\n\n请联系客服(http://127.0.0.1:8080)升级");
    const QString latest = QStringLiteral("官方网站:http://127.0.0.1:8080\n\n当前版本【 Ver 1.7.0】，您使用的是最新版，无需更新升级\n\n"
                                          "感谢您对【澄岫云梯系列】软件的关注,请随时关注新版本的动态");
    const QString failed = QStringLiteral("未连接到Internet或者无法连接到服务器");
    const struct {
        const char* body;  // nullptr: the request failed
        const QString& expected;
    } cases[] = {{"171", newer}, {"171\n", newer}, {" 171\r\n", newer}, {"170", latest}, {"99", latest},
                 {"abc", failed}, {"", failed},    {"17 1", failed},    {nullptr, failed}};
    for (const auto& c : cases) {
        const std::optional<QByteArray> body = c.body ? std::optional<QByteArray>(QByteArray(c.body)) : std::nullopt;
        EXPECT_EQ(VersionCheckMessage(body, host), c.expected) << (c.body ? c.body : "(failed)");
    }
}
