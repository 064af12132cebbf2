// The retail return screen and the cash-box handover on a real database, driven by their
// keys: goods taken back from a member into a chosen warehouse with the drawer and the
// receipt after the commit, devices that fail after it, the refusals and line keys, the
// switches of config.ini; two handovers with a sale between opening and 结款, and the history
// with its drill-down.
#include "core/data/apppaths.h"
#include "core/data/inifile.h"
#include "core/documents/purchase_receipt.h"
#include "core/pos/cart.h"
#include "core/pos/devicecommands.h"
#include "core/pos/retail_return.h"
#include "core/pos/retail_sale.h"
#include "core/pos/settlement.h"
#include "core/posting/posting.h"
#include "core/posting/worktable.h"
#include "core/shell/session.h"
#include "core/util/clock.h"
#include "core/util/gbk.h"
#include "core/util/numbers.h"
#include "core/util/scopedhook.h"
#include "devices/printer.h"
#include "support/books.h"
#include "support/fixtures.h"
#include "support/trading.h"
#include "support/widgets.h"
#include "pos_screen_fixture.h"
#include "ui/kit/datebox.h"
#include "ui/kit/grid.h"
#include "ui/kit/msg.h"
#include "ui/kit/opener.h"
#include "ui/kit/reportwindow.h"
#include "ui/kit/screens.h"
#include "ui/kit/codetree.h"
#include "ui/masterdata/f_flwh.h"
#include "ui/masterdata/f_goods_info.h"
#include "ui/pos/f_member.h"
#include "ui/pos/f_qxjb.h"
#include "ui/pos/f_qxjb_detail.h"
#include "ui/pos/f_sale_ls_th.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace syt;
using namespace syt::ui;
using syt::test::child;
using syt::test::Front;

namespace {

const QString kSale = QStringLiteral("SALE");

class ReturnScreensTest : public test::ShopTest {
protected:
    void SetUp() override
    {
        test::ShopTest::SetUp();
        std::tie(tile, slab) = test::SeedRetailShop(db(), {"一号仓", "二号仓"}, false);
        db().exec(QStringLiteral("update t_goods_info set dpjfqy=1, dpjf=1 where goodsid=:g"), {{QStringLiteral(":g"), tile}});
        db().exec(QStringLiteral("update t_jbsz set BINGKOU=1, BINGKOUJIEKOU='LPT1', QIANXIANGJIEKOUTWO=1, "
                                 "QIANXIANGJIEKOU='LPT2', BSEQID=1, ZOUZHI='1', DANPIN=1, DANPINBEISHU=1"));
        IniFile config = Config();
        config.WriteString(kSale, QStringLiteral("THJIAGECELUE"), QStringLiteral("零售价"));
    }
    void TearDown() override
    {
        screen.reset();
        test::ShopTest::TearDown();
    }

    // A sale at the till, paid in cash.
    qint64 sell(int goodsid, double quantity, double price, const QString& card = QString())
    {
        pos::AddPickedLine(db(), goodsid, QStringLiteral("一号仓"), FloatToStr(price), FloatToStr(quantity), false);
        pos::RetailSaleEntry e;
        e.card = card;
        e.tender.total = Round2(quantity * price);
        e.tender.discount = 100;
        e.tender.due = e.tender.total;
        e.tender.cash = e.tender.total;
        return pos::PostRetailSale(db(), e).bseqid;
    }

    Tt_sale_ls_th& open()
    {
        screen = std::make_unique<Tt_sale_ls_th>();
        Front(*screen);
        return *screen;
    }
    QLineEdit* box(const char* name) { return child<QLineEdit>(*screen, name); }
    // A code entered and its goods picked in the picker.
    void pickGoods(const QString& code)
    {
        OpenCapture picker([](QDialog& s) {
            Front(s);
            qobject_cast<Tt_goods_info*>(&s)->pick();
            return s.result();
        });
        box("cxtxtdt4")->setFocus();
        box("cxtxtdt4")->setText(code);
        QTest::keyClick(box("cxtxtdt4"), Qt::Key_Return);
    }
    void addLine(const QString& code, const QString& quantity)
    {
        pickGoods(code);
        box("cxclcdt1")->setText(quantity);
        test::click(*screen, "rzbtbtn7");
    }
    int count(const QString& sql) { return db().scalar(sql).toInt(); }
    double value(const QString& sql) { return db().scalar(sql).toDouble(); }

