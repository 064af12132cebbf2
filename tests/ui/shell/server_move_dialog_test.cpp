// The login's 数据库 dialog moves a small shop file into an empty database of the test
// server: the file is picked, the server's fields are the dialog's, the wait window names the
// tables as they go, and the result says the rows checked out. A second move into the same
// database is refused and says why.
#include "core/data/apppaths.h"
#include "core/login/dbchoice.h"
#include "support/fixtures.h"
#include "support/pg_server.h"
#include "support/trading.h"
#include "support/widgets.h"
#include "ui/kit/filedialogs.h"
#include "ui/kit/msg.h"
#include "ui/kit/waitwindow.h"
#include "ui/shell/f_sjklj.h"

#include <QCoreApplication>
#include <QRadioButton>
#include <gtest/gtest.h>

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
    QString name = QStringLiteral("move_dialog_%1").arg(QCoreApplication::applicationPid());
};

}  // namespace

TEST_F(ServerMoveDialogTest, PicksTheFileMovesItIntoTheServersFieldsAndSaysItCheckedOut)
{
    AddGoods(db(), QStringLiteral("仿古砖"));
    AddGoods(db(), QStringLiteral("木纹砖"));
    const QString file = shop->dbPath();
    Db::main().close();
    PgServer& pg = PgServer::instance();
    pg.drop(name);
    pg.createEmpty(name);

    DatabaseChoice current;
    current.file = file;
    Tt_sjklj d(current);
    d.show();
    child<QRadioButton>(d, "rbServer")->click();
    setText(d, "txtHost", pg.socketDir());
    setText(d, "txtPort", QStringLiteral("5432"));
    setText(d, "txtDatabase", name);
    setText(d, "txtUser", pg.user());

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
        EXPECT_TRUE(msgs.texts()[1].endsWith(QStringLiteral("核对一致。")));
        const QStringList said = TFrmWait::history().mid(waited);
        EXPECT_TRUE(said.filter(QStringLiteral("正在迁移 t_goods_info（")).size() == 1) << said.join(u'\n').toStdString();
    }
    {
        Db dst(QStringLiteral("move-dialog-check"));
        dst.ConnectDatabase(PgServer::instance().address(name));
        EXPECT_EQ(dst.scalar(QStringLiteral("select count(*) from t_goods_info where company in ('仿古砖', '木纹砖')")).toInt(), 2);
    }

    // Again: the database now holds the shop.
    FileDialogCapture files({file});
    MsgCapture msgs;
    EXPECT_FALSE(d.btnMoveClick());
    ASSERT_EQ(msgs.count(), 2);
    EXPECT_TRUE(msgs.texts()[1].startsWith(QStringLiteral("迁移失败，服务器上的数据库没有改变：\n%1 已有数据（").arg(shown)))
        << msgs.texts()[1].toStdString();
}
