// Msg, the opener, the base forms, the wait window, the date box and the desktop helpers.
#include "core/data/apppaths.h"
#include "core/data/failurelog.h"
#include "core/data/inifile.h"
#include "core/posting/posting.h"
#include "core/posting/worktable.h"
#include "core/reportdef/search.h"
#include "core/util/search.h"
#include "support/fixtures.h"
#include "ui/kit/datebox.h"
#include "ui/kit/f_base.h"
#include "ui/kit/f_base_1.h"
#include "ui/kit/filedialogs.h"
#include "ui/kit/grid.h"
#include "ui/kit/msg.h"
#include "ui/kit/opener.h"
#include "ui/kit/shellrun.h"
#include "ui/kit/waitwindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace syt::ui;

TEST(Msg, CaptureRecordsEveryBoxAndAnswersFromTheQueue)
{
    // The capture answers boxes from this queue in order, so the first Msg gets Cancel and the
    // queue is then empty for the second call.
    MsgCapture cap({QMessageBox::Cancel});
    EXPECT_EQ(Msg(QStringLiteral("您确认退出本软件吗?"), QStringLiteral("退出软件"), QMessageBox::Question,
                  QMessageBox::Ok | QMessageBox::Cancel),
              QMessageBox::Cancel);
    // Queue empty: OK, else Yes.
    EXPECT_EQ(Msg(QStringLiteral("a"), QStringLiteral("c"), QMessageBox::NoIcon, QMessageBox::Yes | QMessageBox::No),
              QMessageBox::Yes);
    // A plain notice is the third box recorded, and it is checked through last() rather than by
    // index.
    ShowMessage(QStringLiteral("操作成功"));
    ASSERT_EQ(cap.count(), 3);
    EXPECT_EQ(cap.boxes()[0].caption, QStringLiteral("退出软件"));
    EXPECT_EQ(cap.boxes()[0].icon, QMessageBox::Question);
    EXPECT_EQ(cap.boxes()[0].buttons, QMessageBox::Ok | QMessageBox::Cancel);
    // A plain notice carries the program's title and OK only.
    EXPECT_EQ(cap.last().text, QStringLiteral("操作成功"));
    EXPECT_EQ(cap.last().caption, QApplication::applicationDisplayName());
    EXPECT_EQ(cap.last().buttons, QMessageBox::Ok);
}