    std::shared_ptr<devices::RecordingTransports> transports = std::make_shared<devices::RecordingTransports>();
    ScopedHook<std::shared_ptr<devices::PrinterTransports>> transportHook{&devices::SetPrinterTransports, transports};
    QDateTime clockNow{QDate(2025, 3, 3), QTime(9, 30, 0)};
    ScopedHook<ClockHook> clock{&SetClock, [this] { return clockNow; }};
    std::unique_ptr<Tt_sale_ls_th> screen;
    int tile = 0, slab = 0;
};

}  // namespace

TEST_F(ReturnScreensTest, TwoItemsBackFromAMemberIntoTheChosenWarehouse)
{
    sell(tile, 4, 12.5, QStringLiteral("VIP001"));  // +4 points on the card: 14
    open();
    EXPECT_EQ(screen->windowTitle(), QStringLiteral("POS零售退回单"));
    EXPECT_EQ(box("cxtxtdt3")->text(), QStringLiteral("零售价"));
    EXPECT_EQ(child<DateBox>(*screen, "cxdtdt1")->text(), QStringLiteral("2025-03-03"));
    EXPECT_EQ(child<QComboBox>(*screen, "cbb1")->currentIndex(), 0);
    EXPECT_TRUE(child<QCheckBox>(*screen, "cxchckbx1")->isChecked());
    EXPECT_TRUE(child<QRadioButton>(*screen, "rb1")->isChecked());
    EXPECT_FALSE(child<QRadioButton>(*screen, "rb2")->isChecked());
    {
        MsgCapture msgs;
        OpenCapture none;
        box("cxtxtdt4")->setText(QStringLiteral("6901"));
        QTest::keyClick(box("cxtxtdt4"), Qt::Key_Return);
        EXPECT_EQ(msgs.texts(), QStringList{QStringLiteral("请选择需要存放的仓库,可随时变动存放仓库")});
        EXPECT_TRUE(none.opened().isEmpty());
    }
    box("cbb2")->setText(QStringLiteral("二号仓"));  // as the warehouse picker leaves it
    {
        OpenCapture members([](QDialog& s) {
            Front(s);
            qobject_cast<Tt_member*>(&s)->pick();
            return s.result();
        });
        box("cxtxtdt1")->setFocus();
        QTest::keyClick(box("cxtxtdt1"), Qt::Key_Return);
    }
    EXPECT_EQ(box("cxtxtdt7")->text(), QStringLiteral("VIP001"));
    EXPECT_EQ(box("cxclcdt3")->text(), QStringLiteral("14"));

    pickGoods(QStringLiteral("6901"));
    EXPECT_TRUE(child<QLabel>(*screen, "lbl2")->isVisible());
    EXPECT_EQ(box("cxclcdt2")->text().toDouble(), 12.5);
    EXPECT_EQ(box("cxclcdt1")->text(), QStringLiteral("1"));
    box("cxclcdt1")->setText(QStringLiteral("2"));
    test::click(*screen, "rzbtbtn7");
    EXPECT_FALSE(child<QLabel>(*screen, "lbl2")->isVisible());
    addLine(QStringLiteral("6903"), QStringLiteral("1"));
    EXPECT_EQ(screen->grid()->rowCount(), 2);
    EXPECT_EQ(box("cxtxtdt8")->text(), QStringLiteral("125.00"));
    EXPECT_EQ(box("cxtxtdt9")->text(), QStringLiteral("3.00"));

    MsgCapture msgs;
    QTest::keyClick(box("cxtxtdt4"), Qt::Key_F8);
    const qint64 bseqid = value(QStringLiteral("select bseqid from t_bill_header where ywlx='零售退回'"));
    ASSERT_GT(bseqid, 0);
    EXPECT_EQ(msgs.texts(), QStringList{QStringLiteral("本单已退回成功(单号%1)，请退给顾客现金125.00").arg(bseqid)});
    EXPECT_EQ(value(QStringLiteral("select amount from t_bill_header where ywlx='零售退回'")), -125);
    EXPECT_EQ(db().scalar(QStringLiteral("select card from t_bill_header where ywlx='零售退回'")).toString(), QStringLiteral("VIP001"));
    EXPECT_EQ(value(QStringLiteral("select total from t_store where store='二号仓' and goodsid=") + QString::number(tile)), 2);
    EXPECT_EQ(value(QStringLiteral("select total from t_store where store='二号仓' and goodsid=") + QString::number(slab)), 1);
    EXPECT_EQ(value(QStringLiteral("select jf from t_member where card='VIP001'")), 12);  // 14 - 2
    // The drawer, then the receipt, both after the commit.
    ASSERT_EQ(transports->deliveries.size(), 2);
    EXPECT_EQ(transports->deliveries[0].target, QStringLiteral("LPT2"));
    EXPECT_EQ(transports->deliveries[1].target, QStringLiteral("LPT1"));
    const QString receipt = FromGbk(transports->deliveries[1].bytes);
    EXPECT_TRUE(receipt.contains(QStringLiteral("退货:  -125.0"))) << receipt.toStdString();
    EXPECT_TRUE(receipt.contains(QStringLiteral("会员:    王芳:积分:     12"))) << receipt.toStdString();
    EXPECT_TRUE(receipt.contains(QStringLiteral("单号:%1").arg(bseqid))) << receipt.toStdString();
    // The screen is ready for the next customer; the warehouse stays.
    EXPECT_EQ(screen->grid()->rowCount(), 0);
    EXPECT_EQ(box("cxtxtdt8")->text(), QStringLiteral("0"));
    EXPECT_EQ(box("cxtxtdt1")->text(), QString());
    EXPECT_EQ(box("cxtxtdt7")->text(), QString());
    EXPECT_EQ(box("cxclcdt3")->text(), QStringLiteral("0"));
    EXPECT_EQ(box("cbb2")->text(), QStringLiteral("二号仓"));
    EXPECT_TRUE(test::BooksBalance(db()));
}

