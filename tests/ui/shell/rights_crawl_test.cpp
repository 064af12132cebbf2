// A crawl of the program as clerks with one right each: every menu entry, then every button,
// popup menu entry, picker and drill-down of every screen it reaches. No path may let a clerk
// change a code table, or open a maintenance editor, that needs a right he does not hold.
#include "menu_walk.h"

#include "core/masterdata/codetree.h"
#include "core/shell/menu.h"
#include "core/shell/rights.h"
#include "support/fixtures.h"
#include "support/trading.h"
#include "ui/kit/codetree.h"
#include "ui/kit/filedialogs.h"
#include "ui/kit/grid.h"
#include "ui/kit/msg.h"
#include "ui/kit/opener.h"
#include "ui/kit/screens.h"
#include "ui/masterdata/f_flwh.h"
#include "ui/shell/main_menu.h"
#include "ui/shell/screens.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace syt;
using namespace syt::ui;

namespace {

// Editors of master data and the rights that let a clerk open them (any one of them).
const QHash<QString, QStringList>& EditorRights()
{
    // Keyed by the class name visit reads with ScreenClassName. Opening a listed class while the
    // clerk holds none of its rights is recorded as a breach.
    static const QHash<QString, QStringList> rights = {
        {QStringLiteral("Tt_goods_wh"), {QStringLiteral("商品信息"), QStringLiteral("期初新增")}},
        {QStringLiteral("Tt_company_wh"), {QStringLiteral("客户管理")}},
        {QStringLiteral("Tt_company_fz"), {QStringLiteral("客户管理")}},
        {QStringLiteral("Tt_user_wh"), {QStringLiteral("用户维护")}},
        {QStringLiteral("Tt_user_qx"), {QStringLiteral("权限管理")}},
        {QStringLiteral("Tt_goods_price"), {QStringLiteral("价格维护")}},
        {QStringLiteral("Tt_goods_price_wh"), {QStringLiteral("价格维护")}},
    };
    return rights;
}

// The entry caption makes the path one long, so the entry's screen is explored at size 1. A
// depth-3 screen sees size 4, so it is only opened, checked and closed, never explored.
constexpr int kDeepest = 3;  // the entry's screen is 0; a picker's editor's picker is 3

// startEntry resets the crawl for each menu entry, and visit, fed by the OpenCapture, checks and
// explores each screen that opens. m_ways collects every breach so that one assertion at the end
// can report them all.
class RightsCrawlTest : public test::ShopTest {
protected:
    void SetUp() override
    {
        test::ShopTest::SetUp();
        // The walk only runs entries whose screens are registered, so the builtin screens must be
        // in place first.
        RegisterBuiltinScreens();
    }

    // A shop with something in every list, so that grids have rows to drill into.
    void seed()
    {
        test::AddWarehouse(db(), QStringLiteral("一号仓"));
        test::AddWarehouse(db(), QStringLiteral("二号仓"));
        test::AddPartner(db(), QStringLiteral("华南陶瓷厂"));
        test::AddPartner(db(), QStringLiteral("城东装饰"), QStringLiteral("客户"));
        test::AddEmployee(db(), QStringLiteral("张三"));
        test::AddAccount(db(), QStringLiteral("工行"), 100);
        test::AddGoods(db(), QStringLiteral("抛光砖"));
        // User 90 is the clerk that startEntry grants rights to and logs in as.
        db().exec(QStringLiteral("insert into t_user_info(userid,userbh,name) values(90,'090','王五')"));
    }

    void startEntry(const QStringList& rights)
    {
        // Each entry on a shop of its own: a crawl answers every question with yes.
        shop.reset();
        // The old shop is released before the new one is made, so changes made while crawling one
        // entry never reach the next.
        shop = std::make_unique<test::TempShop>();
        seed();
        // The clerk gets exactly these rights. An empty list leaves him with none.
        for (const QString& r : rights)
            db().exec(QStringLiteral("insert into t_user_qx(userid,qxmc) values(90,:r)"), {{QStringLiteral(":r"), r}});
        test::LogInAs(90, QStringLiteral("王五"));
        m_rights = rights;
        // Seen keys and the path start empty for each entry, so screens an earlier entry reached
        // are explored again.
        m_seen.clear();
        m_path.clear();
    }

