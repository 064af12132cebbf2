// The till's settings screen on a real database, with a recording display driver.
#include "core/data/db.h"
#include "core/data/inifile.h"
#include "core/pos/possettings.h"
#include "core/util/scopedhook.h"
#include "devices/display.h"
#include "devices/printer.h"
#include "support/fixtures.h"
#include "support/widgets.h"
#include "ui/kit/msg.h"
#include "ui/kit/report_print.h"
#include "ui/kit/screens.h"
#include "ui/pos/f_jcsz.h"
#include "ui/pos/screens.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <gtest/gtest.h>

using namespace syt;
using namespace syt::ui;
using syt::test::child;

namespace {

class SettingsScreenTest : public test::ShopTest {
protected:
    void SetUp() override
    {
        test::ShopTest::SetUp();
        screen = std::make_unique<Tt_jcsz>();
        screen->show();
    }
    void TearDown() override
    {
        // The screen is destroyed before the base tear-down, so it does not outlive the shop it
        // was built on.
        screen.reset();
        test::ShopTest::TearDown();
    }
    // Reads one column of t_jbsz with a scalar query. The name is pasted into the SQL unquoted, so
    // only the fixed column names written in these tests belong here.
    QVariant column(const char* name)
    {
        return db().scalar(QStringLiteral("select ") + QLatin1String(name) + QStringLiteral(" from t_jbsz"));
    }
    // Switches the tab of pgc1. SaveWritesEveryChangedPage shows that the page on view does not
    // limit what btn1 saves.
    void page(int index) { child<QTabWidget>(*screen, "pgc1")->setCurrentIndex(index); }
    // setEditText puts text into the combo's edit field, so values missing from the list, such as
    // 4800 baud or a typed paper feed, can be entered.
    void combo(const char* name, const QString& text) { child<QComboBox>(*screen, name)->setEditText(text); }
    // QAbstractButton covers both check boxes and radio buttons. Passing on=false unticks a box,
    // as the reminder test does with chk7.
    void tick(const char* name, bool on = true) { child<QAbstractButton>(*screen, name)->setChecked(on); }
    // Clicks btn1 while MsgCapture records every message box and joins the texts with "|". One
    // string comparison then checks both the messages and how many there were.
    QString save()
    {
        MsgCapture msgs;
        test::click(*screen, "btn1");
        return msgs.texts().join(QStringLiteral("|"));
    }
    // Each call builds a new IniFile, so every read sees config.ini as it is on disk at that
    // moment.
    IniFile config() { return Config(); }

    // The recording driver notes each opening in inits as a port and baud pair. The tests compare
    // that list instead of touching hardware.
    std::shared_ptr<devices::RecordingDisplayDriver> display = std::make_shared<devices::RecordingDisplayDriver>();
    // The hook installs the recorder as the customer display for the fixture's lifetime. It is
    // declared before screen, so it is built before the screen and destroyed after it.
    ScopedHook<std::shared_ptr<devices::DisplayDriver>> displayHook{&devices::SetCustomerDisplay, display};
    std::unique_ptr<Tt_jcsz> screen;
};

}  // namespace

// With no config.ini, the screen shows the fresh row's values: points figure 1, spinner 1, neither
// printer radio chosen, the printer label hidden and five tabs.
TEST_F(SettingsScreenTest, ShowsTheFreshRowAndDefaultsWithoutConfig)
{
    EXPECT_FALSE(child<QCheckBox>(*screen, "chk3")->isChecked());  // no config.ini: unticked
    EXPECT_FALSE(child<QCheckBox>(*screen, "chk7")->isChecked());
    EXPECT_TRUE(test::text(*screen, "edt10").isEmpty());
    EXPECT_EQ(test::text(*screen, "edt1"), QStringLiteral("1"));
    EXPECT_EQ(child<QSpinBox>(*screen, "spn1")->value(), 1);
    EXPECT_FALSE(child<QRadioButton>(*screen, "rb1")->isChecked());
    EXPECT_FALSE(child<QRadioButton>(*screen, "rb2")->isChecked());
    EXPECT_FALSE(child<QLabel>(*screen, "lbl2")->isVisible());
    EXPECT_EQ(child<QTabWidget>(*screen, "pgc1")->count(), 5);
}

