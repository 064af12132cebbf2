/*
 * Checks the till settings kept in the single t_jbsz row and in the folder's config.ini. Each
 * settings page saves only its own columns, trimmed, and inserts the row when the table is empty.
 * CheckSettingsPage refuses till-page combinations before anything is written, and
 * SavePosSettingsPages saves several pages together or none. Further tests cover reading the
 * drawer and receipt port, parsing points figures, the config.ini keys for shown options, colours
 * and the firm name, and ShopFirmName's fallback to t_jbsz.
 */
#include "core/data/db.h"
#include "core/data/inifile.h"
#include "core/pos/possettings.h"
#include "support/fixtures.h"

#include <QFile>
#include <QtNumeric>
#include <functional>
#include <gtest/gtest.h>

using namespace syt;
using namespace syt::pos;

namespace {

class PosSettingsTest : public test::ShopTest {
protected:
    // Reads one column of the settings row; the tests pair it with rows() == 1 so the value comes
    // from the single row.
    QVariant column(const char* name)
    {
        return db().scalar(QStringLiteral("select ") + QLatin1String(name) + QStringLiteral(" from t_jbsz"));
    }
    int rows() { return db().scalar(QStringLiteral("select count(*) from t_jbsz")).toInt(); }
};

// The padded texts check that saves trim, and qianxiangjiekouone stays false so the till page
// passes its checks as filled.
PosSettings Filled()
{
    PosSettings s;
    s.dayinji = QStringLiteral(" 收银机 ");
    s.bingkou = true;
    s.bingkoujiekou = QStringLiteral("LPT1 ");
    s.qiyongguxian = true;
    s.guxianjiekou = QStringLiteral("COM3");
    s.botelv = QStringLiteral("9600");
    s.qianxiangjiekou = QStringLiteral("LPT1");
    s.qianxiangjiekoutwo = true;
    s.yunyinnv = true;
    s.yunyinweishu = QStringLiteral("2");
    s.zhengdan = true;
    s.zhengdanjifen = 10;
    s.zhengdanbeishu = 2;
    s.danpinbeishu = 3;
    s.zouzhi = QStringLiteral(" 5");
    s.taitouone = QStringLiteral("欢迎光临");
    s.yeweione = QStringLiteral("谢谢惠顾");
    s.bseqid = true;
    s.danweimingchen = QStringLiteral("  石韵建材  ");
    s.dianhua = QStringLiteral("0571-1234567");
    return s;
}

}  // namespace

TEST_F(PosSettingsTest, EachPageWritesItsOwnColumnsTrimmed)
{
    const PosSettings s = Filled();
    // The Till page writes its own columns. The Receipt and Firm columns stay null and BBH keeps
    // the fixture's value, so a page save touches nothing outside its page.
    EXPECT_TRUE(SavePosSettingsPage(db(), SettingsPage::Till, s));  // the fresh shop has its row
    EXPECT_EQ(column("DAYINJI").toString(), QStringLiteral("收银机"));
    EXPECT_EQ(column("BINGKOUJIEKOU").toString(), QStringLiteral("LPT1"));
    EXPECT_EQ(column("ZHENGDANJIFEN").toDouble(), 10);
    EXPECT_EQ(column("YUNYINWEISHU").toString(), QStringLiteral("2"));
    EXPECT_TRUE(column("ZOUZHI").isNull());  // page 1 not saved yet
    EXPECT_TRUE(column("DANWEIMINGCHEN").isNull());
    EXPECT_EQ(column("BBH").toString(), QStringLiteral("235"));  // not a column of the screen

    // " 5" is saved as "5" and the true bseqid as 1.
    SavePosSettingsPage(db(), SettingsPage::Receipt, s);
    EXPECT_EQ(column("ZOUZHI").toString(), QStringLiteral("5"));
    EXPECT_EQ(column("TAITOUONE").toString(), QStringLiteral("欢迎光临"));
    EXPECT_EQ(column("BSEQID").toInt(), 1);
    SavePosSettingsPage(db(), SettingsPage::Firm, s);
    EXPECT_EQ(column("DANWEIMINGCHEN").toString(), QStringLiteral("石韵建材"));
    EXPECT_EQ(rows(), 1);

    // Reading back gives every saved page's values; qianxiangjiekouone is false because no page
    // set it.
    const std::optional<PosSettings> back = LoadPosSettings(db());
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->bingkou);
    EXPECT_TRUE(back->qianxiangjiekoutwo);
    EXPECT_FALSE(back->qianxiangjiekouone);
    EXPECT_EQ(back->danpinbeishu, 3);
    EXPECT_EQ(back->yeweione, QStringLiteral("谢谢惠顾"));
    EXPECT_EQ(back->dianhua, QStringLiteral("0571-1234567"));
}

