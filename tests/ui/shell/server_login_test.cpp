// A shop on a PostgreSQL server, chosen at the login as a new user would: 数据库, the server's
// fields, 新建数据库, 确定, then the login. The status bar names the server, and every entry of
// the main menu opens there as it opens on the file. A server that is not there is said at
// once, naming host and port, and a shop that another program is restoring in those words.
#include "menu_walk.h"

#include "core/admin/servermove.h"
#include "core/data/apppaths.h"
#include "core/data/inifile.h"
#include "core/data/openmarks.h"
#include "core/login/dbchoice.h"
#include "core/login/login.h"
#include "core/shell/newshop.h"
#include "core/shell/session.h"
#include "core/util/clock.h"
#include "core/util/scopedhook.h"
#include "support/fixtures.h"
#include "support/pg_server.h"
#include "support/widgets.h"
#include "ui/kit/filedialogs.h"
#include "ui/kit/msg.h"
#include "ui/kit/opener.h"
#include "ui/kit/screens.h"
#include "ui/shell/f_login.h"
#include "ui/shell/f_main.h"
#include "ui/shell/f_sjklj.h"
#include "ui/shell/main_menu.h"
#include "ui/shell/screens.h"
#include "support/waits.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSet>
#include <QSqlDatabase>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace syt;
using namespace syt::test;
using namespace syt::ui;

namespace {

class ServerLoginTest : public ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        ResetTerminateRequested();
    }
    void TearDown() override
    {
        ResetTerminateRequested();
        ProgramFolderTest::TearDown();
    }

    // This folder's login chooses a server on 127.0.0.1 at port.
    static DatabaseChoice chooseServerAt(int port)
    {
        DatabaseChoice c = ChosenDatabase();
        c.server = true;
        c.address.host = QStringLiteral("127.0.0.1");
        c.address.port = port;
        c.address.database = QStringLiteral("shiyuntong");
        c.address.user = QStringLiteral("shop");
        SaveDatabaseChoice(c);
        return c;
    }

    // Fills the chooser's server fields.
    static void server(Tt_sjklj& d, const QString& host, int port, const QString& database, const QString& user)
    {
        child<QRadioButton>(d, "rbServer")->click();
        setText(d, "txtHost", host);
        setText(d, "txtPort", QString::number(port));
        setText(d, "txtDatabase", database);
        setText(d, "txtUser", user);
    }

    // Each screen entry of the menu run as the administrator: the screens it opened (shown and
    // closed again) and the boxes they said, entry by entry.
    static QStringList walkMenu()
    {
        RegisterBuiltinScreens();
        MsgCapture msgs;
        FileDialogCapture files;
        const MenuWalk walk;
        QStringList opened;
        OpenCapture screens([&opened](QDialog& s) {
            opened << ScreenClassName(s);
            s.show();
            s.close();
            return int(QDialog::Rejected);
        });
        QWidget host;
        QStringList seen;
        const int entries = walk.run(
            &host, [&](const MenuItem&) { msgs.clear(), opened.clear(); },
            [&](const MenuItem& m) {
                seen << QStringLiteral("%1: %2 %3").arg(m.caption, opened.join(u','), msgs.texts().join(u'|'));
            });
        EXPECT_GT(entries, 80);
        return seen;
    }

    ScopedHook<TerminateHandler> terminate{&SetTerminateHandler, [] {}};
    ScopedHook<LoginUserPicker> noPicker{&SetLoginUserPicker, LoginUserPicker()};
    ScopedHook<StartupReminders> noReminders{&SetStartupReminders, StartupReminders()};
};

int closedPort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

}  // namespace

