// scripts/server.sh, the one command that sets up a shop's server, run with --no-install
// against the test's throw-away server as it runs against a server of its own: what it makes,
// a workstation using the ~/.pgpass line it prints (and what the login says of a line it
// cannot use), a second run that changes nothing, further networks under one comment, the
// first steps it ends with, and what it refuses.
#include "core/data/apppaths.h"
#include "core/data/db.h"
#include "core/login/dbchoice.h"
#include "core/login/login.h"
#include "core/shell/newshop.h"
#include "core/shell/passwords.h"
#include "core/shell/session.h"
#include "support/pg_server.h"
#include "support/waits.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace syt;
using namespace syt::test;

namespace {

}  // namespace

// Declared in Qt's namespace so googletest's lookup of PrintTo for a QString finds it, and failing
// comparisons print the text in quotes.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

// What one run of the script left; code stays -1 when the run did not finish in time.
struct ScriptRun {
    int code = -1;
    QString out;
    QString err;
};

class ServerScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Files the code under test writes under the program directory land in this test's
        // temporary directory.
        AppPaths::setProgramDir(dir.path());
        // Over TCP on 127.0.0.1, where the line the script writes into pg_hba.conf applies.
        port = ServerAddress::parse(server.tcpAddress(QStringLiteral("postgres")))->port;
    }
    void TearDown() override
    {
        // Undoes what a test may leave: the main connection, the session, the logged-in flag, the
        // program directory and PGPASSFILE, so the next test starts without them.
        Db::main().close();
        Session::current() = Session();
        SetLoggedIn(false);
        AppPaths::setProgramDir(QString());
        qunsetenv("PGPASSFILE");
    }

    ScriptRun script(QStringList args) const
    {
        // The connection options come first and the test's own arguments after them, aiming the
        // script at the test server's socket directory, the TCP port found in SetUp and its
        // superuser.
        args = QStringList{QStringLiteral("--no-install"), QStringLiteral("--pghost"), server.socketDir(), QStringLiteral("--pgport"),
                           QString::number(port), QStringLiteral("--superuser"), server.user()} +
               args;
        QProcess p;
        p.start(QStringLiteral(SYT_SOURCE_DIR "/scripts/server.sh"), args);
        ScriptRun r;
        // A script still running after kHangGuardMs is given up on; the run then has code -1 and
        // empty output, which fails every check for code 0.
        if (!p.waitForFinished(syt::test::kHangGuardMs))
            return r;
        r.code = p.exitCode();
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

    // One value as the server's superuser.
    QString super(const QString& sql, const QString& database = QStringLiteral("postgres")) const
    {
        QString v;
        {
            // The connection and query live in this inner block because removeDatabase below must
            // find nothing still using the name; the first column of the first row is returned, an
            // empty string when there is no row, and failing SQL adds a test failure.
            QSqlDatabase db = server.connect(database, QStringLiteral("script-super"));
            QSqlQuery q(db);
            if (!q.exec(sql))
                ADD_FAILURE() << sql.toStdString();
            else if (q.next())
                v = q.value(0).toString();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("script-super"));
        return v;
    }

    QByteArray hba() const
    {
        // Asks the server where its pg_hba.conf is and reads that file directly, so test and
        // server share a machine; an unreadable file gives an empty array.
        QFile f(super(QStringLiteral("show hba_file")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // A workstation's password file holding one line.
    void usePassword(const QString& line)
    {
        QFile f(dir.filePath(QStringLiteral("pgpass")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(line.toUtf8() + '\n');
        f.close();
        // libpq ignores a password file that group or others can read, so the file is made
        // owner-only; PGPASSFILE then points every later connection of the process at it.
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        qputenv("PGPASSFILE", f.fileName().toLocal8Bit());
    }

    // Shared through PgServer::instance(); each test uses role and database names of its own.
    PgServer& server = PgServer::instance();
    QTemporaryDir dir;
    int port = 0;
};

QString passwordLine(const QString& out)
{
    static const QRegularExpression line(QStringLiteral("^ +(127\\.0\\.0\\.1:\\d+:\\*:srv_shop:[A-Za-z0-9]{24})$"),
                                         QRegularExpression::MultilineOption);
    return line.match(out).captured(1);
}

TEST_F(ServerScriptTest, MakesTheShopsServerOnceAndAWorkstationLogsInWithWhatItPrints)
{
    const QStringList args{QStringLiteral("--user"),    QStringLiteral("srv_shop"),     QStringLiteral("--database"),
                           QStringLiteral("srv_shop_db"), QStringLiteral("--network"), QStringLiteral("127.0.0.1/32"),
                           QStringLiteral("--address"), QStringLiteral("127.0.0.1")};
    const ScriptRun first = script(args);
    // Everything after needs a successful first run, so its stderr is shown on failure.
    ASSERT_EQ(first.code, 0) << first.err.toStdString();
    const QString line = passwordLine(first.out);
    ASSERT_FALSE(line.isEmpty()) << first.out.toStdString();
    // The printed port must be the one SetUp found, the port workstations will use.
    EXPECT_TRUE(line.startsWith(QStringLiteral("127.0.0.1:%1:*:srv_shop:").arg(port))) << line.toStdString();

    // A role that may log in and nothing more, its password kept as a SCRAM verifier; the
    // database owned by it, made as the program makes a shop's.
    EXPECT_EQ(super(QStringLiteral("select concat(rolcanlogin, rolsuper, rolcreatedb, rolcreaterole, left(rolpassword, 14)) "
                                   "from pg_authid where rolname='srv_shop'")),
              QStringLiteral("tfffSCRAM-SHA-256$"));
    // concat prints booleans as t and f, so the role check above reads "tfff": may log in, not
    // superuser, cannot create databases or roles, then the first 14 characters of the SCRAM
    // verifier. Here owner, encoding, collate and ctype are joined by single spaces.
    EXPECT_EQ(super(QStringLiteral("select concat_ws(' ', pg_get_userbyid(datdba), pg_encoding_to_char(encoding), datcollate, "
                                   "datctype) from pg_database where datname='srv_shop_db'")),
              QStringLiteral("srv_shop UTF8 C.UTF-8 C.UTF-8"));
    // One line for the network, and the address added to what the server listens on.
    const QByteArray rules = hba();
    // Counting the rule text proves there is a single rule for the network; the next check wants
    // it as a whole line between newlines.
    EXPECT_EQ(rules.count("127.0.0.1/32 scram-sha-256"), 1) << rules.toStdString();
    EXPECT_TRUE(rules.contains("\nhost all srv_shop 127.0.0.1/32 scram-sha-256\n"));
    // The last listen_addresses entry by seqno is the one the server uses, so the new address
    // shows appended to localhost.
    const QString listen = QStringLiteral(
        "select setting from pg_file_settings where name='listen_addresses' order by seqno desc limit 1");
    EXPECT_EQ(super(listen), QStringLiteral("localhost,127.0.0.1"));

    // The first workstation fills the empty database with 新建数据库, then logs in as 001.
    const QString address = QStringLiteral("postgresql://srv_shop@127.0.0.1:%1/srv_shop_db").arg(port);
    usePassword(line);
    // CreateShopDatabase fills the empty database, and the login as 001 proves the printed line is
    // all a workstation needs.
    CreateShopDatabase(address);
    const LoginOutcome in = RunLoginSequence(Db::main(), address, QStringLiteral("001"), DefaultPassword());
    EXPECT_EQ(in.status, LoginStatus::LoggedIn) << in.error.toStdString();
    Db::main().close();
    // The server asks for the password: a wrong one is refused.
    usePassword(QStringLiteral("127.0.0.1:%1:*:srv_shop:wrong").arg(port));
    {
        // A connection of its own name in its own block, gone before the next step; the wrong
        // password must surface as DbError.
        Db db(QStringLiteral("script-wrong"));
        EXPECT_THROW(db.ConnectDatabase(address), DbError);
    }

    // Again: nothing changes, the password is not said again, the shop stays.
    const QString verifier = super(QStringLiteral("select rolpassword from pg_authid where rolname='srv_shop'"));
    const ScriptRun again = script(args);
    ASSERT_EQ(again.code, 0) << again.err.toStdString();
    EXPECT_TRUE(passwordLine(again.out).isEmpty()) << again.out.toStdString();
    // section(':', 4) is the fifth field of host:port:database:user:password, the password itself,
    // which must not appear anywhere in the rerun's output.
    EXPECT_FALSE(again.out.contains(line.section(u':', 4))) << again.out.toStdString();
    EXPECT_TRUE(again.out.contains(QStringLiteral("The database holds the shop."))) << again.out.toStdString();
    EXPECT_FALSE(again.out.contains(QStringLiteral("新建数据库"))) << again.out.toStdString();
    EXPECT_EQ(hba(), rules);
    EXPECT_EQ(super(listen), QStringLiteral("localhost,127.0.0.1"));
    EXPECT_EQ(super(QStringLiteral("select rolpassword from pg_authid where rolname='srv_shop'")), verifier);
    // The user row 001 from the first login is still there: the rerun kept the shop's data.
    EXPECT_EQ(super(QStringLiteral("select userbh from t_user_info where userid=1"), QStringLiteral("srv_shop_db")),
              QStringLiteral("001"));

    // A new password on request: the old line stops working, the new one works.
    QStringList reset = args;
    reset << QStringLiteral("--reset-password");
    // --reset-password prints a new line while pg_hba.conf stays as it was; the old line must then
    // be refused and the new one accepted.
    const ScriptRun renewed = script(reset);
    ASSERT_EQ(renewed.code, 0) << renewed.err.toStdString();
    const QString newLine = passwordLine(renewed.out);
    ASSERT_FALSE(newLine.isEmpty()) << renewed.out.toStdString();
    EXPECT_NE(newLine, line);
    EXPECT_EQ(hba(), rules);
    usePassword(line);
    {
        Db db(QStringLiteral("script-old"));
        EXPECT_THROW(db.ConnectDatabase(address), DbError);
    }
    usePassword(newLine);
    {
        Db db(QStringLiteral("script-new"));
        db.ConnectDatabase(address);
        // Reading t_jbsz through the new password shows the shop's data outlived the reset.
        EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from t_jbsz")).toInt(), 1);
    }
}

TEST_F(ServerScriptTest, FurtherNetworksGoUnderItsOneCommentAndItEndsWithBothFirstSteps)
{
    // The comment the script puts above its pg_hba.conf rules; a second network must reuse it
    // rather than add another.
    const QString note = QStringLiteral("# shiyuntong: the shop's computers (scripts/server.sh)");
    const ScriptRun first = script({QStringLiteral("--user"), QStringLiteral("srv_net"), QStringLiteral("--database"),
                                    QStringLiteral("srv_net_db"), QStringLiteral("--network"), QStringLiteral("127.0.0.1/32"),
                                    QStringLiteral("--address"), QStringLiteral("127.0.0.1")});
    ASSERT_EQ(first.code, 0) << first.err.toStdString();
    const ScriptRun second = script({QStringLiteral("--user"), QStringLiteral("srv_net"), QStringLiteral("--database"),
                                     QStringLiteral("srv_net_db"), QStringLiteral("--network"), QStringLiteral("127.0.0.2/32"),
                                     QStringLiteral("--address"), QStringLiteral("127.0.0.2")});
    ASSERT_EQ(second.code, 0) << second.err.toStdString();

    const QString rules = QString::fromUtf8(hba());
    EXPECT_EQ(rules.count(note), 1) << rules.toStdString();
    EXPECT_TRUE(rules.contains(note + QStringLiteral("\nhost all srv_net 127.0.0.2/32 scram-sha-256\nhost all srv_net 127.0.0.1/32 scram-sha-256\n")))
        << rules.toStdString();

    // The database is empty: the first workstation makes a new shop or moves its file in.
    const QString steps = QStringLiteral(
        "  2. At the login, 数据库, 数据库服务器: 服务器地址 127.0.0.2, 端口 %1, 数据库名 srv_net_db,\n"
        "     用户名 srv_net, then 测试连接 and 确定.\n"
        "  3. Once, on the first workstation, in that dialog, one of:\n"
        "     - a new shop: 新建数据库, then log in as 系统管理员 (001);\n"
        "     - a shop that has kept its data in a file: 把数据文件迁移到服务器… and its data.db (close\n"
        "       every other program using that file first), then log in as before. The file is closed\n"
        "       to postings from then on.\n")
                              .arg(port);
    EXPECT_TRUE(second.out.endsWith(steps)) << second.out.toStdString();
    // A new listen address takes effect only after the server restarts, which the output must say.
    EXPECT_TRUE(second.out.contains(QStringLiteral("Restart the server so that it listens on 127.0.0.2 (programs connected then reconnect by themselves).")))
        << second.out.toStdString();
}

TEST_F(ServerScriptTest, AnAddressThisComputerDoesNotHaveIsRefusedAndNothingChanges)
{
    // Every listen_addresses entry joined in seqno order, empty when there are none, so any entry
    // a refused run added would change the result.
    const QString listen = QStringLiteral("select coalesce(string_agg(setting, ';' order by seqno), '') from pg_file_settings where name='listen_addresses'");
    const QByteArray rules = hba();
    const QString listening = super(listen);
    // A documentation-range address and a name under the reserved .invalid domain, neither of
    // which this computer has; each must end with code 2 and a message naming it.
    for (const char* address : {"203.0.113.9", "shop-server.invalid"}) {
        SCOPED_TRACE(address);
        const ScriptRun r = script({QStringLiteral("--user"), QStringLiteral("srv_far"), QStringLiteral("--database"),
                                    QStringLiteral("srv_far_db"), QStringLiteral("--network"), QStringLiteral("127.0.0.1/32"),
                                    QStringLiteral("--address"), QString::fromLatin1(address)});
        EXPECT_EQ(r.code, 2);
        EXPECT_TRUE(r.err.contains(QStringLiteral("server.sh: this computer has no address %1, so the server could not listen there (its addresses: ")
                                       .arg(QLatin1String(address))))
            << r.err.toStdString();
        // No password line, recognised by its ":*:", may be printed for a refused run.
        EXPECT_FALSE(r.out.contains(QStringLiteral(":*:"))) << r.out.toStdString();
    }
    // After both refusals the rules, listen addresses, role and database are all as before.
    EXPECT_EQ(hba(), rules);
    EXPECT_EQ(super(listen), listening);
    EXPECT_EQ(super(QStringLiteral("select count(*) from pg_roles where rolname='srv_far'")), QStringLiteral("0"));
    EXPECT_EQ(super(QStringLiteral("select count(*) from pg_database where datname='srv_far_db'")), QStringLiteral("0"));
}

TEST_F(ServerScriptTest, APasswordTheLoginCannotFindSaysWhichHostItLookedFor)
{
    const ScriptRun made = script({QStringLiteral("--user"), QStringLiteral("srv_pw"), QStringLiteral("--database"),
                                   QStringLiteral("srv_pw_db"), QStringLiteral("--network"), QStringLiteral("127.0.0.1/32"),
                                   QStringLiteral("--address"), QStringLiteral("127.0.0.1")});
    ASSERT_EQ(made.code, 0) << made.err.toStdString();
    // Unlike passwordLine, captures the password field alone, so the cases can build lines for
    // other hosts and users.
    static const QRegularExpression lineOf(QStringLiteral("^ +127\\.0\\.0\\.1:\\d+:\\*:srv_pw:([A-Za-z0-9]{24})$"),
                                           QRegularExpression::MultilineOption);
    const QString password = lineOf.match(made.out).captured(1);
    ASSERT_FALSE(password.isEmpty()) << made.out.toStdString();
    const QString address = QStringLiteral("postgresql://srv_pw@127.0.0.1:%1/srv_pw_db").arg(port);
    // The start shared by every expected message but the wrong-password one, which has its own.
    const QString asked = QStringLiteral("连接失败\n数据库服务器 127.0.0.1:%1 要求用户 srv_pw 的口令，").arg(port);

    const struct {
        const char* what;
        QString line;  // empty: no password file
        // False makes the file readable by group and others, which libpq will not use.
        bool private_ = true;
        QString says;
    } cases[] = {
        {"the line written for localhost", QStringLiteral("localhost:%1:*:srv_pw:%2").arg(port).arg(password), true,
         asked + QStringLiteral("~/.pgpass 中没有主机为 127.0.0.1 的口令行（有主机为 localhost 的行）：行首的主机须与登录时填写的服务器地址写法一致")},
        {"no password file", QString(), true,
         asked + QStringLiteral("本机用户没有口令文件 ~/.pgpass：请写入一行 127.0.0.1:%1:*:srv_pw:口令（权限 0600）").arg(port)},
        {"a file others may read", QStringLiteral("127.0.0.1:%1:*:srv_pw:%2").arg(port).arg(password), false,
         asked + QStringLiteral("但 ~/.pgpass 别的用户也能读，不会被采用：请执行 chmod 600 ~/.pgpass")},
        {"a line for another user only", QStringLiteral("127.0.0.1:%1:*:srv_other:%2").arg(port).arg(password), true,
         asked + QStringLiteral("~/.pgpass 中没有它的口令行：请写入一行 127.0.0.1:%1:*:srv_pw:口令").arg(port)},
        {"a wrong password", QStringLiteral("127.0.0.1:%1:*:srv_pw:wrong").arg(port), true,
         QStringLiteral("连接失败\n数据库服务器 127.0.0.1:%1 不接受用户 srv_pw 的口令：请核对 ~/.pgpass 中主机为 127.0.0.1 的那一行（服务器换过口令时要改）")
             .arg(port)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty line stands for no password file: PGPASSFILE names a file in the temporary
        // directory that is never created.
        if (c.line.isEmpty()) {
            qputenv("PGPASSFILE", dir.filePath(QStringLiteral("no-such-pgpass")).toLocal8Bit());
        } else {
            usePassword(c.line);
            // usePassword made the file owner-only; this widens it again.
            if (!c.private_)
                QFile::setPermissions(dir.filePath(QStringLiteral("pgpass")), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        }
        Db db(QStringLiteral("script-pgpass"));
        // Every case must fail to connect, and the text ConnectFailureText makes from the error
        // must equal the case's own.
        try {
            db.ConnectDatabase(address);
            ADD_FAILURE() << "connected";
        } catch (const DbError& e) {
            EXPECT_EQ(ConnectFailureText(address, e.message()), c.says) << e.message().toStdString();
        }
    }
    // The password itself is never said.
    usePassword(QStringLiteral("localhost:%1:*:srv_pw:%2").arg(port).arg(password));
    // The localhost line again: whatever the text says about the lines it found, it must not hold
    // the password.
    Db db(QStringLiteral("script-pgpass"));
    try {
        db.ConnectDatabase(address);
    } catch (const DbError& e) {
        EXPECT_FALSE(ConnectFailureText(address, e.message()).contains(password));
    }
}

// A shop restored by an administrator as the superuser: its objects are the superuser's, so the
// login refuses before its first step, naming the owner and this script; run again, the script
// gives them back to the shop's role, and the login goes through.
TEST_F(ServerScriptTest, GivesTheShopsRoleBackTheObjectsARestoreAsTheSuperuserLeft)
{
    const QStringList args{QStringLiteral("--user"),    QStringLiteral("srv_owned"),    QStringLiteral("--database"),
                           QStringLiteral("srv_owned_db"), QStringLiteral("--network"), QStringLiteral("127.0.0.1/32"),
                           QStringLiteral("--address"), QStringLiteral("127.0.0.1")};
    const ScriptRun first = script(args);
    ASSERT_EQ(first.code, 0) << first.err.toStdString();
    static const QRegularExpression lineOf(QStringLiteral("^ +(127\\.0\\.0\\.1:\\d+:\\*:srv_owned:[A-Za-z0-9]{24})$"),
                                           QRegularExpression::MultilineOption);
    const QString line = lineOf.match(first.out).captured(1);
    ASSERT_FALSE(line.isEmpty()) << first.out.toStdString();
    usePassword(line);
    const QString address = QStringLiteral("postgresql://srv_owned@127.0.0.1:%1/srv_owned_db").arg(port);
    CreateShopDatabase(address);
    ASSERT_EQ(RunLoginSequence(Db::main(), address, QStringLiteral("001"), DefaultPassword()).status, LoginStatus::LoggedIn);
    Db::main().close();

    // As the superuser, hand one table and one view to the superuser itself, as a restore it ran
    // would leave them; the login then counts these 2 objects.
    super(QStringLiteral("alter table t_bill_detail owner to current_user; alter view t_detail owner to current_user"),
          QStringLiteral("srv_owned_db"));
    const LoginOutcome refused = RunLoginSequence(Db::main(), address, QStringLiteral("001"), DefaultPassword());
    EXPECT_EQ(refused.status, LoginStatus::Refused);
    // The refusal must name the count, the first table, the owning role server.user() and the
    // login role.
    EXPECT_TRUE(refused.refusal.startsWith(QStringLiteral("登录没有完成：数据库中有2个对象（如数据表 t_bill_detail）属于数据库角色 %1，"
                                                          "不属于登录用的角色 srv_owned")
                                               .arg(server.user())))
        << refused.refusal.toStdString();

    const ScriptRun again = script(args);
    ASSERT_EQ(again.code, 0) << again.err.toStdString();
    // The rerun reports handing back the 2 objects; after it no relation in public belongs to
    // anyone but srv_owned, and the login succeeds.
    EXPECT_TRUE(again.out.contains(QStringLiteral("Gave the role srv_owned the 2 objects"))) << again.out.toStdString();
    EXPECT_EQ(super(QStringLiteral("select count(*) from pg_class c join pg_namespace n on n.oid=c.relnamespace "
                                   "where n.nspname='public' and pg_get_userbyid(c.relowner) <> 'srv_owned'"),
                    QStringLiteral("srv_owned_db")),
              QStringLiteral("0"));
    EXPECT_EQ(RunLoginSequence(Db::main(), address, QStringLiteral("001"), DefaultPassword()).status, LoginStatus::LoggedIn);
    // And once more: nothing to give.
    EXPECT_FALSE(script(args).out.contains(QStringLiteral("Gave the role"))) << "objects given twice";
}

TEST_F(ServerScriptTest, RefusesWhatItDidNotMakeAndNamesItCannotTake)
{
    // A database and a role made outside the script, which it must refuse to take over; the rules
    // are saved to show no case changes them.
    server.createEmpty(QStringLiteral("srv_foreign"));
    server.admin(QStringLiteral("create role srv_other login"));
    const QByteArray rules = hba();

    // Code 1 refuses what exists and was not made by the script, the server's superuser and the
    // postgres database among them; code 2 refuses arguments: role names with a quote, capitals or
    // the pg_ prefix, a database name with a leading digit or a space, a network that is not local
    // or not a plain network, an address with a space, and an option without its value.
    const struct {
        QStringList args;
        int code;
        const char* says;
    } cases[] = {
        {{QStringLiteral("--database"), QStringLiteral("srv_foreign")}, 1,
         "a database 'srv_foreign' exists and was not made by this script"},
        {{QStringLiteral("--user"), QStringLiteral("srv_other")}, 1, "a role 'srv_other' exists and was not made by this script"},
        {{QStringLiteral("--user"), server.user()}, 1, "a role 'syt' exists and was not made by this script"},
        {{QStringLiteral("--database"), QStringLiteral("postgres")}, 1, "a database 'postgres' exists"},
        {{QStringLiteral("--user"), QStringLiteral("srv_x\";drop role syt;--")}, 2, "role name not allowed"},
        {{QStringLiteral("--user"), QStringLiteral("Shop")}, 2, "role name not allowed"},
        {{QStringLiteral("--user"), QStringLiteral("pg_shop")}, 2, "role name not allowed"},
        {{QStringLiteral("--database"), QStringLiteral("9shop")}, 2, "database name not allowed"},
        {{QStringLiteral("--database"), QStringLiteral("shop db")}, 2, "database name not allowed"},
        {{QStringLiteral("--network"), QStringLiteral("0.0.0.0/0")}, 2, "not a local network"},
        {{QStringLiteral("--network"), QStringLiteral("127.0.0.1/32 trust")}, 2, "not a network"},
        {{QStringLiteral("--network"), QStringLiteral("127.0.0.256/32")}, 2, "not a network"},
        {{QStringLiteral("--network"), QStringLiteral("127.0.0.1/32"), QStringLiteral("--address"), QStringLiteral("a b")}, 2,
         "address not allowed"},
        {{QStringLiteral("--user")}, 2, "--user needs a value"},
    };
    // Each case is a run of its own, checked for its code, the expected words on stderr and no
    // printed password line.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const ScriptRun r = script(c.args);
        EXPECT_EQ(r.code, c.code);
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.says))) << r.err.toStdString();
        EXPECT_FALSE(r.out.contains(QStringLiteral(":*:"))) << r.out.toStdString();
    }
    // Nothing made (the default role and database among them), nothing marked, nothing opened.
    EXPECT_EQ(super(QStringLiteral("select count(*) from pg_roles where rolname in ('shop', 'srv_x', 'pg_shop') "
                                   "or (rolname = 'srv_other' and shobj_description(oid, 'pg_authid') is not null)")),
              QStringLiteral("0"));
    // With the role check above, neither the refused names nor the defaults, role shop and
    // database shiyuntong, exist, and srv_other got no comment.
    EXPECT_EQ(super(QStringLiteral("select count(*) from pg_database where datname in ('shiyuntong', '9shop')")),
              QStringLiteral("0"));
    // srv_foreign keeps the superuser as owner and has no comment, so nothing follows the slash.
    EXPECT_EQ(super(QStringLiteral("select concat(pg_get_userbyid(datdba), '/', shobj_description(oid, 'pg_database')) "
                                   "from pg_database where datname='srv_foreign'")),
              QStringLiteral("syt/"));
    EXPECT_EQ(hba(), rules);
}

}  // namespace
