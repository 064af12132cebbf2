// The finance screens as a clerk drives them: settling open bills with the pickers and F8,
// the vouchers, the account list and its editor, the cash book with its groups, the
// payable and partner reports with their drill-downs, and what each report prints.
#include "../../core/finance/finance_fixture.h"
#include "core/data/apppaths.h"
#include "core/data/inifile.h"
#include "core/finance/vouchers.h"
#include "core/printing/layout.h"
#include "core/printing/template.h"
#include "core/reports/finance_reports.h"
#include "core/util/clock.h"
#include "support/widgets.h"
#include "ui/finance/f_company_js.h"
#include "ui/finance/f_company_js_detail.h"
#include "ui/finance/f_dwjc.h"
#include "ui/finance/f_dwjr.h"
#include "ui/finance/f_qtsr.h"
#include "ui/finance/f_qtzc.h"
#include "ui/finance/f_sz_detail.h"
#include "ui/finance/f_yf_detail.h"
#include "ui/finance/f_yfjs_detail.h"
#include "ui/finance/f_yh_cq.h"
#include "ui/finance/f_yh_detail.h"
#include "ui/finance/f_yh_wh.h"
#include "ui/finance/f_ys_detail.h"
#include "ui/finance/f_ysjs_detail.h"
#include "ui/finance/screens.h"
#include "ui/kit/datebox.h"
#include "ui/kit/designer/report_designer.h"
#include "ui/kit/grid.h"
#include "ui/kit/msg.h"
#include "ui/kit/opener.h"
#include "ui/kit/report_preview.h"
#include "ui/kit/report_print.h"
#include "ui/kit/reportwindow.h"
#include "ui/kit/screens.h"
#include "ui/kit/waitwindow.h"

#include <QAction>
#include <functional>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace syt;
using namespace syt::finance;
using namespace syt::posting;
using namespace syt::reports;
using namespace syt::test;
using namespace syt::ui;

namespace {

// Walks the grid's data rows from the top and makes the first row whose field, read as text,
// equals the value the current one; with duplicates the upper row wins, and false means no row
// matched and the current row is left as it was.
bool FocusRow(Grid* g, const QString& field, const QString& value)
{
    for (int r = 0; r < g->rowCount(); ++r) {
        if (g->rows()->value(r, field).toString() == value) {
            g->setCurrentRowIndex(r);
            return true;
        }
    }
    return false;
}

// Clicks the centre of column 2 with the left button on the viewport, so the grid's own click
// handling runs as for a user. When the grid shows more screen rows than data rows, the model row
// is one below the data row: with 2 data rows and 3 screen rows, data row 0 is clicked at model
// row 1.
void ClickRow(Grid* g, int row)
{
    const QRect cell = g->visualRect(g->model()->index(g->screenRowCount() > g->rowCount() ? row + 1 : row, 2));
    QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
}

// Sends the key to whatever widget holds focus, or to the screen itself when none does, so the
// handlers of the focused box react as they would to a clerk's keystroke.
void Key(QWidget& screen, Qt::Key key)
{
    QWidget* to = screen.focusWidget() ? screen.focusWidget() : &screen;
    QTest::keyClick(to, key);
}

// The texts a report window's 打印 shows in the preview (config.ini's PRINTS false), page by page.
QStringList previewed(QWidget& w)
{
    // Collects the texts of every page, in page order, but only when the dialog opened is a
    // ReportPreview; anything else yields an empty list. The dialog is answered Accepted.
    QStringList texts;
    OpenCapture preview([&](QDialog& d) {
        if (auto* p = qobject_cast<ReportPreview*>(&d))
            for (int page = 0; page < p->laidOut().pageCount(); ++page)
                texts += printing::PageTexts(p->laidOut(), page);
        return int(QDialog::Accepted);
    });
    // N3 in the pm1 menu is the 打印 action; triggering it opens the preview through the capture
    // above.
    child<QMenu>(w, "pm1")->findChild<QAction*>("N3")->trigger();
    return texts;
}

// The document register stands in for the screen another area builds: it records how it
// was opened.
struct RegisterOpening {
    int mode = 0;
    // The key from the same ScreenArgs, compared with bill ids in the tests.
    QVariant key;
};
// A function-local static, so it outlives each test; SetUp empties it before every test.
QVector<RegisterOpening>& registerOpenings()
{
    static QVector<RegisterOpening> v;
    return v;
}

}  // namespace

// Today is 2025-03-02. The operator is the administrator, who holds every right.
class FinanceScreensTest : public FinanceTest {
protected:
    void SetUp() override
    {
        FinanceTest::SetUp();
        RegisterFinanceScreens();
        // Every screen reads the time through this hook, so its default dates are 2025-03-02, as
        // the settlement screen's date box shows.
        clockHook.emplace(&SetClock, [] { return QDateTime(QDate(2025, 3, 2), QTime(10, 0)); });
        // Whatever the mode, the employee picker answers 张三, and each mode it was asked with is
        // appended to employeeModes so a test can check which box opened it.
        employees.emplace(QStringLiteral("Tt_user_info"), [this](int mode, QWidget*) -> std::optional<QString> {
            employeeModes << mode;
            return QStringLiteral("张三");
        });
        registerOpenings().clear();
        // Partners have their search code, as the partner editor gives them.
        db().exec(QStringLiteral("update t_company_info set pym='hntcc'"));
        RegisterScreen(QStringLiteral("Tt_store_info"), [](QWidget* p, const ScreenArgs& a) {
            registerOpenings() << RegisterOpening{a.mode, a.key};
            return std::make_unique<QDialog>(p);
        });
    }
    void TearDown() override
    {
        UnregisterScreen(QStringLiteral("Tt_store_info"));
        employees.reset();
        clockHook.reset();
        FinanceTest::TearDown();
    }
    void revoke(const QString& right)
    {
        // Deleting the right's row for user 1 takes it from the administrator, so the screens
        // guarding it answer with their no-right message.
        db().exec(QStringLiteral("delete from t_user_qx where userid=1 and qxmc=:a"), {{QStringLiteral(":a"), right}});
    }
    // The picker answers with the named account.
    OpenerHook pickAccount(const QString& name)
    {
        // Shows the dialog, expects the account picker, focuses the named account and picks it;
        // returning the dialog's result hands the caller whatever the pick set. A missing name
        // fails the expectation, but pick still runs on the current row.
        return [name](QDialog& d) {
            d.show();
            auto* picker = dynamic_cast<Tt_yh_detail*>(&d);
            EXPECT_TRUE(picker);
            if (picker) {
                EXPECT_TRUE(FocusRow(picker->grid(), QStringLiteral("yhname"), name));
                picker->pick();
            }
            return d.result();
        };
    }