TEST_F(ServerLoginTest, ANewShopOnTheServerLogsInAndEveryEntryOpensAsOnTheFile)
{
    // The walk on a file first, for what each entry opens and says there.
    QStringList onFile;
    {
        TempShop file;
        LogInAs(1);
        onFile = walkMenu();
    }
    AppPaths::setProgramDir(dir.path());

    PgServer& pg = PgServer::instance();
    const QString name = QStringLiteral("login_walk_%1").arg(QCoreApplication::applicationPid());
    pg.drop(name);
    const QString address = QStringLiteral("postgresql://%1@/%2?host=%3&port=5432").arg(pg.user(), name, pg.socketDir());
    const QString shown = QStringLiteral("服务器 %1:5432/%2").arg(pg.socketDir(), name);

    ScopedHook login(&Tt_main::setLoginHook, [](Tt_main& w) { RunLoginDialog(&w); });
    MsgCapture msgs;  // Yes to the questions
    OpenCapture cap([&](QDialog& d) {
        d.show();
        if (auto* chooser = qobject_cast<Tt_sjklj*>(&d)) {
            EXPECT_TRUE(child<QRadioButton>(d, "rbFile")->isChecked());
            EXPECT_EQ(text(d, "lblPassword"), ServerPasswordNote());
            server(*chooser, pg.socketDir(), 5432, name, pg.user());
            EXPECT_TRUE(chooser->btnCreateClick());
            click(d, "btnOk");
        } else if (auto* dlg = qobject_cast<Tt_login*>(&d)) {
            EXPECT_EQ(text(d, "cxtxtdt3"), AppPaths::defaultDatabase());
            click(d, "rzbtbtn1");
            EXPECT_EQ(text(d, "cxtxtdt3"), shown);
            setText(d, "cxtxtdt1", QStringLiteral("001"));
            EXPECT_EQ(text(d, "lbl3"), QStringLiteral("系统管理员"));
            setText(d, "cxtxtdt2", QStringLiteral("666"));
            click(*dlg, "btn1");
        }
        return d.result();
    });
    Tt_main w;
    BuildMainMenu(w);
    w.show();
    EXPECT_EQ(cap.opened(), QStringList({QStringLiteral("Tt_login"), QStringLiteral("Tt_sjklj")}));
    EXPECT_EQ(msgs.texts(), QStringList({QStringLiteral("您确定要调整数据库连接吗？(首次登陆用户建议不要随意调整)"),
                                         QStringLiteral("在数据库服务器 %1:5432 上新建数据库 %2 吗？").arg(pg.socketDir(), name),
                                         QStringLiteral("已新建数据库：%1\n按“确定”选用它，再以系统管理员（用户编号 001）登录").arg(shown)}));
    ASSERT_TRUE(LoggedIn());
    EXPECT_EQ(Session::current().dbPath, address);
    EXPECT_EQ(Db::main().engine(), Engine::Postgres);
    EXPECT_EQ(w.panelText(3), shown);
    EXPECT_EQ(w.panelText(1), QStringLiteral("操作员:系统管理员"));
    // The file stays the choice to go back to, and no file was made for the server's shop.
    EXPECT_EQ(Config().ReadString(QStringLiteral("DATA"), QStringLiteral("DATAONE")), AppPaths::defaultDatabase());
    EXPECT_EQ(Config().ReadString(QStringLiteral("DATA"), QStringLiteral("FUWUQI")), QStringLiteral("1"));
    EXPECT_FALSE(QFileInfo::exists(AppPaths::defaultDatabase()));

    // Every entry opens on the server as it does on the file.
    const QStringList onServer = walkMenu();
    ASSERT_EQ(onServer.size(), onFile.size());
    QStringList differ;
    for (int i = 0; i < onFile.size(); ++i)
        if (onServer[i] != onFile[i])
            differ << QStringLiteral("file   %1\nserver %2").arg(onFile[i], onServer[i]);
    EXPECT_TRUE(differ.isEmpty()) << differ.join(u'\n').toStdString();
    Db::main().close();
    pg.drop(name);
}

