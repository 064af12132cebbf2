// The till on a real database, driven by its keys: scanning and picking, settling with the
// devices after the commit (recording display, transports, voice and clips), devices that
// fail after the commit, hold and recall, the promotion, the settlement's box rules, the
// switches and colours of config.ini, the buttons' rights and the reminder timer.
#include "core/data/failurelog.h"
#include "core/data/apppaths.h"
#include "core/data/inifile.h"
#include "core/documents/purchase_receipt.h"
#include "core/pos/cart.h"
#include "core/pos/devicecommands.h"
#include "core/pos/heldbills.h"
#include "core/pos/possettings.h"
#include "core/pos/receipt.h"
#include "core/posting/worktable.h"
#include "core/shell/session.h"
#include "core/util/clock.h"
#include "core/util/gbk.h"
#include "core/util/numbers.h"
#include "core/util/scopedhook.h"
#include "devices/display.h"
#include "devices/printer.h"
#include "devices/voice.h"
#include "support/books.h"
#include "support/fixtures.h"
#include "support/trading.h"
#include "support/widgets.h"
#include "pos_screen_fixture.h"
#include "ui/kit/datebox.h"
#include "ui/kit/grid.h"
#include "ui/kit/msg.h"
#include "ui/kit/opener.h"
#include "ui/kit/report_print.h"
#include "ui/kit/reportwindow.h"
#include "ui/kit/screens.h"
#include "ui/masterdata/f_store_fb.h"
#include "ui/pos/f_lsjs.h"
#include "ui/pos/f_mecx.h"
#include "ui/pos/f_member.h"
#include "ui/pos/f_sale_gdqd.h"
#include "ui/pos/till.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <cstring>

using namespace syt;
using namespace syt::ui;
using syt::test::child;
using syt::test::Front;

namespace {

const QString kSale = QStringLiteral("SALE");

bool Focused(const QWidget* w)
{
    return w->window()->focusWidget() == w;
}

QByteArray Lamp(pos::DisplayLamp lamp, const char* value)
{
    return pos::DisplayLampCommand(lamp) + pos::DisplayValueCommand(QString::fromLatin1(value));
}

class TillScreenTest : public test::ShopTest {
protected:
    void SetUp() override
    {
        test::ShopTest::SetUp();
        std::tie(tile, boxGoods) = test::SeedRetailShop(db(), {"一号仓"}, true);
        db().exec(QStringLiteral("update t_goods_info set hssl=4, hsdw='片' where goodsid=:g"), {{QStringLiteral(":g"), boxGoods}});
        db().exec(QStringLiteral("update t_jbsz set TIAOMAQIANG=1, BINGKOU=1, BINGKOUJIEKOU='LPT1', "
                                 "QIANXIANGJIEKOUTWO=1, QIANXIANGJIEKOU='LPT2', BSEQID=1, ZOUZHI='1'"));
        IniFile config = Config();
        config.WriteString(kSale, QStringLiteral("JIAGECELUE"), QStringLiteral("零售价"));
        config.WriteBool(kSale, QStringLiteral("YUNYINNV"), true);
    }
    void TearDown() override
    {
        till.reset();
        devices::WaitForReadouts(10000);
        test::ShopTest::TearDown();
    }

    TillScreen& open()
    {
        till = std::make_unique<TillScreen>();
        Front(*till);
        return *till;
    }
    QLineEdit* box(const char* name) { return child<QLineEdit>(*till, name); }
    void key(const char* focusName, int k)
    {
        QWidget* w = till->findChild<QWidget*>(QString::fromUtf8(focusName));
        w->setFocus();
        QTest::keyClick(w, Qt::Key(k));
    }
    void scan(const QString& code)
    {
        QLineEdit* code4 = box("cxtxtdt4");
        code4->setFocus();
        code4->setText(code);
        QTest::keyClick(code4, Qt::Key_Return);
    }
    // Types into a box as the cashier does: the old text selected and replaced.
    static void type(QLineEdit* b, const QString& text)
    {
        b->setFocus();
        b->selectAll();
        if (text.isEmpty())
            QTest::keyClick(b, Qt::Key_Backspace);
        else
            QTest::keyClicks(b, text);
    }
    int count(const QString& sql) { return db().scalar(sql).toInt(); }
    // Columns of the last sale's header, "|"-joined in the general format ("80|20|0|80|0").
    QString lastSale(const QString& columns)
    {
        Query q(db(), QStringLiteral("select %1 from t_bill_header where ywlx='零售出库' order by bseqid desc limit 1").arg(columns));
        q.exec();
        QStringList values;
        if (q.next())
            for (const QString& c : columns.split(u','))
                values << FloatToStr(q.dbl(c.trimmed()));
        return values.join(u'|');
    }

    std::shared_ptr<devices::RecordingDisplayDriver> display = std::make_shared<devices::RecordingDisplayDriver>();
    ScopedHook<std::shared_ptr<devices::DisplayDriver>> displayHook{&devices::SetCustomerDisplay, display};
    std::shared_ptr<devices::RecordingTransports> transports = std::make_shared<devices::RecordingTransports>();
    ScopedHook<std::shared_ptr<devices::PrinterTransports>> transportHook{&devices::SetPrinterTransports, transports};
    std::shared_ptr<devices::RecordingClipPlayer> clips = std::make_shared<devices::RecordingClipPlayer>();
    ScopedHook<std::shared_ptr<devices::ClipPlayer>> clipHook{&devices::SetClipPlayer, clips};
    std::shared_ptr<devices::RecordingMediaPlayer> media = std::make_shared<devices::RecordingMediaPlayer>();
    ScopedHook<std::shared_ptr<devices::MediaPlayer>> mediaHook{&devices::SetMediaPlayer, media};
    QDateTime clockNow{QDate(2025, 3, 3), QTime(9, 30, 0)};
    ScopedHook<ClockHook> clock{&SetClock, [this] { return clockNow; }};
    std::unique_ptr<TillScreen> till;
    int tile = 0, boxGoods = 0;
};

}  // namespace

// The till fits a 1366x768 screen whose desktop keeps 40 pixels for its panel and whose
// window manager adds a title bar, every command in view: it needs at most 690 pixels.
TEST_F(TillScreenTest, ItFitsAScreenOf768LinesWithAPanel)
{
    open();
    EXPECT_LE(till->minimumSizeHint().height(), 690 - 30);
    EXPECT_LE(till->minimumSizeHint().width(), 1366);
}

TEST_F(TillScreenTest, ScanSettleAndTheDevicesAfterTheCommit)
{
    open();
    EXPECT_EQ(till->windowTitle(), QStringLiteral("POS零售出库单"));
    EXPECT_EQ(test::text(*till, "lbl1"), QStringLiteral("您的单位名称-零售出库单"));
    EXPECT_EQ(test::text(*till, "cxtxtdt3"), QStringLiteral("零售价"));
    EXPECT_EQ(child<DateBox>(*till, "cxdtdt1")->text(), QStringLiteral("2025-03-03"));
    EXPECT_EQ(display->sends.mid(0, 2), (QList<QByteArray>{pos::DisplayLampCommand(pos::DisplayLamp::None),
                                                          pos::DisplayValueCommand(QStringLiteral("0.00"))}));
    display->sends.clear();

    scan(QStringLiteral("6901"));
    QTest::keyClick(box("cxtxtdt4"), Qt::Key_Return);  // the code stays: one more piece
    EXPECT_EQ(till->grid()->rowCount(), 2);
    EXPECT_EQ(test::text(*till, "cxtxtdt8"), QStringLiteral("25.00"));
    EXPECT_EQ(test::text(*till, "cxtxtdt9"), QStringLiteral("2.00"));
    EXPECT_EQ(display->sends.mid(0, 2), (QList<QByteArray>{pos::DisplayLampCommand(pos::DisplayLamp::UnitPrice),
                                                          pos::DisplayValueCommand(QStringLiteral("12.5"))}));
    display->sends.clear();

    QStringList seen;
    OpenCapture screens([&](QDialog& s) {
        Front(s);
        auto* settle = qobject_cast<Tt_lsjs*>(&s);
        EXPECT_NE(settle, nullptr);
        if (!settle)
            return int(QDialog::Rejected);
        QLineEdit* cash = child<QLineEdit>(s, "cxclcdt7");
        seen << child<QLineEdit>(s, "cxclcdt1")->text() << cash->text() << child<QLineEdit>(s, "cxclcdt8")->text();
        EXPECT_TRUE(Focused(cash));
        type(cash, QStringLiteral("50"));
        seen << child<QLineEdit>(s, "cxclcdt8")->text();
        QTest::keyClick(cash, Qt::Key_F2);
        return s.result();
    });
    MsgCapture msgs;
    QTest::keyClick(box("cxtxtdt4"), Qt::Key_F8);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("25.00"), QStringLiteral("25.00"), QStringLiteral("0"), QStringLiteral("25.00")}));
    EXPECT_TRUE(msgs.texts().isEmpty()) << msgs.texts().join(u'|').toStdString();

    // Posted, then the drawer, the display's change, the voice and the receipt.
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_bill_header where ywlx='零售出库'")), 1);
    EXPECT_EQ(pos::CartLineCount(db()), 0);
    EXPECT_EQ(test::text(*till, "lbl5"), QStringLiteral("25.00"));
    EXPECT_EQ(test::text(*till, "lbl6"), QStringLiteral("25.00"));
    EXPECT_EQ(test::text(*till, "cxtxtdt8"), QStringLiteral("0"));
    EXPECT_TRUE(Focused(box("cxtxtdt4")));
    ASSERT_EQ(transports->deliveries.size(), 2);
    EXPECT_EQ(transports->deliveries[0].target, QStringLiteral("LPT2"));
    EXPECT_EQ(transports->deliveries[0].bytes, pos::CashDrawerPulse());
    EXPECT_EQ(transports->deliveries[1].target, QStringLiteral("LPT1"));
    QFile out(AppPaths::outputTxt());
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    const QByteArray receipt = out.readAll();
    EXPECT_EQ(transports->deliveries[1].bytes, receipt);
    EXPECT_TRUE(receipt.contains(ToGbk(QStringLiteral("实收:      50:找零:  25.00"))));
    EXPECT_TRUE(receipt.contains(ToGbk(QStringLiteral("操作员:系统管理员 单号:3"))));
    const QList<QByteArray> lamps = display->sends;
    EXPECT_EQ(lamps.mid(0, 2), (QList<QByteArray>{pos::DisplayLampCommand(pos::DisplayLamp::Total), pos::DisplayValueCommand(QStringLiteral("25.00"))}));
    EXPECT_TRUE(lamps.join().contains(Lamp(pos::DisplayLamp::Change, "25.00") + Lamp(pos::DisplayLamp::None, "0.00")));
    ASSERT_TRUE(devices::WaitForReadouts(10000));
    EXPECT_EQ(clips->played().join(u' '), QStringLiteral("sn five shi yuan zhen zn two shi five yuan zhen"));
    EXPECT_TRUE(test::BooksBalance(db()));
}