// What the user typed and the program refuses (a search too long, a code that is no integer,
// a figure out of range, an entry's check) is a warning and stays out of the error log; a
// failure of the database is critical and logged, as before.
TEST(Msg, InputRefusalsAreWarningsAndStayOutOfTheErrorLog)
{
    // The shop supplies the database the cases run against and the database path from which the
    // failure log's location is derived.
    syt::test::TempShop shop;
    syt::Db& db = shop.db();
    // Each case pairs an action expected to throw with the box Guarded must show for it, and says
    // whether its trace text must reach the failure log.
    const struct {
        const char* what;
        std::function<void()> fn;
        MsgIcon icon;
        QString text;   // the box; empty: not checked
        QString trace;  // in the log when logged
        bool logged;
    } cases[] = {
        {"search text too long", [] { syt::ContainsPattern(QString(201, u'x')); }, QMessageBox::Warning,
         QStringLiteral("查询内容太长（最多200个字），请缩短后再查询"), QStringLiteral("查询内容太长"), false},
        {"goods code no integer", [] { syt::reports::GoodsCodeValue(QStringLiteral("12a")); }, QMessageBox::Warning,
         QStringLiteral("“12a”不是有效的整数"), QStringLiteral("12a"), false},
        {"quantity out of range",
         [&db] {
             // A quantity of 1e300 is expected to be refused by AddWorkLine with the warning
             // below, and not to reach the failure log.
             syt::posting::NewWorkLine l;
             l.goodsid = 1;
             l.quantity = 1e300;
             syt::posting::AddWorkLine(db, syt::posting::WorkTable::BuyRk, l);
         },
         QMessageBox::Warning, QStringLiteral("数量不是有效的数字，请重新输入"), QStringLiteral("数量不是有效的数字"), false},
        {"an entry's check",
         [] { throw syt::posting::Refusal(syt::posting::EntryField::Warehouse, QStringLiteral("请选择仓库")); },
         QMessageBox::Warning, QStringLiteral("请选择仓库"), QStringLiteral("请选择仓库"), false},
        {"a statement the database refuses", [&db] { db.exec(QStringLiteral("select * from no_such_table")); },
         QMessageBox::Critical, QString(), QStringLiteral("no_such_table"), true},
    };
    // The log is re-read in full on every call; a missing file gives an empty string, so
    // contains() is false, which is what unlogged cases rely on.
    const auto log = [&shop] {
        QFile f(syt::FailureLogPath(shop.dbPath()));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    // Each case gets a fresh capture, and the log file is removed at the end of the loop body, so
    // one case's trace cannot satisfy the next case's check.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MsgCapture msgs;
        // Guarded with no parent is expected to catch the throw, show exactly one box and return
        // false.
        EXPECT_FALSE(Guarded(nullptr, c.fn));
        ASSERT_EQ(msgs.count(), 1);
        EXPECT_EQ(msgs.last().icon, c.icon);
        // The database case leaves the text empty, so only its Critical icon and its logged trace
        // are checked.
        if (!c.text.isEmpty()) {
            EXPECT_EQ(msgs.last().text, c.text);
        }
        EXPECT_EQ(log().contains(c.trace), c.logged) << log().toStdString();
        // A posting's failure box: the same, after its fixed text.
        try {
            // The same action runs again outside Guarded; it is expected to throw here too, so
            // ShowFailure sees the same exception.
            c.fn();
        } catch (const std::exception& e) {
            ShowFailure(QStringLiteral("入库失败"), e);
        }
        ASSERT_EQ(msgs.count(), 2);
        // ShowFailure gives refusals a Warning icon but the database failure no icon, and only the
        // database failure writes the fixed "入库失败" text into the log.
        EXPECT_EQ(msgs.last().icon, c.logged ? QMessageBox::NoIcon : QMessageBox::Warning);
        EXPECT_EQ(log().contains(QStringLiteral("入库失败")), c.logged);
        QFile::remove(syt::FailureLogPath(shop.dbPath()));
    }
}

TEST(Msg, NestedCapturesRestoreTheOuterOne)
{
    // The outer capture has no answer queue; it is installed before the inner one, so the inner
    // one must hand capturing back when it is destroyed.
    MsgCapture outer;
    {
        MsgCapture inner({QMessageBox::No});
        EXPECT_EQ(Msg(QStringLiteral("x"), {}, QMessageBox::NoIcon, QMessageBox::Yes | QMessageBox::No), QMessageBox::No);
        EXPECT_EQ(inner.count(), 1);
    }
    Msg(QStringLiteral("y"));
    // Only "y" reaches the outer capture, so the inner box "x" was recorded by the inner capture
    // alone.
    EXPECT_EQ(outer.texts(), QStringList{QStringLiteral("y")});
}

namespace {
// A minimal Tt_base_1 whose text box carries the name cxtxtdt1, the same name Tt_base uses, so the
// Esc test can find the box in either form. It counts FormShow, FormClose and F8 previews.
class Probe : public Tt_base_1 {
public:
    Probe()
    {
        edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("cxtxtdt1"));
        ok = new QPushButton(QStringLiteral("确定"), this);
        ok->move(0, 40);
        // The result 7 differs from QDialog's Accepted (1) and Rejected (0), so the opener test
        // can see that the value passes through the hook unchanged.
        connect(ok, &QPushButton::clicked, this, [this] { done(7); });
    }
    QLineEdit* edit;
    QPushButton* ok;
    int shows = 0;
    int closes = 0;
    int f8 = 0;

protected:
    // The base goes first; when it takes the key, true is returned at once and F8 is not counted.
    bool FormKeyDown(QKeyEvent* e) override
    {
        if (Tt_base_1::FormKeyDown(e))
            return true;
        if (e->key() == Qt::Key_F8)
            ++f8;
        return false;
    }
    void FormShow() override { ++shows; }
    void FormClose() override { ++closes; }
};
}  // namespace