TEST_F(ServerLoginTest, AServerThatIsNotThereIsNamedWithinSeconds)
{
    QTemporaryDir noServer;
    const int port = closedPort();
    const struct {
        QString host;
        int port;
    } cases[] = {{QStringLiteral("127.0.0.1"), port}, {noServer.path(), 5432}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host.toStdString());
        const QString said = QStringLiteral("连接失败\n无法连接数据库服务器 %1:%2，请确认服务器已开启，地址和端口无误").arg(c.host).arg(c.port);
        MsgCapture msgs;
        Tt_login dlg;
        dlg.show();
        {
            OpenCapture cap([&](QDialog& d) {
                d.show();
                server(static_cast<Tt_sjklj&>(d), c.host, c.port, QStringLiteral("shiyuntong"), QStringLiteral("shop"));
                // 测试连接 says it too.
                EXPECT_FALSE(static_cast<Tt_sjklj&>(d).btnTestClick());
                click(d, "btnOk");
                return d.result();
            });
            click(dlg, "rzbtbtn1");
        }
        ASSERT_EQ(msgs.count(), 2);
        EXPECT_EQ(msgs.last().text, said);

        // The name preview tries the server once, not at every key.
        setText(dlg, "cxtxtdt1", QStringLiteral("0"));
        setText(dlg, "cxtxtdt1", QStringLiteral("00"));
        setText(dlg, "cxtxtdt1", QStringLiteral("001"));
        EXPECT_EQ(msgs.count(), 3);
        EXPECT_EQ(msgs.last().text, said);

        setText(dlg, "cxtxtdt2", QStringLiteral("666"));
        QElapsedTimer t;
        t.start();
        click(dlg, "btn1");
        // A refused connection answers at once: a minute would mean waits or retries.
        EXPECT_LT(t.elapsed(), kGiveUpOnASilentServerMs) << "the login tried a server that is not there for a minute";
        EXPECT_EQ(msgs.count(), 4);
        EXPECT_EQ(msgs.last().text, said);
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_FALSE(LoggedIn());
        EXPECT_FALSE(Db::main().connected());
    }
}

// 测试连接 on the empty database the server's set-up made: reachable and empty, and the two
// ways on from there; on a database that holds another's table: not the program's; once
// 新建数据库 filled it: connected.
TEST_F(ServerLoginTest, TestingTheConnectionSaysWhatTheDatabaseHolds)
{
    PgServer& pg = PgServer::instance();
    const QString name = QStringLiteral("login_probe_%1").arg(QCoreApplication::applicationPid());
    pg.drop(name);
    pg.createEmpty(name);
    const QString at = QStringLiteral("服务器 %1:5432/%2").arg(pg.socketDir(), name);
    MsgCapture msgs;  // Yes to 新建数据库's question
    Tt_sjklj d{DatabaseChoice()};
    d.show();
    server(d, pg.socketDir(), 5432, name, pg.user());

    EXPECT_FALSE(d.btnTestClick());
    EXPECT_EQ(msgs.last().text,
              QStringLiteral("连接成功：%1\n这是一个空的数据库，还没有本软件的数据。在第一台电脑上做一次，二选一：\n"
                             "- 新开的店：按“新建数据库”，再以系统管理员（用户编号 001）登录；\n"
                             "- 一直用数据文件记账的店：按“把数据文件迁移到服务器…”，选择店里的 data.db。")
                  .arg(at));

    {
        QSqlDatabase other = pg.connect(name, QStringLiteral("probe-other"));
        other.exec(QStringLiteral("create table their_list(x integer)"));
        other.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("probe-other"));
    EXPECT_FALSE(d.btnTestClick());
    EXPECT_EQ(msgs.last().text, QStringLiteral("连接失败\n数据库服务器 %1:5432 上的数据库 %2 不是本软件的数据库").arg(pg.socketDir(), name));

    pg.drop(name);
    pg.createEmpty(name);
    ASSERT_TRUE(d.btnCreateClick());
    EXPECT_TRUE(d.btnTestClick());
    EXPECT_EQ(msgs.last().text, QStringLiteral("连接成功：%1").arg(at));
    pg.drop(name);
}

TEST_F(ServerLoginTest, AServerThatNeverAnswersIsCutOffWithinSeconds)
{
    // Takes the connection and says nothing, as a machine that is not a database server might.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    const DatabaseChoice c = chooseServerAt(silent.serverPort());
    MsgCapture msgs;
    Tt_login dlg;
    dlg.show();
    EXPECT_EQ(text(dlg, "cxtxtdt3"), QStringLiteral("服务器 127.0.0.1:%1/shiyuntong").arg(c.address.port));
    setText(dlg, "cxtxtdt2", QStringLiteral("666"));
    QElapsedTimer t;
    t.start();
    click(dlg, "btn1");
    // Cut off by the connection's time-out of seconds: without one it would wait for ever.
    EXPECT_LT(t.elapsed(), kGiveUpOnASilentServerMs) << "no time-out cut the login off a server that never answers";
    EXPECT_EQ(msgs.texts(), QStringList({QStringLiteral("连接失败\n无法连接数据库服务器 127.0.0.1:%1，请确认服务器已开启，地址和端口无误")
                                             .arg(c.address.port)}));
    EXPECT_FALSE(LoggedIn());
}