    // Held in optionals so TearDown can remove the hooks at a chosen point, before the base
    // fixture.
    std::optional<ScopedHook<ClockHook>> clockHook;
    std::optional<ScopedNamePicker> employees;
    // Filled by the employee hook, one entry per opening, in order.
    QVector<int> employeeModes;
};

TEST_F(FinanceScreensTest, PayablesSettlementWithPickersAndF8InTwoParts)
{
    // 10 at 10 leaves 100 open on the first bill, and 5 at 20 leaves 100 on the second, as the wjs
    // column later shows.
    const qint64 r1 = receipt(10, 10);
    const qint64 r2 = receipt(5, 20);
    Tt_yfjs_detail s;
    s.show();
    QApplication::setActiveWindow(&s);
    EXPECT_EQ(text(s, "cxlbl5"), QStringLiteral("应付结算"));
    Grid* g = s.grid();
    // The bills are listed in the order they were received.
    EXPECT_EQ(ColumnValues(g, "bseqid"), (QStringList{QString::number(r1), QString::number(r2)}));
    EXPECT_EQ(g->footerTextForColumn(g->rows()->columnOf("companyinfo")), QStringLiteral("记录:2"));
    EXPECT_EQ(child<DateBox>(s, "cxdtdt1")->date(), QDate(2025, 3, 2));
    QLineEdit* account = child<QLineEdit>(s, "cxtxtdt5");
    QLineEdit* handlerBox = child<QLineEdit>(s, "cxtxtdt3");
    QLineEdit* amount = child<QLineEdit>(s, "cxclcdt3");
    EXPECT_EQ(s.focusWidget(), account);

    MsgCapture msgs;
    // F8 with no account refuses before anything else is checked, and focus stays on the account
    // box.
    Key(s, Qt::Key_F8);
    EXPECT_EQ(msgs.texts(), QStringList{QStringLiteral("请选择有效【应付账户】")});
    EXPECT_EQ(s.focusWidget(), account);
    // The account box takes no typing, only its picker (Enter in the empty box).
    QTest::keyClicks(account, QStringLiteral("abc"));
    EXPECT_EQ(account->text(), QString());
    {
        // The capture lives only for this block, so only the Return inside it opens through the
        // picker hook.
        OpenCapture picker(pickAccount(QStringLiteral("工商银行")));
        Key(s, Qt::Key_Return);
        EXPECT_EQ(picker.opened(), QStringList{QStringLiteral("Tt_yh_detail")});
    }
    EXPECT_EQ(account->text(), QStringLiteral("工商银行"));
    EXPECT_EQ(s.focusWidget(), handlerBox);
    // Backspace edits the box although typed characters are dropped.
    QTest::keyClick(account, Qt::Key_Backspace);  // Backspace works
    EXPECT_EQ(account->text(), QStringLiteral("工商银"));
    account->setText(QStringLiteral("工商银行"));
    // Focus is now on the empty handler box, so Return opens the employee picker.
    Key(s, Qt::Key_Return);  // the employee picker, mode 11
    EXPECT_EQ(employeeModes, QVector<int>{11});
    EXPECT_EQ(handlerBox->text(), QStringLiteral("张三"));
    EXPECT_EQ(s.focusWidget(), amount);

    // A click on a bill proposes its open amount.
    ClickRow(g, 0);
    EXPECT_EQ(amount->text(), QStringLiteral("100"));
    // A part payment of 40 leaves 60 open; the bill stays in the list and current, and the amount
    // box keeps its 40.
    amount->setText(QStringLiteral("40"));
    Key(s, Qt::Key_F8);
    EXPECT_EQ(msgs.texts().last(), QStringLiteral("结算成功！"));
    EXPECT_EQ(ColumnValues(g, "wjs"), (QStringList{"60", "100"}));
    EXPECT_EQ(g->currentRowIndex(), 0);
    EXPECT_EQ(amount->text(), QStringLiteral("40"));

    // The rest clears the bill: it leaves the list, the amount box is emptied, so that the
    // next press cannot settle the neighbour with it.
    amount->setText(QStringLiteral("60"));
    // 60 clears the bill, so it leaves the list and the second bill becomes row 0; the box reads 0
    // so a further F8 cannot settle that bill with the old figure.
    s.settle();
    EXPECT_EQ(ColumnValues(g, "bseqid"), QStringList{QString::number(r2)});
    EXPECT_EQ(g->currentRowIndex(), 0);
    EXPECT_EQ(amount->text(), QStringLiteral("0"));
    // Settling 0 is refused as not positive, and focus goes back to the amount box.
    s.settle();
    EXPECT_EQ(msgs.texts().last(), QStringLiteral("请输入有效结算金额,(提示:请输入正数)"));
    EXPECT_EQ(s.focusWidget(), amount);
    EXPECT_EQ(ColumnValues(g, "wjs"), QStringList{"100"});
    // The bill is open for 100, so 100.01 is refused as too much.
    amount->setText(QStringLiteral("100.01"));
    s.settle();
    EXPECT_EQ(msgs.texts().last(), QStringLiteral("结算金额超出票据未结算金额，请重新输入结算金额"));
    // Only the two accepted settlements added rows; the refused attempts wrote none.
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_js_detail")), 2);
    EXPECT_TRUE(BooksBalance(db()));
}

