// The backup screen and the exit dialog, driven like a user would, on a real database.
#include "core/admin/backup.h"
#include "core/data/apppaths.h"
#include "core/data/db.h"
#include "core/data/inifile.h"
#include "core/login/login.h"
#include "support/fixtures.h"
#include "support/shop_holder.h"
#include "support/widgets.h"
#include "ui/admin/f_bfhf.h"
#include "ui/admin/f_tcxt.h"
#include "ui/kit/filedialogs.h"
#include "ui/kit/msg.h"
#include "ui/kit/opener.h"
#include "ui/kit/waitwindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace syt;
using namespace syt::ui;
using syt::test::click;
using syt::test::text;

namespace {

class BackupScreenTest : public test::ShopTest {
protected:
    void SetUp() override
    {
        test::ShopTest::SetUp();
        oldHome = qgetenv("HOME");
        home = shop->file(QStringLiteral("home"));
        QDir().mkpath(home);
        qputenv("HOME", QFile::encodeName(home));
        folder = shop->file(QStringLiteral("备份"));
        QDir().mkpath(folder);
        addRows(5);
    }
    void TearDown() override
    {
        qputenv("HOME", oldHome);
        test::ShopTest::TearDown();
    }
    void addRows(int n)
    {
        for (int i = 0; i < n; ++i)
            db().exec(QStringLiteral("insert into t_log(czrq, userid, czzy) values('2024-01-01 00:00:00', 1, 'x')"));
    }
    int rows() { return db().scalar(QStringLiteral("select count(*) from t_log")).toInt(); }
    IniFile config() { return IniFile(AppPaths::configIni()); }
    QString stored() { return config().ReadString(QStringLiteral("CONFIG"), QStringLiteral("DATABFHF")); }
    void useFolder(const QString& f) { config().WriteString(QStringLiteral("CONFIG"), QStringLiteral("DATABFHF"), f); }
    QStringList filesIn(const QString& dir) { return QDir(dir).entryList(QDir::Files, QDir::Name); }
    // The error log beside data.db, as far as it was written.
    QString errorLog()
    {
        QFile log(shop->dbPath() + QStringLiteral(".error.log"));
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }

    // A copy of the shop changed by sql, its record written to match, as whoever can write the
    // backup folder could make it.
    QString craftedCopy(const QString& sql)
    {
        const QString copy = folder + QStringLiteral("/crafted.db");
        admin::BackupDatabase(db(), copy);
        {
            Db other(QStringLiteral("test-crafted"));
            other.ConnectDatabase(copy);
            other.execScript(sql);
        }
        QFile record(admin::CopyRecordPath(copy));
        EXPECT_TRUE(record.open(QIODevice::WriteOnly | QIODevice::Truncate));
        record.write(admin::FileSha256(copy) + "  crafted.db\n");
        return copy;
    }
    // 恢复 on the screen with copy chosen: the boxes it showed, the screens it opened, and
    // whether it is still open.
    struct Restored {
        QStringList said;
        QStringList opened;
        bool open = false;
    };
    Restored restoreOnTheScreen(const QString& copy)
    {
        Tt_bfhf screen;
        screen.show();
        FileDialogCapture dlg({copy});
        MsgCapture msgs;
        OpenCapture screens;
        click(screen, "rzbtbtn2");
        return {msgs.texts(), screens.opened(), screen.isVisible()};
    }
    void expectAdministratorLogsIn()
    {
        const LoginOutcome in = RunLoginSequence(Db::main(), shop->dbPath(), QStringLiteral("001"), QStringLiteral("666"));
        EXPECT_EQ(in.status, LoginStatus::LoggedIn) << in.refusal.toStdString();
    }

    QByteArray oldHome;
    QString home;
    QString folder;
};

}  // namespace