TEST(Opener, HookReceivesTheScreenAndReturnsItsResult)
{
    QStringList seen;
    // With the capture installed, OpenModal hands the screen to this hook instead of running it.
    // The hook shows it, clicks OK (done(7)) and returns that result, which OpenModal must return.
    OpenCapture cap([&](QDialog& screen) {
        screen.show();
        seen << screen.objectName();
        static_cast<Probe&>(screen).ok->click();
        return screen.result();
    });
    Probe p;
    p.setObjectName(QStringLiteral("probe"));
    EXPECT_EQ(OpenModal(p), 7);
    EXPECT_EQ(cap.opened().size(), 1);
    EXPECT_EQ(seen, QStringList{QStringLiteral("probe")});
    // FormShow and FormClose must each run once around the hook's single open and close.
    EXPECT_EQ(p.shows, 1);
    EXPECT_EQ(p.closes, 1);
    EXPECT_FALSE(p.isVisible());
}

TEST(BaseForms, EscClosesAlsoWhileATextBoxHasTheFocus)
{
    // The loop runs once with Probe, a bare Tt_base_1, and once with Tt_base, the document layout;
    // both contain cxtxtdt1.
    for (bool document : {false, true}) {
        std::unique_ptr<Tt_base_1> form = document ? std::unique_ptr<Tt_base_1>(new Tt_base)
                                                   : std::unique_ptr<Tt_base_1>(new Probe);
        form->show();
        // Activating the window lets setFocus take effect; the following ASSERT checks that it
        // did.
        QApplication::setActiveWindow(form.get());
        auto* box = form->findChild<QLineEdit*>(QStringLiteral("cxtxtdt1"));
        ASSERT_NE(box, nullptr);
        box->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), box);
        // A plain letter stays with the box and the form stays open; Escape must close the form
        // even though a QLineEdit holds the focus.
        QTest::keyClick(box, Qt::Key_A);
        EXPECT_TRUE(form->isVisible());
        QTest::keyClick(box, Qt::Key_Escape);
        EXPECT_FALSE(form->isVisible()) << "document=" << document;
    }
}

TEST(BaseForms, EachKeyIsPreviewedOnceWhereverItIsSent)
{
    Probe p;
    p.show();
    // F8 is left unused by the text box and climbs to the form: still one preview.
    QTest::keyClick(p.edit, Qt::Key_F8);
    QTest::keyClick(p.edit, Qt::Key_F8);
    // Two presses give 2, so a key is not counted once at the box and again at the form.
    EXPECT_EQ(p.f8, 2);
    // Sent to a control that does not have the focus, or to the form itself.
    QTest::keyClick(p.ok, Qt::Key_F8);
    QTest::keyClick(&p, Qt::Key_F8);
    EXPECT_EQ(p.f8, 4);
    // Escape sent to the unfocused button still closes the form.
    QTest::keyClick(p.ok, Qt::Key_Escape);
    EXPECT_FALSE(p.isVisible());
}