// Money is settled to the cent: a bill of 3 x 1.215 (owes 3.65) paid 1.00 shows 2.65 open; a
// click puts that figure in the box, which takes no third decimal, and one that comes in all
// the same (pasted) is refused in words; the figure the list shows clears the bill and moves
// the account by it.
TEST_F(FinanceScreensTest, TheAmountBoxTakesWholeCentsAndAClickTheListsFigure)
{
    // 3 at 1.215 makes 3.645, owed as 3.65; the 1 paid from 工商银行 on receipt leaves 2.65 open and
    // one row in t_js_detail.
    const qint64 b = receipt(3, 1.215, QStringLiteral("1"), QStringLiteral("工商银行"));
    Tt_yfjs_detail s;
    s.show();
    QApplication::setActiveWindow(&s);
    Grid* g = s.grid();
    EXPECT_EQ(g->footerTextForColumn(g->rows()->columnOf("wjs")), QStringLiteral("2.65"));
    child<QLineEdit>(s, "cxtxtdt5")->setText(QStringLiteral("工商银行"));
    child<QLineEdit>(s, "cxtxtdt3")->setText(QStringLiteral("张三"));
    QLineEdit* amount = child<QLineEdit>(s, "cxclcdt3");
    ClickRow(g, 0);
    EXPECT_EQ(amount->text(), QStringLiteral("2.65"));
    amount->setFocus();
    amount->selectAll();
    // Typing over the selection, the box takes 2.64 and drops the third decimal.
    QTest::keyClicks(amount, QStringLiteral("2.645"));
    EXPECT_EQ(amount->text(), QStringLiteral("2.64"));

    MsgCapture msgs;
    // setText goes round the box's own check, so settle itself has to refuse 2.645; focus returns
    // to the box and no row is added.
    amount->setText(QStringLiteral("2.645"));
    s.settle();
    EXPECT_EQ(msgs.texts(), QStringList{QStringLiteral("结算金额只能精确到分（最多两位小数），请重新输入")});
    EXPECT_EQ(s.focusWidget(), amount);
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_js_detail")), 1);

    // The click puts 2.65 back; settling it clears the bill and empties the list.
    ClickRow(g, 0);
    Key(s, Qt::Key_F8);
    EXPECT_EQ(msgs.texts().last(), QStringLiteral("结算成功！"));
    EXPECT_EQ(g->rowCount(), 0);
    EXPECT_EQ(header(b).d("wjs"), 0.0);
    // 工商银行 goes down from 5000 by the 1.00 paid on receipt and the 2.65 settled here, 3.65 in all.
    EXPECT_DOUBLE_EQ(account(QStringLiteral("工商银行")).d("amount"), 5000 - 3.65);
    EXPECT_TRUE(BooksBalance(db()));
}

TEST_F(FinanceScreensTest, SettlementHistoryAndDocumentButtons)
{
    const qint64 b = receipt(10, 10);
    // Two settlements: one a month ago, one today.
    for (const auto& [a, day] : {std::pair{"10", QDate(2025, 2, 1)}, std::pair{"20", QDate(2025, 3, 2)}}) {
        // The entry is dated after it is built, so each settlement lands on its own day: 10 on
        // 2025-02-01, 20 today.
        SettlementEntry e = settlement(billOf(b), QString::fromLatin1(a));
        e.date = day;
        SettleBill(db(), e);
    }
    Tt_yfjs_detail s;
    s.show();
    MsgCapture msgs;
    QStringList history;
    const QString queryWait = QStringLiteral("正在查询数据！请稍候...");
    // The wait window's history is counted before the click, so the check after it sees only the
    // window this button adds.
    const qsizetype waits = TFrmWait::history().count(queryWait);
    {
        // Reads the settled amounts from the payables detail the button opens, and closes it with
        // 0.
        OpenCapture cap([&](QDialog& d) {
            d.show();
            if (auto* w = dynamic_cast<Tt_yf_detail*>(&d))
                history = ColumnValues(w->grid(), "jsamount");
            return 0;
        });
        click(s, "btn6");
        EXPECT_EQ(cap.opened(), QStringList{QStringLiteral("Tt_yf_detail")});
    }
    // Today's settlements of the bill, under the wait window of the payables detail.
    EXPECT_EQ(history, (QStringList{"20"}));
    // The payables detail queried under exactly one new wait window.
    EXPECT_EQ(TFrmWait::history().count(queryWait), waits + 1);
    // The receivables twin shows none.
    {
        Tt_ysjs_detail receivables;
        receivables.show();
        OpenCapture cap([](QDialog& d) {
            d.show();
            return 0;
        });
        click(receivables, "btn6");
        EXPECT_EQ(cap.opened(), QStringList{QStringLiteral("Tt_ys_detail")});
    }
    // Opening the receivables detail added no query wait window.
    EXPECT_EQ(TFrmWait::history().count(queryWait), waits + 1);
    // The document button opens the register in mode 8 with the bill's id as key.
    click(s, "btn5");
    ASSERT_EQ(registerOpenings().size(), 1);
    EXPECT_EQ(registerOpenings()[0].mode, 8);
    EXPECT_EQ(registerOpenings()[0].key.toLongLong(), b);

    // Without these rights both buttons only answer with a message and open nothing.
    revoke(QStringLiteral("应付明细"));
    revoke(QStringLiteral("单据目录"));
    click(s, "btn6");
    click(s, "btn5");
    EXPECT_EQ(msgs.texts(), (QStringList{QStringLiteral("您没有[应付明细]权限，请联系系统管理赋予权限"),
                                         QStringLiteral("您没有[单据目录]权限，请联系系统管理赋予权限")}));

    // An empty list: the document button asks for a bill, F8 does nothing.
    db().exec(QStringLiteral("delete from t_yfjs_detail"));
    s.reload();
    setText(s, "cxtxtdt5", QStringLiteral("工商银行"));
    setText(s, "cxtxtdt3", QStringLiteral("张三"));
    setText(s, "cxclcdt3", QStringLiteral("5"));
    s.settle();
    click(s, "btn5");
    EXPECT_EQ(msgs.texts().last(), QStringLiteral("请单击选择一张需要查询明细的单据"));
    EXPECT_EQ(msgs.texts().size(), 3);
}