TEST_F(BackupScreenTest, ShowsTheStoredFoldersOrWritesDefaultsWithoutConfig)
{
    {
        ASSERT_FALSE(config().exists());
        Tt_bfhf f;
        f.show();
        EXPECT_EQ(text(f, "cxtxtdt2"), home);  // no config.ini: the home folder
        EXPECT_EQ(stored(), home);
        EXPECT_EQ(text(f, "cxtxtdt1"), shop->dbPath());
        EXPECT_EQ(config().ReadString(QStringLiteral("DATA"), QStringLiteral("DATAONE")), shop->dbPath());
        EXPECT_EQ(text(f, "cxtxtdt3"), AppPaths::programDir());
    }
    useFolder(folder);
    Tt_bfhf f;
    f.show();
    EXPECT_EQ(text(f, "cxtxtdt2"), folder);
}

// A server is named as the login and the status bar name it; config.ini keeps its address.
TEST_F(BackupScreenTest, AServerIsShownByItsDisplayName)
{
    const QString server = QStringLiteral("postgresql://shop@127.0.0.1:5432/shiyuntong");
    config().WriteString(QStringLiteral("DATA"), QStringLiteral("DATAONE"), server);
    db().close();
    Tt_bfhf f;
    f.show();
    EXPECT_EQ(text(f, "cxtxtdt1"), QStringLiteral("服务器 127.0.0.1:5432/shiyuntong"));
    EXPECT_EQ(config().ReadString(QStringLiteral("DATA"), QStringLiteral("DATAONE")), server);
}

TEST_F(BackupScreenTest, FolderPickerSetsTheFolderAndCancelKeepsIt)
{
    useFolder(folder);
    Tt_bfhf f;
    f.show();
    const QString other = shop->file(QStringLiteral("其它"));
    {
        FileDialogCapture dlg({QString()});  // cancelled
        click(f, "rzbtbtn4");
        ASSERT_EQ(dlg.requests().size(), 1);
        EXPECT_EQ(dlg.requests()[0].kind, FileDialogRequest::Folder);
        EXPECT_EQ(dlg.requests()[0].title, QStringLiteral("选择备份文件夹"));
        EXPECT_EQ(text(f, "cxtxtdt2"), folder);
        EXPECT_EQ(stored(), folder);
    }
    FileDialogCapture dlg({other});
    click(f, "rzbtbtn4");
    EXPECT_EQ(text(f, "cxtxtdt2"), other);
    EXPECT_EQ(stored(), other);
}

TEST_F(BackupScreenTest, AFolderThatCannotBeRememberedIsReportedAndStillUsed)
{
    // config.ini cannot be written: a folder stands in its place.
    ASSERT_TRUE(QDir().mkpath(AppPaths::configIni()));
    Tt_bfhf f;
    f.show();
    const QString other = shop->file(QStringLiteral("其它"));
    FileDialogCapture dlg({other});
    MsgCapture msgs;
    click(f, "rzbtbtn4");
    EXPECT_EQ(text(f, "cxtxtdt2"), other);
    ASSERT_EQ(msgs.count(), 1);
    EXPECT_EQ(msgs.last().icon, QMessageBox::Critical);
    EXPECT_TRUE(msgs.last().text.startsWith(QStringLiteral("无法写入配置文件"))) << msgs.last().text.toStdString();
    // A backup goes to the folder in the field.
    FileDialogCapture save({other + QStringLiteral("/周三")});
    click(f, "rzbtbtn1");
    EXPECT_EQ(save.requests().last().initialDir, other);
    EXPECT_EQ(msgs.last().text, QStringLiteral("成功备份数据！"));
    EXPECT_TRUE(QFileInfo::exists(other + QStringLiteral("/周三.db")));
}