    bool holds(const QString& right) const { return m_rights.contains(right); }
    QString where() const { return m_path.join(QStringLiteral(" > ")); }

    int visit(QDialog& s)
    {
        const QString cls = ScreenClassName(s);
        ++m_screens;
        // Holding any one of the listed rights is enough. A breach is only recorded when none of
        // them is held.
        if (const auto needed = EditorRights().find(cls); needed != EditorRights().end()) {
            if (std::none_of(needed->begin(), needed->end(), [this](const QString& r) { return holds(r); }))
                m_ways << QStringLiteral("%1 opened at %2").arg(cls, where());
        }
        // The category editor needs this right only in warehouse mode, so the mode is checked as
        // well as the class.
        if (auto* f = qobject_cast<Tt_flwh*>(&s); f && f->mode() == int(CategoryEditorMode::Warehouses) && !holds(QStringLiteral("仓库维护")))
            m_ways << QStringLiteral("仓库维护 opened at %1").arg(where());
        s.show();
        // The key joins class and title, so one class opened under two titles is explored twice,
        // while a repeat with the same title is only opened, checked and closed.
        const QString key = cls + u'|' + s.windowTitle();
        if (m_path.size() <= kDeepest && !m_seen.contains(key)) {
            m_seen.insert(key);
            m_path << key;
            explore(s);
            // Popping after explore restores the path for the next screen opened from the parent.
            m_path.removeLast();
        }
        s.close();
        // Returned to the OpenCapture as the dialog's result, as if the clerk had cancelled.
        return QDialog::Rejected;
    }

    // Tries to add a node through the tree's panel, as a clerk would.
    void tryTree(CodeTreeEditor& t)
    {
        // A tree without a code table has nothing to count and is skipped.
        if (!t.table())
            return;
        const CodeTable table = *t.table();
        const QString sql = QStringLiteral("select count(*) from ") + CodeTableOf(table).table;
        const int before = db().scalar(sql).toInt();
        // The first click may only arm the add panel. If it does, a numbered name under 全部 is
        // filled in and the second click commits.
        t.addClick();
        if (t.addArmed()) {
            t.nameBox()->setText(QStringLiteral("新节点%1").arg(++m_nodes));
            t.parentBox()->setText(QStringLiteral("全部"));
            t.addClick();
        }
        // Only a change in the row count counts, and only when the clerk lacks that table's right.
        // A refused add leaves the count as it was.
        if (db().scalar(sql).toInt() != before && !holds(CodeTableRight(table)))
            m_ways << QStringLiteral("%1 changed at %2").arg(CodeTableOf(table).table, where());
    }

    void explore(QDialog& s)
    {
        for (CodeTreeEditor* t : s.findChildren<CodeTreeEditor*>())
            tryTree(*t);
        // The first row of each visible grid that has rows is made current and double-clicked,
        // which opens its drill-down if it has one.
        for (Grid* g : s.findChildren<Grid*>()) {
            if (g->rowCount() > 0 && g->isVisibleTo(&s)) {
                g->setCurrentRowIndex(0);
                Q_EMIT g->gridDoubleClicked();
            }
        }
        // QPointer turns null if a click deletes a button, so later buttons that vanished are
        // skipped, not touched.
        QList<QPointer<QAbstractButton>> buttons;
        for (QAbstractButton* b : s.findChildren<QAbstractButton*>())
            buttons << b;
        for (const QPointer<QAbstractButton>& b : buttons) {
            // Check boxes and radio buttons are not pressed, and neither are disabled or hidden
            // buttons.
            if (!b || !b->isEnabled() || !b->isVisibleTo(&s) || qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b))
                continue;
            QMenu* menu = nullptr;
            if (auto* t = qobject_cast<QToolButton*>(b.data()))
                menu = t->menu();
            else if (auto* p = qobject_cast<QPushButton*>(b.data()))
                menu = p->menu();
            // A button with a menu has its menu's actions triggered instead of being clicked.
            if (menu)
                triggerAll(*menu);
            else
                b->click();
        }
        // Popup menus the screens open at the cursor (print, design).
        for (QMenu* m : s.findChildren<QMenu*>())
            triggerAll(*m);
    }