TEST_F(SettingsScreenTest, SavingTheTillPageOpensTheDisplayAndWritesConfig)
{
    page(0);
    tick("rb1");
    combo("cbb2", QStringLiteral("LPT1"));
    tick("chk1");
    combo("cbb4", QStringLiteral("COM3"));
    combo("cbb5", QStringLiteral("9600"));
    combo("cbb6", QStringLiteral("LPT1"));
    tick("rb4");
    tick("rb5");  // 男声
    child<QSpinBox>(*screen, "spn1")->setValue(2);
    tick("rb7");
    // The padded text " 10 " is stored as 10 and shown again as "10", so the figure is trimmed
    // before it is checked and saved.
    test::setText(*screen, "edt1", QStringLiteral(" 10 "));
    tick("chk3");
    EXPECT_EQ(save(), QStringLiteral("收银设置保存成功！"));

    // COM3 and 9600 reach the display as the pair {3, 9600}, and only one opening is recorded.
    EXPECT_EQ(display->inits, (QList<pos::DisplayOpening>{{3, 9600}}));
    EXPECT_EQ(column("BINGKOU").toInt(), 1);
    EXPECT_EQ(column("BINGKOUJIEKOU").toString(), QStringLiteral("LPT1"));
    // rb4 puts the drawer on the second interface: QIANXIANGJIEKOUTWO becomes 1 and
    // QIANXIANGJIEKOUONE stays 0.
    EXPECT_EQ(column("QIANXIANGJIEKOUTWO").toInt(), 1);
    EXPECT_EQ(column("QIANXIANGJIEKOUONE").toInt(), 0);
    EXPECT_EQ(column("ZHENGDANJIFEN").toDouble(), 10);
    EXPECT_EQ(column("YUNYINNAN").toInt(), 1);
    EXPECT_EQ(column("YUNYINNV").toInt(), 0);
    EXPECT_EQ(column("YUNYINWEISHU").toString(), QStringLiteral("2"));
    // The voice choices are written both to the row and to the SALE section of config.ini.
    EXPECT_TRUE(config().ReadBool(QStringLiteral("SALE"), QStringLiteral("YUNYINNAN"), false));
    EXPECT_FALSE(config().ReadBool(QStringLiteral("SALE"), QStringLiteral("YUNYINNV"), true));
    EXPECT_EQ(config().ReadString(QStringLiteral("SALE"), QStringLiteral("YUNYINWEISHU")), QStringLiteral("2"));
    EXPECT_EQ(config().ReadString(QStringLiteral("DATAZORN"), QStringLiteral("GUXIANJIEKOU")), QStringLiteral("COM3"));
    EXPECT_TRUE(config().ReadBool(QStringLiteral("PRINTS"), QStringLiteral("PRINTS"), false));

    // A baud rate typed that the display does not know: stored, nothing opened.
    combo("cbb5", QStringLiteral("4800"));
    // Saving with 4800 still succeeds, but inits stays at one entry, so no second opening took
    // place.
    EXPECT_EQ(save(), QStringLiteral("收银设置保存成功！"));
    EXPECT_EQ(display->inits.size(), 1);
    EXPECT_EQ(column("BOTELV").toString(), QStringLiteral("4800"));

    // Shown again, the screen reads back what was saved.
    Tt_jcsz again;
    again.show();
    EXPECT_TRUE(child<QRadioButton>(again, "rb1")->isChecked());
    EXPECT_TRUE(child<QRadioButton>(again, "rb4")->isChecked());
    EXPECT_EQ(test::text(again, "cbb5"), QStringLiteral("4800"));
    EXPECT_EQ(test::text(again, "edt1"), QStringLiteral("10"));
    EXPECT_TRUE(child<QCheckBox>(again, "chk3")->isChecked());
}