namespace {
// A screen with a button of each kind; Enter on `taken` is the screen's own key.
class Buttons : public Tt_base_1 {
public:
    Buttons()
    {
        auto* panel = new QGroupBox(this);  // buttons sit in panels: Enter climbs to the screen
        auto* col = new QVBoxLayout(panel);
        edit = new QLineEdit(panel);
        col->addWidget(edit);
        for (const char* name : {"push", "taken"}) {
            auto* b = new QPushButton(QString::fromLatin1(name), panel);
            b->setObjectName(QString::fromLatin1(name));
            // With autoDefault off, a focused button is never the dialog's default, so any press
            // on Enter must come from the form's own key handling.
            b->setAutoDefault(false);
            col->addWidget(b);
        }
        auto* tool = new QToolButton(panel);
        tool->setObjectName(QStringLiteral("tool"));
        col->addWidget(tool);
        auto* check = new QCheckBox(panel);
        check->setObjectName(QStringLiteral("check"));
        col->addWidget(check);
        (new QVBoxLayout(this))->addWidget(panel);
        // Every QAbstractButton, the check box included, records its name when clicked; the check
        // box must never appear in the list.
        for (QAbstractButton* b : findChildren<QAbstractButton*>())
            connect(b, &QAbstractButton::clicked, this, [this, b] { pressed << b->objectName(); });
    }
    QLineEdit* edit;
    QStringList pressed;

protected:
    bool FormKeyDown(QKeyEvent* e) override
    {
        if (Tt_base_1::FormKeyDown(e))
            return true;
        // Return is claimed only while "taken" has the focus; returning true stops the base from
        // pressing that button.
        return e->key() == Qt::Key_Return && focusWidget()->objectName() == QLatin1String("taken");
    }
};
}  // namespace

TEST(BaseForms, EnterPressesTheFocusedButtonOnly)
{
    // Each case focuses one control, sends a key with modifiers, and lists the buttons expected to
    // be clicked.
    const struct {
        const char* focus;
        Qt::KeyboardModifiers modifiers;
        Qt::Key key;
        QStringList pressed;
    } cases[] = {
        {"push", Qt::NoModifier, Qt::Key_Return, {QStringLiteral("push")}},
        {"push", Qt::KeypadModifier, Qt::Key_Enter, {QStringLiteral("push")}},
        {"tool", Qt::NoModifier, Qt::Key_Return, {QStringLiteral("tool")}},
        {"push", Qt::ControlModifier, Qt::Key_Return, {}},  // Ctrl+Enter is not a press
        {"taken", Qt::NoModifier, Qt::Key_Return, {}},      // the screen's own use wins
        {"check", Qt::NoModifier, Qt::Key_Return, {}},      // a check box is not toggled
        {"edit", Qt::NoModifier, Qt::Key_Return, {}},       // no default button
    };
    for (const auto& c : cases) {
        Buttons f;
        f.show();
        QApplication::setActiveWindow(&f);
        // No child is named "edit", so that case falls back to the line edit.
        QWidget* target = f.findChild<QWidget*>(QString::fromLatin1(c.focus));
        if (!target)
            target = f.edit;
        target->setFocus();
        QTest::keyClick(target, c.key, c.modifiers);
        EXPECT_EQ(f.pressed, c.pressed) << c.focus << " " << int(c.modifiers);
        EXPECT_TRUE(f.isVisible()) << c.focus;
        // The check box stays unchecked in every case, including when it is focused and Return is
        // sent.
        EXPECT_FALSE(f.findChild<QCheckBox*>(QStringLiteral("check"))->isChecked());
    }

    // A held key presses once.
    Buttons f;
    f.show();
    QApplication::setActiveWindow(&f);
    QWidget* push = f.findChild<QWidget*>(QStringLiteral("push"));
    push->setFocus();
    QTest::keyPress(push, Qt::Key_Return);
    // The final true marks this press as an autorepeat; neither it nor the release may click the
    // button again.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), true);
    QApplication::sendEvent(push, &repeat);
    QTest::keyRelease(push, Qt::Key_Return);
    EXPECT_EQ(f.pressed, QStringList{QStringLiteral("push")});
}

