// The login's 数据库 dialog moves a small shop file into an empty database of the test
// server: the file is picked, the server's fields are the dialog's, the wait window names the
// tables as they go, and the result says the rows checked out. A second move into the same
// database is refused and says why, and so are the other refusals, in Chinese. The file moved
// is chosen again only on purpose.
#include "core/admin/servermove.h"
#include "core/data/apppaths.h"
#include "core/data/failurelog.h"
#include "core/login/dbchoice.h"
#include "core/util/clock.h"
#include "core/util/scopedhook.h"
#include "support/fixtures.h"
#include "support/pg_server.h"
#include "support/shop_holder.h"
#include "support/trading.h"
#include "support/widgets.h"
#include "ui/kit/filedialogs.h"
#include "ui/kit/msg.h"
#include "ui/kit/waitwindow.h"
#include "ui/shell/f_sjklj.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QRadioButton>
#include <gtest/gtest.h>
#include <memory>

using namespace syt;
using namespace syt::test;
using namespace syt::ui;

namespace {

// The shop that moves is a file on both passes.
class ServerMoveDialogTest : public FileShopTest {
protected:
    void TearDown() override
    {
        Db::main().close();
        PgServer::instance().drop(name);
        FileShopTest::TearDown();
    }
    // The shop's file, let go of, and an empty database of the test server for it.
    QString fileAndEmptyTarget()
    {
        const QString file = shop->dbPath();
        Db::main().close();
        pg.drop(name);
        pg.createEmpty(name);
        return file;
    }
    // The dialog on the file, shown, its server fields that database.
    std::unique_ptr<Tt_sjklj> dialogFor(const QString& file)
    {
        DatabaseChoice current;
        current.file = file;
        auto d = std::make_unique<Tt_sjklj>(current);
        d->show();
        child<QRadioButton>(*d, "rbServer")->click();
        setText(*d, "txtHost", pg.socketDir());
        setText(*d, "txtPort", QStringLiteral("5432"));
        setText(*d, "txtDatabase", name);
        setText(*d, "txtUser", pg.user());
        return d;
    }

    PgServer& pg = PgServer::instance();
    QString name = QStringLiteral("move_dialog_%1").arg(QCoreApplication::applicationPid());
};

}  // namespace

TEST_F(ServerMoveDialogTest, PicksTheFileMovesItIntoTheServersFieldsAndSaysItCheckedOut)
{
    AddGoods(db(), QStringLiteral("仿古砖"));
    AddGoods(db(), QStringLiteral("木纹砖"));
    const QString file = fileAndEmptyTarget();
    const std::unique_ptr<Tt_sjklj> dialog = dialogFor(file);
    Tt_sjklj& d = *dialog;

    const QString shown = QStringLiteral("服务器 %1:5432/%2").arg(pg.socketDir(), name);
    {
        FileDialogCapture files({file});
        MsgCapture msgs;  // Yes to the question
        const qsizetype waited = TFrmWait::history().size();
        click(d, "btnMove");
        ASSERT_EQ(files.requests().size(), 1);
        EXPECT_EQ(files.requests()[0].initialDir, shop->dir().chopped(1));
        ASSERT_EQ(msgs.count(), 2);
        EXPECT_TRUE(msgs.texts()[0].startsWith(QStringLiteral("把数据文件 %1 迁移到 %2 吗？").arg(file, shown)));
        EXPECT_TRUE(msgs.texts()[1].startsWith(QStringLiteral("数据已迁移到 %1：\n共 ").arg(shown))) << msgs.texts()[1].toStdString();
        EXPECT_TRUE(msgs.texts()[1].endsWith(QStringLiteral("核对一致。\n此数据文件已标记为已迁移，不再记账：按“确定”选用服务器，再登录")));
        const QStringList said = TFrmWait::history().mid(waited);
        EXPECT_TRUE(said.filter(QStringLiteral("正在迁移 t_goods_info（")).size() == 1) << said.join(u'\n').toStdString();
    }
    {
        Db dst(QStringLiteral("move-dialog-check"));
        dst.ConnectDatabase(pg.address(name));
        EXPECT_EQ(dst.scalar(QStringLiteral("select count(*) from t_goods_info where company in ('仿古砖', '木纹砖')")).toInt(), 2);
    }

    // The file says where it went.
    EXPECT_TRUE(text(d, "lblMoved").endsWith(QStringLiteral("迁移到%1，不再记账：请选用该服务器").arg(shown)))
        << text(d, "lblMoved").toStdString();

    // Again: the database now holds the shop.
    FileDialogCapture files({file});
    MsgCapture msgs;
    EXPECT_FALSE(d.btnMoveClick());
    ASSERT_EQ(msgs.count(), 2);
    EXPECT_TRUE(msgs.texts()[1].startsWith(QStringLiteral("迁移失败，服务器上的数据库没有改变：\n%1 已有数据（").arg(shown)))
        << msgs.texts()[1].toStdString();
}