// Validation runs before anything is written. Each failure names the page and the field, ends with
// a line saying that no page was saved, and moves focus to the field at fault.
TEST_F(SettingsScreenTest, APointsFigureThatIsNoNumberOrNotAboveZeroSavesNothing)
{
    page(0);
    tick("chk1");
    combo("cbb4", QStringLiteral("COM1"));
    combo("cbb5", QStringLiteral("2400"));
    test::setText(*screen, "edt1", QString());
    EXPECT_EQ(save(), QStringLiteral("收银设置保存失败\n“收银设置”页：“整单积分比例”必须是大于0的数字\n所有页都没有保存。"));
    EXPECT_EQ(screen->focusWidget(), child<QWidget>(*screen, "edt1"));
    test::setText(*screen, "edt1", QStringLiteral("5"));
    // With edt1 valid again, the check moves on to edt3, where "0" fails the "above zero" rule.
    test::setText(*screen, "edt3", QStringLiteral("0"));
    EXPECT_EQ(save(), QStringLiteral("收银设置保存失败\n“收银设置”页：“单品积分的倍积分”必须是大于0的数字\n所有页都没有保存。"));
    EXPECT_EQ(column("ZHENGDANJIFEN").toDouble(), 1);  // the row as it was
    EXPECT_EQ(column("DANPINBEISHU").toDouble(), 1);
    EXPECT_EQ(column("QIYONGGUXIAN").toInt(), 0);
    EXPECT_FALSE(config().exists());  // config.ini is written only with the row
    // The display is not opened when the save fails, even though chk1, COM1 and 2400 were all set.
    EXPECT_TRUE(display->inits.isEmpty());
}

// 并口打印机 or the display chosen without its port saves nothing and puts the focus on the
// port's box.
TEST_F(SettingsScreenTest, APrinterOrDisplayWithoutItsPortSavesNothing)
{
    // rb1 chooses the parallel printer without choosing its port.
    page(0);
    tick("rb1");
    EXPECT_EQ(save(), QStringLiteral("收银设置保存失败\n“收银设置”页：选择了“并口打印机”，请选择它的接口\n所有页都没有保存。"));
    QWidget* port = child<QWidget>(*screen, "cbb2");
    EXPECT_TRUE(screen->focusWidget() == port || port->isAncestorOf(screen->focusWidget()));  // the combo or its edit
    combo("cbb2", QStringLiteral("LPT1"));
    tick("chk1");
    EXPECT_EQ(save(), QStringLiteral("收银设置保存失败\n“收银设置”页：启用了顾显，请选择顾显的接口\n所有页都没有保存。"));
    // After the second failure, the row still has the values it had before either attempt.
    EXPECT_EQ(column("BINGKOU").toInt(), 0);  // the row as it was
    EXPECT_EQ(column("QIYONGGUXIAN").toInt(), 0);
    combo("cbb4", QStringLiteral("COM1"));
    EXPECT_EQ(save(), QStringLiteral("收银设置保存成功！"));
    EXPECT_EQ(column("BINGKOUJIEKOU").toString(), QStringLiteral("LPT1"));
    EXPECT_EQ(column("GUXIANJIEKOU").toString(), QStringLiteral("COM1"));
}

TEST_F(SettingsScreenTest, ADatabaseFailureLeavesConfigAlone)
{
    db().exec(QStringLiteral("drop table t_jbsz"));
    page(1);
    EXPECT_EQ(save(), QStringLiteral("收银设置保存失败"));
    EXPECT_FALSE(config().exists());
}