// The login reaches the server beside the window's thread: the window answers while a server
// (or the name server of its host name) keeps it waiting. Here the server is a listener of the
// window's own thread that says nothing until that thread's events run, and then hangs up:
// the login hears of it while it still waits, and says it could not reach the server.
TEST_F(ServerLoginTest, TheWindowAnswersWhileTheLoginWaitsForTheServer)
{
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    bool loginUnderWay = false, hungUpWhileItWaited = false;
    QObject::connect(&silent, &QTcpServer::newConnection, &silent, [&] {
        while (QTcpSocket* s = silent.nextPendingConnection()) {
            hungUpWhileItWaited = hungUpWhileItWaited || loginUnderWay;
            s->abort();
            s->deleteLater();
        }
    });
    const DatabaseChoice c = chooseServerAt(silent.serverPort());
    MsgCapture msgs;
    Tt_login dlg;
    dlg.show();
    setText(dlg, "cxtxtdt2", QStringLiteral("666"));
    loginUnderWay = true;
    click(dlg, "btn1");
    loginUnderWay = false;
    EXPECT_TRUE(hungUpWhileItWaited) << "the window's thread ran nothing while the login waited for the server";
    EXPECT_EQ(msgs.texts(), QStringList({QStringLiteral("连接失败\n无法连接数据库服务器 127.0.0.1:%1，请确认服务器已开启，地址和端口无误")
                                             .arg(c.address.port)}));
    EXPECT_FALSE(LoggedIn());
}

// The name preview reaches the server while the clerk goes on typing the number: no key is
// lost to a window closed to input, and the preview shows the number as typed in the end.
TEST_F(ServerLoginTest, KeysTypedWhileTheNamePreviewReachesTheServerAreKept)
{
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    chooseServerAt(silent.serverPort());
    MsgCapture msgs;
    Tt_login dlg;
    dlg.show();
    auto* number = child<QLineEdit>(dlg, "cxtxtdt1");
    number->setFocus();
    QObject::connect(&silent, &QTcpServer::newConnection, &silent, [&] {
        // The clerk types on while the first key's preview waits for the server.
        QTest::keyClicks(number, QStringLiteral("01"));
        while (QTcpSocket* s = silent.nextPendingConnection()) {
            s->abort();
            s->deleteLater();
        }
    });
    QTest::keyClicks(number, QStringLiteral("0"));
    EXPECT_EQ(number->text(), QStringLiteral("001"));
    EXPECT_EQ(msgs.count(), 1) << msgs.texts().join(u'\n').toStdString();
}

// A role at its limit of connections is told as the server full, at the login as mid-session,
// not as a password or a user name to check.
TEST_F(ServerLoginTest, ARoleAtItsConnectionLimitIsToldAsTheServerFull)
{
    PgServer& pg = PgServer::instance();
    const QString name = QStringLiteral("login_full_%1").arg(QCoreApplication::applicationPid());
    const QString role = QStringLiteral("login_full_role_%1").arg(QCoreApplication::applicationPid());
    pg.drop(name);
    CreateShopDatabase(pg.address(name));
    pg.admin(QStringLiteral("drop role if exists %1").arg(role));
    pg.admin(QStringLiteral("create role %1 login connection limit 0").arg(role));
    DatabaseChoice c = ChosenDatabase();
    c.server = true;
    c.address = *ServerAddress::parse(pg.address(name));
    c.address.user = role;
    SaveDatabaseChoice(c);
    MsgCapture msgs;
    Tt_login dlg;
    dlg.show();
    setText(dlg, "cxtxtdt1", QStringLiteral("001"));
    setText(dlg, "cxtxtdt2", QStringLiteral("666"));
    click(dlg, "btn1");
    const QString full = QStringLiteral("连接失败\n数据库服务器 %1:5432 拒绝连接：服务器连接数已满，请关闭不用的程序或稍后再试").arg(pg.socketDir());
    // Once at the name preview, once at 登陆.
    EXPECT_EQ(msgs.texts(), QStringList({full, full}));
    EXPECT_FALSE(LoggedIn());
    pg.drop(name);
    pg.admin(QStringLiteral("drop role %1").arg(role));
}