TEST(BaseForms, DocumentLayoutHasItsNamedControls)
{
    // The names below are the controls the document layout must create; each missing one is
    // reported on its own.
    Tt_base f;
    for (const char* name : {"bvl1", "cxlbl5", "btn10", "pnl1", "pnl2", "cxlbl1", "cxtxtdt1", "btn2", "cxlbl3",
                             "cxtxtdt3", "btn3", "cxlbl2", "cxtxtdt2", "pnl3", "cbb1", "cxlbl4", "cxdtdt1", "pnl5",
                             "btn5", "btn6", "btn7", "btn8", "cxgrd1", "pnl6", "cxlbl6", "cxtxtdt4", "btn4", "btn11",
                             "cxchckbx1", "pnl4", "btn1"})
        EXPECT_NE(f.findChild<QWidget*>(QLatin1String(name)), nullptr) << name;
    auto* grid = f.findChild<Grid*>(QStringLiteral("cxgrd1"));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->indicatorCaption(), QStringLiteral("序号"));
    // The grid has six columns, with 数量 at index 4; its third footer item shows the row count,
    // 记录:0 while it is empty.
    EXPECT_EQ(grid->columns().size(), 6);
    EXPECT_EQ(grid->columns()[4].caption, QStringLiteral("数量"));
    EXPECT_EQ(grid->footerItems().size(), 3);
    EXPECT_EQ(grid->footerText(2), QStringLiteral("记录:0"));
    f.show();
    // btn1 closes the document form.
    f.findChild<QPushButton*>(QStringLiteral("btn1"))->click();
    EXPECT_FALSE(f.isVisible());
}

TEST(WaitWindow, TextsReplaceEachOtherAndOneEmptyCallHides)
{
    ShowWait(QStringLiteral("正在升级数据库，请稍候..."));
    // ShowWait keeps a single window; the second text replaces the first in the same instance.
    TFrmWait* w = TFrmWait::instance();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    ShowWait(QStringLiteral("正在查询数据！请稍候..."));
    EXPECT_EQ(TFrmWait::instance(), w);
    EXPECT_EQ(w->text(), QStringLiteral("正在查询数据！请稍候..."));
    // An empty text hides the window at once, without pairing with earlier calls.
    ShowWait(QString());
    EXPECT_FALSE(w->isVisible());
    {
        // WaitGuard shows the window for its scope and hides it when it is destroyed.
        WaitGuard g(QStringLiteral("x请稍候..."));
        EXPECT_TRUE(w->isVisible());
    }
    EXPECT_FALSE(w->isVisible());
}

TEST(DateBox, CanBeEmptyAndGivesTextInTheProgramsFormat)
{
    DateBox b;
    // A valid date is shown as yyyy-MM-dd; an invalid QDate empties the box, and dateOrNull then
    // returns an invalid date.
    b.setDateOrEmpty(QDate(2024, 3, 5));
    EXPECT_EQ(b.text(), QStringLiteral("2024-03-05"));
    EXPECT_FALSE(b.isEmpty());
    b.setDateOrEmpty(QDate());
    EXPECT_TRUE(b.isEmpty());
    EXPECT_TRUE(b.text().isEmpty());
    EXPECT_FALSE(b.dateOrNull().isValid());
    b.setDate(QDate(2023, 12, 31));
    b.show();
    // Selecting all and pressing Delete must empty a box that held a date, not reset it to some
    // date.
    b.selectAll();
    QTest::keyClick(&b, Qt::Key_Delete);
    EXPECT_TRUE(b.isEmpty());
}

TEST(FileDialogs, FiltersBecomeQtFilters)
{
    // Each "label|pattern" pair becomes one Qt filter and pairs are joined by ";;". The part in
    // parentheses comes from the pattern, so "*.*" becomes "*" and the label's "*.db" is dropped.
    EXPECT_EQ(QtFilter(QStringLiteral("Excel文件 (*.xlsx)|*.xlsx|XML文件 (*.xml)|*.xml")),
              QStringLiteral("Excel文件 (*.xlsx);;XML文件 (*.xml)"));
    EXPECT_EQ(QtFilter(QStringLiteral("All files (*.db)|*.*")), QStringLiteral("All files (*)"));
}