TEST_F(SettingsScreenTest, ReceiptPageIntoAnEmptyTableAndTheFirmName)
{
    // With the table emptied, saving the receipt page inserts exactly one row instead of updating
    // one.
    db().exec(QStringLiteral("delete from t_jbsz"));
    Tt_jcsz f;
    f.show();
    child<QTabWidget>(f, "pgc1")->setCurrentIndex(1);
    child<QComboBox>(f, "cbb7")->setEditText(QStringLiteral("12"));  // typed: stored as typed
    test::setText(f, "edt4", QStringLiteral("欢迎光临"));
    child<QCheckBox>(f, "chk6")->setChecked(true);
    {
        MsgCapture msgs;
        test::click(f, "btn1");
        EXPECT_EQ(msgs.texts(), QStringList{QStringLiteral("POS小票内容设置保存成功！")});
    }
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from t_jbsz")).toInt(), 1);
    EXPECT_EQ(column("ZOUZHI").toString(), QStringLiteral("12"));
    EXPECT_EQ(column("TAITOUONE").toString(), QStringLiteral("欢迎光临"));
    EXPECT_EQ(column("ZHERANG").toInt(), 1);
    // The till page was not saved, so the printer column of the new row stays null.
    EXPECT_TRUE(column("DAYINJI").isNull());

    child<QTabWidget>(f, "pgc1")->setCurrentIndex(2);
    // The padded firm name is stored trimmed. The success message gains a line that names it.
    test::setText(f, "edt11", QStringLiteral(" 石韵建材 "));
    test::setText(f, "edt14", QStringLiteral("0571-1234567"));
    MsgCapture msgs;
    test::click(f, "btn1");
    EXPECT_EQ(msgs.texts(), QStringList{QStringLiteral("单位信息保存成功！\n单位名称：石韵建材")});
    EXPECT_EQ(column("DANWEIMINGCHEN").toString(), QStringLiteral("石韵建材"));
    EXPECT_EQ(column("DIANHUA").toString(), QStringLiteral("0571-1234567"));
    // The same name reaches FirmName, the POSBIAOTI key in DATAZORN, and edt10 on the till page.
    EXPECT_EQ(pos::FirmName(config()), QStringLiteral("石韵建材"));
    EXPECT_EQ(config().ReadString(QStringLiteral("DATAZORN"), QStringLiteral("POSBIAOTI")), QStringLiteral("石韵建材"));
    EXPECT_EQ(test::text(f, "edt10"), QStringLiteral("石韵建材"));
}

TEST_F(SettingsScreenTest, ReminderAndColourPagesChangeNoColumn)
{
    // Counts the rows with a null printer and BINGKOU=0 before the reminder save. An equal count
    // afterwards shows those columns were untouched.
    const QVariant before = db().scalar(QStringLiteral("select count(*) from t_jbsz where DAYINJI is null and BINGKOU=0"));
    page(3);
    tick("chk7", false);
    EXPECT_EQ(save(), QStringLiteral("开机提醒保存成功！"));
    EXPECT_EQ(column("BINGKOU").toInt(), 0);
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from t_jbsz where DAYINJI is null and BINGKOU=0")), before);
    EXPECT_FALSE(config().ReadBool(QStringLiteral("DATAZORN"), QStringLiteral("KAIJITIXING"), true));
    // The config written by the reminder save also holds the SALE key YUNYINWEISHU.
    EXPECT_TRUE(config().ValueExists(QStringLiteral("SALE"), QStringLiteral("YUNYINWEISHU")));
    EXPECT_TRUE(display->inits.isEmpty());
}

