// A bookkeeper working by keyboard reaches every screen's exit button with Tab, and back
// with Shift+Tab: no grid with rows and no picker box keeps the focus.
#include "core/documents/purchase_receipt.h"
#include "core/documents/sales_delivery.h"
#include "core/finance/vouchers.h"
#include "core/pos/cart.h"
#include "core/pos/members.h"
#include "core/posting/worktable.h"
#include "core/shell/menu.h"
#include "support/fixtures.h"
#include "support/trading.h"
#include "support/widgets.h"
#include "ui/kit/grid.h"
#include "ui/kit/msg.h"
#include "ui/kit/opener.h"
#include "ui/kit/screens.h"
#include "ui/shell/screens.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <gtest/gtest.h>

using namespace syt;
using namespace syt::ui;

namespace {

// More than any screen has controls: a focus that has not reached the button by then is stuck.
constexpr int kMaxTabs = 150;

// Each test starts from the shop's own SetUp, then logs in as user 1 and registers the built-in
// screens; seeding comes last, so the screens the tests open find the seeded rows.
class TabOrderTest : public test::ShopTest {
protected:
    void SetUp() override
    {
        test::ShopTest::SetUp();
        test::LogInAs(1);
        RegisterBuiltinScreens();
        seed();
    }

    // Rows in the lists, registers, summaries and work tables the screens open on.
    void seed()
    {
        test::AddWarehouse(db(), QStringLiteral("一号仓"));
        const int tile = test::AddGoods(db(), QStringLiteral("抛光砖"));
        test::AddGoods(db(), QStringLiteral("釉面砖"));
        test::AddPartner(db(), QStringLiteral("华南陶瓷厂"));
        test::AddPartner(db(), QStringLiteral("城东装饰"), QStringLiteral("客户"));
        test::AddEmployee(db(), QStringLiteral("张三"));
        test::AddAccount(db(), QStringLiteral("工商银行"), 5000);

        // Both documents share the handler, the warehouse and the settled amount; only the partner
        // differs, the supplier for the receipt and the customer for the delivery.
        auto entry = [](const QString& partner) {
            posting::DocumentEntry e;
            e.partner = partner;
            e.handler = QStringLiteral("张三");
            e.warehouse = QStringLiteral("一号仓");
            e.settled = QStringLiteral("100");
            return e;
        };
        // Each posting follows the lines just added to its work table: 20 of 抛光砖 received at 50,
        // then 5 delivered at 80.
        addLine(posting::WorkTable::BuyRk, tile, 20, 50);
        ASSERT_GT(documents::PostPurchaseReceipt(db(), entry(QStringLiteral("华南陶瓷厂"))), 0);
        addLine(posting::WorkTable::SaleCk, tile, 5, 80);
        ASSERT_GT(documents::PostSalesDelivery(db(), entry(QStringLiteral("城东装饰"))), 0);

        // An income voucher from the customer into 工商银行, so the finance screens have a voucher row
        // to list.
        finance::VoucherEntry income;
        income.kind = finance::VoucherKind::OtherIncome;
        income.partner = QStringLiteral("城东装饰");
        income.account = QStringLiteral("工商银行");
        income.handler = QStringLiteral("张三");
        income.amount = QStringLiteral("30");
        EXPECT_GT(finance::PostVoucher(db(), income).jsbseqid, 0);

        // A member card, so the member screen opens on a row.
        pos::Member m;
        m.card = QStringLiteral("8001");
        m.member = QStringLiteral("李四");
        m.hydj = QStringLiteral("普通会员");
        ASSERT_TRUE(pos::AddMember(db(), m, QDate::currentDate()).ok());

        // Lines waiting in the entry screens' grids.
        addLine(posting::WorkTable::BuyRk, tile, 2, 50);
        addLine(posting::WorkTable::SaleCk, tile, 1, 80);
        // The till's cart gets a line as well; the status must be Added, not merely any result.
        ASSERT_TRUE(pos::AddPickedLine(db(), tile, QStringLiteral("一号仓"), QStringLiteral("80"), QStringLiteral("1"), false)
                        .status == pos::AddLineResult::Added);
    }