TEST_F(FinanceScreensTest, BorrowingVoucherWithItsPickersRelabelsAndBooks)
{
    Tt_dwjr v;
    v.show();
    // The voucher opens with focus on the partner box.
    EXPECT_EQ(v.focusWidget(), child<QLineEdit>(v, "cxtxtdt1"));
    MsgCapture msgs;
    // Saving with no partner is refused and focus goes back to the partner box.
    click(v, "btn1");
    EXPECT_EQ(msgs.texts(), QStringList{QStringLiteral("请选择有效【对方单位】")});
    EXPECT_EQ(v.focusWidget(), child<QLineEdit>(v, "cxtxtdt1"));
    // 明细 needs a partner.
    {
        // A capture with no hook only records; nothing is opened while no partner is chosen.
        OpenCapture none;
        click(v, "btn5");
        EXPECT_TRUE(none.opened().isEmpty());
    }
    {
        // btn21 on the partner list picks the partner that list focuses first.
        OpenCapture partners([](QDialog& d) {
            d.show();
            click(d, "btn21");  // 客户选择 on the focused first partner
            return d.result();
        });
        click(v, "btn2");
        EXPECT_EQ(partners.opened(), QStringList{QStringLiteral("Tt_company_info")});
    }
    EXPECT_EQ(text(v, "cxtxtdt1"), QStringLiteral("华南陶瓷厂"));
    {
        // The account picker moves focus on to the amount box.
        OpenCapture picker(pickAccount(QStringLiteral("工商银行")));
        click(v, "btn13");
    }
    EXPECT_EQ(text(v, "cxtxtdt5"), QStringLiteral("工商银行"));
    EXPECT_EQ(v.focusWidget(), child<QLineEdit>(v, "cxclcdt3"));
    // The handler button opens the employee picker in mode 19.
    click(v, "btn3");
    EXPECT_EQ(employeeModes, QVector<int>{19});
    // 还款 relabels the boxes and books money out.
    child<QRadioButton>(v, "rb2")->setChecked(true);
    QStringList labels;
    for (QLabel* l : v.findChildren<QLabel*>())
        labels << l->text();
    EXPECT_TRUE(labels.contains(QStringLiteral("还款账户")));
    EXPECT_TRUE(labels.contains(QStringLiteral("还款金额")));
    EXPECT_EQ(v.kind(), VoucherKind::Repay);
    child<QRadioButton>(v, "rb1")->setChecked(true);
    setText(v, "cxclcdt3", QStringLiteral("500"));
    // A successful save accepts and hides the voucher; the 500 raises 工商银行 from 5000 to 5500 and
    // is booked as 借入.
    click(v, "btn1");
    EXPECT_EQ(msgs.texts().last(), QStringLiteral("操作成功"));
    EXPECT_EQ(v.result(), QDialog::Accepted);
    EXPECT_FALSE(v.isVisible());
    EXPECT_DOUBLE_EQ(account(QStringLiteral("工商银行")).d("amount"), 5500);
    EXPECT_EQ(one(QStringLiteral("select jslx from t_js_detail")).s("jslx"), QStringLiteral("借入"));

    // 明细 of the partner's loans.
    Tt_dwjr again;
    again.show();
    setText(again, "cxtxtdt1", QStringLiteral("华南陶瓷厂"));
    QStringList items;
    {
        OpenCapture cap([&](QDialog& d) {
            d.show();
            if (auto* w = dynamic_cast<Tt_sz_detail*>(&d))
                items = ColumnValues(w->grid(), "szxm");
            return 0;
        });
        click(again, "btn5");
    }
    EXPECT_EQ(items, QStringList{QStringLiteral("账户借入")});
    // 报表设计: the voucher's template over those rows.
    {
        // The designer is handed the voucher's template and the detail rows, one row here, whose
        // szxm is the borrowing; answering Rejected closes it without saving.
        OpenCapture cap([&](QDialog& d) {
            auto* designer = qobject_cast<ReportDesigner*>(&d);
            EXPECT_NE(designer, nullptr);
            if (designer) {
                EXPECT_TRUE(designer->path().endsWith(QStringLiteral("prints/对外借入单.frf"))) << designer->path().toStdString();
                const int szxm = designer->rows().columnIndex(QStringLiteral("szxm"));
                EXPECT_GE(szxm, 0);
                EXPECT_EQ(designer->rows().rowCount(), 1);
                if (szxm >= 0 && designer->rows().rowCount() == 1) {
                    EXPECT_EQ(designer->rows().cell(0, szxm).text, QStringLiteral("账户借入"));
                }
            }
            return int(QDialog::Rejected);
        });
        click(again, "btn12");
        EXPECT_EQ(cap.opened(), QStringList{QStringLiteral("ReportDesigner")});
    }
    EXPECT_TRUE(BooksBalance(db()));
}

TEST_F(FinanceScreensTest, EachVoucherHasItsReportDesignButton)
{
    // Each case pairs a factory for one voucher screen with the template file its 报表设计 button must
    // open.
    const struct {
        std::function<std::unique_ptr<QDialog>()> make;
        const char* file;
    } cases[] = {
        {[] { return std::make_unique<Tt_yh_cq>(); }, "prints/账户存取.frf"},
        {[] { return std::make_unique<Tt_dwjr>(); }, "prints/对外借入单.frf"},
        {[] { return std::make_unique<Tt_dwjc>(); }, "prints/对外借出单.frf"},
        {[] { return std::make_unique<Tt_qtsr>(); }, "prints/其它收入单.frf"},
        {[] { return std::make_unique<Tt_qtzc>(); }, "prints/其它支出单.frf"},
    };
    for (const auto& c : cases) {
        // Names the template in any failure, so a failing case can be told apart.
        SCOPED_TRACE(c.file);
        std::unique_ptr<QDialog> v = c.make();
        v->show();
        EXPECT_EQ(child<QPushButton>(*v, "btn12")->text(), QStringLiteral("报表设计"));
        QString path;
        // A new capture each time round, so each case records only its own designer's path.
        OpenCapture cap([&](QDialog& d) {
            if (auto* designer = qobject_cast<ReportDesigner*>(&d))
                path = designer->path();
            return int(QDialog::Rejected);
        });
        click(*v, "btn12");
        EXPECT_TRUE(path.endsWith(QString::fromUtf8(c.file))) << path.toStdString();
    }
}