// What was typed on any page is saved, whichever page is shown at 保存.
TEST_F(SettingsScreenTest, SaveWritesEveryChangedPage)
{
    page(1);
    test::setText(*screen, "edt4", QStringLiteral("欢迎光临"));
    page(2);
    test::setText(*screen, "edt11", QStringLiteral("石韵建材"));
    page(0);
    tick("rb2");
    page(3);
    // The four saved pages are listed in one message, joined by "、", and the firm-name line
    // follows.
    EXPECT_EQ(save(), QStringLiteral("收银设置、POS小票内容设置、单位信息、开机提醒保存成功！\n单位名称：石韵建材"));
    EXPECT_EQ(column("TAITOUONE").toString(), QStringLiteral("欢迎光临"));
    EXPECT_EQ(column("DANWEIMINGCHEN").toString(), QStringLiteral("石韵建材"));
    EXPECT_EQ(column("USBKOU").toInt(), 1);
    EXPECT_EQ(pos::FirmName(config()), QStringLiteral("石韵建材"));
    EXPECT_EQ(test::text(*screen, "edt10"), QStringLiteral("石韵建材"));

    // A page left as it was is not written again: what another till stored there stays.
    db().exec(QStringLiteral("update t_jbsz set TAITOUONE='别的收银台'"));
    page(2);
    test::setText(*screen, "edt12", QStringLiteral("建设路1号"));
    EXPECT_EQ(save(), QStringLiteral("单位信息保存成功！\n单位名称：石韵建材"));
    EXPECT_EQ(column("ADDRESS").toString(), QStringLiteral("建设路1号"));
    EXPECT_EQ(column("TAITOUONE").toString(), QStringLiteral("别的收银台"));
}

// A page that cannot be saved is named and shown, and nothing of any page is stored.
TEST_F(SettingsScreenTest, APageThatCannotBeSavedKeepsEveryPageUnsaved)
{
    page(1);
    test::setText(*screen, "edt4", QStringLiteral("欢迎光临"));
    page(0);
    // The drawer is on the printer, and cbb1 holds only spaces, which counts as no printer chosen.
    tick("rb3");  // the drawer on the printer, and no printer chosen
    combo("cbb1", QStringLiteral("  "));
    page(2);
    test::setText(*screen, "edt11", QStringLiteral("石韵建材"));
    EXPECT_EQ(save(), QStringLiteral("收银设置保存失败\n“收银设置”页：钱箱“连接到打印机”时，请在“默认打印机”中选择打印机\n"
                                     "所有页都没有保存。"));
    // The failing page is brought to the front, and focus goes to its printer combo, even though
    // page 2 was on view.
    EXPECT_EQ(child<QTabWidget>(*screen, "pgc1")->currentIndex(), 0);
    EXPECT_EQ(screen->focusWidget(), child<QComboBox>(*screen, "cbb1"));  // 默认打印机
    // The valid receipt and firm pages were not written either.
    EXPECT_TRUE(column("TAITOUONE").isNull());
    EXPECT_TRUE(column("DANWEIMINGCHEN").isNull());
    EXPECT_EQ(column("QIANXIANGJIEKOUONE").toInt(), 0);
    EXPECT_FALSE(config().exists());

    // With a printer named, the drawer on it is saved with the other pages.
    combo("cbb1", QStringLiteral("POS58"));
    EXPECT_EQ(save(), QStringLiteral("收银设置、POS小票内容设置、单位信息保存成功！\n单位名称：石韵建材"));
    EXPECT_EQ(column("QIANXIANGJIEKOUONE").toInt(), 1);
    EXPECT_EQ(column("DAYINJI").toString(), QStringLiteral("POS58"));
    EXPECT_EQ(column("TAITOUONE").toString(), QStringLiteral("欢迎光临"));
    EXPECT_EQ(column("DANWEIMINGCHEN").toString(), QStringLiteral("石韵建材"));

    // The drawer on the computer needs no printer.
    combo("cbb1", QString());
    tick("rb4");
    EXPECT_EQ(save(), QStringLiteral("收银设置保存成功！"));
    EXPECT_EQ(column("QIANXIANGJIEKOUTWO").toInt(), 1);
}