    // Every line goes to 一号仓. An ASSERT here returns only from addLine, so seed carries on after a
    // failed add.
    void addLine(posting::WorkTable table, int goodsid, double qty, double price)
    {
        posting::NewWorkLine l;
        l.goodsid = goodsid;
        l.quantity = qty;
        l.price = price;
        l.store = QStringLiteral("一号仓");
        ASSERT_GT(posting::AddWorkLine(db(), table, l), 0);
    }
};

// The open mode the menu gives a screen, else 1.
int modeOf(const QString& screenClass)
{
    // The first menu item naming the screen with a positive mode wins; items with mode 0 or below
    // are skipped.
    for (const MenuItem& m : MainMenuItems())
        if (m.screen == screenClass && m.mode > 0)
            return m.mode;
    return 1;
}

// The screen's visible exit buttons: 退出, 退出(Esc), 取消, 取消(Esc)...
QList<QAbstractButton*> exitButtons(const QWidget& screen)
{
    // Matches 退出 or 取消 alone or followed by one bracketed suffix such as (Esc); any other text
    // before or after fails the match.
    static const QRegularExpression exit(QStringLiteral("^(退出|取消)(\\(.*\\))?$"));
    QList<QAbstractButton*> out;
    for (QAbstractButton* b : screen.findChildren<QAbstractButton*>()) {
        QString caption = b->text();
        // Mnemonic '&' marks and all whitespace go first, so "&退出 (Esc)" is tested as 退出(Esc).
        caption.remove(u'&').remove(QRegularExpression(QStringLiteral("\\s")));
        // Visibility is judged relative to the screen, so buttons the screen hides are never
        // counted as exits.
        if (b->isVisibleTo(&screen) && exit.match(caption).hasMatch())
            out << b;
    }
    return out;
}

QString nameOf(const QWidget* w)
{
    // For example "QLineEdit cxtxtdt2"; "none" when nothing has the focus.
    return w ? QStringLiteral("%1 %2").arg(QString::fromLatin1(w->metaObject()->className()), w->objectName())
             : QStringLiteral("none");
}

// One walk's outcome: reached when an exit button took the focus, stuckOn naming the focused
// widget when it did not, and whether the focus rested on a Grid holding rows on the way.
struct Walk {
    bool reached = false;
    QString stuckOn;
    bool passedGridWithRows = false;
};

// Presses Tab (or Shift+Tab) on the focused control until an exit button has the focus.
Walk tabToExit(QWidget& screen, bool back)
{
    Walk walk;
    const QList<QAbstractButton*> exits = exitButtons(screen);
    // Up to kMaxTabs + 1 presses; the loop also stops if a key closed the screen, which leaves
    // reached false.
    for (int i = 0; i <= kMaxTabs && screen.isVisible(); ++i) {
        // With no focused control the key goes to the screen itself.
        QWidget* f = screen.focusWidget() ? screen.focusWidget() : &screen;
        if (exits.contains(f)) {
            walk.reached = true;
            return walk;
        }
        // A grid counts only when it holds the focus before a press, and only if it has rows.
        if (auto* grid = qobject_cast<Grid*>(f); grid && grid->rowCount() > 0)
            walk.passedGridWithRows = true;
        if (back)
            QTest::keyClick(f, Qt::Key_Backtab, Qt::ShiftModifier);
        else
            QTest::keyClick(f, Qt::Key_Tab);
    }
    // Reached on running out of presses or on the screen closing; a null focus widget gives
    // "none".
    walk.stuckOn = nameOf(screen.focusWidget());
    return walk;
}

// Opens the screen in its menu mode, shows it, makes it the active window and lets pending events
// run, so the focus it sets on showing is in place before a walk reads it. Returns null when
// CreateScreen gives nothing.
std::unique_ptr<QDialog> showScreen(const QString& name)
{
    ScreenArgs args;
    args.mode = modeOf(name);
    std::unique_ptr<QDialog> s = CreateScreen(name, nullptr, args);
    if (s) {
        s->show();
        QApplication::setActiveWindow(s.get());
        QApplication::processEvents();
    }
    return s;
}

}  // namespace