// One clock: the day the till shows and the entry time its posting stamps come from the one
// hook the fixture sets.
TEST_F(TillScreenTest, TheSaleIsDatedAndStampedByTheOneClock)
{
    open();
    EXPECT_EQ(child<DateBox>(*till, "cxdtdt1")->text(), QStringLiteral("2025-03-03"));
    scan(QStringLiteral("6901"));
    OpenCapture screens([&](QDialog& s) {
        Front(s);
        QLineEdit* cash = child<QLineEdit>(s, "cxclcdt7");
        type(cash, QStringLiteral("20"));
        QTest::keyClick(cash, Qt::Key_F2);
        return s.result();
    });
    MsgCapture msgs;
    QTest::keyClick(box("cxtxtdt4"), Qt::Key_F8);
    const QString header = QStringLiteral(" from t_bill_header where ywlx='零售出库'");
    EXPECT_EQ(db().scalar(QStringLiteral("select fsrq") + header).toString(), QStringLiteral("2025-03-03 00:00:00"));
    EXPECT_EQ(db().scalar(QStringLiteral("select czrq") + header).toString(), QStringLiteral("2025-03-03 09:30:00"));
    EXPECT_EQ(db().scalar(QStringLiteral("select tjyf from t_bill_detail where ywlx='零售出库'")).toString(),
              QStringLiteral("2025-03"));
}

// The devices that fail after the commit are told in one box, the sale stands. A window
// manager may give the keyboard to no window once a box closes (one did after 4 sales in 5):
// the till takes it back itself, the code selected for the next scan.
TEST_F(TillScreenTest, DevicesThatFailAfterTheCommitLeaveTheSalePosted)
{
    ScopedHook<std::shared_ptr<devices::PrinterTransports>> real(&devices::SetPrinterTransports, nullptr);
    test::PortsThatFail(shop->dir());
    open();
    box("cxtxtdt2")->setText(QStringLiteral("老客户"));
    scan(QStringLiteral("6901"));
    OpenCapture screens([](QDialog& s) {
        Front(s);
        test::click(s, "btn1");
        return s.result();
    });
    QStringList boxes;
    ScopedHook<MsgAnswerer> answerer(&SetMsgAnswerer, [&boxes](const MsgBox& b) {
        boxes << b.text;
        QApplication::setActiveWindow(nullptr);  // answered, no window has the keyboard
        return DefaultAnswer(b.buttons);
    });
    QTest::keyClick(box("cxtxtdt4"), Qt::Key_F8);
    ASSERT_EQ(boxes.size(), 1);
    const QString text = boxes[0];
    EXPECT_TRUE(text.startsWith(QStringLiteral("本单已结算成功(单号3)"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("钱箱未打开：[OpenMoneyBox]开钱箱出错！"))) << text.toStdString();
    // A receipt port that is not there is told in Chinese; the system's words go to the log.
    const QString port = shop->dir() + QStringLiteral("no-such-dir/lp0");
    EXPECT_TRUE(text.endsWith(QStringLiteral("小票未打印：找不到小票打印机的端口 ") + port + QStringLiteral("，请在收银设置中选择接口")))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QString::fromLocal8Bit(std::strerror(ENOENT)))) << text.toStdString();
    QFile log(FailureLogPath(shop->dbPath()));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(logged.contains(QStringLiteral("小票未打印"))) << logged.toStdString();
    EXPECT_TRUE(logged.contains(port + QStringLiteral("：") + QString::fromLocal8Bit(std::strerror(ENOENT)))) << logged.toStdString();
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_bill_header where ywlx='零售出库'")), 1);
    EXPECT_EQ(pos::CartLineCount(db()), 0);
    EXPECT_EQ(test::text(*till, "cxtxtdt2"), QString());  // the sale's boxes are cleared all the same
    EXPECT_EQ(test::text(*till, "lbl5"), QStringLiteral("12.50"));
    QCoreApplication::processEvents();  // the activation the till asked for
    EXPECT_EQ(QApplication::activeWindow(), till.get());
    EXPECT_EQ(QApplication::focusWidget(), box("cxtxtdt4"));
    EXPECT_EQ(box("cxtxtdt4")->selectedText(), QStringLiteral("6901"));
}

