// The document entry screen as the purchase receipt configures it: lines added and edited,
// the money boxes, refusals, the posting with its wait texts and the slip printed after the
// commit, config.ini keys, and the keyboard.
#include "core/data/apppaths.h"
#include "core/data/inifile.h"
#include "core/shell/session.h"
#include "core/util/scopedhook.h"
#include "support/books.h"
#include "support/fixtures.h"
#include "support/trading.h"
#include "support/widgets.h"
#include "ui/documents/document_configs.h"
#include "ui/documents/f_xg.h"
#include "ui/kit/datebox.h"
#include "ui/kit/grid.h"
#include "ui/kit/msg.h"
#include "ui/kit/opener.h"
#include "ui/kit/report_print.h"
#include "ui/kit/screens.h"
#include "ui/kit/waitwindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QApplication>
#include <QTest>

using namespace syt;
using namespace syt::test;
using namespace syt::ui;

namespace {

// The receipt with the goods picker replaced: btn4 picks the goods set beforehand.
class Receipt : public DocumentScreen {
public:
    Receipt() : DocumentScreen(BuyRkConfig()) {}
    int nextGoods = 0;
    int searches = 0;

protected:
    void findGoods() override
    {
        ++searches;
        if (nextGoods)
            pickGoods(nextGoods, QStringLiteral("正在入库商品：[%1]...").arg(nextGoods), QStringLiteral("1"));
    }
};

class DocumentScreenTest : public ShopTest {
protected:
    void SetUp() override
    {
        ShopTest::SetUp();
        AddWarehouse(db(), QStringLiteral("一号仓"));
        AddWarehouse(db(), QStringLiteral("二号仓"));
        GoodsSpec a;
        a.company = QStringLiteral("抛光砖");
        goodsA = AddGoods(db(), a);
        GoodsSpec b;
        b.company = QStringLiteral("釉面砖");
        goodsB = AddGoods(db(), b);
        AddPartner(db(), QStringLiteral("华南陶瓷厂"));
        AddEmployee(db(), QStringLiteral("张三"));
        Session::current().userid = 1;
        Session::current().name = QStringLiteral("系统管理员");
        QDir().mkpath(shop->file(QStringLiteral("prints")));
        QFile::copy(QStringLiteral(SYT_SOURCE_DIR "/resources/prints/购进入库.frf"), shop->file(QStringLiteral("prints/购进入库.frf")));
    }

    // Picks the goods, types quantity and price, adds the line.
    void addLine(Receipt& r, int goodsid, const QString& qty, const QString& price)
    {
        r.nextGoods = goodsid;
        click(r, "btn4");
        setText(r, "cxclcdt1", qty);
        setText(r, "cxclcdt2", price);
        click(r, "btn11");
    }
    void header(Receipt& r)
    {
        setText(r, "cxtxtdt1", QStringLiteral("华南陶瓷厂"));
        setText(r, "cxtxtdt3", QStringLiteral("张三"));
        child<QComboBox>(r, "cbb1")->setEditText(QStringLiteral("一号仓"));
    }
    int count(const QString& sql) { return db().scalar(sql).toInt(); }

    int goodsA = 0;
    int goodsB = 0;
};

}  // namespace