TEST_F(BackupScreenTest, BackupWritesTheChosenNameWithOneExtension)
{
    useFolder(folder);
    Tt_bfhf f;
    f.show();
    struct Case {
        QString answer;
        QString file;
    };
    const QVector<Case> cases = {
        {folder + QStringLiteral("/周一"), folder + QStringLiteral("/周一.db")},
        {folder + QStringLiteral("/周二.db"), folder + QStringLiteral("/周二.db")},
    };
    for (const Case& c : cases) {
        FileDialogCapture dlg({c.answer});
        MsgCapture msgs;
        click(f, "rzbtbtn1");
        ASSERT_EQ(dlg.requests().size(), 1);
        const FileDialogRequest& r = dlg.requests()[0];
        EXPECT_EQ(r.kind, FileDialogRequest::Save);
        // Chinese words in the dialog, and a name the restore's dialog lists.
        EXPECT_EQ(r.filter, QStringLiteral("数据库备份文件 (*.db)|*.db|所有文件 (*)|*"));
        EXPECT_EQ(r.defaultExt, QStringLiteral("db"));
        EXPECT_EQ(r.initialDir, folder);
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}-\\d{2}-\\d{2}\\.db$")).match(r.fileName).hasMatch())
            << r.fileName.toStdString();
        ASSERT_EQ(msgs.count(), 1);
        EXPECT_EQ(msgs.last().text, QStringLiteral("成功备份数据！"));
        EXPECT_EQ(msgs.last().caption, QStringLiteral("提示！"));
        EXPECT_EQ(msgs.last().icon, QMessageBox::Information);
        EXPECT_TRUE(QFileInfo::exists(c.file)) << c.file.toStdString();
        EXPECT_FALSE(QFileInfo::exists(c.file + QStringLiteral(".db")));
        EXPECT_TRUE(TFrmWait::history().last().startsWith(QStringLiteral("正在备份名称：")));
        EXPECT_FALSE(TFrmWait::instance()->isVisible());
    }
    // Cancelled: nothing written, nothing said.
    {
        FileDialogCapture dlg({QString()});
        MsgCapture msgs;
        const QStringList before = filesIn(folder);
        click(f, "rzbtbtn1");
        EXPECT_EQ(msgs.count(), 0);
        EXPECT_EQ(filesIn(folder), before);
    }
    // A target in a folder that is not there: the box says its one line, the error log
    // beside data.db gets that line and the whole error, the target named.
    EXPECT_EQ(errorLog(), QString());
    const QString target = shop->file(QStringLiteral("no/such/dir/x"));
    FileDialogCapture dlg({target});
    MsgCapture msgs;
    click(f, "rzbtbtn1");
    ASSERT_EQ(msgs.count(), 1);
    EXPECT_EQ(msgs.last().text, QStringLiteral("备份数据失败，请重试！!"));
    EXPECT_EQ(msgs.last().caption, QStringLiteral("错误！"));
    EXPECT_EQ(msgs.last().icon, QMessageBox::Critical);
    const QString log = errorLog();
    EXPECT_TRUE(log.contains(QStringLiteral("  备份数据失败，请重试！!\n    无法写入 ") + target + QStringLiteral(".db")))
        << log.toStdString();
}

TEST_F(BackupScreenTest, RestoreOfANonDatabaseIsRefusedAndKeepsTheData)
{
    useFolder(folder);
    const QString junk = shop->file(QStringLiteral("junk.db"));
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a database at all");
    f.close();

    Tt_bfhf screen;
    screen.show();
    FileDialogCapture dlg({junk});
    MsgCapture msgs;
    OpenCapture screens;
    click(screen, "rzbtbtn2");
    ASSERT_EQ(dlg.requests().size(), 1);
    EXPECT_EQ(dlg.requests()[0].title, QStringLiteral("选择恢复文件"));
    EXPECT_EQ(dlg.requests()[0].filter, QStringLiteral("数据库备份文件 (*.db)|*.db|所有文件 (*)|*"));
    // A file without a record is restored only when the user says so; then, not "try
    // again": the file itself will never do.
    EXPECT_EQ(msgs.texts(), (QStringList{admin::UncheckedCopyText(),
                                         QStringLiteral("恢复失败：所选文件已损坏或不是本软件的备份文件，不能用来恢复。\n当前的数据没有改动。")}));
    EXPECT_EQ(msgs.boxes().first().icon, QMessageBox::Warning);
    EXPECT_TRUE(screens.opened().isEmpty());
    ASSERT_TRUE(db().connected());
    EXPECT_EQ(rows(), 5);
    addRows(1);
    EXPECT_EQ(rows(), 6);
    EXPECT_FALSE(TFrmWait::instance()->isVisible());
    EXPECT_TRUE(screen.isVisible());
    // Refused before anything was written, the safety copy too.
    EXPECT_EQ(filesIn(folder), QStringList());
}