// Without a receipt printer or a drawer the grid just empties: the screen says the return is
// posted, with its number and the cash to pay back, in the one box.
TEST_F(ReturnScreensTest, WithoutAPrinterTheReturnSaysItIsPosted)
{
    open();
    child<QCheckBox>(*screen, "cxchckbx1")->setChecked(false);  // 打印票据
    child<QCheckBox>(*screen, "cxchckbx3")->setChecked(false);  // 开钱箱
    box("cbb2")->setText(QStringLiteral("一号仓"));
    addLine(QStringLiteral("6901"), QStringLiteral("2"));
    MsgCapture msgs;
    QTest::keyClick(box("cxtxtdt4"), Qt::Key_F8);
    const qint64 bseqid = value(QStringLiteral("select bseqid from t_bill_header where ywlx='零售退回'"));
    ASSERT_GT(bseqid, 0);
    ASSERT_EQ(msgs.count(), 1);
    EXPECT_EQ(msgs.last().text, QStringLiteral("本单已退回成功(单号%1)，请退给顾客现金25.00").arg(bseqid));
    EXPECT_EQ(msgs.last().icon, QMessageBox::Information);
    EXPECT_TRUE(transports->deliveries.isEmpty());
    EXPECT_EQ(screen->grid()->rowCount(), 0);
}

TEST_F(ReturnScreensTest, DevicesThatFailAfterTheCommitLeaveTheReturnPosted)
{
    ScopedHook<std::shared_ptr<devices::PrinterTransports>> real(&devices::SetPrinterTransports, nullptr);
    test::PortsThatFail(shop->dir());
    open();
    box("cbb2")->setText(QStringLiteral("一号仓"));
    addLine(QStringLiteral("6901"), QStringLiteral("1"));
    MsgCapture msgs;
    QTest::keyClick(box("cxtxtdt4"), Qt::Key_F8);
    ASSERT_EQ(msgs.count(), 1);
    const QString text = msgs.boxes()[0].text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("本单已退回成功(单号"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("钱箱未打开："))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("小票未打印："))) << text.toStdString();
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_bill_header where ywlx='零售退回'")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_sale_ls_th")), 0);
}

