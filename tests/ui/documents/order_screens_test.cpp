// The order screens: what differs between the purchase and the sales order, lines picked
// through the real goods picker, the posting without money or stock and its slip after the
// commit, refusals and a failed posting, and the keys.
#include "core/data/inifile.h"
#include "core/shell/session.h"
#include "core/util/scopedhook.h"
#include "support/books.h"
#include "support/fixtures.h"
#include "support/trading.h"
#include "support/widgets.h"
#include "ui/documents/f_buy_dd.h"
#include "ui/documents/f_sale_dd.h"
#include "ui/kit/grid.h"
#include "ui/kit/msg.h"
#include "ui/kit/opener.h"
#include "ui/kit/report_print.h"
#include "ui/kit/screens.h"
#include "ui/kit/waitwindow.h"
#include "ui/masterdata/f_goods_info.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTest>

using namespace syt;
using namespace syt::test;
using namespace syt::ui;

namespace {

// Fixture for the order screens. It adds one warehouse, the two goods whose ids the tests pick by,
// a partner, the employee 张三 and the administrator session, and copies both order print templates
// into the shop's prints folder.
class OrderScreensTest : public ShopTest {
protected:
    void SetUp() override
    {
        ShopTest::SetUp();
        AddWarehouse(db(), QStringLiteral("一号仓"));
        goodsA = AddGoods(db(), QStringLiteral("抛光砖"));
        goodsB = AddGoods(db(), QStringLiteral("釉面砖"));
        AddPartner(db(), QStringLiteral("华南陶瓷厂"));
        AddEmployee(db(), QStringLiteral("张三"));
        Session::current().userid = 1;
        Session::current().name = QStringLiteral("系统管理员");
        // The folder is made first because QFile::copy does not create missing directories.
        QDir().mkpath(shop->file(QStringLiteral("prints")));
        for (const char* t : {"采购订单", "销售订单"})
            QFile::copy(QStringLiteral(SYT_SOURCE_DIR "/resources/prints/%1.frf").arg(QString::fromUtf8(t)),
                        shop->file(QStringLiteral("prints/%1.frf").arg(QString::fromUtf8(t))));
    }

    // Finds the goods by its id through the order's goods picker and picks it.
    void pickGoods(OrderScreen& s, int goodsid)
    {
        // Item 4 of cbb3 is the exact search whose captions the first test checks, so the goods id
        // typed next matches exactly one goods.
        child<QComboBox>(s, "cbb3")->setCurrentIndex(4);
        setText(s, "cxtxtdt4", QString::number(goodsid));
        // The picker that btn4 opens is shown and answered with pick(), and the dialog's result is
        // handed back to the order screen.
        OpenCapture picker([](QDialog& d) {
            d.show();
            static_cast<Tt_goods_info&>(d).pick();
            return d.result();
        });
        click(s, "btn4");
        // Exactly one screen is opened, and it is the goods picker.
        EXPECT_EQ(picker.opened(), QStringList{QStringLiteral("Tt_goods_info")});
    }
    // Picks the goods, fills quantity and price, then btn11 adds the line to the grid. An empty
    // quantity ends up as 1, as the sales-order test shows.
    void addLine(OrderScreen& s, int goodsid, const QString& qty, const QString& price)
    {
        pickGoods(s, goodsid);
        setText(s, "cxclcdt1", qty);
        setText(s, "cxclcdt2", price);
        click(s, "btn11");
    }
    int count(const QString& sql) { return db().scalar(sql).toInt(); }

    // Set in SetUp from AddGoods and used as the ids that pickGoods searches for.
    int goodsA = 0, goodsB = 0;
};

}  // namespace