TEST_F(TillScreenTest, ReceiptsOnThePrinterAndTheDotMatrixSlip)
{
    db().exec(QStringLiteral("update t_jbsz set BINGKOU=0, USBKOU=1, QIANXIANGJIEKOUTWO=0"));
    const QString pdf = shop->file(QStringLiteral("receipt.pdf"));
    devices::SetCurrentTextPrinter({QString(), pdf});
    open();
    scan(QStringLiteral("6901"));
    OpenCapture screens([](QDialog& s) {
        Front(s);
        test::click(s, "btn1");
        return s.result();
    });
    QTest::keyClick(box("cxtxtdt4"), Qt::Key_F8);
    devices::SetCurrentTextPrinter({});
    const QString printed = test::PdfText(pdf);
    EXPECT_TRUE(printed.contains(QStringLiteral("销售日期:"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("抛光砖"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("单号:3"))) << printed.toStdString();

    // 针式票据: the slip through prints/零售出库.frf.
    QDir().mkpath(shop->file(QStringLiteral("prints")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(SYT_SOURCE_DIR "/resources/prints/零售出库.frf"), shop->file(QStringLiteral("prints/零售出库.frf"))));
    child<QRadioButton>(*till, "rb2")->click();
    EXPECT_FALSE(Config().ReadBool(kSale, QStringLiteral("PINTSDY1"), true));
    EXPECT_TRUE(Config().ReadBool(kSale, QStringLiteral("PINTSDY2"), false));
    const QString slip = shop->file(QStringLiteral("slip.pdf"));
    ScopedHook<PrintDialogHook> dialog(&SetPrintDialogHook, [&](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(slip);
        return true;
    });
    scan(QStringLiteral("6901"));
    scan(QStringLiteral("6901"));
    QTest::keyClick(box("cxtxtdt4"), Qt::Key_F8);
    const QString slipText = test::PdfText(slip);
    EXPECT_TRUE(slipText.contains(QStringLiteral("零售单"))) << slipText.toStdString();
    EXPECT_TRUE(slipText.contains(QStringLiteral("单号：4"))) << slipText.toStdString();
    EXPECT_TRUE(slipText.contains(QStringLiteral("25.00"))) << slipText.toStdString();
}

TEST_F(TillScreenTest, PickedGoodsInPiecesOfABox)
{
    db().exec(QStringLiteral("update t_jbsz set TIAOMAQIANG=0"));
    open();
    OpenCapture screens([](QDialog& s) {
        Front(s);
        auto* picker = qobject_cast<Tt_store_fb*>(&s);
        EXPECT_NE(picker, nullptr);
        if (picker)
            picker->pick();
        return s.result();
    });
    scan(QStringLiteral("6903"));
    EXPECT_EQ(screens.opened(), QStringList{QStringLiteral("Tt_store_fb")});
    EXPECT_EQ(test::text(*till, "cxclcdt2"), QStringLiteral("100.00"));
    EXPECT_EQ(test::text(*till, "lbl8"), QStringLiteral("箱"));
    EXPECT_TRUE(child<QLabel>(*till, "lbl4")->text().startsWith(QStringLiteral("正在按\"零售价\"销售仓库[一号仓]的商品：仿古砖")));
    QCheckBox* chk1 = child<QCheckBox>(*till, "chk1");
    EXPECT_TRUE(chk1->isEnabled());
    EXPECT_TRUE(Focused(box("cxclcdt1")));

    QTest::keyClick(box("cxclcdt1"), Qt::Key_F7);
    EXPECT_TRUE(chk1->isChecked());
    EXPECT_EQ(test::text(*till, "cxclcdt2"), QStringLiteral("25.00"));
    EXPECT_EQ(test::text(*till, "lbl8"), QStringLiteral("片"));
    EXPECT_TRUE(Config().ReadBool(kSale, QStringLiteral("HUANSHUAN"), false));
    QTest::keyClicks(box("cxclcdt1"), QStringLiteral("6"));
    QTest::keyClick(box("cxclcdt1"), Qt::Key_Return);  // to 单价
    QTest::keyClick(box("cxclcdt2"), Qt::Key_Return);  // to 加入零售单
    EXPECT_TRUE(Focused(child<QPushButton>(*till, "rzbtbtn7")));
    QTest::keyClick(child<QPushButton>(*till, "rzbtbtn7"), Qt::Key_Return);
    const QVector<pos::CartLine> cart = pos::ReadCart(db());
    ASSERT_EQ(cart.size(), 1);
    EXPECT_TRUE(cart[0].hs);
    EXPECT_EQ(cart[0].unit, QStringLiteral("片"));
    EXPECT_DOUBLE_EQ(cart[0].amount, 150);
    EXPECT_FALSE(chk1->isEnabled());
    EXPECT_FALSE(chk1->isChecked());
    EXPECT_FALSE(Config().ReadBool(kSale, QStringLiteral("HUANSHUAN"), true));
    EXPECT_TRUE(box("cxclcdt1")->text().isEmpty());
    EXPECT_TRUE(Focused(box("cxtxtdt4")));
    EXPECT_TRUE(box("cxtxtdt4")->text().isEmpty());
    // F7 with nothing picked changes nothing; 加入零售单 without a pick is refused.
    QTest::keyClick(box("cxtxtdt4"), Qt::Key_F7);
    EXPECT_FALSE(chk1->isChecked());
    MsgCapture msgs;
    child<QPushButton>(*till, "rzbtbtn7")->click();
    EXPECT_EQ(msgs.texts(), QStringList{QStringLiteral("请重新选择商品信息！")});
}

TEST_F(TillScreenTest, HoldRecallAndTheHeldNotice)
{
    open();
    EXPECT_FALSE(child<QLabel>(*till, "lbl4")->isVisible());
    // A member picked: the boxes a pick fills.
    OpenCapture members([](QDialog& s) {
        Front(s);
        qobject_cast<Tt_member*>(&s)->pick();
        return s.result();
    });
    box("cxtxtdt1")->setFocus();
    QTest::keyClick(box("cxtxtdt1"), Qt::Key_Return);
    scan(QStringLiteral("6901"));
    EXPECT_EQ(test::text(*till, "cxtxtdt7"), QStringLiteral("VIP001"));
    EXPECT_EQ(pos::ReadCart(db())[0].price, 11.88);  // the gold card's 95%
    box("cxtxtdt2")->setText(QStringLiteral("等车"));
    QTest::keyClick(box("cxtxtdt4"), Qt::Key_F2);
    EXPECT_EQ(pos::CartLineCount(db()), 0);
    EXPECT_EQ(pos::HeldLineCount(db()), 1);
    for (const char* b : {"cxtxtdt1", "cxtxtdt7", "cxtxtdt6", "cxtxtdt2"})
        EXPECT_TRUE(test::text(*till, b).isEmpty()) << b;
    EXPECT_EQ(test::text(*till, "cxclcdt3"), QStringLiteral("0"));
    EXPECT_EQ(test::text(*till, "cxtxtdt3"), QStringLiteral("零售价"));

    // Reopened, the till tells of the held line.
    till.reset();
    open();
    EXPECT_TRUE(child<QLabel>(*till, "lbl4")->isVisible());
    EXPECT_EQ(test::text(*till, "lbl4"), QStringLiteral("您有1条挂单商品,请即时销单！"));

    // A walk-in line first, then the held bill behind it after Yes; 取单 closes the window
    // and the cashier is back in the code box.
    scan(QStringLiteral("6903"));
    OpenCapture held([](QDialog& s) {
        Front(s);
        EXPECT_EQ(qobject_cast<Tt_sale_gdqd*>(&s)->list()->rowCount(), 1);
        test::click(s, "RzBitBtn1");
        EXPECT_FALSE(s.isVisible());
        return s.result();
    });
    MsgCapture msgs({QMessageBox::Yes});
    QTest::keyClick(box("cxtxtdt4"), Qt::Key_F3);
    EXPECT_EQ(msgs.texts(), QStringList{QStringLiteral("[零售出库单]中有未销单商品,是否继续取单")});
    EXPECT_EQ(held.opened().size(), 1);
    EXPECT_TRUE(Focused(box("cxtxtdt4")));
    EXPECT_EQ(till->grid()->rowCount(), 2);
    EXPECT_EQ(test::text(*till, "cxtxtdt1"), QStringLiteral("王芳"));
    EXPECT_EQ(test::text(*till, "cxtxtdt7"), QStringLiteral("VIP001"));
    EXPECT_EQ(test::text(*till, "cxclcdt3"), QStringLiteral("10"));
    EXPECT_EQ(test::text(*till, "cxtxtdt8"), QStringLiteral("111.88"));
    EXPECT_TRUE(test::text(*till, "cxtxtdt2").isEmpty());  // the memo is not held
}

// Whatever gives the code box its focus back leaves its code selected, so that a scanner's
// next code replaces it instead of running on from it ("69016903", refused).
TEST_F(TillScreenTest, AScanAfterEachActionReplacesTheOldCode)
{
    open();
    QLineEdit* code = box("cxtxtdt4");
    const int second = db().scalar(QStringLiteral("select goodsid from t_goods_info where tm='6903'")).toInt();
    const auto settleIt = [code] {
        OpenCapture settle([](QDialog& s) {
            Front(s);
            QTest::keyClick(child<QLineEdit>(s, "cxclcdt7"), Qt::Key_F2);
            return s.result();
        });
        QTest::keyClick(code, Qt::Key_F8);
    };
    const struct {
        const char* action;
        std::function<void()> run;
        int lines;  // after the scan
    } cases[] = {
        {"挂单 from 摘要",
         [this] {
             box("cxtxtdt2")->setFocus();
             QTest::keyClick(box("cxtxtdt2"), Qt::Key_F2);
         },
         1},
        {"取单",
         [code] {
             OpenCapture held([](QDialog& s) {
                 Front(s);
                 test::click(s, "RzBitBtn1");
                 s.reject();
                 return s.result();
             });
             QTest::keyClick(code, Qt::Key_F3);
         },
         3},
        {"删除",
         [this, code] {
             till->grid()->setCurrentRowIndex(0);
             MsgCapture yes({QMessageBox::Yes});
             QTest::keyClick(code, Qt::Key_F10);
         },
         3},
        {"作废",
         [code] {
             MsgCapture yes({QMessageBox::Yes});
             QTest::keyClick(code, Qt::Key_F11);
         },
         1},
        {"结算", settleIt, 1},
    };
    scan(QStringLiteral("6901"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        code->setText(QStringLiteral("6901"));
        code->deselect();
        c.run();
        ASSERT_TRUE(Focused(code));
        QTest::keyClicks(code, QStringLiteral("6903"));
        QTest::keyClick(code, Qt::Key_Return);
        EXPECT_EQ(code->text(), QStringLiteral("6903"));
        const QVector<pos::CartLine> cart = pos::ReadCart(db());
        ASSERT_EQ(cart.size(), c.lines);
        EXPECT_EQ(cart.last().goodsid, second);
    }
}

// Every picker of the till hands the focus back to the code box as it closes, chosen by
// Enter or opened by the mouse: a scanner's next code, typed wherever the focus now is,
// adds its line.
TEST_F(TillScreenTest, AScanAfterEachPickerAddsItsLine)
{
    ScopedNamePicker employees(QStringLiteral("Tt_user_info"), [](int, QWidget*) -> std::optional<QString> {
        return QStringLiteral("张三");
    });
    open();
    const auto member = [](QDialog& s) { return test::ChooseByEnter(s, QStringLiteral("card"), QStringLiteral("VIP001")); };
    const auto strategy = [](QDialog& s) { return test::ChooseByEnter(s, QStringLiteral("jgcl"), QStringLiteral("零售价")); };
    const auto cancel = [](QDialog& s) {
        Front(s);
        QTest::keyClick(&s, Qt::Key_Escape);
        return s.result();
    };
    const auto enterIn = [this](const char* boxName) {
        return [this, boxName] {
            QLineEdit* b = box(boxName);
            b->setFocus();
            if (!b->text().isEmpty()) {  // Backspace empties a picker box; Enter then opens its picker
                b->selectAll();
                QTest::keyClick(b, Qt::Key_Backspace);
            }
            QTest::keyClick(b, Qt::Key_Return);
        };
    };
    const struct {
        const char* picker;
        OpenerHook answer;  // none: the employee picker, a name picker of another area
        std::function<void()> open;
        const char* filled;  // the box the choice goes to, and its text
        const char* text;
    } cases[] = {
        {"会员 by Enter", member, enterIn("cxtxtdt1"), "cxtxtdt7", "VIP001"},
        {"价格策略 by Enter", strategy, enterIn("cxtxtdt3"), "cxtxtdt3", "零售价"},
        {"销售员 by Enter", nullptr, enterIn("cxtxtdt5"), "cxtxtdt5", "张三"},
        {"选择会员 by the mouse", member, [this] { test::click(*till, "btn2"); }, "cxtxtdt7", "VIP001"},
        {"选择零售策略 by the mouse", strategy, [this] { test::click(*till, "btn3"); }, "cxtxtdt3", "零售价"},
        {"选择会员 left with Esc", cancel, [this] { test::click(*till, "btn2"); }, "cxtxtdt7", "VIP001"},
    };
    int lines = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picker);
        {
            OpenCapture picker(c.answer);
            c.open();
        }
        EXPECT_EQ(box(c.filled)->text(), QString::fromUtf8(c.text));
        QWidget* focus = till->focusWidget();
        ASSERT_TRUE(focus);
        EXPECT_EQ(focus, box("cxtxtdt4"));
        QTest::keyClicks(focus, QStringLiteral("6903"));
        QTest::keyClick(focus, Qt::Key_Return);
        ++lines;
        const QVector<pos::CartLine> cart = pos::ReadCart(db());
        ASSERT_EQ(cart.size(), lines);
        EXPECT_EQ(cart.last().goodsid, boxGoods);
    }
}

// A till whose config has no price strategy yet keeps its first scan: the Part's message,
// Enter in the empty 价格策略 picks one, and the scanned code's line goes in as it is chosen,
// once; the next scan adds the next line. A strategy that no longer exists the same.
TEST_F(TillScreenTest, TheFirstScanOfANewTillWaitsForItsPriceStrategy)
{
    const struct {
        const char* name;
        const char* remembered;  // [SALE] JIAGECELUE; empty: none
        const char* message;
    } cases[] = {
        {"none yet", "", "请选择准确的销售[价格策略]"},
        {"deleted since", "批发价", "不存在[批发价],请选择准确的销售[价格策略]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db().exec(QStringLiteral("delete from t_sale"));
        IniFile config = Config();
        config.DeleteKey(kSale, QStringLiteral("JIAGECELUE"));
        till.reset();
        open();
        EXPECT_TRUE(box("cxtxtdt3")->text().isEmpty());
        box("cxtxtdt3")->setText(QString::fromUtf8(c.remembered));  // as a strategy deleted after the till opened
        QLineEdit* code = box("cxtxtdt4");
        MsgCapture msgs;
        QTest::keyClicks(till->focusWidget(), QStringLiteral("6901"));
        QTest::keyClick(till->focusWidget(), Qt::Key_Return);
        EXPECT_EQ(msgs.texts(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(pos::CartLineCount(db()), 0);
        EXPECT_EQ(till->focusWidget(), box("cxtxtdt3"));
        {
            OpenCapture strategies([](QDialog& s) { return test::ChooseByEnter(s, QStringLiteral("jgcl"), QStringLiteral("零售价")); });
            QTest::keyClick(till->focusWidget(), Qt::Key_Return);  // the empty box opens its picker
            EXPECT_EQ(strategies.opened(), QStringList{QStringLiteral("Tt_price_cl")});
        }
        EXPECT_EQ(box("cxtxtdt3")->text(), QStringLiteral("零售价"));
        EXPECT_EQ(Config().ReadString(kSale, QStringLiteral("JIAGECELUE")), QStringLiteral("零售价"));
        QVector<pos::CartLine> cart = pos::ReadCart(db());
        ASSERT_EQ(cart.size(), 1);
        EXPECT_EQ(cart[0].goodsid, tile);
        EXPECT_DOUBLE_EQ(cart[0].price, 12.5);
        EXPECT_TRUE(Focused(code));
        QTest::keyClicks(till->focusWidget(), QStringLiteral("6903"));
        QTest::keyClick(till->focusWidget(), Qt::Key_Return);
        cart = pos::ReadCart(db());
        ASSERT_EQ(cart.size(), 2);
        EXPECT_EQ(cart[1].goodsid, boxGoods);
        EXPECT_EQ(msgs.count(), 1);
        // Choosing a strategy again later adds nothing of its own.
        {
            OpenCapture strategies([](QDialog& s) { return test::ChooseByEnter(s, QStringLiteral("jgcl"), QStringLiteral("零售价")); });
            test::click(*till, "btn3");
        }
        EXPECT_EQ(pos::CartLineCount(db()), 2);
    }
}

TEST_F(TillScreenTest, LinesEditedDeletedVoidedAndPromoted)
{
    open();
    scan(QStringLiteral("6903"));
    scan(QStringLiteral("6903"));
    scan(QStringLiteral("6901"));
    till->grid()->setCurrentRowIndex(2);
    till->makeGift();
    EXPECT_EQ(pos::ReadCart(db())[2].bz, QStringLiteral("赠品"));
    EXPECT_EQ(test::text(*till, "cxtxtdt8"), QStringLiteral("200.00"));

    // 满额促销: 0 is refused, then 10 off every full 100.
    OpenCapture promo([](QDialog& s) {
        Front(s);
        MsgCapture refused;
        QTest::keyClick(child<QLineEdit>(s, "cxclcdt1"), Qt::Key_F2);
        EXPECT_EQ(refused.texts(), QStringList{QStringLiteral("满额金额必须大于0，请重新输入")});
        EXPECT_TRUE(s.isVisible());
        type(child<QLineEdit>(s, "cxclcdt1"), QStringLiteral("100"));
        QTest::keyClick(child<QLineEdit>(s, "cxclcdt1"), Qt::Key_Return);
        type(child<QLineEdit>(s, "cxclcdt6"), QStringLiteral("10"));
        QTest::keyClick(child<QLineEdit>(s, "cxclcdt6"), Qt::Key_F2);
        return s.result();
    });
    test::click(*till, "rzbtbtn11");
    EXPECT_EQ(test::text(*till, "cxtxtdt8"), QStringLiteral("180.00"));
    EXPECT_EQ(pos::ReadCart(db())[0].bz, QStringLiteral("惠:满100元折10元"));

    // F9: the line editor on the current line; its save shows at once in the till's totals.
    till->grid()->setCurrentRowIndex(1);
    OpenCapture editor([this](QDialog& s) {
        Front(s);
        EXPECT_EQ(child<QLineEdit>(s, "cxclcdt6")->text().toDouble(), 90);
        child<QLineEdit>(s, "cxclcdt7")->setText(QStringLiteral("2"));
        MsgCapture saved;
        test::click(s, "btn1");
        EXPECT_EQ(saved.texts(), QStringList{QStringLiteral("修改成功！")});
        EXPECT_EQ(test::text(*till, "cxtxtdt8"), QStringLiteral("270.00"));
        return int(QDialog::Rejected);
    });
    QTest::keyClick(box("cxtxtdt4"), Qt::Key_F9);
    EXPECT_EQ(editor.opened(), QStringList{QStringLiteral("Tt_xg")});
    EXPECT_DOUBLE_EQ(pos::ReadCart(db())[1].total, 2);
    EXPECT_EQ(test::text(*till, "cxtxtdt8"), QStringLiteral("270.00"));

    // F10 asks first; No keeps the line.
    till->grid()->setCurrentRowIndex(0);
    {
        MsgCapture no({QMessageBox::No});
        QTest::keyClick(box("cxtxtdt4"), Qt::Key_F10);
        EXPECT_EQ(no.boxes()[0].text, QStringLiteral("确定删除品种:仿古砖吗？"));
        EXPECT_EQ(no.boxes()[0].caption, QStringLiteral("小提示"));
    }
    EXPECT_EQ(till->grid()->rowCount(), 3);
    {
        MsgCapture yes({QMessageBox::Yes});
        QTest::keyClick(box("cxtxtdt4"), Qt::Key_F10);
    }
    EXPECT_EQ(till->grid()->rowCount(), 2);
    EXPECT_EQ(test::text(*till, "cxtxtdt8"), QStringLiteral("180.00"));
    {
        MsgCapture yes({QMessageBox::Yes});
        QTest::keyClick(box("cxtxtdt4"), Qt::Key_F11);
        EXPECT_EQ(yes.texts(), QStringList{QStringLiteral("确定作废本次零售单据吗？")});
    }
    EXPECT_EQ(till->grid()->rowCount(), 0);
    EXPECT_EQ(test::text(*till, "cxtxtdt8"), QStringLiteral("0"));
    // F8 on an empty cart opens nothing.
    OpenCapture none;
    QTest::keyClick(box("cxtxtdt4"), Qt::Key_F8);
    EXPECT_TRUE(none.opened().isEmpty());
}

TEST_F(TillScreenTest, SettlementBoxesFollowTheirRules)
{
    open();
    scan(QStringLiteral("6901"));  // 12.50
    OpenCapture screens([this](QDialog& s) {
        Front(s);
        QLineEdit* discount = child<QLineEdit>(s, "cxclcdt2");
        QLineEdit* due = child<QLineEdit>(s, "cxclcdt3");
        QLineEdit* writeOff = child<QLineEdit>(s, "cxclcdt4");
        QLineEdit* stored = child<QLineEdit>(s, "cxclcdt5");
        QLineEdit* bank = child<QLineEdit>(s, "cxclcdt6");
        QLineEdit* cash = child<QLineEdit>(s, "cxclcdt7");
        QLineEdit* change = child<QLineEdit>(s, "cxclcdt8");
        type(discount, QStringLiteral("93"));
        EXPECT_EQ(due->text(), QStringLiteral("11.63"));
        EXPECT_EQ(cash->text(), QStringLiteral("11.63"));
        EXPECT_EQ(change->text(), QStringLiteral("0"));
        type(discount, QStringLiteral("150"));  // followed while typed, 100 when left
        EXPECT_EQ(due->text(), QStringLiteral("18.75"));
        QTest::keyClick(discount, Qt::Key_Return);
        EXPECT_EQ(discount->text(), QStringLiteral("100"));
        EXPECT_EQ(due->text(), QStringLiteral("12.5"));
        EXPECT_TRUE(Focused(cash));
        type(writeOff, QStringLiteral("0.5"));
        EXPECT_EQ(cash->text(), QStringLiteral("12.00"));
        type(cash, QStringLiteral("10"));
        EXPECT_EQ(change->text(), QStringLiteral("-2.00"));
        {
            MsgCapture msgs;
            QTest::keyClick(cash, Qt::Key_F2);
            EXPECT_EQ(msgs.texts(), QStringList{QStringLiteral("应收金额:12.00,实收金额不足，请重新输入！")});
        }
        type(bank, QStringLiteral("-5"));
        type(cash, QStringLiteral("17"));
        {
            MsgCapture msgs;
            QTest::keyClick(cash, Qt::Key_F2);
            EXPECT_EQ(msgs.texts(), QStringList{QStringLiteral("银联卡金额不能小于0，请重新输入")});
            EXPECT_TRUE(Focused(bank));
        }
        type(bank, QStringLiteral("2"));
        type(stored, QStringLiteral("5"));
        EXPECT_EQ(change->text(), QStringLiteral("12.00"));
        {
            MsgCapture msgs;
            QTest::keyClick(cash, Qt::Key_F2);
            EXPECT_EQ(msgs.texts(), QStringList{QStringLiteral("您选择的的是会员充值卡付款,请回到销售窗口选择一个会员")});
            EXPECT_TRUE(Focused(stored));
        }
        EXPECT_EQ(count(QStringLiteral("select count(*) from t_bill_header where ywlx='零售出库'")), 0);
        type(stored, QString());  // empty reads 0
        EXPECT_EQ(stored->text(), QStringLiteral("0"));
        type(cash, QStringLiteral("10"));
        QTest::keyClick(cash, Qt::Key_Return);
        EXPECT_TRUE(Focused(child<QPushButton>(s, "btn1")));
        QTest::keyClick(child<QPushButton>(s, "btn1"), Qt::Key_Return);
        return s.result();
    });
    QTest::keyClick(box("cxtxtdt4"), Qt::Key_F8);
    const QVariantList h = {db().scalar(QStringLiteral("select mlje from t_bill_header where ywlx='零售出库'")),
                            db().scalar(QStringLiteral("select ylje from t_bill_header where ywlx='零售出库'")),
                            db().scalar(QStringLiteral("select xjje from t_bill_header where ywlx='零售出库'"))};
    EXPECT_EQ(h, (QVariantList{0.5, 2.0, 10.0}));
    EXPECT_EQ(test::text(*till, "lbl6"), QStringLiteral("0.00"));
}

// 实收 is the cash still due until the cashier types it: a card or stored-value part lowers
// it, so that a sale paid by card shows, prints, announces and records no change; once typed
// it is the cash handed over. Each sale typed as a cashier does, then F2; the header, the
// receipt's line and the till's 上笔找零 worked out by hand. Carts: 6903 is 100.00, 6901 12.50.
TEST_F(TillScreenTest, ACardPartLowersTheCashStillDue)
{
    open();
    struct Step {
        const char* box;  // cxclcdt2 整单折扣, 4 抹零, 5 充值卡, 6 银联卡, 7 实收
        const char* typed;
    };
    struct Case {
        const char* name;
        std::vector<const char*> scans;
        bool member;
        std::vector<Step> steps;
        const char *cash, *change;  // 实收 and 找零 as shown before F2
        const char* header;   // xjje|ylje|czje|ssje|zlje
        const char* receipt;  // its 实收/找零 line
    };
    const Case cases[] = {
        {"card only", {"6903", "6901"}, false, {{"cxclcdt6", "112.5"}}, "0.00", "0.00",
         "0|112.5|0|0|0", "实收:    0.00:找零:   0.00"},
        {"stored value only", {"6901"}, true, {{"cxclcdt5", "12.5"}}, "0.00", "0.00",
         "0|0|12.5|0|0", "实收:    0.00:找零:   0.00"},
        {"card, then the cash typed", {"6903"}, false, {{"cxclcdt6", "20"}, {"cxclcdt7", "80"}}, "80", "0.00",
         "80|20|0|80|0", "实收:      80:找零:   0.00"},
        {"cash typed, then the card", {"6903"}, false, {{"cxclcdt7", "80"}, {"cxclcdt6", "20"}}, "80", "0.00",
         "80|20|0|80|0", "实收:      80:找零:   0.00"},
        {"card and a note handed over", {"6903"}, false, {{"cxclcdt6", "20"}, {"cxclcdt7", "100"}}, "100", "20.00",
         "80|20|0|100|20", "实收:     100:找零:  20.00"},
        {"card and stored value", {"6903"}, true, {{"cxclcdt5", "30"}, {"cxclcdt6", "50"}}, "20.00", "0.00",
         "20|50|30|20|0", "实收:   20.00:找零:   0.00"},
        {"a discount after a card part", {"6903"}, false, {{"cxclcdt6", "20"}, {"cxclcdt2", "90"}}, "70.00", "0",
         "70|20|0|70|0", "实收:   70.00:找零:      0"},
        {"a write-off after a card part", {"6903"}, false, {{"cxclcdt6", "20"}, {"cxclcdt4", "0.5"}}, "79.50", "0",
         "79.5|20|0|79.5|0", "实收:   79.50:找零:      0"},
        {"12.50 at 93", {"6901"}, false, {{"cxclcdt2", "93"}}, "11.63", "0",
         "11.63|0|0|11.63|0", "实收:   11.63:找零:      0"},
        {"100 with 0.5 written off", {"6903"}, false, {{"cxclcdt4", "0.5"}}, "99.50", "0",
         "99.5|0|0|99.5|0", "实收:   99.50:找零:      0"},
        {"200 for 150", {"6903", "6901", "6901", "6901", "6901"}, false, {{"cxclcdt7", "200"}}, "200", "50.00",
         "150|0|0|200|50", "实收:     200:找零:  50.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* code : c.scans)
            scan(QString::fromLatin1(code));
        if (c.member) {
            box("cxtxtdt1")->setText(QStringLiteral("王芳"));  // as the member picker leaves them
            box("cxtxtdt7")->setText(QStringLiteral("VIP001"));
        }
        const double walletBefore = db().scalar(QStringLiteral("select dzqb from t_member where card='VIP001'")).toDouble();
        display->sends.clear();
        OpenCapture screens([&](QDialog& s) {
            Front(s);
            for (const Step& st : c.steps)
                type(child<QLineEdit>(s, st.box), QString::fromLatin1(st.typed));
            EXPECT_EQ(child<QLineEdit>(s, "cxclcdt7")->text(), QString::fromLatin1(c.cash));
            EXPECT_EQ(child<QLineEdit>(s, "cxclcdt8")->text(), QString::fromLatin1(c.change));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
            return s.result();
        });
        MsgCapture msgs;
        QTest::keyClick(box("cxtxtdt4"), Qt::Key_F8);
        EXPECT_TRUE(msgs.texts().isEmpty()) << msgs.texts().join(u'|').toStdString();
        EXPECT_EQ(lastSale(QStringLiteral("xjje, ylje, czje, ssje, zlje")), QString::fromLatin1(c.header));
        EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("select dzqb from t_member where card='VIP001'")).toDouble(),
                         walletBefore - QString::fromLatin1(c.header).section(u'|', 2, 2).toDouble());  // czje
        QFile out(AppPaths::outputTxt());
        ASSERT_TRUE(out.open(QIODevice::ReadOnly));
        const QByteArray receipt = out.readAll();
        EXPECT_TRUE(receipt.contains(ToGbk(QString::fromUtf8(c.receipt)) + "\r\n")) << FromGbk(receipt).toStdString();
        // What the till, the display and the voice tell the cashier and the customer.
        EXPECT_EQ(test::text(*till, "lbl6"), QString::fromLatin1(c.change));
        EXPECT_TRUE(display->sends.join().contains(Lamp(pos::DisplayLamp::Change, c.change)));
    }
    EXPECT_TRUE(test::BooksBalance(db()));
}

// Goods brought back at the till: picked with 数量 -2, the cart totals -25.00 and is paid back
// in cash; an exchange (+1, -2) the same. A card part or a write-off outside the due is said
// below the boxes as it is typed, refused at F2 in its own name, and 找零 never shows it.
TEST_F(TillScreenTest, AReturnAndAnExchangeArePaidBackInCash)
{
    db().exec(QStringLiteral("update t_jbsz set TIAOMAQIANG=0"));
    open();
    const auto pickLine = [this](const char* quantity) {
        OpenCapture picker([](QDialog& s) {
            Front(s);
            if (auto* p = qobject_cast<Tt_store_fb*>(&s))
                p->pick();
            return s.result();
        });
        scan(QStringLiteral("6901"));
        type(box("cxclcdt1"), QString::fromLatin1(quantity));
        QTest::keyClick(box("cxclcdt1"), Qt::Key_Return);
        QTest::keyClick(box("cxclcdt2"), Qt::Key_Return);
        QTest::keyClick(child<QPushButton>(*till, "rzbtbtn7"), Qt::Key_Return);
    };
    struct Seen {
        QString total, due, cash, change;
    };
    const auto settle = [this](const std::function<void(QDialog&)>& typing) {
        Seen seen;
        OpenCapture screens([&](QDialog& s) {
            Front(s);
            seen = {child<QLineEdit>(s, "cxclcdt1")->text(), child<QLineEdit>(s, "cxclcdt3")->text(),
                    child<QLineEdit>(s, "cxclcdt7")->text(), child<QLineEdit>(s, "cxclcdt8")->text()};
            typing(s);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
            return s.result();
        });
        QTest::keyClick(box("cxtxtdt4"), Qt::Key_F8);
        return seen;
    };

    pickLine("-2");
    EXPECT_EQ(test::text(*till, "cxtxtdt8"), QStringLiteral("-25.00"));
    const Seen back = settle([&](QDialog& s) {
        QLineEdit* writeOff = child<QLineEdit>(s, "cxclcdt4");
        QLineEdit* bank = child<QLineEdit>(s, "cxclcdt6");
        QLineEdit* change = child<QLineEdit>(s, "cxclcdt8");
        QLabel* notice = child<QLabel>(s, "lbl1");
        // A write-off above 0 on a due below it: said, and refused in its own name.
        type(writeOff, QStringLiteral("0.5"));
        EXPECT_TRUE(notice->isVisible());
        EXPECT_EQ(notice->text(), QStringLiteral("手动抹零金额0.50不在0到应收金额-25.00之间，请重新输入"));
        {
            MsgCapture msgs;
            QTest::keyClick(writeOff, Qt::Key_F2);
            EXPECT_EQ(msgs.texts(), QStringList{QStringLiteral("手动抹零金额0.50不在0到应收金额-25.00之间，请重新输入")});
            EXPECT_TRUE(Focused(writeOff));
        }
        type(writeOff, QStringLiteral("0"));
        EXPECT_FALSE(notice->isVisible());
        // No card pays anything back: said as typed; the change stays the cash's.
        type(bank, QStringLiteral("10"));
        EXPECT_EQ(notice->text(), QStringLiteral("本单应收-25.00，是退给顾客的钱，只能退现金：请把银联卡金额改为0"));
        EXPECT_EQ(change->text(), QStringLiteral("0.00"));
        EXPECT_EQ(child<QLineEdit>(s, "cxclcdt7")->text(), QStringLiteral("-25.00"));
        type(bank, QStringLiteral("0"));
        EXPECT_FALSE(notice->isVisible());
        // 实收 is the cash paid back: more or less than due is refused in the refund's own
        // words at F2, and nothing posts; exactly -25 posts.
        QLineEdit* cash = child<QLineEdit>(s, "cxclcdt7");
        const int sales = count(QStringLiteral("select count(*) from t_bill_header where ywlx='零售出库'"));
        const std::pair<const char*, const char*> offDue[] = {
            {"-30", "本单是退款：应退顾客25.00，实收-30.00多退了5.00，请把实收改为-25.00"},
            {"-20", "本单是退款：应退顾客25.00，实收-20.00只退了20.00，还差5.00：请把实收改为-25.00；只退20.00请在手动抹零金额填-5.00"},
        };
        for (const auto& [typed, said] : offDue) {
            type(cash, QString::fromLatin1(typed));
            MsgCapture msgs;
            QTest::keyClick(cash, Qt::Key_F2);
            EXPECT_EQ(msgs.texts(), QStringList{QString::fromUtf8(said)});
            EXPECT_TRUE(Focused(cash));
        }
        EXPECT_EQ(count(QStringLiteral("select count(*) from t_bill_header where ywlx='零售出库'")), sales);
        type(cash, QStringLiteral("-25"));
    });
    EXPECT_EQ(back.total, QStringLiteral("-25.00"));
    EXPECT_EQ(back.due, QStringLiteral("-25.00"));
    EXPECT_EQ(back.cash, QStringLiteral("-25.00"));
    EXPECT_EQ(back.change, QStringLiteral("0"));
    EXPECT_EQ(lastSale(QStringLiteral("amount, xjje, ssje, zlje, mlje, ylje")), QStringLiteral("-25|-25|-25|0|0|0"));
    EXPECT_EQ(test::StoreRow(db(), QStringLiteral("一号仓"), tile).total, 52);
    EXPECT_EQ(test::text(*till, "lbl6"), QStringLiteral("0.00"));

    // An exchange: one more tile sold, two brought back.
    pickLine("1");
    pickLine("-2");
    settle([](QDialog&) {});
    EXPECT_EQ(lastSale(QStringLiteral("amount, xjje, ssje, zlje")), QStringLiteral("-12.5|-12.5|-12.5|0"));
    EXPECT_EQ(test::StoreRow(db(), QStringLiteral("一号仓"), tile).total, 53);

    // A sale: a write-off above the due, and a card above it, said as typed and refused.
    pickLine("1");
    settle([&](QDialog& s) {
        QLineEdit* writeOff = child<QLineEdit>(s, "cxclcdt4");
        QLineEdit* bank = child<QLineEdit>(s, "cxclcdt6");
        QLineEdit* change = child<QLineEdit>(s, "cxclcdt8");
        QLabel* notice = child<QLabel>(s, "lbl1");
        type(writeOff, QStringLiteral("20"));
        EXPECT_EQ(notice->text(), QStringLiteral("手动抹零金额20.00不在0到应收金额12.50之间，请重新输入"));
        EXPECT_EQ(change->text(), QStringLiteral("0"));
        type(writeOff, QStringLiteral("0"));
        type(bank, QStringLiteral("100"));
        EXPECT_EQ(notice->text(), QStringLiteral("银联卡金额100.00超过还应收的12.50，找零只能找现金，请重新输入"));
        EXPECT_EQ(change->text(), QStringLiteral("0.00"));
        {
            MsgCapture msgs;
            QTest::keyClick(bank, Qt::Key_F2);
            EXPECT_EQ(msgs.texts(), QStringList{QStringLiteral("银联卡金额100.00超过还应收的12.50，找零只能找现金，请重新输入")});
            EXPECT_TRUE(Focused(bank));
        }
        type(bank, QStringLiteral("12.5"));
        EXPECT_FALSE(notice->isVisible());
    });
    EXPECT_EQ(lastSale(QStringLiteral("amount, xjje, ylje, zlje")), QStringLiteral("12.5|0|12.5|0"));
    EXPECT_TRUE(test::BooksBalance(db()));
}

// A cart line picked from 全部 before a warehouse was added under it (an earlier release's
// add, which left it there) sells from nowhere: F8 says which line and what to do, shows it,
// and counts no money.
TEST_F(TillScreenTest, ACartLineOfAGroupIsNamedAtF8)
{
    for (const char* store : {"一号仓", "全部"})
        ASSERT_EQ(pos::AddPickedLine(db(), tile, QString::fromUtf8(store), QStringLiteral("12.5"), QStringLiteral("2"), false).status,
                  pos::AddLineResult::Added);
    open();
    MsgCapture msgs;
    OpenCapture screens;
    QTest::keyClick(box("cxtxtdt4"), Qt::Key_F8);
    EXPECT_TRUE(screens.opened().isEmpty());
    EXPECT_EQ(msgs.texts(), QStringList{QStringLiteral("第2行的商品[%1]抛光砖是从【全部】选的，【全部】现在是仓库分类，不能从它销售："
                                                       "请删除这一行，重新扫码或从具体仓库选择")
                                            .arg(tile)});
    EXPECT_EQ(till->grid()->currentRowIndex(), 1);
    EXPECT_TRUE(Focused(box("cxtxtdt4")));
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_bill_header where ywlx='零售出库'")), 0);
}

// The tender boxes take money to the cent: a third decimal cannot be typed nor pasted, and
// the cent typed settles with the books in balance. Cart 12.50, 王芳's wallet 100.
TEST_F(TillScreenTest, TenderBoxesTakeMoneyToTheCent)
{
    open();
    scan(QStringLiteral("6901"));
    box("cxtxtdt1")->setText(QStringLiteral("王芳"));
    box("cxtxtdt7")->setText(QStringLiteral("VIP001"));
    OpenCapture screens([](QDialog& s) {
        Front(s);
        QLineEdit* writeOff = child<QLineEdit>(s, "cxclcdt4");
        QLineEdit* stored = child<QLineEdit>(s, "cxclcdt5");
        QLineEdit* bank = child<QLineEdit>(s, "cxclcdt6");
        QLineEdit* cash = child<QLineEdit>(s, "cxclcdt7");
        const std::pair<QLineEdit*, const char*> typed[] = {
            {bank, "5.005"}, {stored, "3.333"}, {writeOff, "0.001"}};
        for (const auto& [b, t] : typed)
            type(b, QString::fromLatin1(t));
        EXPECT_EQ(bank->text(), QStringLiteral("5.00"));
        EXPECT_EQ(stored->text(), QStringLiteral("3.33"));
        EXPECT_EQ(writeOff->text(), QStringLiteral("0.00"));
        EXPECT_EQ(cash->text(), QStringLiteral("4.17"));
        // Pasted: a figure with a third decimal is refused whole, one to the cent is taken.
        for (const auto& [pasted, kept] : {std::pair{"4.175", "4.17"}, {"5.1", "5.1"}}) {
            QApplication::clipboard()->setText(QString::fromLatin1(pasted));
            cash->setFocus();
            cash->selectAll();
            cash->paste();
            EXPECT_EQ(cash->text(), QString::fromLatin1(kept)) << pasted;
        }
        EXPECT_EQ(child<QLineEdit>(s, "cxclcdt8")->text(), QStringLiteral("0.93"));
        QTest::keyClick(cash, Qt::Key_F2);
        return s.result();
    });
    MsgCapture msgs;
    QTest::keyClick(box("cxtxtdt4"), Qt::Key_F8);
    EXPECT_TRUE(msgs.texts().isEmpty()) << msgs.texts().join(u'|').toStdString();
    EXPECT_EQ(lastSale(QStringLiteral("mlje, ylje, czje, ssje, zlje, xjje")), QStringLiteral("0|5|3.33|5.1|0.93|4.17"));
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("select dzqb from t_member where card='VIP001'")).toDouble(), 96.67);
    EXPECT_TRUE(test::BooksBalance(db()));
}

// A card or stored-value part already typed stays through a change of 整单折扣 while it fits
// the new due, 实收 making up the rest; one that no longer fits becomes 0 and the dialog says
// so, and what was typed comes back once the due holds it again. Cart 12.50, 王芳's card.
TEST_F(TillScreenTest, TypedCardPartsSurviveAChangeOfTheDiscount)
{
    open();
    scan(QStringLiteral("6901"));
    box("cxtxtdt1")->setText(QStringLiteral("王芳"));  // as the member picker leaves them
    box("cxtxtdt7")->setText(QStringLiteral("VIP001"));
    OpenCapture screens([this](QDialog& s) {
        Front(s);
        QLineEdit* discount = child<QLineEdit>(s, "cxclcdt2");
        QLineEdit* due = child<QLineEdit>(s, "cxclcdt3");
        QLineEdit* stored = child<QLineEdit>(s, "cxclcdt5");
        QLineEdit* bank = child<QLineEdit>(s, "cxclcdt6");
        QLineEdit* cash = child<QLineEdit>(s, "cxclcdt7");
        QLineEdit* change = child<QLineEdit>(s, "cxclcdt8");
        QLabel* notice = child<QLabel>(s, "lbl1");
        type(stored, QStringLiteral("3"));
        type(bank, QStringLiteral("5"));
        EXPECT_EQ(cash->text(), QStringLiteral("4.50"));
        EXPECT_EQ(change->text(), QStringLiteral("0.00"));
        const struct {
            const char* discount;
            const char *due, *stored, *bank, *cash;
            const char* notice;  // empty: none shown
        } steps[] = {
            {"80", "10", "3", "5", "2.00", ""},
            {"50", "6.25", "3", "0", "3.25", "应收金额已改为6.25，银联卡金额超出应收，已改为0，请重新输入"},
            {"20", "2.5", "0", "0", "2.5", "应收金额已改为2.5，充值卡、银联卡金额超出应收，已改为0，请重新输入"},
            {"90", "11.25", "3", "5", "3.25", ""},
        };
        for (const auto& st : steps) {
            SCOPED_TRACE(st.discount);
            type(discount, QString::fromLatin1(st.discount));
            EXPECT_EQ(due->text(), QString::fromLatin1(st.due));
            EXPECT_EQ(stored->text(), QString::fromLatin1(st.stored));
            EXPECT_EQ(bank->text(), QString::fromLatin1(st.bank));
            EXPECT_EQ(cash->text(), QString::fromLatin1(st.cash));
            EXPECT_EQ(change->text(), QStringLiteral("0"));
            EXPECT_EQ(notice->isVisible(), *st.notice != 0);
            if (*st.notice) {
                EXPECT_EQ(notice->text(), QString::fromUtf8(st.notice));
            }
        }
        QTest::keyClick(discount, Qt::Key_F2);
        return s.result();
    });
    MsgCapture msgs;
    QTest::keyClick(box("cxtxtdt4"), Qt::Key_F8);
    EXPECT_TRUE(msgs.texts().isEmpty()) << msgs.texts().join(u'|').toStdString();
    Query q(db(), QStringLiteral("select amount, zdzk, ylje, czje, xjje, ssje, zlje from t_bill_header where ywlx='零售出库'"));
    q.exec();
    ASSERT_TRUE(q.next());
    EXPECT_DOUBLE_EQ(q.dbl(QStringLiteral("amount")), 11.25);
    EXPECT_DOUBLE_EQ(q.dbl(QStringLiteral("zdzk")), 90);
    EXPECT_DOUBLE_EQ(q.dbl(QStringLiteral("ylje")), 5);
    EXPECT_DOUBLE_EQ(q.dbl(QStringLiteral("czje")), 3);
    EXPECT_DOUBLE_EQ(q.dbl(QStringLiteral("xjje")), 3.25);
    EXPECT_DOUBLE_EQ(q.dbl(QStringLiteral("zlje")), 0);
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("select dzqb from t_member where card='VIP001'")).toDouble(), 97);
    EXPECT_TRUE(test::BooksBalance(db()));
}