// The return posts the lines it shows: a line a second program of this till adds meanwhile
// is refused with the reason and nothing is written; the grid then shows both lines, which
// post at the next F8.
TEST_F(ReturnScreensTest, ALineAddedByAnotherProgramIsRefusedAtPosting)
{
    open();
    box("cbb2")->setText(QStringLiteral("一号仓"));
    addLine(QStringLiteral("6901"), QStringLiteral("1"));
    Db other(QStringLiteral("second-program"));
    other.ConnectDatabase(shop->dbPath());
    other.setWorkstation(db().workstation());
    ASSERT_EQ(pos::AddReturnLine(other, tile, QStringLiteral("一号仓"), QStringLiteral("12.5"), QStringLiteral("1")).status,
              pos::ReturnLineResult::Added);
    MsgCapture msgs;
    QTest::keyClick(box("cxtxtdt4"), Qt::Key_F8);
    ASSERT_EQ(msgs.count(), 1);
    EXPECT_TRUE(msgs.last().text.startsWith(QStringLiteral("单据内容已变动，请核对后重新过账"))) << msgs.last().text.toStdString();
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_bill_header where ywlx='零售退回'")), 0);
    EXPECT_EQ(screen->grid()->rowCount(), 2);
    EXPECT_EQ(box("cxtxtdt8")->text(), QStringLiteral("25.00"));

    QTest::keyClick(box("cxtxtdt4"), Qt::Key_F8);
    ASSERT_EQ(msgs.count(), 2) << msgs.texts().join(u'|').toStdString();
    EXPECT_TRUE(msgs.last().text.startsWith(QStringLiteral("本单已退回成功(单号"))) << msgs.last().text.toStdString();
    EXPECT_EQ(value(QStringLiteral("select amount from t_bill_header where ywlx='零售退回'")), -25);
    other.close();
    EXPECT_TRUE(test::BooksBalance(db()));
}

// A return's proposed price comes from a strategy: without its own, the till's; without
// either, picking asks for one, as the till does, instead of proposing 0.
TEST_F(ReturnScreensTest, TheProposedPriceComesFromTheTillsStrategyOrAsksForOne)
{
    IniFile config = Config();
    config.DeleteKey(kSale, QStringLiteral("THJIAGECELUE"));
    config.WriteString(kSale, QStringLiteral("JIAGECELUE"), QStringLiteral("零售价"));
    open();
    EXPECT_EQ(box("cxtxtdt3")->text(), QStringLiteral("零售价"));
    box("cbb2")->setText(QStringLiteral("一号仓"));
    pickGoods(QStringLiteral("6901"));
    EXPECT_EQ(box("cxclcdt2")->text(), QStringLiteral("12.5"));

    screen.reset();
    config.DeleteKey(kSale, QStringLiteral("JIAGECELUE"));
    open();
    EXPECT_TRUE(box("cxtxtdt3")->text().isEmpty());
    box("cbb2")->setText(QStringLiteral("一号仓"));
    MsgCapture msgs;
    OpenCapture none;
    box("cxtxtdt4")->setFocus();
    box("cxtxtdt4")->setText(QStringLiteral("6901"));
    QTest::keyClick(box("cxtxtdt4"), Qt::Key_Return);
    EXPECT_EQ(msgs.texts(), QStringList{QStringLiteral("请选择准确的销售[价格策略]")});
    EXPECT_TRUE(none.opened().isEmpty());
    EXPECT_EQ(screen->focusWidget(), box("cxtxtdt3"));
}