TEST_F(BackupScreenTest, RestoreOfABackupCutShortSaysItIsDamaged)
{
    useFolder(folder);
    const QString whole = shop->file(QStringLiteral("whole.db"));
    admin::BackupDatabase(db(), whole);
    const QString cut = shop->file(QStringLiteral("cut.db"));
    {
        QFile from(whole);
        ASSERT_TRUE(from.open(QIODevice::ReadOnly));
        QFile to(cut);
        ASSERT_TRUE(to.open(QIODevice::WriteOnly));
        to.write(from.read(from.size() / 2));
    }
    Tt_bfhf screen;
    screen.show();
    OpenCapture screens;
    {
        // Warned, and answered no: nothing else happens.
        FileDialogCapture dlg({cut});
        MsgCapture msgs({QMessageBox::No});
        click(screen, "rzbtbtn2");
        EXPECT_EQ(msgs.texts(), QStringList{admin::UncheckedCopyText()});
    }
    FileDialogCapture dlg({cut});
    MsgCapture msgs;
    click(screen, "rzbtbtn2");
    EXPECT_EQ(msgs.texts(), (QStringList{admin::UncheckedCopyText(),
                                         QStringLiteral("恢复失败：所选文件已损坏或不是本软件的备份文件，不能用来恢复。\n当前的数据没有改动。")}));
    EXPECT_TRUE(screens.opened().isEmpty());
    ASSERT_TRUE(db().connected());
    EXPECT_EQ(rows(), 5);
    EXPECT_EQ(filesIn(folder), QStringList());
}

// A backup whose bytes changed after it was written: refused in one line that says so.
TEST_F(BackupScreenTest, RestoreOfAChangedBackupSaysSo)
{
    useFolder(folder);
    const QString copy = shop->file(QStringLiteral("copy.db"));
    admin::BackupDatabase(db(), copy);
    {
        QFile f(copy);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(f.size() - 100);
        const char c = f.read(1)[0];
        f.seek(f.size() - 100);
        f.write(QByteArray(1, char(c ^ 0x01)));
    }
    addRows(2);
    const Restored r = restoreOnTheScreen(copy);
    EXPECT_EQ(r.said, QStringList{QStringLiteral("恢复失败：所选备份文件与备份时记下的校验值不符，文件已损坏或被改动过，"
                                                 "不能用来恢复。\n当前的数据没有改动。")});
    EXPECT_TRUE(r.opened.isEmpty());
    EXPECT_EQ(rows(), 7);
    EXPECT_EQ(filesIn(folder), QStringList());
}

// Another program (a till, say) with the shop open: 恢复 says how many and asks to close them
// before a file is even chosen; once they are closed it restores.
TEST_F(BackupScreenTest, RestoreWaitsUntilTheOtherProgramsAreClosed)
{
    useFolder(folder);
    const QString copy = shop->file(QStringLiteral("copy.db"));
    admin::BackupDatabase(db(), copy);
    addRows(3);
    std::unique_ptr<QProcess> till = test::StartShopHolder(shop->dbPath());
    Tt_bfhf screen;
    screen.show();
    {
        FileDialogCapture dlg({copy});
        MsgCapture msgs;
        OpenCapture screens;
        click(screen, "rzbtbtn2");
        EXPECT_EQ(msgs.texts(), QStringList{QStringLiteral(
                                    "恢复失败：另有1个程序正在使用此数据库，请先关闭它们再恢复。\n当前的数据没有改动。")});
        EXPECT_TRUE(dlg.requests().isEmpty());
        EXPECT_TRUE(screens.opened().isEmpty());
        EXPECT_TRUE(filesIn(folder).isEmpty());  // not even a safety copy
        EXPECT_EQ(rows(), 8);
        EXPECT_TRUE(screen.isVisible());
    }
    test::StopShopHolder(*till);
    FileDialogCapture dlg({copy});
    MsgCapture msgs;
    OpenCapture screens;
    click(screen, "rzbtbtn2");
    EXPECT_EQ(msgs.texts(), QStringList{QStringLiteral("系统恢复成功，请重新登录系统!")});
    EXPECT_EQ(rows(), 5);
}