// Change is cash only: a stored-value or card part above what is still due is refused in
// one line naming the box (the one typed last when both hold a part), the focus goes there
// and nothing is posted; the wallet keeps its 100. 王芳's carts at her 95%: 11.88 (6901) and
// 95.00 (6903).
TEST_F(TillScreenTest, ACardPartAboveTheDueIsRefused)
{
    open();
    box("cxtxtdt1")->setText(QStringLiteral("王芳"));
    box("cxtxtdt7")->setText(QStringLiteral("VIP001"));
    struct Step {
        const char* box;  // cxclcdt2 整单折扣, 4 抹零, 5 充值卡, 6 银联卡
        const char* typed;
    };
    const struct {
        const char* scan;
        std::vector<Step> steps;
        const char* refused;
        const char* focused;
    } cases[] = {
        {"6901", {{"cxclcdt5", "12.5"}}, "充值卡金额12.50超过还应收的11.88，找零只能找现金，请重新输入", "cxclcdt5"},
        {"6901", {{"cxclcdt6", "12.5"}}, "银联卡金额12.50超过还应收的11.88，找零只能找现金，请重新输入", "cxclcdt6"},
        {"6903", {{"cxclcdt2", "90"}, {"cxclcdt6", "90"}}, "银联卡金额90.00超过还应收的85.50，找零只能找现金，请重新输入", "cxclcdt6"},
        {"6903", {{"cxclcdt5", "50"}, {"cxclcdt6", "60"}}, "银联卡金额60.00超过还应收的45.00，找零只能找现金，请重新输入", "cxclcdt6"},
        {"6903", {{"cxclcdt6", "60"}, {"cxclcdt5", "50"}}, "充值卡金额50.00超过还应收的35.00，找零只能找现金，请重新输入", "cxclcdt5"},
        {"6903", {{"cxclcdt6", "95"}, {"cxclcdt4", "0.5"}}, "银联卡金额95.00超过还应收的94.50，找零只能找现金，请重新输入", "cxclcdt6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refused);
        pos::VoidCart(db());
        scan(QString::fromLatin1(c.scan));
        MsgCapture msgs;
        OpenCapture screens([&](QDialog& s) {
            Front(s);
            for (const Step& st : c.steps)
                type(child<QLineEdit>(s, st.box), QString::fromLatin1(st.typed));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
            EXPECT_EQ(msgs.texts().join(u'|').toStdString(), c.refused);
            EXPECT_TRUE(s.isVisible());
            EXPECT_TRUE(Focused(child<QLineEdit>(s, c.focused)));
            s.reject();
            return s.result();
        });
        QTest::keyClick(box("cxtxtdt4"), Qt::Key_F8);
        EXPECT_EQ(screens.opened().size(), 1);
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_bill_header where ywlx='零售出库'")), 0);
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("select dzqb from t_member where card='VIP001'")).toDouble(), 100);
    EXPECT_EQ(pos::CartLineCount(db()), 1);
}