TEST_F(TabOrderTest, TabAndShiftTabReachEveryScreensExitButton)
{
    // Message boxes are captured, and every dialog a screen opens is answered Rejected, so no walk
    // waits on a window.
    MsgCapture msgs;
    OpenCapture opened([](QDialog&) { return int(QDialog::Rejected); });
    const QStringList screens = RegisteredScreens();
    ASSERT_GT(screens.size(), 40);
    QStringList stuck;
    QSet<QString> throughGrids;
    for (const QString& name : screens) {
        const std::unique_ptr<QDialog> s = showScreen(name);
        ASSERT_NE(s, nullptr) << name.toStdString();
        // Every screen has one, the till and the retail return included.
        if (exitButtons(*s).isEmpty()) {
            stuck << name + QStringLiteral(": no exit button");
            continue;
        }
        // Both walks start from the control the screen focused on showing, since the Tab walk
        // leaves the focus on the exit button.
        QWidget* first = s->focusWidget();
        for (bool back : {false, true}) {
            // The Shift+Tab walk is skipped when the Tab walk closed the screen.
            if (!s->isVisible())
                break;
            if (first)
                first->setFocus();
            const Walk walk = tabToExit(*s, back);
            if (!walk.reached)
                stuck << QStringLiteral("%1 %2: %3").arg(name, back ? QStringLiteral("Shift+Tab") : QStringLiteral("Tab"), walk.stuckOn);
            if (walk.passedGridWithRows)
                throughGrids << name;
        }
        s->close();
    }
    EXPECT_TRUE(stuck.isEmpty()) << stuck.join(u'\n').toStdString();
    // The walks crossed grids with rows: 会员管理, 单据目录, 应付汇总, 收支一览表.
    for (const char* name : {"Tt_member", "Tt_store_info", "Tt_yf_hz", "Tt_sz_detail"})
        EXPECT_TRUE(throughGrids.contains(QLatin1String(name))) << name << " showed no rows";
}

// For each screen and box, typed letters must leave the box's text unchanged, and Tab and
// Shift+Tab must each move the focus off it.
TEST_F(TabOrderTest, PickerBoxesSwallowTypingButNotTab)
{
    MsgCapture msgs;
    OpenCapture opened([](QDialog&) { return int(QDialog::Rejected); });
    const struct {
        const char* screen;
        const char* box;
    } cases[] = {
        {"Tt_qtsr", "cxtxtdt2"},        {"Tt_qtzc", "cxtxtdt2"},        {"Tt_dwjr", "cxtxtdt1"},
        {"Tt_dwjc", "cxtxtdt1"},        {"Tt_yh_cq", "cxtxtdt2"},       {"Tt_yfjs_detail", "cxtxtdt5"},
        {"Tt_ysjs_detail", "cxtxtdt5"}, {"Tt_buy_rk", "cxtxtdt1"},      {"Tt_sale_ck", "cbb2"},
    };
    for (const auto& c : cases) {
        const std::unique_ptr<QDialog> s = showScreen(QString::fromLatin1(c.screen));
        ASSERT_NE(s, nullptr) << c.screen;
        QWidget* box = test::child<QWidget>(*s, c.box);
        ASSERT_NE(box, nullptr) << c.screen;
        // A box is either a line edit or a combo box, whose line edit holds the text.
        QLineEdit* edit = qobject_cast<QLineEdit*>(box);
        if (auto* combo = qobject_cast<QComboBox*>(box))
            edit = combo->lineEdit();
        ASSERT_NE(edit, nullptr) << c.screen;
        box->setFocus();
        // Read after setFocus, because the widget that actually receives the focus may be other
        // than the box itself.
        QWidget* typedInto = s->focusWidget();
        const QString before = edit->text();
        QTest::keyClicks(typedInto, QStringLiteral("ab"));
        EXPECT_EQ(edit->text(), before) << c.screen << " took typing";
        for (bool back : {false, true}) {
            // Each direction starts again from the box.
            box->setFocus();
            QTest::keyClick(s->focusWidget(), back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
            EXPECT_NE(s->focusWidget(), typedInto) << c.screen << (back ? " kept Shift+Tab" : " kept Tab");
            // Moving on must not write into the box either.
            EXPECT_EQ(edit->text(), before) << c.screen;
        }
        s->close();
    }
}