    // Only enabled leaf actions fire: separators and submenu actions are skipped. QPointer guards
    // against actions removed by an earlier trigger.
    void triggerAll(QMenu& m)
    {
        QList<QPointer<QAction>> actions;
        for (QAction* a : m.actions())
            actions << a;
        for (const QPointer<QAction>& a : actions)
            if (a && a->isEnabled() && !a->isSeparator() && !a->menu())
                a->trigger();
    }

    QStringList m_rights;
    // Captions and screen keys from the entry down to the open screen. where() joins them for
    // breach messages, and its size bounds the depth.
    QStringList m_path;
    // Class|title keys already explored during the current entry.
    QSet<QString> m_seen;
    // Each breach found, naming what opened or changed and where.
    QStringList m_ways;
    // Never reset, so the after hook compares it with the value saved by before.
    int m_screens = 0;
    // Numbers new node names so that each add uses a name not used before.
    int m_nodes = 0;
};

}  // namespace

TEST_F(RightsCrawlTest, NoPathFromAnyEntryLeadsPastARightTheClerkLacks)
{
    MsgCapture msgs;
    FileDialogCapture files;
    const test::MenuWalk walk;
    // Every screen any code opens during the walk goes to visit, which counts, checks and explores
    // it.
    OpenCapture screens([this](QDialog& s) { return visit(s); });
    QWidget host;

    int before = 0;
    const int entries = walk.run(
        &host,
        [&](const MenuItem& m) {
            // The clerk holds only the entry's own right, or none, so any editor further down that
            // needs another right counts as a breach.
            startEntry(m.right.isEmpty() ? QStringList() : QStringList{m.right});
            before = m_screens;
            m_path << m.caption;
        },
        [&](const MenuItem& m) {
            m_path.clear();
            // At least one screen must have opened for the entry, proving that a clerk with
            // exactly its right gets in.
            EXPECT_GT(m_screens, before) << m.caption.toStdString() << " did not open for a clerk holding its right";
        });
    // A lower bound, so a walk that skipped most of the menu fails instead of passing with nothing
    // checked.
    EXPECT_GT(entries, 80);
    EXPECT_TRUE(m_ways.isEmpty()) << m_ways.join(QLatin1Char('\n')).toStdString();
}

// Clerk 90 holds no rights here, so each button whose entry needs a right must open no screen and
// show that right's refusal text.
TEST_F(RightsCrawlTest, EveryButtonOfTheMainWindowRefusesAClerkWithoutItsRight)
{
    test::LogInAs(90, QStringLiteral("王五"));
    db().exec(QStringLiteral("insert into t_user_info(userid,userbh,name) values(90,'090','王五')"));
    QWidget host;
    for (const MenuButton& b : MenuButtons()) {
        const MenuItem* e = FindMenuEntry(b.handler);
        // Buttons without a screen entry, entries that need no right and unregistered screens have
        // no refusal to expect, so they are skipped.
        if (!e || e->action != MenuAction::Screen || e->right.isEmpty() || !ScreenRegistered(e->screen))
            continue;
        MsgCapture msgs;
        OpenCapture screens;
        RunMenuButton(b.name, &host);
        EXPECT_TRUE(screens.opened().isEmpty()) << b.caption.toStdString();
        EXPECT_TRUE(msgs.texts().contains(RefusalText(e->right, e->wording))) << b.caption.toStdString();
    }
}