// F2 settles straight from 整单折扣 without leaving it: the box's rule ("0" or above 100
// becomes "100") holds all the same. Cart 2 x 12.50: each sale posts 25.00 paid in full.
TEST_F(TillScreenTest, F2FromTheDiscountBoxKeepsItsRule)
{
    open();
    for (const char* typed : {"0", "150"}) {
        SCOPED_TRACE(typed);
        scan(QStringLiteral("6901"));
        scan(QStringLiteral("6901"));
        const int postedBefore = count(QStringLiteral("select count(*) from t_bill_header where ywlx='零售出库'"));
        OpenCapture screens([&, typed](QDialog& s) {
            Front(s);
            QLineEdit* discount = child<QLineEdit>(s, "cxclcdt2");
            type(discount, QString::fromLatin1(typed));
            EXPECT_TRUE(Focused(discount));
            // The first F2 applies the box's rule and shows what it gives; it posts nothing.
            QTest::keyClick(discount, Qt::Key_F2);
            EXPECT_TRUE(s.isVisible());
            EXPECT_EQ(child<QLineEdit>(s, "cxclcdt2")->text(), QStringLiteral("100"));
            EXPECT_EQ(child<QLineEdit>(s, "cxclcdt3")->text(), QStringLiteral("25"));
            EXPECT_EQ(child<QLineEdit>(s, "cxclcdt7")->text(), QStringLiteral("25"));
            EXPECT_EQ(count(QStringLiteral("select count(*) from t_bill_header where ywlx='零售出库'")), postedBefore);
            // The next settles what is shown.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
            return s.result();
        });
        MsgCapture msgs;
        QTest::keyClick(box("cxtxtdt4"), Qt::Key_F8);
        EXPECT_TRUE(msgs.texts().isEmpty()) << msgs.texts().join(u'|').toStdString();
        Query q(db(), QStringLiteral("select amount, zdzk, zkje, xjje, ssje, zlje from t_bill_header where ywlx='零售出库' "
                                     "order by bseqid desc limit 1"));
        q.exec();
        ASSERT_TRUE(q.next());
        EXPECT_DOUBLE_EQ(q.dbl(QStringLiteral("amount")), 25);
        EXPECT_DOUBLE_EQ(q.dbl(QStringLiteral("zdzk")), 100);
        EXPECT_DOUBLE_EQ(q.dbl(QStringLiteral("zkje")), 0);
        EXPECT_DOUBLE_EQ(q.dbl(QStringLiteral("xjje")), 25);
        EXPECT_DOUBLE_EQ(q.dbl(QStringLiteral("ssje")), 25);
        EXPECT_DOUBLE_EQ(q.dbl(QStringLiteral("zlje")), 0);
        EXPECT_EQ(test::text(*till, "lbl5"), QStringLiteral("25"));
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_bill_header where ywlx='零售出库'")), 2);
    EXPECT_TRUE(test::BooksBalance(db()));
}

// The sale posts the cart the settlement totalled: a line a second program of this till
// adds while the dialog is open is refused with the reason, nothing is written, and the
// till shows its cart as it now is; settled again, the whole cart posts.
TEST_F(TillScreenTest, ALineAddedWhileSettlingIsRefused)
{
    open();
    scan(QStringLiteral("6901"));
    Db other(QStringLiteral("second-program"));
    other.ConnectDatabase(shop->dbPath());
    other.setWorkstation(db().workstation());
    QStringList totals;
    MsgCapture msgs;
    {
        OpenCapture screens([&](QDialog& s) {
            Front(s);
            totals << child<QLineEdit>(s, "cxclcdt1")->text();
            pos::AddPickedLine(other, tile, QStringLiteral("一号仓"), QStringLiteral("12.5"), QStringLiteral("1"), false);
            test::click(s, "btn1");
            return s.result();
        });
        QTest::keyClick(box("cxtxtdt4"), Qt::Key_F8);
        EXPECT_EQ(screens.opened(), QStringList{QStringLiteral("Tt_lsjs")});
    }
    ASSERT_EQ(msgs.count(), 1);
    EXPECT_TRUE(msgs.last().text.startsWith(QStringLiteral("单据内容已变动，请核对后重新过账"))) << msgs.last().text.toStdString();
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_bill_header where ywlx='零售出库'")), 0);
    EXPECT_EQ(till->grid()->rowCount(), 2);
    EXPECT_EQ(test::text(*till, "cxtxtdt8"), QStringLiteral("25.00"));

    OpenCapture again([&](QDialog& s) {
        Front(s);
        totals << child<QLineEdit>(s, "cxclcdt1")->text();
        test::click(s, "btn1");
        return s.result();
    });
    QTest::keyClick(box("cxtxtdt4"), Qt::Key_F8);
    EXPECT_EQ(totals, (QStringList{QStringLiteral("12.50"), QStringLiteral("25.00")}));
    EXPECT_EQ(msgs.count(), 1) << msgs.texts().join(u'|').toStdString();
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("select amount from t_bill_header where ywlx='零售出库'")).toDouble(), 25);
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("select xjje from t_bill_header where ywlx='零售出库'")).toDouble(), 25);
    other.close();
    EXPECT_TRUE(test::BooksBalance(db()));
}