TEST_F(PosSettingsTest, EmptyTableGetsARowWithOnlyThePageSaved)
{
    db().exec(QStringLiteral("delete from t_jbsz"));
    EXPECT_FALSE(LoadPosSettings(db()));
    // When the row had to be inserted, the save returns false, yet the row now holds the Receipt
    // page's columns. DAYINJI stays null and BINGKOU reads 0.
    EXPECT_FALSE(SavePosSettingsPage(db(), SettingsPage::Receipt, Filled()));
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(column("TAITOUONE").toString(), QStringLiteral("欢迎光临"));
    EXPECT_TRUE(column("DAYINJI").isNull());
    EXPECT_EQ(column("BINGKOU").toInt(), 0);

    db().exec(QStringLiteral("delete from t_jbsz"));
    // The Colours page writes no column of t_jbsz but still leaves one row; the Reminder save on
    // that existing row returns true.
    EXPECT_FALSE(SavePosSettingsPage(db(), SettingsPage::Colours, Filled()));  // an empty row
    EXPECT_EQ(rows(), 1);
    EXPECT_TRUE(column("TAITOUONE").isNull());
    EXPECT_TRUE(SavePosSettingsPage(db(), SettingsPage::Reminder, Filled()));
    EXPECT_EQ(rows(), 1);
    EXPECT_TRUE(column("DAYINJI").isNull());
}

TEST(PosSettingsChecks, TheTillPageRefusesWhatWouldFailLater)
{
    const struct {
        const char* what;
        std::function<void(PosSettings&)> change;
        std::optional<SettingsField> refused;
    } cases[] = {
        {"as filled", [](PosSettings&) {}, std::nullopt},
        {"drawer on the printer, none named",
         [](PosSettings& s) {
             s.qianxiangjiekouone = true;
             s.dayinji = QStringLiteral("  ");
         },
         SettingsField::Printer},
        {"drawer on the printer, one named", [](PosSettings& s) { s.qianxiangjiekouone = true; }, std::nullopt},
        {"drawer on the port, no printer",
         [](PosSettings& s) {
             s.qianxiangjiekoutwo = true;
             s.dayinji.clear();
         },
         std::nullopt},
        {"rate 0", [](PosSettings& s) { s.zhengdanjifen = 0; }, SettingsField::PointsRate},
        {"multiple no number", [](PosSettings& s) { s.zhengdanbeishu = qQNaN(); }, SettingsField::PointsMultiple},
        {"item multiple negative", [](PosSettings& s) { s.danpinbeishu = -1; }, SettingsField::ItemMultiple},
        // A receipt printer or a display without its port would print or show nothing, unsaid.
        {"parallel printer, no port", [](PosSettings& s) { s.bingkoujiekou = QStringLiteral(" "); }, SettingsField::ParallelPort},
        {"no parallel printer, no port",
         [](PosSettings& s) {
             s.bingkou = false;
             s.bingkoujiekou.clear();
         },
         std::nullopt},
        {"display, no port", [](PosSettings& s) { s.guxianjiekou.clear(); }, SettingsField::DisplayPort},
        {"no display, no port",
         [](PosSettings& s) {
             s.qiyongguxian = false;
             s.guxianjiekou.clear();
         },
         std::nullopt},
    };
    for (const auto& c : cases) {
        PosSettings s = Filled();
        c.change(s);
        // A refusal names the field and the Till page, and its message starts with the page title;
        // the Receipt page passes the same settings.
        const std::optional<SettingsRefusal> r = CheckSettingsPage(SettingsPage::Till, s);
        ASSERT_EQ(r.has_value(), c.refused.has_value()) << c.what;
        if (!r)
            continue;
        EXPECT_EQ(r->field, *c.refused) << c.what;
        EXPECT_EQ(r->page, SettingsPage::Till);
        EXPECT_TRUE(r->message.startsWith(QStringLiteral("“收银设置”页："))) << c.what;
        // The other pages have nothing to refuse.
        EXPECT_FALSE(CheckSettingsPage(SettingsPage::Receipt, s)) << c.what;
    }
}