TEST_F(FinanceScreensTest, DepositVoucherAndEnterThroughTheBoxes)
{
    Tt_yh_cq v;
    v.show();
    QApplication::setActiveWindow(&v);
    // The deposit voucher starts on the handler box.
    EXPECT_EQ(v.focusWidget(), child<QLineEdit>(v, "cxtxtdt2"));
    // Return in the empty handler box opens the picker in mode 18; once it is filled, Return moves
    // on to the account box.
    Key(v, Qt::Key_Return);  // the empty handler box opens the employee picker
    EXPECT_EQ(employeeModes, QVector<int>{18});
    Key(v, Qt::Key_Return);  // filled: on to the account
    EXPECT_EQ(v.focusWidget(), child<QLineEdit>(v, "cxtxtdt1"));
    {
        // Return in the empty account box opens the account picker; after the pick, focus goes to
        // the amount box.
        OpenCapture picker(pickAccount(QStringLiteral("现金")));
        Key(v, Qt::Key_Return);
    }
    EXPECT_EQ(v.focusWidget(), child<QLineEdit>(v, "cxclcdt1"));
    MsgCapture msgs;
    // The missing-amount message follows the direction chosen: 存入 for rb1, 取出 for rb2.
    click(v, "btn1");
    EXPECT_EQ(msgs.texts(), QStringList{QStringLiteral("请输入存入金额")});
    child<QRadioButton>(v, "rb2")->setChecked(true);
    click(v, "btn1");
    EXPECT_EQ(msgs.texts().last(), QStringLiteral("请输入取出金额"));
    child<QRadioButton>(v, "rb1")->setChecked(true);
    setText(v, "cxclcdt1", QStringLiteral("300"));
    setText(v, "cxtxtdt3", QStringLiteral("存现"));
    click(v, "btn1");
    EXPECT_EQ(msgs.texts().last(), QStringLiteral("操作成功"));
    // The deposit is booked against the partner 账户往来, and 现金 rises by 300 from nothing to 300.
    EXPECT_EQ(one(QStringLiteral("select c.companyinfo from t_js_detail j join t_company_info c on c.companyid=j.companyid"))
                  .s("companyinfo"),
              QStringLiteral("账户往来"));
    EXPECT_DOUBLE_EQ(account(QStringLiteral("现金")).d("amount"), 300);

    // A failed save says so and keeps the screen and its boxes.
    Tt_qtsr income;
    income.show();
    setText(income, "cxtxtdt1", QStringLiteral("华南陶瓷厂"));
    setText(income, "cxtxtdt5", QStringLiteral("现金"));
    setText(income, "cxtxtdt2", QStringLiteral("张三"));
    setText(income, "cxclcdt3", QStringLiteral("12"));
    // The trigger aborts every insert into t_sz_detail, so the save fails; it is dropped right
    // after the click so the checks below see the table as normal.
    db().exec(QStringLiteral("create trigger fail_cash before insert on t_sz_detail begin select raise(abort, '磁盘已满'); end"));
    click(income, "btn1");
    db().exec(QStringLiteral("drop trigger fail_cash"));
    // The failure is reported, the screen stays open with its amount, and the books still balance,
    // so nothing half-written was left.
    EXPECT_TRUE(msgs.texts().last().startsWith(QStringLiteral("操作失败")));
    EXPECT_TRUE(income.isVisible());
    EXPECT_EQ(text(income, "cxclcdt3"), QStringLiteral("12"));
    EXPECT_TRUE(BooksBalance(db()));
}

// 期初金额 takes no "nan" from the keyboard, and one put there otherwise stores nothing.
TEST_F(FinanceScreensTest, AccountOpeningAmountIsAFigure)
{
    MsgCapture msgs;
    Tt_yh_wh e(AccountEditMode::Add, 0);
    e.show();
    setText(e, "cxtxtdt3", QStringLiteral("建设银行"));
    auto* opening = child<QLineEdit>(e, "cxclcdt1");
    opening->clear();
    // Typed, nan is refused character by character; setText goes round that check, so save itself
    // has to refuse it and store no account.
    QTest::keyClicks(opening, QStringLiteral("nan"));
    EXPECT_EQ(opening->text(), QString());
    opening->setText(QStringLiteral("nan"));
    e.save();
    EXPECT_EQ(msgs.texts(), QStringList{QStringLiteral("期初金额“nan”不是有效的金额，请重新输入")});
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from t_yh_detail where yhname='建设银行'")).toInt(), 0);
}

TEST_F(FinanceScreensTest, AccountListKeepsAccountsAndOpensTheirCashBook)
{
    // In list mode the accounts appear in their stored order and the add button is shown.
    Tt_yh_detail list(AccountPickerMode::List);
    list.show();
    EXPECT_EQ(ColumnValues(list.grid(), "yhname"), (QStringList{"现金", "工商银行"}));
    EXPECT_FALSE(child<QPushButton>(list, "btn7")->isHidden());
    // Yes is the prepared answer to a question, which is what lets the delete further down go
    // ahead.
    MsgCapture msgs({QMessageBox::Yes});
    {
        OpenCapture editor([&](QDialog& d) {
            d.show();
            auto& e = dynamic_cast<Tt_yh_wh&>(d);
            // The first save, with no name, is refused; the second stores the name trimmed of its
            // spaces, takes an empty opening amount, and keeps the memo.
            e.save();  // no name
            setText(d, "cxtxtdt3", QStringLiteral(" 建设银行 "));
            setText(d, "cxclcdt1", QString());
            child<QPlainTextEdit>(d, "cxmm1")->setPlainText(QStringLiteral("基本户"));
            e.save();
            // Ready for the next: name empty, amount 0, the memo kept.
            EXPECT_EQ(text(d, "cxtxtdt3"), QString());
            EXPECT_EQ(text(d, "cxclcdt1"), QStringLiteral("0"));
            EXPECT_EQ(child<QPlainTextEdit>(d, "cxmm1")->toPlainText(), QStringLiteral("基本户"));
            setText(d, "cxtxtdt3", QStringLiteral("工商银行"));
            // A name already in the list is refused with its own message.
            e.save();  // taken
            return 0;
        });
        click(list, "btn7");
    }
    EXPECT_EQ(msgs.texts(), (QStringList{QStringLiteral("请输入账户名称"), QStringLiteral("账户名称“工商银行”已经存在，请输入其它名称")}));
    // After the editor closes, the list holds the new account at its end and makes it current.
    EXPECT_EQ(ColumnValues(list.grid(), "yhname"), (QStringList{"现金", "工商银行", "建设银行"}));
    EXPECT_EQ(list.grid()->currentValue("yhname").toString(), QStringLiteral("建设银行"));
    {
        OpenCapture editor([&](QDialog& d) {
            d.show();
            EXPECT_EQ(text(d, "cxtxtdt3"), QStringLiteral("建设银行"));
            setText(d, "cxclcdt1", QStringLiteral("80"));
            dynamic_cast<Tt_yh_wh&>(d).save();
            return 0;
        });
        // Edit opens on the current account; the 80 saved there shows in the list's amount column.
        click(list, "btn5");
    }
    EXPECT_EQ(list.grid()->currentValue("amount").toDouble(), 80);

    FocusRow(list.grid(), "yhname", QStringLiteral("现金"));
    // 现金 cannot be deleted; 建设银行 is asked about under the caption 小提示 and, answered Yes, leaves
    // the list.
    click(list, "btn6");
    EXPECT_EQ(msgs.texts().last(), QStringLiteral("\"现金\"账户不能删除"));
    FocusRow(list.grid(), "yhname", QStringLiteral("建设银行"));
    click(list, "btn6");
    EXPECT_EQ(msgs.boxes().last().caption, QStringLiteral("小提示"));
    EXPECT_EQ(msgs.texts().last(), QStringLiteral("确定删除账户\"建设银行\"信息吗?"));
    EXPECT_EQ(ColumnValues(list.grid(), "yhname"), (QStringList{"现金", "工商银行"}));

    // A double click lists what was booked in and out of the account, of any date.
    receipt(1, 10, QStringLiteral("10"), QStringLiteral("工商银行"));
    PostVoucher(db(), VoucherEntry{VoucherKind::OtherIncome, QStringLiteral("华南陶瓷厂"), QStringLiteral("现金"),
                                   QStringLiteral("张三"), QStringLiteral("7"), QString(), QDate(2024, 1, 1)});
    list.reload();
    FocusRow(list.grid(), "yhname", QStringLiteral("工商银行"));
    QStringList items;
    {
        OpenCapture cap([&](QDialog& d) {
            d.show();
            items = ColumnValues(dynamic_cast<Tt_sz_detail&>(d).grid(), "szxm");
            return 0;
        });
        // The double click opens the cash book for the focused account, here listing only the
        // payment for goods.
        list.gridDoubleClick();
    }
    EXPECT_EQ(items, QStringList{QStringLiteral("支付货款")});
    revoke(QStringLiteral("收支一览表"));
    list.gridDoubleClick();
    EXPECT_EQ(msgs.texts().last(), QStringLiteral("您没有[收支一览表]权限，请联系系统管理赋予权限"));
}