// A scanner types the digits and Enter: after every entry the code stays selected, so the
// next scan replaces it (two different barcodes, the same one twice, one after an unknown
// code), while Enter alone adds the same goods again.
TEST_F(TillScreenTest, AScannerRingsUpOneItemAfterAnother)
{
    open();
    QLineEdit* code = box("cxtxtdt4");
    code->setFocus();
    MsgCapture msgs;
    const struct {
        const char* typed;  // then Enter
        const char* added;  // the goods of the new line; empty: none
    } scans[] = {
        {"6901", "抛光砖"}, {"6903", "仿古砖"}, {"6903", "仿古砖"}, {"", "仿古砖"},
        {"6901", "抛光砖"}, {"6909", ""},       {"6901", "抛光砖"},
    };
    QStringList cart;
    for (const auto& s : scans) {
        SCOPED_TRACE(s.typed);
        QTest::keyClicks(code, QString::fromLatin1(s.typed));
        QTest::keyClick(code, Qt::Key_Return);
        if (*s.added)
            cart << QString::fromUtf8(s.added);
        QStringList goods;
        for (const pos::CartLine& l : pos::ReadCart(db()))
            goods << l.company;
        EXPECT_EQ(goods, cart);
        EXPECT_TRUE(Focused(code));
        EXPECT_EQ(code->selectedText(), code->text());
        EXPECT_EQ(code->text().size(), 4) << code->text().toStdString();
    }
    EXPECT_EQ(msgs.texts(), QStringList{QStringLiteral("该条码商品库存不存在,请检查\"条码输入\"或[商品信息]或库存数量是否充足!")});
    EXPECT_EQ(test::text(*till, "cxtxtdt8"), QStringLiteral("337.50"));  // 3 x 12.50 + 3 x 100
}