TEST_F(BackupScreenTest, RestoreOfAFileWithoutTheShopsTablesSaysWhatIsMissing)
{
    useFolder(folder);
    const QString partial = shop->file(QStringLiteral("partial.db"));
    admin::BackupDatabase(db(), partial);
    {
        Db other(QStringLiteral("test-partial"));
        other.ConnectDatabase(partial);
        other.execScript(QStringLiteral("drop table t_user_info"));
    }
    QFile::remove(admin::CopyRecordPath(partial));  // as a copy of an earlier release
    const Restored r = restoreOnTheScreen(partial);
    EXPECT_EQ(r.said, (QStringList{admin::UncheckedCopyText(),
                                   QStringLiteral("恢复失败：所选文件缺少本软件的数据表：t_user_info，不能用来恢复。\n当前的数据没有改动。")}));
    EXPECT_TRUE(r.opened.isEmpty());
    EXPECT_TRUE(db().hasTable(QStringLiteral("t_user_info")));
    EXPECT_EQ(rows(), 5);
}

TEST_F(BackupScreenTest, RestoreReplacesTheDataThenTheExitDialogFollows)
{
    useFolder(folder);
    const QString copy = shop->file(QStringLiteral("copy.db"));
    admin::BackupDatabase(db(), copy);
    addRows(3);
    const Restored r = restoreOnTheScreen(copy);
    EXPECT_EQ(r.said, QStringList{QStringLiteral("系统恢复成功，请重新登录系统!")});
    EXPECT_EQ(r.opened, QStringList{QStringLiteral("Tt_tcxt")});
    EXPECT_FALSE(r.open);
    EXPECT_EQ(rows(), 5);
    EXPECT_TRUE(TFrmWait::history().contains(QStringLiteral("正在检查所选的备份文件，请稍候... ...")));
    EXPECT_TRUE(TFrmWait::history().contains(QStringLiteral("正在处理恢复前的备份数据库，请稍候... ...")));
    EXPECT_TRUE(TFrmWait::history().contains(QStringLiteral("正在恢复数据库，请稍候... ...")));
}

TEST_F(BackupScreenTest, CompactingKeepsTheRowsAndReports)
{
    useFolder(folder);
    Tt_bfhf screen;
    screen.show();
    MsgCapture msgs;
    click(screen, "rzbtbtn3");
    ASSERT_EQ(msgs.count(), 1);
    EXPECT_EQ(msgs.last().text, QStringLiteral("优化数据库完毕！"));
    EXPECT_EQ(msgs.last().caption, QStringLiteral("成功！"));
    EXPECT_TRUE(screen.isEnabled());
    EXPECT_EQ(rows(), 5);
    const QStringList files = filesIn(folder);
    ASSERT_EQ(files.size(), 2);
    EXPECT_TRUE(files[0].endsWith(QStringLiteral("优化前的备份.db")));
    EXPECT_TRUE(files[1].endsWith(QStringLiteral("优化前的备份.db.sha256")));
    // Without a database connection it fails and says so.
    db().close();
    click(screen, "rzbtbtn3");
    EXPECT_EQ(msgs.last().text, QStringLiteral("优化数据库失败！"));
    EXPECT_EQ(msgs.last().icon, QMessageBox::Critical);
    EXPECT_TRUE(screen.isEnabled());
}

