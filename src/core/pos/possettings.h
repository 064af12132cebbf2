#pragma once
// The till's settings: the one-row table t_jbsz (shop-wide: receipt printer and its port,
// drawer, customer display, voice, points rules, receipt lines, the own firm) and the
// per-workstation keys of config.ini that go with them.

#include <QList>
#include <QString>
#include <optional>

namespace syt {
class Db;
class IniFile;
}  // namespace syt

namespace syt::pos {

// The pages of the settings screen; a save writes the columns of one page.
enum class SettingsPage { Till = 0, Receipt = 1, Firm = 2, Reminder = 3, Colours = 4 };

// One t_jbsz row, the columns the till uses, named after them. The defaults are what a
// screen shows when the table has no row.
struct PosSettings {
    // 收银设置
    QString dayinji;              // printer that gets the drawer pulse as a raw job
    bool bingkou = false;         // receipts to a parallel port
    QString bingkoujiekou;        // LPT1..LPT6
    bool usbkou = false;          // receipts as text on the current printer
    QString usbkoujiekou;         // USB001..USB006; wins over bingkoujiekou for the copy
    bool qiyongguxian = false;    // customer display in use
    QString guxianjiekou;         // COM1..COM6
    QString botelv;               // 2400 or 9600
    QString qianxiangjiekou;      // port the drawer pulse is written to
    bool qianxiangjiekouone = false;  // drawer on the printer dayinji
    bool qianxiangjiekoutwo = false;  // drawer on the port qianxiangjiekou
    bool yunyinnan = false;
    bool yunyinnv = false;
    QString yunyinweishu = QStringLiteral("1");
    bool zhengdan = false;        // whole-order points
    double zhengdanjifen = 1;     // money that earns one point
    double zhengdanbeishu = 1;    // multiplier of whole-order points
    bool danpin = false;          // per-item points
    double danpinbeishu = 1;      // multiplier of per-item points
    bool tiaomaqiang = false;     // scanner mode
    bool guangbiao = false;       // kept, never shown
    // POS小票内容设置
    QString zouzhi;               // feed lines after a receipt; empty means 2
    QString taitouone, taitoutwo;
    QString yeweione, yeweitwo, yeweithree, yeweifour;
    bool bseqid = false;          // print the document number
    bool youhui = false;          // stored only
    bool zherang = false;         // print the discount and allowance line
    // 单位信息
    QString danweimingchen, address, fuzeren, dianhua, chuanzhen, kaihuhang, kaihuzhanghao, kaihumingcheng;
};

// The first row of t_jbsz; nothing when the table is empty.
std::optional<PosSettings> LoadPosSettings(Db& db);

// What keeps a page from being saved: its page, the box concerned and the words.
enum class SettingsField { Printer, PointsRate, PointsMultiple, ItemMultiple, ParallelPort, DisplayPort };
struct SettingsRefusal {
    SettingsPage page;
    SettingsField field;
    QString message;  // names the page and the box
};
// The till page refuses a points figure that is not a number above 0 (NaN for a box that
// holds no number), a drawer on the printer without a printer, and the parallel receipt
// printer or the customer display (a serial port) without its port; the other pages refuse
// nothing.
std::optional<SettingsRefusal> CheckSettingsPage(SettingsPage page, const PosSettings& s);

// Writes the columns of the pages (texts trimmed) to the first row, or to a new row when
// there is none (its other columns keep the table's defaults); the pages 3 and 4 write no
// column. One transaction of its own: a page that CheckSettingsPage refuses throws InputRefusal
// with its message and nothing is written. Returns whether the row existed before.
bool SavePosSettingsPages(Db& db, const QList<SettingsPage>& pages, const PosSettings& s);
inline bool SavePosSettingsPage(Db& db, SettingsPage page, const PosSettings& s)
{
    return SavePosSettingsPages(db, {page}, s);
}
// The caption of a page ("收银设置").
QString SettingsPageCaption(SettingsPage page);
// What a save says it saved: the pages' captions and "保存成功！" ("收银设置保存成功！" for the
// till's page alone; "收银设置、单位信息保存成功！"), with the firm name, trimmed, on a line of its
// own when the 单位信息 page is among them ("单位名称：石韵建材"; "单位名称：（未填）" for none).
QString SettingsSavedText(const QList<SettingsPage>& pages, const QString& firmName);

// A points figure as typed: a decimal number above 0 (0 would break every later sale).
std::optional<double> PointsFigure(const QString& text);

// The drawer's ways, as the drawer reads them: either flag on any row; the printer and the
// port of the first row (empty without a row).
struct DrawerSettings {
    bool printerWay = false;
    bool portWay = false;
    QString printer;
    QString port;
};
DrawerSettings ReadDrawerSettings(Db& db);

// The port a text receipt is copied to: the parallel port when bingkou is set, replaced by
// the USB port when usbkou is set; nothing without a row.
std::optional<QString> ReceiptPort(Db& db);

// config.ini keys the settings screen shows when the file exists; without it: unticked and
// an empty title.
struct PosConfigShown {
    bool prints = false;      // [PRINTS] PRINTS, default true
    bool reminders = false;   // [DATAZORN] KAIJITIXING, default true
    QString receiptTitle;     // [DATAZORN] POSBIAOTI
};
PosConfigShown ReadPosConfigShown(const IniFile& config);

// config.ini keys every save writes (texts as typed).
struct PosConfigSaved {
    bool prints = true;
    bool displayOn = false;
    QString displayPort, displayRate;
    bool reminders = true;
    bool male = false, female = false;
    QString decimals;
};
void WritePosConfig(IniFile& config, const PosConfigSaved& v);

// The firm name the receipts, the till's title ([DATAZORN] DANWEIMINGCHENG, Base64 of the GBK
// text) and the main window's caption ([DATAZORN] POSBIAOTI) read.
void WriteFirmName(IniFile& config, const QString& name);
QString FirmName(const IniFile& config);  // decoded; empty when missing
// The one firm name of every printout and caption (receipts, reports, documents, slips, the
// till's and the main window's titles): this folder's config.ini's ([DATAZORN]
// DANWEIMINGCHENG, else POSBIAOTI), else the shop's own (基础设置's 单位名称 in t_jbsz), so
// that a second workstation prints the name saved at another. Empty when none is set (and,
// before a database is connected, when the folder has none).
QString ShopFirmName(Db& db);

// The till's colours: [YANSE] background (each byte 255 when empty), [ZTYANSE] font (0).
enum class PosColour { Background, Font };
struct Rgb {
    int red = 0, green = 0, blue = 0;
    bool operator==(const Rgb&) const = default;
};
void WritePosColour(IniFile& config, PosColour which, Rgb colour);
Rgb ReadPosColour(const IniFile& config, PosColour which);

}  // namespace syt::pos