TEST_F(ReturnScreensTest, RefusalsLineKeysAndSwitches)
{
    open();
    {
        MsgCapture msgs;
        test::click(*screen, "rzbtbtn7");
        EXPECT_EQ(msgs.texts(), QStringList{QStringLiteral("请重新选择商品信息！")});
    }
    box("cbb2")->setText(QStringLiteral("一号仓"));
    // An empty work table: F8 does nothing and says nothing.
    {
        MsgCapture msgs;
        QTest::keyClick(box("cxtxtdt4"), Qt::Key_F8);
        EXPECT_TRUE(msgs.texts().isEmpty());
    }
    addLine(QStringLiteral("6901"), QStringLiteral("0"));  // "0" is 1
    addLine(QStringLiteral("6903"), QString());
    EXPECT_EQ(box("cxtxtdt9")->text(), QStringLiteral("2.00"));
    box("cbb2")->setText(QStringLiteral("三号仓"));
    {
        MsgCapture msgs;
        QTest::keyClick(box("cxtxtdt4"), Qt::Key_F8);
        EXPECT_EQ(msgs.texts(), QStringList{QStringLiteral("请选择有效【退回仓库】")});
        EXPECT_EQ(screen->focusWidget(), box("cbb2"));
    }
    // A goods deleted after its line was added: named, nothing posted.
    db().exec(QStringLiteral("delete from t_goods_info where goodsid=:g"), {{QStringLiteral(":g"), slab}});
    box("cbb2")->setText(QStringLiteral("一号仓"));
    {
        MsgCapture msgs;
        QTest::keyClick(box("cxtxtdt4"), Qt::Key_F8);
        ASSERT_EQ(msgs.count(), 1);
        EXPECT_TRUE(msgs.texts()[0].startsWith(QStringLiteral("第2行的商品"))) << msgs.texts()[0].toStdString();
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_bill_header where ywlx='零售退回'")), 0);
    // F10 on the second line, after a No and a Yes.
    screen->grid()->setCurrentRowIndex(1);
    {
        MsgCapture no({QMessageBox::No});
        QTest::keyClick(box("cxtxtdt4"), Qt::Key_F10);
        EXPECT_EQ(no.last().caption, QStringLiteral("小提示"));
        EXPECT_EQ(no.last().text, QStringLiteral("确定删除品种:仿古砖吗？"));
    }
    EXPECT_EQ(screen->grid()->rowCount(), 2);
    {
        MsgCapture yes({QMessageBox::Yes});
        screen->grid()->setCurrentRowIndex(1);
        QTest::keyClick(box("cxtxtdt4"), Qt::Key_F10);
    }
    EXPECT_EQ(screen->grid()->rowCount(), 1);
    // The lines outlive the screen; the header boxes do not.
    box("cxtxtdt5")->setText(QStringLiteral("张三"));
    screen.reset();
    open();
    EXPECT_EQ(screen->grid()->rowCount(), 1);
    EXPECT_EQ(box("cxtxtdt8")->text(), QStringLiteral("12.50"));
    EXPECT_EQ(box("cbb2")->text(), QString());
    EXPECT_EQ(box("cxtxtdt5")->text(), QString());
    {
        MsgCapture yes({QMessageBox::Yes});
        QTest::keyClick(box("cxtxtdt4"), Qt::Key_F11);
        EXPECT_EQ(yes.last().text, QStringLiteral("确定作废本次零售单据吗？"));
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_sale_ls_th")), 0);
    EXPECT_EQ(box("cxtxtdt8")->text(), QStringLiteral("0"));

    // The switches are written as they change.
    child<QRadioButton>(*screen, "rb2")->click();
    EXPECT_FALSE(Config().ReadBool(kSale, QStringLiteral("THPINTSTHDY1"), true));
    EXPECT_TRUE(Config().ReadBool(kSale, QStringLiteral("THPINTSTHDY2"), false));
    child<QCheckBox>(*screen, "cxchckbx3")->click();
    EXPECT_FALSE(Config().ReadBool(kSale, QStringLiteral("THKAIQIANXIANG"), true));
    child<QComboBox>(*screen, "cbb1")->setCurrentIndex(2);
    EXPECT_EQ(Config().ReadString(kSale, QStringLiteral("THCHAXUN")), QStringLiteral("按[品牌品名]模糊查询"));
    screen.reset();
    open();
    EXPECT_TRUE(child<QRadioButton>(*screen, "rb2")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(*screen, "cxchckbx3")->isChecked());
    EXPECT_EQ(child<QComboBox>(*screen, "cbb1")->currentIndex(), 2);

    // Without config.ini: nothing ticked or chosen, no strategy.
    screen.reset();
    QFile::remove(AppPaths::configIni());
    open();
    EXPECT_FALSE(child<QCheckBox>(*screen, "cxchckbx1")->isChecked());
    EXPECT_FALSE(child<QRadioButton>(*screen, "rb1")->isChecked());
    EXPECT_FALSE(child<QRadioButton>(*screen, "rb2")->isChecked());
    EXPECT_EQ(child<QComboBox>(*screen, "cbb1")->currentIndex(), -1);
    EXPECT_EQ(box("cxtxtdt3")->text(), QString());
}

TEST_F(ReturnScreensTest, TwoHandoversInADayAndTheirHistory)
{
    db().exec(QStringLiteral("update t_jbsz set QIANXIANGYUE=50"));
    sell(tile, 4, 12.5);  // 50 cash
    const auto handOver = [&](const std::function<void(Tt_qxjb&)>& between, const QString& out, const QString& in) {
        Tt_qxjb f;
        Front(f);
        EXPECT_EQ(f.windowTitle(), QStringLiteral("POS钱箱款出入"));
        between(f);
        QLineEdit* outBox = child<QLineEdit>(f, "cxclcdt1");
        QLineEdit* inBox = child<QLineEdit>(f, "cxclcdt2");
        outBox->setFocus();
        outBox->selectAll();
        QTest::keyClicks(outBox, out);
        QTest::keyClick(outBox, Qt::Key_Return);
        EXPECT_EQ(f.focusWidget(), inBox);
        inBox->selectAll();
        QTest::keyClicks(inBox, in);
        MsgCapture msgs;
        QTest::keyClick(inBox, Qt::Key_F2);
        EXPECT_EQ(msgs.texts(), QStringList{QStringLiteral("结算成功")});
        EXPECT_FALSE(f.isVisible());
        clockNow = clockNow.addSecs(60);
    };
    handOver(
        [&](Tt_qxjb& f) {
            EXPECT_EQ(test::text(f, "cxtxtdt1"), QStringLiteral("100.00"));
            EXPECT_EQ(test::text(f, "cxtxtdt2"), QStringLiteral("50.00"));
            EXPECT_EQ(test::text(f, "cxtxtdt3"), QStringLiteral("50.00"));
            EXPECT_EQ(test::text(f, "cxtxtdt7"), QStringLiteral("1"));
            EXPECT_EQ(test::text(f, "cxclcdt1"), QStringLiteral("100.00"));  // all out by default
            EXPECT_EQ(test::text(f, "cxtxtdt13"), QStringLiteral("0.00"));
            sell(slab, 1, 100);  // another till sells while the screen is open
        },
        QStringLiteral("80"), QStringLiteral("10"));
    EXPECT_EQ(value(QStringLiteral("select bcjy from t_qxjb")), 30);
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_bill_header where ywlx='零售出库' and qxjb=0")), 1);
    handOver(
        [&](Tt_qxjb& f) {
            EXPECT_EQ(test::text(f, "cxtxtdt2"), QStringLiteral("30.00"));
            EXPECT_EQ(test::text(f, "cxtxtdt3"), QStringLiteral("100.00"));
            EXPECT_EQ(test::text(f, "cxtxtdt1"), QStringLiteral("130.00"));
        },
        QStringLiteral("130.009"), QStringLiteral("0"));  // the third decimal is not taken
    EXPECT_EQ(value(QStringLiteral("select QIANXIANGYUE from t_jbsz")), 0);

    // The history of today, and the documents of a handover.
    ScreenArgs opened;
    RegisterScreen(QStringLiteral("Tt_store_info"), [&opened](QWidget* p, const ScreenArgs& a) {
        opened = a;
        return std::make_unique<QDialog>(p);
    });
    reports::ReportOpen o;
    o.mode = 1;
    Tt_qxjb_detail history(o, nullptr);
    Front(history);
    ASSERT_EQ(history.grid()->rowCount(), 2);
    history.grid()->setCurrentRowIndex(0);
    const QString fsrq = history.grid()->currentValue(QStringLiteral("fsrq")).toString();
    OpenCapture register_([](QDialog& s) { return s.result(); });
    history.gridDoubleClick();
    EXPECT_EQ(register_.opened(), QStringList{QStringLiteral("QDialog")});
    EXPECT_EQ(opened.mode, 10);
    EXPECT_EQ(opened.key.toString(), fsrq);
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_header where qxfsrq='") + fsrq + QStringLiteral("'")), 1);
}

TEST_F(ReturnScreensTest, TheSalespersonComesFromTheEmployeePicker)
{
    int asked = -1;
    ScopedNamePicker employees(QStringLiteral("Tt_user_info"), [&](int mode, QWidget*) -> std::optional<QString> {
        asked = mode;
        return QStringLiteral("张三");
    });
    open();
    // Enter in the empty box opens the picker; the name goes in and the code box is next,
    // ready for a scan.
    box("cxtxtdt5")->setFocus();
    QTest::keyClick(box("cxtxtdt5"), Qt::Key_Return);
    EXPECT_EQ(asked, int(EmployeePickerMode::SaleLsTh));
    EXPECT_EQ(box("cxtxtdt5")->text(), QStringLiteral("张三"));
    EXPECT_TRUE(box("cxtxtdt4")->hasFocus());
}

// The return keeps a code entered before its warehouse is chosen: it asks for the warehouse, Enter
// in the empty 退回仓库 opens the warehouse picker, and choosing one by Enter goes on with the
// code (the goods picker, then 数量, 单价 and 加入退回单 by Enter). After every picker,
// chosen by Enter, the focus is back in the code box for the next code.
TEST_F(ReturnScreensTest, ACodeWaitsForTheWarehouseAndEveryPickerGivesTheFocusBack)
{
    ScopedNamePicker employees(QStringLiteral("Tt_user_info"), [](int, QWidget*) -> std::optional<QString> {
        return QStringLiteral("张三");
    });
    open();
    // Picks by Enter in the picker's list (a tree for the warehouses) the row holding value.
    const auto byEnter = [](QDialog& s, const QString& field, const QString& value) {
        if (auto* f = qobject_cast<Tt_flwh*>(&s)) {
            Front(s);
            f->editor()->selectNode(value);
            QTest::keyClick(f->editor()->tree(), Qt::Key_Return);
            return s.result();
        }
        return test::ChooseByEnter(s, field, value);
    };
    QStringList opened;
    OpenCapture pickers([&](QDialog& s) {
        const QString cls = QString::fromLatin1(s.metaObject()->className()).section(QStringLiteral("::"), -1);
        opened << cls;
        if (cls == QLatin1String("Tt_flwh"))
            return byEnter(s, QString(), QStringLiteral("二号仓"));
        if (cls == QLatin1String("Tt_member"))
            return byEnter(s, QStringLiteral("card"), QStringLiteral("VIP001"));
        if (cls == QLatin1String("Tt_price_cl"))
            return byEnter(s, QStringLiteral("jgcl"), QStringLiteral("零售价"));
        return byEnter(s, QStringLiteral("tm"), QStringLiteral("6903"));  // the goods picker
    });
    const auto keys = [this](const QString& typed) {
        QTest::keyClicks(screen->focusWidget(), typed);
        QTest::keyClick(screen->focusWidget(), Qt::Key_Return);
    };
    // A code, then Enter in 数量 and 单价 and on 加入退回单.
    const auto returnOne = [&] {
        keys(QStringLiteral("6903"));
        EXPECT_EQ(screen->focusWidget(), box("cxclcdt1"));
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(screen->focusWidget(), Qt::Key_Return);
        EXPECT_EQ(screen->focusWidget(), box("cxtxtdt4"));
    };
    {
        MsgCapture msgs;
        keys(QStringLiteral("6903"));
        EXPECT_EQ(msgs.texts(), QStringList{QStringLiteral("请选择需要存放的仓库,可随时变动存放仓库")});
        EXPECT_EQ(screen->focusWidget(), box("cbb2"));
        EXPECT_TRUE(opened.isEmpty());
        QTest::keyClick(screen->focusWidget(), Qt::Key_Return);
        EXPECT_EQ(opened, (QStringList{QStringLiteral("Tt_flwh"), QStringLiteral("Tt_goods_info")}));
        EXPECT_EQ(box("cbb2")->text(), QStringLiteral("二号仓"));
        EXPECT_EQ(screen->focusWidget(), box("cxclcdt1"));
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(screen->focusWidget(), Qt::Key_Return);
        EXPECT_EQ(msgs.count(), 1);
    }
    EXPECT_EQ(screen->grid()->rowCount(), 1);

    const struct {
        const char* picker;
        std::function<void()> open;
    } cases[] = {
        {"会员", [this] { box("cxtxtdt1")->setFocus(); QTest::keyClick(box("cxtxtdt1"), Qt::Key_Return); }},
        {"销售员", [this] { box("cxtxtdt5")->clear(); box("cxtxtdt5")->setFocus(); QTest::keyClick(box("cxtxtdt5"), Qt::Key_Return); }},
        {"价格策略", [this] { box("cxtxtdt3")->clear(); box("cxtxtdt3")->setFocus(); QTest::keyClick(box("cxtxtdt3"), Qt::Key_Return); }},
        {"退回仓库", [this] { box("cbb2")->clear(); box("cbb2")->setFocus(); QTest::keyClick(box("cbb2"), Qt::Key_Return); }},
    };
    int lines = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picker);
        c.open();
        EXPECT_EQ(screen->focusWidget(), box("cxtxtdt4"));
        returnOne();
        EXPECT_EQ(screen->grid()->rowCount(), ++lines);
    }
    EXPECT_EQ(box("cxtxtdt7")->text(), QStringLiteral("VIP001"));
    EXPECT_EQ(box("cxtxtdt5")->text(), QStringLiteral("张三"));
    EXPECT_EQ(box("cxtxtdt3")->text(), QStringLiteral("零售价"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_sale_ls_th where goodsid=") + QString::number(slab)), 5);
}

// The cashier's keys alone: a scan waits for the warehouse, Enter opens the warehouse picker
// on the first warehouse, Down and Enter choose the next, and the scan is taken up into a
// line of that warehouse. The next time the picker starts on it, and Enter alone takes it.
TEST_F(ReturnScreensTest, TheWarehousePickerByKeysAloneAndTheKeptScanBecomesALine)
{
    open();
    QStringList chosenBy;  // the picker's node when Enter was pressed
    int down = 1;
    OpenCapture pickers([&](QDialog& s) {
        auto* f = qobject_cast<Tt_flwh*>(&s);
        if (!f)
            return test::ChooseByEnter(s, QStringLiteral("tm"), QStringLiteral("6901"));
        Front(s);
        EXPECT_EQ(s.focusWidget(), f->editor()->tree());
        for (int i = 0; i < down; ++i)
            QTest::keyClick(s.focusWidget(), Qt::Key_Down);
        chosenBy << f->editor()->selectedName();
        QTest::keyClick(s.focusWidget(), Qt::Key_Return);
        return s.result();
    });
    const auto enter = [this] { QTest::keyClick(screen->focusWidget(), Qt::Key_Return); };
    MsgCapture msgs;
    for (const char* code : {"6901", "6901"}) {
        SCOPED_TRACE(chosenBy.size());
        QTest::keyClicks(screen->focusWidget(), QString::fromLatin1(code));
        enter();
        EXPECT_EQ(msgs.last().text, QStringLiteral("请选择需要存放的仓库,可随时变动存放仓库"));
        EXPECT_EQ(screen->focusWidget(), box("cbb2"));
        enter();  // the picker, then the goods picker for the kept scan
        EXPECT_EQ(screen->focusWidget(), box("cxclcdt1"));
        for (int i = 0; i < 3; ++i)
            enter();
        EXPECT_EQ(screen->focusWidget(), box("cxtxtdt4"));
        // Ready for the next customer's warehouse.
        box("cbb2")->clear();
        down = 0;
    }
    // 全部 over 二号仓 and 一号仓 (newest first): the first warehouse, then Down.
    EXPECT_EQ(chosenBy, (QStringList{QStringLiteral("一号仓"), QStringLiteral("一号仓")}));
    EXPECT_EQ(msgs.count(), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_sale_ls_th where store='一号仓' and goodsid=") + QString::number(tile)), 2);
    EXPECT_EQ(screen->grid()->rowCount(), 2);
}