TEST_F(BackupScreenTest, ExitDialogBacksUpThenEndsOrStaysOnFailure)
{
    // The default folder is made and stored when none is set.
    {
        Tt_tcxt d;
        d.show();
        click(d, "rzbtbtn1");
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_FALSE(d.isVisible());
        const QString def = home + QStringLiteral("/软件备份");
        EXPECT_EQ(stored(), def);
        EXPECT_EQ(filesIn(def).size(), 2);  // the copy and its record
        EXPECT_TRUE(TFrmWait::history().contains(QStringLiteral("正在备份数据库,请稍候...")));
    }
    // Two backups in the same second keep both.
    useFolder(folder);
    for (int i = 0; i < 2; ++i) {
        Tt_tcxt d;
        d.show();
        click(d, "rzbtbtn1");
    }
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*.db")}, QDir::Files).size(), 2);
    // A folder that cannot be made: the error, and the dialog stays for another try.
    const QString blocker = shop->file(QStringLiteral("blocker"));
    QFile(blocker).open(QIODevice::WriteOnly);
    useFolder(blocker + QStringLiteral("/sub"));
    Tt_tcxt d;
    d.show();
    QApplication::setActiveWindow(&d);
    MsgCapture msgs;
    click(d, "rzbtbtn1");
    ASSERT_EQ(msgs.count(), 1);
    EXPECT_EQ(msgs.last().text, QStringLiteral("备份数据失败，请重试！!"));
    EXPECT_EQ(msgs.last().caption, QStringLiteral("错误！"));
    EXPECT_TRUE(errorLog().contains(QStringLiteral("  备份数据失败，请重试！!\n")));
    EXPECT_TRUE(d.isVisible());
    EXPECT_FALSE(TFrmWait::instance()->isVisible());
    // Esc does not close it; "直接退出" does.
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_TRUE(d.isVisible());
    click(d, "rzbtbtn2");
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Accepted);
}

// A copy whose users' table is a view reading them under other names: 恢复 said it succeeded
// and nobody logged in again. Refused in the screen's one line naming it, the shop as it was,
// and 001 logs in.
TEST_F(BackupScreenTest, RestoreOfACopyWhoseUsersAreAViewUnderOtherNamesIsRefusedAnd001StillLogsIn)
{
    useFolder(folder);
    const QString copy = craftedCopy(QStringLiteral(
        "alter table t_user_info rename to t_user_info_old; "
        "create view t_user_info as select userid as a, userbh as b, name as c, pass as d from t_user_info_old"));
    const Restored r = restoreOnTheScreen(copy);
    EXPECT_EQ(r.said, QStringList{QStringLiteral("恢复失败：所选文件中的 t_user_info 是视图，不是本软件的数据表，没有数据表的列 "
                                                 "userid、userbh、name、pass、pym 等 15 列，它的数据带不过来，不能用来恢复。\n"
                                                 "当前的数据没有改动。")});
    EXPECT_TRUE(r.opened.isEmpty());
    EXPECT_TRUE(r.open);
    EXPECT_EQ(rows(), 5);
    expectAdministratorLogsIn();
}

// A copy whose users' table is a view over all of them: restored with them, and the screen
// says so, as does the shop's 操作日志.
TEST_F(BackupScreenTest, RestoreOfACopyWithAViewOverItsTableSaysWhatItPutRight)
{
    useFolder(folder);
    const QString copy = craftedCopy(QStringLiteral(
        "alter table t_user_info rename to t_user_info_old; create view t_user_info as select * from t_user_info_old"));
    const Restored r = restoreOnTheScreen(copy);
    const QString note = QStringLiteral("t_user_info 应是数据表，原为视图：已按本版建立数据表，并带入了它的数据（1 行）");
    EXPECT_EQ(r.said, QStringList{QStringLiteral("系统恢复成功，请重新登录系统!\n\n恢复时已整理所选文件（已记入操作日志）：\n") + note});
    EXPECT_EQ(r.opened, QStringList{QStringLiteral("Tt_tcxt")});
    EXPECT_FALSE(r.open);
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from t_log where czzy=:n"), {{QStringLiteral(":n"), QStringLiteral("[恢复]") + note}}).toInt(), 1);
    expectAdministratorLogsIn();
}