// 开钱箱(F4) with the drawer on the printer says why it stays shut, as on the port: no printer
// chosen runs nothing; with a printer the pulse goes as a raw job, silently.
TEST_F(TillScreenTest, F4SaysWhyADrawerOnThePrinterStaysShut)
{
    ScopedHook<std::shared_ptr<devices::PrinterTransports>> real(&devices::SetPrinterTransports, nullptr);
    QList<devices::PrinterCommand> jobs;
    ScopedHook<devices::PrinterCommandRunner> runner(&devices::SetPrinterCommandRunner, [&](const devices::PrinterCommand& c) {
        jobs << c;
        return devices::PrinterCommandResult{true, {}};
    });
    db().exec(QStringLiteral("update t_jbsz set QIANXIANGJIEKOUONE=1, QIANXIANGJIEKOUTWO=0, DAYINJI=''"));
    open();
    MsgCapture msgs;
    QTest::keyClick(box("cxtxtdt4"), Qt::Key_F4);
    EXPECT_EQ(msgs.texts(), QStringList{QStringLiteral("[OpenMoneyBox]开钱箱出错！请检查连接，没有钱箱请将系统设置的“钱箱接口”选择成空的。\r"
                                                       "没有指定打印机")});
    EXPECT_TRUE(jobs.isEmpty());

    db().exec(QStringLiteral("update t_jbsz set DAYINJI='收银机'"));
    QTest::keyClick(box("cxtxtdt4"), Qt::Key_F4);
    EXPECT_EQ(msgs.count(), 1);
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_EQ(jobs[0].arguments.value(1), QStringLiteral("收银机"));
    EXPECT_EQ(jobs[0].input, pos::CashDrawerPulse());
}