TEST_F(FinanceScreensTest, ThePickerWithoutTheRightPicksButKeepsNothing)
{
    // Without 账户管理 the add, edit and delete buttons are hidden, while the picker still picks.
    revoke(QStringLiteral("账户管理"));
    Tt_yh_detail picker(AccountPickerMode::BuyRk);
    picker.show();
    QApplication::setActiveWindow(&picker);
    for (const char* b : {"btn7", "btn5", "btn6"})
        EXPECT_TRUE(child<QPushButton>(picker, b)->isHidden()) << b;
    FocusRow(picker.grid(), "yhname", QStringLiteral("工商银行"));
    picker.grid()->setFocus();
    // Return on the grid picks the focused row and sets the choice.
    Key(picker, Qt::Key_Return);
    ASSERT_TRUE(picker.choice());
    EXPECT_EQ(*picker.choice(), QStringLiteral("工商银行"));
    // Earlier areas pick through the registry.
    OpenCapture cap(pickAccount(QStringLiteral("现金")));
    EXPECT_EQ(PickName(QStringLiteral("Tt_yh_detail"), int(AccountPickerMode::SaleCk), nullptr), QStringLiteral("现金"));
    // The mode table answers as asserted: mode 6 moves focus on to cxtxtdt3, mode 14 fills
    // cxtxtdt1, and mode 1 does not pick.
    EXPECT_EQ(AccountPickTargetOf(6).focusAfter, QStringLiteral("cxtxtdt3"));
    EXPECT_EQ(AccountPickTargetOf(14).box, QStringLiteral("cxtxtdt1"));
    EXPECT_FALSE(AccountModePicks(1));
}

TEST_F(FinanceScreensTest, CashBookGroupsMoneyInAndOutAndOpensWhatIsBehindARow)
{
    // 2 at 10 paid 20 from 工商银行 is the only expense; the 7 of other income and the deposit of 5
    // are the income.
    const qint64 b = receipt(2, 10, QStringLiteral("20"), QStringLiteral("工商银行"));
    PostVoucher(db(), VoucherEntry{VoucherKind::OtherIncome, QStringLiteral("华南陶瓷厂"), QStringLiteral("现金"),
                                   QStringLiteral("张三"), QStringLiteral("7"), QString(), QDate(2025, 3, 2)});
    PostVoucher(db(), VoucherEntry{VoucherKind::Deposit, QString(), QStringLiteral("工商银行"), QStringLiteral("张三"),
                                   QStringLiteral("5"), QString(), QDate(2025, 3, 2)});
    Tt_sz_detail w(ReportOpen{int(CashBookMode::Menu), std::nullopt, QVariant(), -1});
    w.show();
    // query runs the list over the period just set.
    w.setPeriod(WholeDays(QDate(2025, 3, 1), QDate(2025, 3, 2)));
    w.query();
    Grid* g = w.grid();
    ASSERT_EQ(g->groupCount(), 2);
    // Groups come income first: 7 + 5 = 12.00 in, and the 20.00 paid out.
    EXPECT_EQ(g->groupRowText(0), QStringLiteral("收支类别: 收入  (收入: 12.00  支出: 0.00)"));
    EXPECT_EQ(g->groupRowText(1), QStringLiteral("收支类别: 支出  (收入: 0.00  支出: 20.00)"));
    EXPECT_EQ(g->footerTextForColumn(g->rows()->columnOf("companyinfo")), QStringLiteral("记录:3"));
    EXPECT_EQ(g->footerTextForColumn(g->rows()->columnOf("sr")), QStringLiteral("12.00"));
    EXPECT_EQ(ColumnValues(g, "szxm"), (QStringList{"其它收入", "账户存入", "支付货款"}));

    MsgCapture msgs;
    // A deposit row opens nothing; a goods payment opens the register in mode 6 on its bill.
    FocusRow(g, "szxm", QStringLiteral("账户存入"));
    w.gridDoubleClick();
    EXPECT_TRUE(registerOpenings().isEmpty());
    FocusRow(g, "szxm", QStringLiteral("支付货款"));
    w.gridDoubleClick();
    ASSERT_EQ(registerOpenings().size(), 1);
    EXPECT_EQ(registerOpenings()[0].mode, 6);
    EXPECT_EQ(registerOpenings()[0].key.toLongLong(), b);
    // A group row is no row: nothing opens.
    g->setCurrentIndex(g->model()->index(0, 0));
    w.gridDoubleClick();
    EXPECT_EQ(registerOpenings().size(), 1);
    // Without the right the same double click gives one message and opens nothing.
    revoke(QStringLiteral("单据目录"));
    FocusRow(g, "szxm", QStringLiteral("支付货款"));
    w.gridDoubleClick();
    EXPECT_EQ(msgs.texts(), QStringList{QStringLiteral("您没有[单据目录]权限，请联系系统管理赋予权限")});
    EXPECT_TRUE(msgs.texts().size() == 1);
}