TEST_F(SettingsScreenTest, ColoursAreStoredAndHandedToTheTill)
{
    // A colour is stored as soon as a combo is activated, without btn1, and it is also sent out as
    // a signal.
    QSignalSpy background(screen.get(), &Tt_jcsz::backgroundColourChanged);
    QSignalSpy font(screen.get(), &Tt_jcsz::fontColourChanged);
    auto* cbb8 = child<QComboBox>(*screen, "cbb8");
    const int red = cbb8->findText(QStringLiteral("红色"));
    // Red must be found past the first entry of cbb8.
    ASSERT_GT(red, 0);
    cbb8->setCurrentIndex(red);
    // setCurrentIndex does not emit activated, which Qt sends only on a user choice, so the test
    // emits it itself.
    Q_EMIT cbb8->activated(red);
    EXPECT_EQ(pos::ReadPosColour(config(), pos::PosColour::Background), (pos::Rgb{255, 0, 0}));
    ASSERT_EQ(background.size(), 1);
    EXPECT_EQ(background[0][0].value<QColor>(), QColor(255, 0, 0));

    auto* cbb9 = child<QComboBox>(*screen, "cbb9");
    const int sky = cbb9->findText(QStringLiteral("天蓝"));
    cbb9->setCurrentIndex(sky);
    Q_EMIT cbb9->activated(sky);
    EXPECT_EQ(pos::ReadPosColour(config(), pos::PosColour::Font), (pos::Rgb{0xA6, 0xCA, 0xF0}));
    EXPECT_EQ(font.size(), 1);
    // The font colour emits only fontColourChanged. The background spy stays at one signal.
    EXPECT_EQ(background.size(), 1);
}

TEST_F(SettingsScreenTest, PrinterDetectionShowsThePrinterAndItsPort)
{
    const QString pdf = shop->file(QStringLiteral("小票.pdf"));
    // The hook replaces the print dialog with a PDF printer that writes to a file in the shop
    // folder, so detection runs without any UI.
    ScopedHook<PrintDialogHook> dialog(&SetPrintDialogHook, [&](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(pdf);
        return true;
    });
    test::click(*screen, "btn3");
    EXPECT_TRUE(child<QLabel>(*screen, "lbl2")->isVisible());
    // After detection, lbl2 is shown, its text ends with the port label followed by the PDF path,
    // and that path becomes the current text printer's output file.
    EXPECT_TRUE(test::text(*screen, "lbl2").endsWith(QStringLiteral("端口:") + pdf));
    EXPECT_EQ(devices::CurrentTextPrinter().outputFile, pdf);

    // A cancelled dialog changes nothing.
    ScopedHook<PrintDialogHook> cancel(&SetPrintDialogHook, [](QPrinter&) { return false; });
    devices::SetCurrentTextPrinter({});
    test::click(*screen, "btn3");
    EXPECT_TRUE(devices::CurrentTextPrinter().outputFile.isEmpty());
}

TEST_F(SettingsScreenTest, PrinterComboWritesItsKeyOnlyWhenConfigExists)
{
    // Choosing a printer while config.ini is missing does not create the file.
    combo("cbb1", QStringLiteral("收银机"));
    EXPECT_FALSE(config().exists());
    IniFile c = config();
    // Writing any key creates config.ini. After that, the combo writes DAYINJI under DATAZORN.
    c.WriteString(QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("1"));
    combo("cbb1", QStringLiteral("POS58"));
    EXPECT_EQ(config().ReadString(QStringLiteral("DATAZORN"), QStringLiteral("DAYINJI")), QStringLiteral("POS58"));
}

TEST(SettingsScreenRegistry, OpensByClassName)
{
    // Runs without the fixture. Once the POS screens are registered, CreateScreen builds Tt_jcsz
    // from its class name with a null parent.
    RegisterPosScreens();
    ASSERT_TRUE(ScreenRegistered(QStringLiteral("Tt_jcsz")));
    const std::unique_ptr<QDialog> s = CreateScreen(QStringLiteral("Tt_jcsz"), nullptr);
    EXPECT_NE(dynamic_cast<Tt_jcsz*>(s.get()), nullptr);
}