TEST_F(ServerMoveDialogTest, ARefusedMoveSaysWhatHappenedAndWhatToDoAndLogsTheServersWords)
{
    AddGoods(db(), QStringLiteral("仿古砖"));
    const QString file = fileAndEmptyTarget();
    const std::unique_ptr<Tt_sjklj> dialog = dialogFor(file);
    Tt_sjklj& d = *dialog;

    std::unique_ptr<QProcess> holder;
    const struct {
        const char* what;
        std::function<void()> prepare;
        QString says;
    } cases[] = {
        {"another program has the file open", [&] { holder = StartShopHolder(file); },
         QStringLiteral("另有1个程序正在使用此数据文件，请先关闭它们再迁移")},
        {"a value the server's number column refuses",
         [&] {
             StopShopHolder(*holder);
             Db f(QStringLiteral("move-dialog-bad"));
             f.ConnectDatabase(file);
             f.exec(QStringLiteral("update t_goods_info set kcsx='十二'"));
         },
         QStringLiteral("数据文件的表 t_goods_info 第 1 至 1 行中有服务器不接受的值（例如数字栏中的文字）：请改正后再迁移，详情见错误日志")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.prepare();
        FileDialogCapture files({file});
        MsgCapture msgs;
        EXPECT_FALSE(d.btnMoveClick());
        ASSERT_EQ(msgs.count(), 2);
        EXPECT_EQ(msgs.texts()[1], QStringLiteral("迁移失败，服务器上的数据库没有改变：\n") + c.says);
    }
    // The server's own words and the rows it refused are in the error log, not in the box.
    QFile log(FailureLogPath(file));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(logged.contains(QStringLiteral("迁移数据失败  [PostgreSQL 22P02]\n    复制表 t_goods_info 的第 1 至 1 行时出错："))) << logged.toStdString();
    EXPECT_TRUE(logged.contains(QStringLiteral("十二"))) << logged.toStdString();
}

TEST_F(ServerMoveDialogTest, AMovedFileIsChosenAgainOnlyOnPurpose)
{
    ScopedHook clock(&SetClock, [] { return QDateTime(QDate(2025, 3, 2), QTime(18, 5, 9)); });
    const QString file = fileAndEmptyTarget();
    const QString address = pg.address(name);
    MoveFileToServer(file, address, 0);
    const QString shown = QStringLiteral("服务器 %1:5432/%2").arg(pg.socketDir(), name);
    DatabaseChoice current;
    current.file = file;

    // Not on purpose: the dialog chooses the server the file went to.
    {
        Tt_sjklj d(current);
        d.show();
        EXPECT_TRUE(child<QLabel>(d, "lblMoved")->isVisible());
        EXPECT_EQ(text(d, "lblMoved"), QStringLiteral("此数据文件已于 2025-03-02 18:05:09 迁移到%1，不再记账：请选用该服务器").arg(shown));
        MsgCapture msgs({QMessageBox::No});
        click(d, "btnOk");
        ASSERT_EQ(msgs.count(), 1);
        EXPECT_EQ(msgs.texts()[0],
                  QStringLiteral("数据文件 %1：\n此数据文件已于 2025-03-02 18:05:09 迁移到%2，此后的单据都记在服务器上。\n\n"
                                 "改回使用此文件会取消它的迁移标记；服务器上迁移之后的单据不会回到文件中，以后只能在其中一处记账。\n"
                                 "确定要改回使用此数据文件吗？（按“否”选用该服务器）")
                      .arg(file, shown));
        EXPECT_TRUE(d.isVisible());
        EXPECT_TRUE(child<QRadioButton>(d, "rbServer")->isChecked());
        EXPECT_EQ(text(d, "txtHost"), pg.socketDir());
        EXPECT_EQ(text(d, "txtPort"), QStringLiteral("5432"));
        EXPECT_EQ(text(d, "txtDatabase"), name);
        EXPECT_EQ(text(d, "txtUser"), pg.user());
        click(d, "btnOk");
        EXPECT_EQ(msgs.count(), 1);
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_TRUE(d.choice().server);
        EXPECT_EQ(d.choice().path(), address);
        EXPECT_TRUE(MovedFileMarkOf(file));
    }
    // On purpose: the mark goes, and the file's log says so.
    {
        Tt_sjklj d(current);
        d.show();
        MsgCapture msgs({QMessageBox::Yes});
        click(d, "btnOk");
        EXPECT_EQ(msgs.count(), 1);
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_FALSE(d.choice().server);
        EXPECT_FALSE(MovedFileMarkOf(file));
        EXPECT_FALSE(child<QLabel>(d, "lblMoved")->isVisible());
    }
    Db f(QStringLiteral("move-dialog-log"));
    f.ConnectDatabase(file);
    EXPECT_EQ(f.scalar(QStringLiteral("select czzy from t_log order by ID desc limit 1")).toString(),
              QStringLiteral("[取消迁移标记]改回使用此数据文件（曾迁移到%1）").arg(shown));
}