// A supplier's delivery into two warehouses with a discount and part payment from a new
// account; the slip prints after the commit and shows the header's figures.
TEST_F(DocumentScreenTest, ReceiveIntoTwoWarehousesWithDiscountAndPartPayment)
{
    AddAccount(db(), QStringLiteral("建设银行"));
    ScopedNamePicker accountPicker(QStringLiteral("Tt_yh_detail"), [](int mode, QWidget*) -> std::optional<QString> {
        EXPECT_EQ(mode, 2);
        return QStringLiteral("建设银行");
    });
    const QString pdf = shop->file(QStringLiteral("slip.pdf"));
    ScopedHook printer(&SetPrintDialogHook, PrintDialogHook([&](QPrinter& p) {
                           p.setOutputFileName(pdf);
                           return true;
                       }));
    MsgCapture msgs;
    Receipt r;
    r.show();
    header(r);
    addLine(r, goodsA, QStringLiteral("10"), QStringLiteral("50"));
    EXPECT_EQ(text(r, "cxclcdt3"), QStringLiteral("500.00"));
    child<QComboBox>(r, "cbb1")->setEditText(QStringLiteral("二号仓"));
    addLine(r, goodsB, QStringLiteral("20"), QStringLiteral("25"));
    auto* grid = child<Grid>(r, "cxgrd1");
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->rows()->value(0, QStringLiteral("store")).toString(), QStringLiteral("一号仓"));
    EXPECT_EQ(grid->rows()->value(1, QStringLiteral("store")).toString(), QStringLiteral("二号仓"));
    EXPECT_EQ(text(r, "cxclcdt3"), QStringLiteral("1000.00"));

    QTest::keyClicks(child<QLineEdit>(r, "cxclcdt4"), QStringLiteral("50"));
    EXPECT_EQ(text(r, "cxclcdt3"), QStringLiteral("950.00"));
    setText(r, "cxclcdt3", QStringLiteral("600"));
    click(r, "btn13");
    EXPECT_EQ(text(r, "cxtxtdt5"), QStringLiteral("建设银行"));
    setText(r, "cxtxtdt2", QStringLiteral("首批到货"));
    child<QCheckBox>(r, "cxchckbx1")->click();
    EXPECT_TRUE(Config().ReadBool(QStringLiteral("PRINTS"), QStringLiteral("BUGPRINTS"), false));

    const qsizetype waitsBefore = TFrmWait::history().size();
    QTest::keyClick(child<QLineEdit>(r, "cxtxtdt4"), Qt::Key_F8);
    EXPECT_EQ(msgs.count(), 0) << msgs.texts().join(u'|').toStdString();  // no success message
    EXPECT_EQ(r.lastPosted(), 1);
    EXPECT_EQ(grid->rowCount(), 0);
    EXPECT_EQ(text(r, "cxtxtdt1"), QStringLiteral("华南陶瓷厂"));  // the header keeps its values
    EXPECT_EQ(text(r, "cxclcdt3"), QStringLiteral("600"));
    const QStringList waits = TFrmWait::history().mid(waitsBefore);
    EXPECT_TRUE(waits.contains(QStringLiteral("正在处理入库商品：抛光砖，请稍候..."))) << waits.join(u'|').toStdString();
    EXPECT_TRUE(waits.contains(QStringLiteral("正在处理入库商品：釉面砖，请稍候...")));

    EXPECT_DOUBLE_EQ(StoreRow(db(), QStringLiteral("一号仓"), goodsA).total, 10);
    EXPECT_DOUBLE_EQ(StoreRow(db(), QStringLiteral("二号仓"), goodsB).total, 20);
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("select yfwjs from t_company_info")).toDouble(), 350);
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("select amount from t_yh_detail where yhname='建设银行'")).toDouble(), -600);
    EXPECT_TRUE(BooksBalance(db()));

    const QString slip = PdfText(pdf);
    for (const char* want : {"购进入库单", "单号：1", "华南陶瓷厂", "经办人：张三", "一号仓、二号仓", "摘要：首批到货",
                             "结算金额：600.00", "优惠金额：50.00", "未结金额：350.00", "制单：系统管理员", "壹仟元整"})
        EXPECT_TRUE(slip.contains(QString::fromUtf8(want))) << want << "\n" << slip.toStdString();
}