TEST_F(TillScreenTest, KeysBoxesSwitchesAndColours)
{
    IniFile config = Config();
    config.WriteBool(kSale, QStringLiteral("PINTS"), false);
    config.WriteString(kSale, QStringLiteral("CHAXUN"), QStringLiteral("按[代号]精确查询"));
    config.WriteString(QStringLiteral("YANSE"), QStringLiteral("HONGSE"), QStringLiteral("10"));
    config.WriteString(QStringLiteral("ZTYANSE"), QStringLiteral("LANGSE"), QStringLiteral("200"));
    pos::WriteFirmName(config, QStringLiteral("石韵建材城"));
    open();
    EXPECT_EQ(test::text(*till, "lbl1"), QStringLiteral("石韵建材城"));
    EXPECT_FALSE(child<QCheckBox>(*till, "cxchckbx1")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(*till, "cxchckbx2")->isChecked());
    EXPECT_EQ(child<QComboBox>(*till, "cbb1")->currentIndex(), 4);
    // No PINTSDY keys: POS小票, written back.
    EXPECT_TRUE(child<QRadioButton>(*till, "rb1")->isChecked());
    EXPECT_TRUE(Config().ReadBool(kSale, QStringLiteral("PINTSDY1"), false));
    EXPECT_FALSE(Config().ReadBool(kSale, QStringLiteral("PINTSDY2"), true));
    {
        // Both switched off: neither kind is chosen.
        config.WriteBool(kSale, QStringLiteral("PINTSDY1"), false);
        config.WriteBool(kSale, QStringLiteral("PINTSDY2"), false);
        TillScreen other;
        other.show();
        EXPECT_FALSE(child<QRadioButton>(other, "rb1")->isChecked());
        EXPECT_FALSE(child<QRadioButton>(other, "rb2")->isChecked());
        other.close();
    }
    EXPECT_TRUE(child<QPushButton>(*till, "RzBitBtn1")->styleSheet().contains(QStringLiteral("background: #0affff")));
    EXPECT_TRUE(child<QPushButton>(*till, "RzBitBtn1")->styleSheet().contains(QStringLiteral("color: #0000c8")));
    child<QCheckBox>(*till, "cxchckbx1")->click();
    EXPECT_TRUE(Config().ReadBool(kSale, QStringLiteral("PINTS"), false));

    // The goods-id mode takes digits only; a change of mode is remembered and empties the box.
    QLineEdit* code = box("cxtxtdt4");
    code->setFocus();
    QTest::keyClicks(code, QStringLiteral("12a3"));
    EXPECT_EQ(code->text(), QStringLiteral("123"));
    child<QComboBox>(*till, "cbb1")->setCurrentIndex(1);
    EXPECT_TRUE(code->text().isEmpty());
    EXPECT_EQ(Config().ReadString(kSale, QStringLiteral("CHAXUN")), QStringLiteral("按[拼音码]模糊查询"));

    // The picker boxes take Backspace and Enter only; emptying 会员 clears the member.
    QLineEdit* member = box("cxtxtdt1");
    member->setText(QStringLiteral("王芳"));
    box("cxtxtdt7")->setText(QStringLiteral("VIP001"));
    box("cxclcdt3")->setText(QStringLiteral("10"));
    member->setFocus();
    QTest::keyClicks(member, QStringLiteral("x"));
    EXPECT_EQ(member->text(), QStringLiteral("王芳"));
    QTest::keyClick(member, Qt::Key_Backspace);
    QTest::keyClick(member, Qt::Key_Backspace);
    EXPECT_TRUE(member->text().isEmpty());
    EXPECT_TRUE(box("cxtxtdt7")->text().isEmpty());
    EXPECT_EQ(box("cxclcdt3")->text(), QStringLiteral("0"));
    QLineEdit* strategy = box("cxtxtdt3");
    strategy->setFocus();
    QTest::keyClicks(strategy, QStringLiteral("x"));
    EXPECT_EQ(strategy->text(), QStringLiteral("零售价"));
    QTest::keyClick(strategy, Qt::Key_Return);  // filled: on to the code box
    EXPECT_TRUE(Focused(code));

    // A blank or unknown strategy stops a code entry.
    strategy->setText(QStringLiteral("团购价"));
    {
        MsgCapture msgs;
        code->setText(QStringLiteral("6901"));
        QTest::keyClick(code, Qt::Key_Return);
        EXPECT_EQ(msgs.texts(), QStringList{QStringLiteral("不存在[团购价],请选择准确的销售[价格策略]")});
    }
    EXPECT_TRUE(strategy->text().isEmpty());
    EXPECT_TRUE(Focused(strategy));

    // Enter in an empty code box goes to 零售结算 only when the cart has lines.
    strategy->setText(QStringLiteral("零售价"));
    child<QComboBox>(*till, "cbb1")->setCurrentIndex(0);
    code->setFocus();
    QTest::keyClick(code, Qt::Key_Return);
    EXPECT_TRUE(Focused(code));
    scan(QStringLiteral("6901"));
    code->clear();
    QTest::keyClick(code, Qt::Key_Return);
    EXPECT_TRUE(Focused(child<QPushButton>(*till, "rzbtbtn1")));
}

TEST_F(TillScreenTest, ButtonsCheckTheRightsOfTheirMenuEntries)
{
    const int clerk = test::AddEmployee(db(), QStringLiteral("收银员"));
    Session::current().userid = clerk;
    open();
    struct Case {
        const char* button;
        const char* refusal;
    };
    const Case cases[] = {
        {"rzbtbtn6", "您没有[基础设置]权限，请联系系统管理赋予权限"},
        {"rzbtbtn10", "您没有[会员管理]权限，请联系系统管理赋予权限"},
        {"RzBitBtn5", "您没有[零售日统计]权限，请联系系统管理赋予权限"},
        {"RzBitBtn4", "您没有[零售退回]权限，请联系系统管理员赋予权限"},
        {"RzBitBtn6", "您没有[票据查询]权限，请联系系统管理员赋予权限"},
        {"rzbtbtn9", "您没有[会员消费明细]权限，请联系系统管理员赋予权限"},
        {"rzbtbtn8", "您没有[会员跟踪]权限，请联系系统管理员赋予权限"},
    };
    OpenCapture screens;
    for (const Case& c : cases) {
        MsgCapture msgs;
        test::click(*till, c.button);
        EXPECT_EQ(msgs.texts(), QStringList{QString::fromUtf8(c.refusal)}) << c.button;
    }
    EXPECT_TRUE(screens.opened().isEmpty());
    db().exec(QStringLiteral("insert into t_user_qx(userid, qxmc) values(:u, '基础设置')"), {{QStringLiteral(":u"), clerk}});
    test::click(*till, "rzbtbtn6");
    EXPECT_EQ(screens.opened(), QStringList{QStringLiteral("Tt_jcsz")});
}

TEST_F(TillScreenTest, AReminderOpensOnceForTheNotesDueSinceTheLastTick)
{
    db().exec(QStringLiteral("insert into t_rc(txtime, bz) values('2025-03-03 09:30:05', '送货')"));
    db().exec(QStringLiteral("insert into t_rc(txtime, bz) values('2025-03-03 09:30:08', '回访')"));
    QVector<reports::Period> shown;
    RegisterScreen(QStringLiteral("Tt_rc"), [&shown](QWidget* p, const ScreenArgs& a) {
        EXPECT_EQ(a.mode, 2);
        shown << a.period.value_or(reports::Period{});
        return std::make_unique<QDialog>(p);
    });
    open();
    const QDateTime opened = clockNow;
    OpenCapture screens([this](QDialog& s) {
        // Ticks while the reminder is open open nothing more.
        clockNow = clockNow.addSecs(1);
        till->tick();
        return int(s.result());
    });
    till->tick();
    EXPECT_TRUE(shown.isEmpty());
    clockNow = opened.addSecs(5);
    till->tick();
    till->tick();  // the same second again
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].start, opened);
    EXPECT_EQ(shown[0].end, opened.addSecs(5));
    EXPECT_EQ(media->played, QStringList{AppPaths::soundDir() + QStringLiteral("msg.wav")});
    // A tick that comes late still finds the note of a second it skipped.
    clockNow = opened.addSecs(10);
    till->tick();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[1].end, opened.addSecs(10));
    clockNow = clockNow.addSecs(1);
    till->tick();
    EXPECT_EQ(shown.size(), 2);
    UnregisterScreen(QStringLiteral("Tt_rc"));
}

TEST_F(TillScreenTest, TheSalespersonComesFromTheEmployeePicker)
{
    int asked = -1;
    ScopedNamePicker employees(QStringLiteral("Tt_user_info"), [&](int mode, QWidget*) -> std::optional<QString> {
        asked = mode;
        return QStringLiteral("张三");
    });
    open();
    test::click(*till, "btn9");
    EXPECT_EQ(asked, int(EmployeePickerMode::Pos));
    EXPECT_EQ(box("cxtxtdt5")->text(), QStringLiteral("张三"));
    EXPECT_TRUE(box("cxtxtdt4")->hasFocus());
}

TEST_F(TillScreenTest, AFailedHoldOrRecallSaysWhyAndLogsTheError)
{
    open();
    scan(QStringLiteral("6901"));
    db().exec(QStringLiteral("create trigger no_hold before insert on t_sale_gdqd begin select raise(abort, 'hold stopped'); end"));
    {
        MsgCapture msgs;
        QTest::keyClick(box("cxtxtdt4"), Qt::Key_F2);
        ASSERT_EQ(msgs.count(), 1);
        EXPECT_TRUE(msgs.last().text.startsWith(QStringLiteral("挂单失败！\n"))) << msgs.last().text.toStdString();
        EXPECT_FALSE(msgs.last().text.contains(QStringLiteral("insert"))) << "the statement stays in the log";
    }
    EXPECT_EQ(pos::CartLineCount(db()), 1);  // rolled back: the line is still in the cart
    db().exec(QStringLiteral("drop trigger no_hold"));
    QTest::keyClick(box("cxtxtdt4"), Qt::Key_F2);
    ASSERT_EQ(pos::HeldLineCount(db()), 1);

    db().exec(QStringLiteral("create trigger no_recall before delete on t_sale_gdqd begin select raise(abort, 'recall stopped'); end"));
    OpenCapture held([](QDialog& s) {
        Front(s);
        MsgCapture msgs;
        test::click(s, "RzBitBtn1");
        EXPECT_EQ(msgs.count(), 1);
        EXPECT_TRUE(msgs.last().text.startsWith(QStringLiteral("取单失败！\n"))) << msgs.last().text.toStdString();
        s.reject();
        return s.result();
    });
    QTest::keyClick(box("cxtxtdt4"), Qt::Key_F3);
    EXPECT_EQ(pos::HeldLineCount(db()), 1);
    EXPECT_EQ(pos::CartLineCount(db()), 0);

    QFile log(FailureLogPath(shop->dbPath()));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(logged.contains(QStringLiteral("hold stopped")));
    EXPECT_TRUE(logged.contains(QStringLiteral("recall stopped")));
}