TEST_F(OrderScreensTest, TheTwoOrdersDifferOnlyInTheirWords)
{
    // Both screens are constructed directly rather than through CreateScreen.
    Tt_buy_dd buy;
    Tt_sale_dd sale;
    struct {
        OrderScreen* s;
        const char* title;
        const char* partner;
        const char* post;
        const char* history;
        const char* qty;
        const char* item4;
    } cases[] = {{&buy, "采购订单", "供货单位", "审核审核(F8)", "采购明细 ", "订购数量", "按[品牌代号]精确查询"},
                 {&sale, "销售订单", "订货单位", "订单审核(F8)", "销售明细 ", "预订数量", "按[代号]精确查询"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        c.s->show();
        EXPECT_EQ(text(*c.s, "cxlbl5"), QString::fromUtf8(c.title));
        EXPECT_EQ(text(*c.s, "cxlbl1"), QString::fromUtf8(c.partner));
        EXPECT_EQ(child<QPushButton>(*c.s, "btn8")->text(), QString::fromUtf8(c.post));
        EXPECT_EQ(child<QPushButton>(*c.s, "btn15")->text(), QString::fromUtf8(c.history));
        EXPECT_EQ(child<QPushButton>(*c.s, "btn11")->text(), QStringLiteral("加入入库单"));
        // Column 7 is the quantity column, whose caption is the only grid difference checked.
        EXPECT_EQ(child<Grid>(*c.s, "cxgrd1")->columns()[7].caption, QString::fromUtf8(c.qty));
        EXPECT_EQ(child<QComboBox>(*c.s, "cbb3")->itemText(4), QString::fromUtf8(c.item4));
        // An order has no warehouse, no money and no other history.
        for (const char* hidden : {"cbb1", "btn9", "cxclcdt3", "cxclcdt4", "cxtxtdt5", "btn13", "btn14", "btn16", "btn18"})
            EXPECT_FALSE(child<QWidget>(*c.s, hidden)->isVisible()) << hidden;
        // The date box cxdtdt1 stays visible on both screens.
        EXPECT_TRUE(child<QWidget>(*c.s, "cxdtdt1")->isVisible());
    }
}

// A sales order entered through the picker and posted: lines and header only, the slip after
// the commit, no message, the header kept; the purchase order's switch stays its own.
TEST_F(OrderScreensTest, EnterAndPostASalesOrder)
{
    const QString pdf = shop->file(QStringLiteral("order.pdf"));
    int printed = 0;
    // The hook lives for the test's scope. It counts each print and sends the output to order.pdf,
    // which is read back as text at the end.
    ScopedHook printer(&SetPrintDialogHook, PrintDialogHook([&](QPrinter& p) {
                           // The order is committed before its slip prints.
                           EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from t_bill_header")).toInt(), 1);
                           ++printed;
                           p.setOutputFileName(pdf);
                           return true;
                       }));
    MsgCapture msgs;
    Tt_sale_dd s;
    s.show();
    addLine(s, goodsA, QString(), QStringLiteral("12.5"));  // no quantity: 1
    addLine(s, goodsB, QStringLiteral("2.5"), QStringLiteral("1.25"));
    auto* grid = child<Grid>(s, "cxgrd1");
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_DOUBLE_EQ(grid->rows()->value(0, QStringLiteral("total")).toDouble(), 1);
    // 2.5 x 1.25 = 3.125 for the second line.
    EXPECT_DOUBLE_EQ(grid->rows()->value(1, QStringLiteral("amount")).toDouble(), 3.125);
    // 12.5 + 3.125 = 15.625, which the footer shows rounded to 15.63.
    EXPECT_EQ(grid->footerText(3), QStringLiteral("15.63"));

    setText(s, "cxtxtdt1", QStringLiteral("华南陶瓷厂"));
    setText(s, "cxtxtdt3", QStringLiteral("张三"));
    setText(s, "cxtxtdt2", QStringLiteral("月底前送货"));
    EXPECT_FALSE(child<QCheckBox>(s, "cxchckbx1")->isChecked());  // no config.ini yet
    // Ticking writes SALEDDPRINTS as true and leaves the purchase order's BUYDDPRINTS key
    // unwritten.
    child<QCheckBox>(s, "cxchckbx1")->click();
    EXPECT_TRUE(Config().ReadBool(QStringLiteral("PRINTS"), QStringLiteral("SALEDDPRINTS"), false));
    EXPECT_FALSE(Config().ValueExists(QStringLiteral("PRINTS"), QStringLiteral("BUYDDPRINTS")));
    // Only the waits shown from here on are searched, so earlier ones cannot satisfy the check.
    const qsizetype waitsBefore = TFrmWait::history().size();
    // F8 pressed in the code box posts the order.
    QTest::keyClick(child<QLineEdit>(s, "cxtxtdt4"), Qt::Key_F8);
    EXPECT_EQ(msgs.count(), 0) << msgs.texts().join(u'|').toStdString();
    EXPECT_EQ(printed, 1);
    // The lines are cleared while the partner stays for the next order.
    EXPECT_EQ(grid->rowCount(), 0);
    EXPECT_EQ(text(s, "cxtxtdt1"), QStringLiteral("华南陶瓷厂"));
    EXPECT_TRUE(TFrmWait::history().mid(waitsBefore).contains(QStringLiteral("正在处理订单商品：釉面砖，请稍候...")));
    // The header stores the unrounded 15.625 together with the remark typed into cxtxtdt2.
    EXPECT_EQ(db().scalar(QStringLiteral("select ywlx || '|' || amount || '|' || bz from t_bill_header")).toString(),
              QStringLiteral("销售订单|15.625|月底前送货"));
    // An order writes no stock rows and no t_ysjs_detail rows, so both counts must add up to 0.
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_stock")) + count(QStringLiteral("select count(*) from t_ysjs_detail")), 0);
    EXPECT_TRUE(BooksBalance(db()));
    const QString slip = PdfText(pdf);
    for (const char* want : {"销售订单", "订货单位：华南陶瓷厂", "预订数量", "预订单价", "釉面砖", "摘要：月底前送货"})
        EXPECT_TRUE(slip.contains(QString::fromUtf8(want))) << want << "\n" << slip.toStdString();
    EXPECT_FALSE(slip.contains(QStringLiteral("仓库")));
}

// Refusals name their box and leave the lines; a posting that fails rolls back with
// "订单生成失败"; the history needs a partner.
TEST_F(OrderScreensTest, RefusalsAndAFailedPosting)
{
    MsgCapture msgs;
    Tt_buy_dd s;
    s.show();
    // btn11 with no goods picked is refused.
    click(s, "btn11");
    EXPECT_EQ(msgs.last().text, QStringLiteral("请重新选择商品信息！"));
    QTest::keyClick(child<QLineEdit>(s, "cxtxtdt4"), Qt::Key_F8);  // no lines: nothing
    // F8 with no lines raises nothing, so the count stays at the single refusal.
    EXPECT_EQ(msgs.count(), 1);
    addLine(s, goodsA, QStringLiteral("3"), QStringLiteral("8"));

    // btn8 is the posting button; with no partner typed it refuses and moves focus to the partner
    // box.
    click(s, "btn8");
    EXPECT_EQ(msgs.last().text, QStringLiteral("请选择有效【供货单位】"));
    EXPECT_EQ(s.focusWidget(), child<QLineEdit>(s, "cxtxtdt1"));
    setText(s, "cxtxtdt1", QStringLiteral("华南陶瓷厂"));
    setText(s, "cxtxtdt3", QStringLiteral("李四"));  // left the shop since it was picked
    click(s, "btn8");
    EXPECT_EQ(msgs.last().text, QStringLiteral("请选择有效【经办人】"));
    EXPECT_EQ(s.focusWidget(), child<QLineEdit>(s, "cxtxtdt3"));

    setText(s, "cxtxtdt3", QStringLiteral("张三"));
    // The temporary trigger aborts every header insert, so the posting fails inside its
    // transaction.
    db().exec(QStringLiteral("create temp trigger no_header before insert on t_bill_header begin select raise(abort, '磁盘已满'); end"));
    click(s, "btn8");
    // The failure text begins with 订单生成失败 and a newline, followed by the error.
    EXPECT_TRUE(msgs.last().text.startsWith(QStringLiteral("订单生成失败\n"))) << msgs.last().text.toStdString();
    EXPECT_EQ(child<Grid>(s, "cxgrd1")->rowCount(), 1);
    db().exec(QStringLiteral("drop trigger temp.no_header"));
    // After the trigger is dropped no detail rows remain, so the failed posting left nothing
    // behind.
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_bill_detail")), 0);

    setText(s, "cxtxtdt1", QString());
    // btn15 is enabled by hand so that its click reaches the handler, which refuses without a
    // partner.
    child<QPushButton>(s, "btn15")->setEnabled(true);
    click(s, "btn15");
    EXPECT_EQ(msgs.last().text, QStringLiteral("请选择输入供货单位"));

    // The Yes answer is queued for the next question, the void confirmation asked by btn7, after
    // which t_buy_dd is empty.
    msgs.answer(QMessageBox::Yes);
    click(s, "btn7");
    EXPECT_EQ(msgs.last().text, QStringLiteral("确定作废本次采购订单吗？"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_buy_dd")), 0);
}

// Enter in the filled handler box goes to 摘要, from 摘要 to the code box; the employee
// picker's choice moves the focus to 摘要 as well.
TEST_F(OrderScreensTest, EnterWalksTheHeader)
{
    // Answers the employee picker with 张三 and checks that the handler box opens it in mode 15.
    ScopedNamePicker employees(QStringLiteral("Tt_user_info"), [](int mode, QWidget*) -> std::optional<QString> {
        EXPECT_EQ(mode, 15);
        return QStringLiteral("张三");
    });
    Tt_buy_dd s;
    s.show();
    auto* handler = child<QLineEdit>(s, "cxtxtdt3");
    handler->setFocus();
    QTest::keyClick(handler, Qt::Key_Return);  // empty: the picker
    EXPECT_EQ(handler->text(), QStringLiteral("张三"));
    // The picker's choice fills the handler box and moves focus to cxtxtdt2.
    EXPECT_EQ(s.focusWidget(), child<QLineEdit>(s, "cxtxtdt2"));
    handler->setFocus();
    // With the handler box already filled, Enter moves straight on to cxtxtdt2.
    QTest::keyClick(handler, Qt::Key_Return);
    EXPECT_EQ(s.focusWidget(), child<QLineEdit>(s, "cxtxtdt2"));
    // Enter in cxtxtdt2 moves focus on to the code box cxtxtdt4.
    QTest::keyClick(child<QLineEdit>(s, "cxtxtdt2"), Qt::Key_Return);
    EXPECT_EQ(s.focusWidget(), child<QLineEdit>(s, "cxtxtdt4"));
}