// Without a test starter: a configured program that does not exist, and no program at all.
TEST(ShellRun, AMissingHelperIsNamedInOneBox)
{
    syt::test::TempShop shop(false);
    // The calculator is configured to a path in the shop's folder that does not exist.
    syt::Config().WriteString(QStringLiteral("CONFIG"), QStringLiteral("JISUANQI"),
                              shop.file(QStringLiteral("no-such-calculator")));
    MsgCapture msgs;
    EXPECT_FALSE(StartCalculator());
    ASSERT_EQ(msgs.count(), 1);
    // The box text starts with the fixed phrase and may go on with more detail, so only its start
    // is compared.
    EXPECT_TRUE(msgs.last().text.startsWith(QStringLiteral("未找到计算器程序"))) << msgs.last().text.toStdString();
    EXPECT_EQ(msgs.last().caption, QStringLiteral("温馨提示"));

    // Nothing configured and nothing known on the PATH.
    const QByteArray path = qgetenv("PATH");
    // With PATH pointing only at the shop's folder, no notepad and no opener can be found. PATH is
    // restored before the final comparison.
    qputenv("PATH", shop.dir().toLocal8Bit());
    EXPECT_TRUE(NotepadCommand().isEmpty());
    EXPECT_FALSE(StartNotepad());
    EXPECT_FALSE(OpenHelp());
    qputenv("PATH", path);
    // NotepadCommand shows no box, so there are three boxes: the calculator's from above, then one
    // each from StartNotepad and OpenHelp.
    EXPECT_EQ(msgs.texts(), (QStringList{MissingCalculatorText(), MissingNotepadText(), MissingOpenerText()}));
}

// A grid takes its saved layout (Layout/<screen class><grid name>.ini) when its screen opens.
TEST(BaseForms, GridsRestoreTheirSavedLayoutWhenTheScreenOpens)
{
    syt::test::TempShop shop(false);
    {
        Tt_base first;
        auto* grid = first.findChild<Grid*>(QStringLiteral("cxgrd1"));
        ASSERT_NE(grid, nullptr);
        // Column 1's width, column 5's visibility and 数量's position (logical 4 moved to visual 0)
        // are all changed before saving.
        grid->setColumnWidth(1, 133);
        grid->setColumnHidden(5, true);
        grid->horizontalHeader()->moveSection(4, 0);  // 数量 first
        ASSERT_TRUE(grid->saveLayout());
    }
    // The file name joins the screen class and the grid name, under Layout in the shop's folder.
    EXPECT_TRUE(QFile::exists(shop.file(QStringLiteral("Layout/Tt_basecxgrd1.ini"))));

    Tt_base screen;
    auto* grid = screen.findChild<Grid*>(QStringLiteral("cxgrd1"));
    // The saved layout is not applied at construction; it is applied only when the screen is
    // shown.
    EXPECT_EQ(grid->horizontalHeader()->logicalIndex(0), 0);  // not yet
    screen.show();
    EXPECT_EQ(grid->horizontalHeader()->logicalIndex(0), 4);
    EXPECT_EQ(grid->columnWidth(1), 133);
    EXPECT_TRUE(grid->isColumnHidden(5));
    // Rows loaded afterwards keep it; the user's own changes stand until the next opening.
    grid->setRows({QStringLiteral("goodsid"), QStringLiteral("total")}, {{1, 2.0}, {2, 3.0}});
    EXPECT_EQ(grid->horizontalHeader()->logicalIndex(0), 4);
    EXPECT_TRUE(grid->isColumnHidden(5));
    // Hiding and showing the same screen again does not reapply the saved file, so the user's
    // unhiding stays.
    grid->setColumnHidden(5, false);
    screen.hide();
    screen.show();
    EXPECT_FALSE(grid->isColumnHidden(5));
}
