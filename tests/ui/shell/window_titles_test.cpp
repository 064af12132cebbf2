// Every window names itself, so the taskbar and the window switcher show what it is.
#include "core/posting/worktable.h"
#include "core/shell/menu.h"
#include "support/fixtures.h"
#include "support/trading.h"
#include "ui/documents/f_xg.h"
#include "ui/kit/msg.h"
#include "ui/kit/opener.h"
#include "ui/kit/placement.h"
#include "ui/kit/screens.h"
#include "ui/shell/screens.h"

#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

using namespace syt;
using namespace syt::ui;

namespace {

// Each test gets a shop with the built-in screens registered.
class WindowTitlesTest : public test::ShopTest {
protected:
    void SetUp() override
    {
        test::ShopTest::SetUp();
        RegisterBuiltinScreens();
    }

    // The open mode the menu gives a screen, else 1 (every screen knows a first mode).
    static int modeOf(const QString& screenClass)
    {
        for (const MenuItem& m : MainMenuItems())
            if (m.screen == screenClass && m.mode > 0)
                return m.mode;
        return 1;
    }
};

}  // namespace

// Every registered screen, shown in its menu mode, needs a title that is not blank once spaces are
// trimmed.
TEST_F(WindowTitlesTest, EveryRegisteredScreenHasATitle)
{
    MsgCapture msgs;
    OpenCapture opened([](QDialog&) { return int(QDialog::Rejected); });
    const QStringList screens = RegisteredScreens();
    ASSERT_GT(screens.size(), 40);
    QStringList untitled;
    for (const QString& name : screens) {
        ScreenArgs args;
        args.mode = modeOf(name);
        const std::unique_ptr<QDialog> s = CreateScreen(name, nullptr, args);
        ASSERT_NE(s, nullptr) << name.toStdString();
        s->show();
        if (s->windowTitle().trimmed().isEmpty())
            untitled << name;
        s->close();
    }
    EXPECT_TRUE(untitled.isEmpty()) << untitled.join(QStringLiteral(", ")).toStdString();
}

TEST_F(WindowTitlesTest, EveryRegisteredScreenOpensInsideTheScreen)
{
    // The offscreen screen is smaller than the till and the import: they must shrink.
    WindowPlacement placement;
    MsgCapture msgs;
    OpenCapture opened([](QDialog&) { return int(QDialog::Rejected); });
    // The available geometry leaves out what the desktop reserves, and the frame geometry includes
    // the window's frame, so the whole window must fit in the usable area.
    const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
    QStringList outside;
    for (const QString& name : RegisteredScreens()) {
        ScreenArgs args;
        args.mode = modeOf(name);
        const std::unique_ptr<QDialog> s = CreateScreen(name, nullptr, args);
        ASSERT_NE(s, nullptr) << name.toStdString();
        s->show();
        const QRect r = s->frameGeometry();
        if (!free.contains(r))
            outside << QStringLiteral("%1 %2,%3 %4x%5").arg(name).arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
        s->close();
    }
    EXPECT_TRUE(outside.isEmpty()) << outside.join(QStringLiteral(", ")).toStdString();
}

TEST_F(WindowTitlesTest, DocumentScreensAndTheLineEditorTakeTheirCaption)
{
    const struct {
        const char* screen;
        const char* title;
    } cases[] = {
        {"Tt_buy_dd", "采购订单"},   {"Tt_buy_rk", "采购入库单"}, {"Tt_buy_th", "采购退货单"}, {"Tt_bill_zk", "采购调价"},
        {"Tt_sale_ck", "销售出库"}, {"Tt_sale_th", "销售退回单"}, {"Tt_sale_dd", "销售订单"},
    };
    for (const auto& c : cases) {
        // Default ScreenArgs rather than the menu mode, and the title is read without showing the
        // screen.
        const std::unique_ptr<QDialog> s = CreateScreen(QString::fromLatin1(c.screen), nullptr, {});
        ASSERT_NE(s, nullptr) << c.screen;
        EXPECT_EQ(s->windowTitle(), QString::fromUtf8(c.title)) << c.screen;
    }

    // The line editor opens on an existing work line, so one is added to the purchase receipt's
    // work table first.
    posting::NewWorkLine l;
    l.goodsid = test::AddGoods(db(), QStringLiteral("抛光砖"));
    l.quantity = 2;
    l.price = 50;
    const qint64 line = posting::AddWorkLine(db(), posting::WorkTable::BuyRk, l);
    Tt_xg editor(documents::LineEditorMode::BuyRk, line, [] {});
    editor.show();
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("修改明细"));
}