// While another program restores the shop, the name preview and 登陆 say so in the restore's
// words (once, not at every key), and nothing is connected; once it is over, 登陆 logs in.
TEST_F(ServerLoginTest, AShopBeingRestoredIsSaidAtTheNameAndAtTheLogin)
{
    PgServer& pg = PgServer::instance();
    const QString name = QStringLiteral("login_restoring_%1").arg(QCoreApplication::applicationPid());
    pg.drop(name);
    const QString address = pg.address(name);
    CreateShopDatabase(address);
    DatabaseChoice choice;
    choice.file = AppPaths::defaultDatabase();
    choice.server = true;
    choice.address = *ServerAddress::parse(address);
    SaveDatabaseChoice(choice);
    // The restoring program's hold of the shop, as its restore takes it.
    Db restorer(QStringLiteral("t-restorer"));
    restorer.ConnectDatabase(address);
    auto closure = std::make_unique<ShopClosure>(restorer);
    ASSERT_TRUE(closure->closed());

    const QString said = QStringLiteral("正在恢复数据，请稍后再登录");
    Tt_login login;
    login.show();
    MsgCapture msgs;
    setText(login, "cxtxtdt1", QStringLiteral("0"));
    setText(login, "cxtxtdt1", QStringLiteral("001"));
    setText(login, "cxtxtdt2", QStringLiteral("666"));
    EXPECT_EQ(msgs.texts(), QStringList{said});
    click(login, "btn1");
    EXPECT_EQ(msgs.texts(), (QStringList{said, said}));
    EXPECT_FALSE(LoggedIn());
    EXPECT_FALSE(Db::main().connected());

    closure.reset();
    click(login, "btn1");
    EXPECT_EQ(msgs.count(), 2);
    EXPECT_TRUE(LoggedIn());
    restorer.close();
    Db::main().close();
    pg.drop(name);
}

TEST_F(ServerLoginTest, AMovedFileNamesItsServerAtTheLoginAndLogsInThereWhenAsked)
{
    ScopedHook clock(&SetClock, [] { return QDateTime(QDate(2025, 3, 2), QTime(9, 30)); });
    PgServer& pg = PgServer::instance();
    const QString name = QStringLiteral("login_moved_%1").arg(QCoreApplication::applicationPid());
    pg.drop(name);
    pg.createEmpty(name);
    const QString address = pg.address(name);
    TempShop shop(false, ShopPlace::File);
    MoveFileToServer(shop.dbPath(), address, 0);
    DatabaseChoice file;
    file.file = shop.dbPath();
    SaveDatabaseChoice(file);

    Tt_login login;
    login.show();
    setText(login, "cxtxtdt1", QStringLiteral("001"));
    setText(login, "cxtxtdt2", QStringLiteral("666"));
    {
        MsgCapture msgs({QMessageBox::No});
        click(login, "btn1");
        ASSERT_EQ(msgs.count(), 1);
        EXPECT_EQ(msgs.texts()[0],
                  QStringLiteral("此数据文件已于 2025-03-02 09:30:00 迁移到服务器 %1:5432/%2，此后的单据都记在服务器上，"
                                 "不能再在此文件中记账。\n要改用该服务器登录吗？")
                      .arg(pg.socketDir(), name));
        EXPECT_FALSE(LoggedIn());
        EXPECT_FALSE(Db::main().connected());
        EXPECT_EQ(text(login, "cxtxtdt3"), shop.dbPath());
    }
    {
        MsgCapture msgs({QMessageBox::Yes});
        click(login, "btn1");
        EXPECT_EQ(msgs.count(), 1);
        EXPECT_TRUE(LoggedIn());
        EXPECT_EQ(Session::current().dbPath, address);
        EXPECT_EQ(text(login, "cxtxtdt3"), QStringLiteral("服务器 %1:5432/%2").arg(pg.socketDir(), name));
    }
    // Kept as the choice; the file stays in DATAONE, to go back to on purpose only.
    const DatabaseChoice saved = ChosenDatabase();
    EXPECT_TRUE(saved.server);
    EXPECT_EQ(saved.address.text(), address);
    EXPECT_EQ(saved.file, shop.dbPath());
    Db::main().close();
    pg.drop(name);
}