TEST_F(FinanceScreensTest, SummariesDrillIntoDetailsAndDocuments)
{
    // 10 at 10 makes 100 owed, of which 30 is paid from 工商银行.
    const qint64 b = receipt(10, 10, QStringLiteral("30"), QStringLiteral("工商银行"));
    ReportWindow hz(YfHzDef(), {});
    hz.show();
    hz.setPeriod(WholeDays(QDate(2025, 3, 1), QDate(2025, 3, 31)));
    hz.query();
    EXPECT_EQ(ColumnValues(hz.grid(), "amounthj"), QStringList{"100"});
    QStringList rows;
    {
        OpenCapture cap([&](QDialog& d) {
            d.show();
            if (auto* detail = dynamic_cast<Tt_yf_detail*>(&d)) {
                rows = ColumnValues(detail->grid(), "jsamount");
                EXPECT_EQ(detail->period(), WholeDays(QDate(2025, 3, 1), QDate(2025, 3, 31)));
                detail->gridDoubleClick();  // the register, standing in as a plain dialog
            }
            return 0;
        });
        // The summary opens the payables detail over the same period; its own double click opens
        // the register in mode 4, which the capture lists as a plain QDialog.
        hz.gridDoubleClick();
        EXPECT_EQ(cap.opened(), (QStringList{QStringLiteral("Tt_yf_detail"), QStringLiteral("QDialog")}));
    }
    EXPECT_EQ(rows, QStringList{"30"});
    ASSERT_EQ(registerOpenings().size(), 1);
    EXPECT_EQ(registerOpenings()[0].mode, 4);
    EXPECT_EQ(registerOpenings()[0].key.toLongLong(), b);

    // The partner settlement summary: no period, every partner, first key at every start.
    Config().WriteString(QStringLiteral("CHAXUN"), QStringLiteral("COMPANYJS"), QStringLiteral("按[省份]"));
    Tt_company_js js;
    js.show();
    EXPECT_TRUE(child<QFrame>(js, "pnl3")->isHidden());
    EXPECT_EQ(child<QComboBox>(js, "cbb2")->currentText(), QStringLiteral("按[拼音码]"));
    EXPECT_EQ(ColumnValues(js.grid(), "companyinfo"), QStringList{"华南陶瓷厂"});
    EXPECT_EQ(js.reportValues().value("period").toString(), QStringLiteral("全部日期"));
    // A voucher dated 2024 still reaches the partner's detail, since the summary has no period.
    PostVoucher(db(), VoucherEntry{VoucherKind::OtherIncome, QStringLiteral("华南陶瓷厂"), QStringLiteral("现金"),
                                   QStringLiteral("张三"), QStringLiteral("7"), QString(), QDate(2024, 1, 1)});
    QStringList kinds;
    {
        OpenCapture cap([&](QDialog& d) {
            d.show();
            auto* detail = dynamic_cast<Tt_company_js_detail*>(&d);
            if (!detail)
                return 0;
            kinds = ColumnValues(detail->grid(), "ywlx");
            // A voucher row opens nothing, a document row its document.
            FocusRow(detail->grid(), "ywlx", QStringLiteral("其它收入"));
            detail->gridDoubleClick();
            FocusRow(detail->grid(), "ywlx", QStringLiteral("购进入库"));
            detail->gridDoubleClick();
            return 0;
        });
        js.gridDoubleClick();
    }
    kinds.sort();
    EXPECT_EQ(kinds, (QStringList{"其它收入", "购进入库"}));
    ASSERT_EQ(registerOpenings().size(), 2);
    EXPECT_EQ(registerOpenings()[1].mode, 7);
}

// 应付汇总 of a month with a return from 甲厂 of 487.645 and a receipt from 乙厂 of 482.38: the
// rows show -487.65 and 482.38, and the footer and the printed 合计 are their sum, -5.27 (the
// figures themselves add to -5.265, which their doubles make -5.26).
TEST_F(FinanceScreensTest, PayablesSummaryFooterAndPrintedTotalAddTheRowsShown)
{
    AddPartner(db(), QStringLiteral("甲厂"));
    AddPartner(db(), QStringLiteral("乙厂"));
    // 10 at 48.238 is 482.38 owed to 乙厂; the return from 甲厂 is 5 at 97.529, 487.645.
    receipt(10, 48.238, QStringLiteral("0"), QString(), QStringLiteral("乙厂"));
    line(WorkTable::BuyTh, goodsA, 5, 97.529);
    DocumentEntry e = entry();
    e.partner = QStringLiteral("甲厂");
    documents::PostPurchaseReturn(db(), e);
    QDir().mkpath(AppPaths::printsDir());
    // The summary's template is copied into the prints folder, where TemplatePath points, before
    // the report prints.
    ASSERT_TRUE(QFile::copy(QStringLiteral(SYT_SOURCE_DIR "/resources/prints/应付汇总.frf"), printing::TemplatePath(QStringLiteral("应付汇总"))));
    Config().WriteBool("PRINTS", "PRINTS", false);  // the preview shows what would print

    ReportWindow w(YfHzDef(), {});
    w.show();
    w.setPeriod(WholeDays(QDate(2025, 3, 1), QDate(2025, 3, 31)));
    w.query();
    Grid* g = w.grid();
    // The amount column's index is looked up once and used for the row texts and the footer.
    const int amount = g->rows()->columnOf(QStringLiteral("amounthj"));
    QStringList shown;
    for (int r = 0; r < g->rowCount(); ++r)
        shown << g->rows()->value(r, QStringLiteral("companyinfo")).toString() + u' ' + g->rows()->text(r, amount);
    shown.sort();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("乙厂 482.38"), QStringLiteral("甲厂 -487.65")}));
    // The footer adds the shown figures, -487.65 + 482.38 = -5.27, for both the amount and the
    // open column.
    EXPECT_EQ(g->footerTextForColumn(amount), QStringLiteral("-5.27"));
    EXPECT_EQ(g->footerTextForColumn(g->rows()->columnOf(QStringLiteral("wjshj"))), QStringLiteral("-5.27"));

    const QStringList printed = previewed(w);
    // The printed total is located by its 合计 label; the record count and the sum follow it.
    const int total = int(printed.indexOf(QStringLiteral("合计")));
    // On failure, every printed text, joined by |, is shown.
    ASSERT_GE(total, 0) << printed.join(u'|').toStdString();
    EXPECT_EQ(printed.mid(total, 3), (QStringList{QStringLiteral("合计"), QStringLiteral("记录:2"), QStringLiteral("-5.27")}));
}