TEST_F(PosSettingsTest, SeveralPagesAreSavedTogetherOrNotAtAll)
{
    PosSettings s = Filled();
    s.qianxiangjiekouone = true;
    s.dayinji.clear();
    // One refused page makes the whole call throw Error. The Receipt and Firm columns stay null,
    // so nothing was saved before the check.
    EXPECT_THROW(SavePosSettingsPages(db(), {SettingsPage::Receipt, SettingsPage::Till, SettingsPage::Firm}, s), Error);
    EXPECT_TRUE(column("TAITOUONE").isNull());
    EXPECT_TRUE(column("DANWEIMINGCHEN").isNull());

    s.dayinji = QStringLiteral("收银机");
    // Once the printer is named, all three pages land in the same single row.
    EXPECT_TRUE(SavePosSettingsPages(db(), {SettingsPage::Receipt, SettingsPage::Till, SettingsPage::Firm}, s));
    EXPECT_EQ(column("TAITOUONE").toString(), QStringLiteral("欢迎光临"));
    EXPECT_EQ(column("DANWEIMINGCHEN").toString(), QStringLiteral("石韵建材"));
    EXPECT_EQ(column("QIANXIANGJIEKOUONE").toInt(), 1);
    EXPECT_EQ(column("DAYINJI").toString(), QStringLiteral("收银机"));
    EXPECT_EQ(rows(), 1);
}

TEST(PosSettingsFigures, AboveZeroOnly)
{
    // Only finite numbers above 0 pass, after trimming. A comma as decimal mark, "nan" and "inf"
    // are refused like empty or non-positive text.
    EXPECT_EQ(PointsFigure(QStringLiteral("1")), 1.0);
    EXPECT_EQ(PointsFigure(QStringLiteral(" 2.5 ")), 2.5);
    for (const char* bad : {"", " ", "abc", "0", "0.00", "-1", "1,5", "nan", "inf"})
        EXPECT_FALSE(PointsFigure(QString::fromUtf8(bad))) << bad;
}

TEST_F(PosSettingsTest, DrawerWaysAndReceiptPort)
{
    db().exec(QStringLiteral("update t_jbsz set DAYINJI='收银机', QIANXIANGJIEKOU='USB002', "
                             "BINGKOUJIEKOU='LPT1', USBKOUJIEKOU='USB001'"));
    // With the flags unset both drawer ways are off, yet the printer and port names are still
    // read.
    DrawerSettings d = ReadDrawerSettings(db());
    EXPECT_FALSE(d.printerWay);
    EXPECT_FALSE(d.portWay);
    EXPECT_EQ(d.printer, QStringLiteral("收银机"));
    EXPECT_EQ(d.port, QStringLiteral("USB002"));
    // With BINGKOU off there is a port, but an empty one; with no settings row at all there is
    // none.
    EXPECT_EQ(ReceiptPort(db()), QString());

    db().exec(QStringLiteral("update t_jbsz set QIANXIANGJIEKOUONE=1, QIANXIANGJIEKOUTWO=1, BINGKOU=1"));
    d = ReadDrawerSettings(db());
    EXPECT_TRUE(d.printerWay);
    EXPECT_TRUE(d.portWay);
    EXPECT_EQ(ReceiptPort(db()), QStringLiteral("LPT1"));
    db().exec(QStringLiteral("update t_jbsz set USBKOU=1"));
    // USBKOU on makes the USB port win over the parallel LPT1.
    EXPECT_EQ(ReceiptPort(db()), QStringLiteral("USB001"));  // the USB port wins

    db().exec(QStringLiteral("delete from t_jbsz"));
    d = ReadDrawerSettings(db());
    EXPECT_FALSE(d.printerWay || d.portWay);
    EXPECT_TRUE(d.printer.isEmpty() && d.port.isEmpty());
    EXPECT_FALSE(ReceiptPort(db()));
}