// Refusals show their text and focus their box; a failed posting keeps the lines; a slip
// that cannot print is reported after the commit and the document stands.
TEST_F(DocumentScreenTest, RefusalsFailuresAndAFailedSlip)
{
    MsgCapture msgs;
    Receipt r;
    r.show();
    addLine(r, goodsA, QStringLiteral("2"), QStringLiteral("9.5"));

    click(r, "btn8");
    EXPECT_EQ(msgs.last().text, QStringLiteral("请选择有效【供货单位】"));
    EXPECT_EQ(r.focusWidget(), child<QLineEdit>(r, "cxtxtdt1"));
    header(r);
    setText(r, "cxclcdt3", QStringLiteral("19.01"));
    click(r, "btn8");
    EXPECT_EQ(msgs.last().text, QStringLiteral("结算金额大于入库金额,请重新收入"));
    EXPECT_EQ(r.focusWidget(), child<QLineEdit>(r, "cxclcdt3"));

    setText(r, "cxclcdt3", QStringLiteral("19"));
    db().exec(QStringLiteral("create temp trigger no_header before insert on t_bill_header begin select raise(abort, '磁盘已满'); end"));
    click(r, "btn8");
    EXPECT_EQ(msgs.last().text, QStringLiteral("入库失败\n数据库拒绝了不合规则的数据"));
    EXPECT_EQ(child<Grid>(r, "cxgrd1")->rowCount(), 1);
    db().exec(QStringLiteral("drop trigger temp.no_header"));

    child<QCheckBox>(r, "cxchckbx1")->click();
    QFile broken(shop->file(QStringLiteral("prints/购进入库.frf")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    broken.write("not a template");
    broken.close();
    msgs.clear();
    click(r, "btn8");
    EXPECT_EQ(r.lastPosted(), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_bill_header")), 1);
    EXPECT_EQ(msgs.count(), 1);  // the slip's failure, after the commit
    EXPECT_EQ(child<Grid>(r, "cxgrd1")->rowCount(), 0);
    EXPECT_TRUE(BooksBalance(db()));
}

// The money boxes take no minus; a 结算金额 that the discount drove below 0 is refused and
// focused, and nothing is posted.
TEST_F(DocumentScreenTest, NoNegativeMoneyIsPosted)
{
    MsgCapture msgs;
    Receipt r;
    r.show();
    addLine(r, goodsA, QStringLiteral("2"), QStringLiteral("9.5"));
    header(r);
    auto* discount = child<QLineEdit>(r, "cxclcdt4");
    discount->clear();
    QTest::keyClicks(discount, QStringLiteral("-30"));
    EXPECT_EQ(text(r, "cxclcdt4"), QStringLiteral("30"));
    EXPECT_EQ(text(r, "cxclcdt3"), QStringLiteral("-11.00"));
    click(r, "btn8");
    EXPECT_EQ(msgs.last().text, QStringLiteral("结算金额不能小于0，请重新输入"));
    EXPECT_EQ(r.focusWidget(), child<QLineEdit>(r, "cxclcdt3"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_bill_header")), 0);
    EXPECT_EQ(child<Grid>(r, "cxgrd1")->rowCount(), 1);

    // Typed figures that are none never reach a line.
    for (const char* bad : {"nan", "1e308", "1,5"}) {
        auto* quantity = child<QLineEdit>(r, "cxclcdt1");
        quantity->clear();
        QTest::keyClicks(quantity, QString::fromUtf8(bad));
        EXPECT_NE(text(r, "cxclcdt1"), QString::fromUtf8(bad));
    }
    // A quantity times price beyond the books' range is refused before anything is stored.
    addLine(r, goodsB, QStringLiteral("1000000"), QStringLiteral("10000000"));
    EXPECT_EQ(msgs.last().text, QStringLiteral("金额超出有效范围，请检查数量和单价"));
    EXPECT_EQ(child<Grid>(r, "cxgrd1")->rowCount(), 1);
}

// Adding lines: the rules of the quantity and price boxes, the refusals, delete and void.
TEST_F(DocumentScreenTest, AddingDeletingAndVoidingLines)
{
    MsgCapture msgs;
    Receipt r;
    r.show();
    click(r, "btn11");
    EXPECT_EQ(msgs.last().text, QStringLiteral("请重新选择商品信息！"));

    // No warehouse chosen: the line carries an empty store.
    addLine(r, goodsA, QStringLiteral("0"), QString());
    addLine(r, goodsA, QStringLiteral("0.0"), QStringLiteral("3"));
    addLine(r, goodsB, QString(), QStringLiteral("2.5"));
    auto* grid = child<Grid>(r, "cxgrd1");
    ASSERT_EQ(grid->rowCount(), 3);
    EXPECT_DOUBLE_EQ(grid->rows()->value(0, QStringLiteral("total")).toDouble(), 1);
    EXPECT_DOUBLE_EQ(grid->rows()->value(0, QStringLiteral("price")).toDouble(), 0);
    EXPECT_DOUBLE_EQ(grid->rows()->value(1, QStringLiteral("total")).toDouble(), 0);
    EXPECT_EQ(grid->rows()->value(0, QStringLiteral("store")).toString(), QString());
    EXPECT_EQ(text(r, "cxclcdt3"), QStringLiteral("2.50"));
    EXPECT_FALSE(child<QLabel>(r, "lbl1")->isVisible());
    EXPECT_FALSE(r.pickedGoods());

    // The goods vanished between the pick and the add.
    r.nextGoods = goodsB;
    click(r, "btn4");
    db().exec(QStringLiteral("delete from t_goods_info where goodsid=:g"), {{QStringLiteral(":g"), goodsB}});
    click(r, "btn11");
    EXPECT_EQ(msgs.last().text, QStringLiteral("请检查商品信息后重新录入！"));
    EXPECT_EQ(grid->rowCount(), 3);

    grid->setCurrentRowIndex(2);
    msgs.answer(QMessageBox::No);
    click(r, "btn6");
    EXPECT_EQ(msgs.last().text, QStringLiteral("确定删除釉面砖吗？"));
    EXPECT_EQ(msgs.last().caption, QStringLiteral("小提示"));
    EXPECT_EQ(grid->rowCount(), 3);
    msgs.answer(QMessageBox::Yes);
    click(r, "btn6");
    EXPECT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(text(r, "cxclcdt3"), QStringLiteral("0.00"));
    msgs.answer(QMessageBox::Yes);
    click(r, "btn7");
    EXPECT_EQ(msgs.last().text, QStringLiteral("确定作废本次入库单据吗？"));
    EXPECT_EQ(grid->rowCount(), 0);
    EXPECT_EQ(text(r, "cxclcdt3"), QStringLiteral("0"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_buy_rk")), 0);
}

// Lines left unposted reappear with their total; the print switch and the search mode are
// kept in config.ini, read only when it exists.
TEST_F(DocumentScreenTest, UnpostedLinesAndSettingsSurviveReopening)
{
    {
        Receipt r;
        r.show();
        EXPECT_FALSE(child<QCheckBox>(r, "cxchckbx1")->isChecked());
        EXPECT_EQ(child<QComboBox>(r, "cbb3")->currentIndex(), -1);
        EXPECT_EQ(child<DateBox>(r, "cxdtdt1")->dateOrNull(), QDate::currentDate());
        addLine(r, goodsA, QStringLiteral("4"), QStringLiteral("12.5"));
        setText(r, "cxtxtdt4", QStringLiteral("abc"));
        child<QComboBox>(r, "cbb3")->setCurrentIndex(1);
        EXPECT_TRUE(text(r, "cxtxtdt4").isEmpty());
        EXPECT_EQ(Config().ReadString(QStringLiteral("BUYRK"), QStringLiteral("CHAXUN")), QStringLiteral("按[拼音码]模糊查询"));
        EXPECT_FALSE(Config().ValueExists(QStringLiteral("PRINTS"), QStringLiteral("BUGPRINTS")));
    }
    Receipt again;
    again.show();
    EXPECT_EQ(child<Grid>(again, "cxgrd1")->rowCount(), 1);
    EXPECT_EQ(text(again, "cxclcdt3"), QStringLiteral("50.00"));
    EXPECT_EQ(text(again, "cbb3"), QStringLiteral("按[拼音码]模糊查询"));
    EXPECT_TRUE(child<QCheckBox>(again, "cxchckbx1")->isChecked());  // default true once config.ini exists
}

// The goods-id search takes digits only, chosen in the box or restored from config.ini.
TEST_F(DocumentScreenTest, TheGoodsIdSearchTakesDigitsOnlyAlsoWhenRestored)
{
    auto typed = [](QWidget& screen, const QString& keys) {
        auto* code = child<QLineEdit>(screen, "cxtxtdt4");
        code->clear();
        code->setFocus();
        QTest::keyClicks(code, keys);
        return code->text();
    };
    {
        Receipt r;
        r.show();
        EXPECT_EQ(typed(r, QStringLiteral("ab12")), QStringLiteral("ab12"));
        child<QComboBox>(r, "cbb3")->setCurrentIndex(4);
        EXPECT_EQ(typed(r, QStringLiteral("ab12")), QStringLiteral("12"));
        child<QComboBox>(r, "cbb3")->setCurrentIndex(1);
        EXPECT_EQ(typed(r, QStringLiteral("ab12")), QStringLiteral("ab12"));
    }
    Config().WriteString(QStringLiteral("BUYRK"), QStringLiteral("CHAXUN"), QStringLiteral("按[代号]精确查询"));
    Receipt again;
    again.show();
    EXPECT_EQ(child<QComboBox>(again, "cbb3")->currentIndex(), 4);
    EXPECT_EQ(typed(again, QStringLiteral("x7y8")), QStringLiteral("78"));
}

// Picker boxes take Backspace only; Enter opens the picker when empty and moves on when
// filled; Enter in the code box searches; F9 opens the line editor.
TEST_F(DocumentScreenTest, Keyboard)
{
    MsgCapture msgs;
    OpenCapture opened;
    Receipt r;
    r.show();
    auto* partner = child<QLineEdit>(r, "cxtxtdt1");
    partner->setFocus();
    QTest::keyClicks(partner, QStringLiteral("abc"));
    EXPECT_TRUE(partner->text().isEmpty());
    QTest::keyClick(partner, Qt::Key_Return);
    EXPECT_EQ(opened.opened(), QStringList{QStringLiteral("Tt_company_info")});
    partner->setText(QStringLiteral("华南陶瓷厂"));
    QTest::keyClick(partner, Qt::Key_Backspace);
    EXPECT_EQ(partner->text(), QStringLiteral("华南陶瓷"));
    QTest::keyClick(partner, Qt::Key_Return);
    EXPECT_EQ(r.focusWidget(), child<QLineEdit>(r, "cxtxtdt3"));

    auto* code = child<QLineEdit>(r, "cxtxtdt4");
    code->setFocus();
    QTest::keyClick(code, Qt::Key_Return);
    EXPECT_EQ(r.searches, 1);
    auto* qty = child<QLineEdit>(r, "cxclcdt1");
    qty->setFocus();
    QTest::keyClick(qty, Qt::Key_Return);
    EXPECT_EQ(r.focusWidget(), child<QLineEdit>(r, "cxclcdt2"));

    // History needs a partner.
    partner->clear();
    child<QPushButton>(r, "btn14")->setEnabled(true);
    r.showUpperHistory();
    EXPECT_EQ(msgs.last().text, QStringLiteral("请选择输入供货单位"));

    addLine(r, goodsA, QStringLiteral("1"), QStringLiteral("1"));
    QTest::keyClick(code, Qt::Key_F9);
    EXPECT_EQ(opened.opened().last(), QStringLiteral("Tt_xg"));
}

// A line typed from the keyboard alone: Enter moves from 单价 to 加入入库单 and presses it.
TEST_F(DocumentScreenTest, EnterOnTheAddButtonAddsTheLine)
{
    MsgCapture msgs;
    Receipt r;
    r.show();
    QApplication::setActiveWindow(&r);
    header(r);
    r.nextGoods = goodsA;
    auto* code = child<QLineEdit>(r, "cxtxtdt4");
    code->setFocus();
    QTest::keyClick(code, Qt::Key_Return);
    auto* qty = child<QLineEdit>(r, "cxclcdt1");
    ASSERT_EQ(r.focusWidget(), qty);
    QTest::keyClicks(qty, QStringLiteral("3"));
    QTest::keyClick(qty, Qt::Key_Return);
    auto* price = child<QLineEdit>(r, "cxclcdt2");
    ASSERT_EQ(r.focusWidget(), price);
    QTest::keyClicks(price, QStringLiteral("12.5"));
    QTest::keyClick(price, Qt::Key_Return);
    auto* add = child<QPushButton>(r, "btn11");
    ASSERT_EQ(r.focusWidget(), add);
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_buy_rk")), 0);
    QTest::keyClick(add, Qt::Key_Return);
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_buy_rk")), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("select amount from t_buy_rk")).toDouble(), 37.5);
    EXPECT_TRUE(msgs.texts().isEmpty()) << msgs.texts().join(u'|').toStdString();
}

// The line editor opened on the focused line: a save rewrites it and the receipt's
// 结算金额 follows; prices show with two decimals.
TEST_F(DocumentScreenTest, LineEditorSavesTheFocusedLine)
{
    MsgCapture msgs;
    Receipt r;
    r.show();
    addLine(r, goodsA, QStringLiteral("1"), QStringLiteral("2.3456789"));
    addLine(r, goodsB, QStringLiteral("1"), QStringLiteral("1"));
    child<Grid>(r, "cxgrd1")->setCurrentRowIndex(0);
    QString shownPrice;
    OpenCapture opened([&](QDialog& d) {
        d.show();
        shownPrice = text(d, "cxclcdt6");
        setText(d, "cxclcdt6", QStringLiteral("12.345678"));
        setText(d, "cxclcdt7", QStringLiteral("3"));
        setText(d, "cxtxtdt10", QStringLiteral("二号仓"));
        click(d, "btn1");
        return int(QDialog::Accepted);
    });
    click(r, "btn5");
    EXPECT_EQ(shownPrice, QStringLiteral("2.35"));
    EXPECT_EQ(msgs.last().text, QStringLiteral("修改成功！"));
    Query q(db(), QStringLiteral("select price, total, amount, store from t_buy_rk order by ID limit 1"));
    q.exec();
    ASSERT_TRUE(q.next());
    EXPECT_DOUBLE_EQ(q.dbl(QStringLiteral("price")), 12.345678);
    EXPECT_DOUBLE_EQ(q.dbl(QStringLiteral("amount")), 37.037034);
    EXPECT_EQ(q.str(QStringLiteral("store")), QStringLiteral("二号仓"));
    EXPECT_EQ(text(r, "cxclcdt3"), QStringLiteral("38.04"));
}