TEST_F(FinanceScreensTest, TheReceivablesDetailShowsTheHandler)
{
    // A sales bill booked on the receivable side by hand: the ledger row carries its handler.
    db().exec(QStringLiteral("insert into t_js_detail(jslx, ywlx, bseqid, companyid, companyinfo, amount, jsamount, yhje, "
                             "yjs, wjs, jbrid, fsrq, jsbseqid) values('应收', '销售出库', 7, :c, '华南陶瓷厂', 50, 50, 0, 50, 0, "
                             ":h, '2025-03-02 00:00:00', 3)"),
              {{QStringLiteral(":c"), supplier}, {QStringLiteral(":h"), handler}});
    // One hand-made ledger row: the handler's name, the date without time of day, and the 7 given
    // as bseqid.
    Tt_ys_detail w(ReportOpen{int(ReceivableDetailMode::Menu), std::nullopt, QVariant(), -1});
    w.show();
    Grid* g = w.grid();
    ASSERT_EQ(g->rowCount(), 1);
    EXPECT_EQ(g->rows()->text(0, 4), QStringLiteral("张三"));
    EXPECT_EQ(g->rows()->text(0, 5), QStringLiteral("2025-03-02"));  // a date, no time of day
    EXPECT_EQ(g->rows()->text(0, 6), QStringLiteral("7"));
}

// Every report prints through its template: the rows, their sums and what they cover.
TEST_F(FinanceScreensTest, EachReportPrintsItsRows)
{
    // 30 paid on receipt and 25 settled after make 55 paid and 45 open of the 100.
    const qint64 b = receipt(10, 10, QStringLiteral("30"), QStringLiteral("工商银行"));
    SettleBill(db(), settlement(billOf(b), QStringLiteral("25")));
    QDir().mkpath(AppPaths::printsDir());
    // Each report's template is copied from the sources into the prints folder before it prints.
    for (const QString name : {"收支明细一览", "应付汇总", "应付明细", "客户结算汇总", "客户结算明细", "账户管理", "应付结算"})
        ASSERT_TRUE(QFile::copy(QString(SYT_SOURCE_DIR "/resources/prints/%1.frf").arg(name), printing::TemplatePath(name)))
            << name.toStdString();
    Config().WriteBool("PRINTS", "PRINTS", false);  // the preview shows what would print
    // Joins the preview's texts with |, so each check can look for a fragment anywhere in the
    // print.
    auto printed = [](QWidget& w) { return previewed(w).join(u'|'); };
    const Period march = WholeDays(QDate(2025, 3, 1), QDate(2025, 3, 31));
    {
        Tt_sz_detail w(ReportOpen{1, std::nullopt, QVariant(), -1});
        w.show();
        w.setPeriod(march);
        w.query();
        const QString t = printed(w);
        // The cash book prints its title, the period, the expense group and the 55.00 paid.
        for (const char* s : {"收支明细一览", "起止时间：2025-03-01 至 2025-03-31", "收支类别：支出", "支付货款", "55.00"})
            EXPECT_TRUE(t.contains(QString::fromUtf8(s))) << s << " in " << t.toStdString();
    }
    {
        ReportWindow w(YfHzDef(), {});
        w.show();
        w.setPeriod(march);
        w.query();
        const QString t = printed(w);
        // The summary prints the partner with 100.00 owed, 55.00 paid and 45.00 open.
        for (const char* s : {"应付汇总", "华南陶瓷厂", "100.00", "55.00", "45.00"})
            EXPECT_TRUE(t.contains(QString::fromUtf8(s))) << s << " in " << t.toStdString();
    }
    {
        // Opened for the partner with no period, the detail prints 全部日期.
        Tt_yf_detail w(ReportOpen{int(PayableDetailMode::FromBuyRk), std::nullopt, QStringLiteral("华南陶瓷厂"), -1});
        w.show();
        const QString t = printed(w);
        for (const char* s : {"应付明细", "起止时间：全部日期", "张三", "55.00"})
            EXPECT_TRUE(t.contains(QString::fromUtf8(s))) << s << " in " << t.toStdString();
    }
    {
        Tt_company_js w;
        w.show();
        const QString t = printed(w);
        for (const char* s : {"客户结算汇总", "华南陶瓷厂", "100.00", "55.00", "45.00"})
            EXPECT_TRUE(t.contains(QString::fromUtf8(s))) << s << " in " << t.toStdString();
    }
    {
        Tt_company_js_detail w(ReportOpen{int(SettlementDetailMode::FromSummary), std::nullopt, supplier, -1});
        w.show();
        const QString t = printed(w);
        // The settlement detail prints the 25.00 settled and the 55.00 paid in all.
        for (const char* s : {"客户结算明细", "首批到货", "25.00", "55.00"})
            EXPECT_TRUE(t.contains(QString::fromUtf8(s))) << s << " in " << t.toStdString();
    }
    {
        Tt_yh_detail w(AccountPickerMode::List);
        w.show();
        const QString t = printed(w);
        // 工商银行 prints at 4945.00, 5000 less the 55 paid.
        for (const char* s : {"账户管理", "工商银行", "4945.00"})
            EXPECT_TRUE(t.contains(QString::fromUtf8(s))) << s << " in " << t.toStdString();
    }
    {
        Tt_yfjs_detail w;
        w.show();
        QStringList texts;
        // On the settlement screen, 报表设计 opens exactly one dialog; its class name is recorded, and
        // it is answered with 0.
        OpenCapture designer([&](QDialog& d) {
            texts << ScreenClassName(d);
            return 0;
        });
        click(w, "btn12");
        EXPECT_EQ(texts.size(), 1);
    }
}