TEST_F(PosSettingsTest, ConfigKeysFirmNameAndColours)
{
    IniFile config = Config();
    // A fresh config gives white background, black font and no title.
    PosConfigShown shown = ReadPosConfigShown(config);  // no config.ini: unticked, no title
    EXPECT_FALSE(shown.prints);
    EXPECT_FALSE(shown.reminders);
    EXPECT_TRUE(shown.receiptTitle.isEmpty());
    EXPECT_EQ(ReadPosColour(config, PosColour::Background), (Rgb{255, 255, 255}));
    EXPECT_EQ(ReadPosColour(config, PosColour::Font), (Rgb{0, 0, 0}));
    EXPECT_TRUE(FirmName(config).isEmpty());

    PosConfigSaved saved;
    saved.prints = false;
    saved.displayOn = true;
    saved.displayPort = QStringLiteral("COM3 ");
    saved.displayRate = QStringLiteral("9600");
    saved.reminders = false;
    saved.male = true;
    saved.decimals = QStringLiteral("2");
    // prints false is written as "0" and the display port trimmed; male sets YUNYINNAN true and
    // YUNYINNV false.
    WritePosConfig(config, saved);
    EXPECT_EQ(config.ReadString(QStringLiteral("PRINTS"), QStringLiteral("PRINTS")), QStringLiteral("0"));
    EXPECT_EQ(config.ReadString(QStringLiteral("DATAZORN"), QStringLiteral("GUXIANJIEKOU")), QStringLiteral("COM3"));
    EXPECT_TRUE(config.ReadBool(QStringLiteral("DATAZORN"), QStringLiteral("QIYONGGUXIAN"), false));
    EXPECT_TRUE(config.ReadBool(QStringLiteral("SALE"), QStringLiteral("YUNYINNAN"), false));
    EXPECT_FALSE(config.ReadBool(QStringLiteral("SALE"), QStringLiteral("YUNYINNV"), true));
    EXPECT_EQ(config.ReadString(QStringLiteral("SALE"), QStringLiteral("YUNYINWEISHU")), QStringLiteral("2"));
    shown = ReadPosConfigShown(config);
    EXPECT_FALSE(shown.prints);
    EXPECT_FALSE(shown.reminders);

    // The firm name: Base64 of the GBK bytes for the receipts and the till, plain for the caption.
    WriteFirmName(config, QStringLiteral(" 您好 "));
    EXPECT_EQ(config.ReadString(QStringLiteral("DATAZORN"), QStringLiteral("DANWEIMINGCHENG")), QStringLiteral("xPq6ww=="));
    EXPECT_EQ(config.ReadString(QStringLiteral("DATAZORN"), QStringLiteral("POSBIAOTI")), QStringLiteral("您好"));
    EXPECT_EQ(FirmName(config), QStringLiteral("您好"));
    EXPECT_EQ(ReadPosConfigShown(config).receiptTitle, QStringLiteral("您好"));

    // The third colour component is written under LANGSE in YANSE; the font colour is untouched.
    WritePosColour(config, PosColour::Background, {255, 0, 16});
    EXPECT_EQ(config.ReadString(QStringLiteral("YANSE"), QStringLiteral("LANGSE")), QStringLiteral("16"));
    EXPECT_EQ(ReadPosColour(config, PosColour::Background), (Rgb{255, 0, 16}));
    EXPECT_EQ(ReadPosColour(config, PosColour::Font), (Rgb{0, 0, 0}));
}

// The one firm name of every printout and caption: the folder's config.ini (the Base64 key,
// else the plain one a hand-written file may hold), else the shop's 单位名称, so that a
// second workstation that never saw 基础设置 names the shop as the first does.
TEST_F(PosSettingsTest, TheFirmNameComesFromTheFolderElseTheShop)
{
    const struct {
        const char* name;
        const char* base64;  // DANWEIMINGCHENG; nullptr: missing
        const char* plain;   // POSBIAOTI
        const char* shop;    // t_jbsz DANWEIMINGCHEN
        const char* firm;
    } cases[] = {
        {"folder's own", "xPq6ww==", "别名", "石韵建材总店", "您好"},
        {"plain key only", nullptr, " 鑫源瓷砖 ", "石韵建材总店", "鑫源瓷砖"},
        {"second workstation", nullptr, nullptr, " 石韵建材总店 ", "石韵建材总店"},
        {"blank keys", "", "  ", "石韵建材总店", "石韵建材总店"},
        {"none anywhere", nullptr, nullptr, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing config.ini in each round keeps one case's keys from carrying into the next; the
        // unrelated JIAGECELUE key is present in every case and does not change the name.
        QFile::remove(shop->file(QStringLiteral("config.ini")));
        IniFile config = Config();
        config.WriteString(QStringLiteral("SALE"), QStringLiteral("JIAGECELUE"), QStringLiteral("零售价"));
        if (c.base64)
            config.WriteString(QStringLiteral("DATAZORN"), QStringLiteral("DANWEIMINGCHENG"), QString::fromUtf8(c.base64));
        if (c.plain)
            config.WriteString(QStringLiteral("DATAZORN"), QStringLiteral("POSBIAOTI"), QString::fromUtf8(c.plain));
        db().exec(QStringLiteral("update t_jbsz set DANWEIMINGCHEN=:n"), {{QStringLiteral(":n"), QString::fromUtf8(c.shop)}});
        EXPECT_EQ(ShopFirmName(db()), QString::fromUtf8(c.firm));
    }
}
