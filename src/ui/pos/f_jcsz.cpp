/*
 * Builds the till settings screen as five tab pages and moves values between its widgets, the
 * settings row and config.ini. FormShow reads the shown config keys, fills the printer list, loads
 * the row through load and records each page's widget state. save gathers every widget into one
 * PosSettings and checks each page to save before anything is written. It then writes those pages'
 * columns and the config keys, and takes a new page-state baseline. The printer box and the two
 * colour boxes write config.ini as soon as they change, without waiting for 保存.
 */
#include "ui/pos/f_jcsz.h"

#include "core/data/db.h"
#include "core/data/inifile.h"
#include "core/util/numbers.h"
#include "devices/display.h"
#include "devices/printer.h"
#include "ui/kit/firmname.h"
#include "ui/kit/form.h"
#include "ui/kit/msg.h"
#include "ui/kit/numberbox.h"
#include "ui/kit/opener.h"
#include "ui/kit/report_print.h"
#include "ui/kit/widgetutil.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QtNumeric>
#include <QTabWidget>
#include <QVBoxLayout>

namespace syt::ui {

namespace {

// Heads the refusal message in showRefusal and is the whole message when writing the row throws.
const QString kSaveFailed = QStringLiteral("收银设置保存失败");

// An editable box with the given items and nothing selected, so its edit text stays empty until
// load puts the stored value in.
QComboBox* Combo(QWidget* parent, const char* name, const QStringList& items)
{
    auto* c = named(new QComboBox(parent), name);
    c->setEditable(true);  // a value typed into the box is stored as typed
    c->addItems(items);
    // Index -1 leaves the edit text blank, so a row without this value shows an empty box rather
    // than the first item.
    c->setCurrentIndex(-1);
    return c;
}

// Prefix plus each number from first to last inclusive: ("LPT", 1, 6) gives LPT1..LPT6; an empty
// prefix with 1..9 gives the paper-feed choices "1".."9".
QStringList Ports(const QString& prefix, int first, int last)
{
    QStringList out;
    for (int i = first; i <= last; ++i)
        out << prefix + QString::number(i);
    return out;
}

// USB001 to USB006; the fixed "USB00" prefix only holds for single-digit numbers, which this range
// keeps.
QStringList UsbPorts()
{
    QStringList out;
    for (int i = 1; i <= 6; ++i)
        out << QStringLiteral("USB00") + QString::number(i);
    return out;
}

// SetPair reads the two buttons back by position, so a must be the first flag and b the second;
// the group is owned by owner and is not deleted here.
QButtonGroup* Pair(QObject* owner, QRadioButton* a, QRadioButton* b)
{
    auto* g = new QButtonGroup(owner);
    g->addButton(a);
    g->addButton(b);
    return g;
}

// Each radio of a pair is its own flag: both may be off.
void SetPair(QButtonGroup* g, bool first, bool second)
{
    const QList<QAbstractButton*> b = g->buttons();
    // While the group is exclusive, unchecking its checked button is refused, so a stored "both
    // off" could not be shown; exclusivity is dropped for the two sets and restored after.
    g->setExclusive(false);
    b[0]->setChecked(first);
    b[1]->setChecked(second);
    g->setExclusive(true);
}

// setEditText shows a stored value even when it is not one of the items; this relies on the box
// being editable, as Combo makes it.
void SetText(QComboBox* c, const QString& text)
{
    c->setEditText(text);
}

// One entry of the colour list: the caption shown in the box and its RGB value.
struct NamedColour {
    const char* name;
    QRgb rgb;
};

// The 20 named colours, shown in this order between the empty first item and the 其他颜色... item.
const NamedColour kColours[] = {
    {"黑色", 0x000000}, {"褐红", 0x800000}, {"绿色", 0x008000}, {"橄榄色", 0x808000}, {"深蓝", 0x000080},
    {"紫色", 0x800080}, {"蓝绿", 0x008080}, {"灰色", 0x808080}, {"银色", 0xC0C0C0}, {"红色", 0xFF0000},
    {"亮绿", 0x00FF00}, {"黄色", 0xFFFF00}, {"蓝色", 0x0000FF}, {"洋红", 0xFF00FF}, {"青色", 0x00FFFF},
    {"白色", 0xFFFFFF}, {"淡绿", 0xC0DCC0}, {"天蓝", 0xA6CAF0}, {"乳白", 0xFFFBF0}, {"中灰", 0xA0A0A4},
};

// A 24x12 swatch filled with the colour; the border rectangle ends at 23,11 so the 1-pixel outline
// stays inside the pixmap.
QIcon Swatch(const QColor& c)
{
    QPixmap p(24, 12);
    p.fill(c);
    QPainter painter(&p);
    painter.setPen(Qt::darkGray);
    painter.drawRect(0, 0, 23, 11);
    return QIcon(p);
}

// Items are index 0 empty with no data, then the named colours carrying a QColor, then 其他颜色...
// with no data; colourChosen relies on this layout. This box is not editable.
QComboBox* ColourCombo(QWidget* parent, const char* name)
{
    auto* c = named(new QComboBox(parent), name);
    c->addItem(QString());  // nothing chosen yet: the till keeps its colour
    for (const NamedColour& n : kColours)
        c->addItem(Swatch(QColor::fromRgb(n.rgb)), QString::fromUtf8(n.name), QColor::fromRgb(n.rgb));
    c->addItem(QStringLiteral("其他颜色..."));
    c->setMinimumWidth(160);
    return c;
}

}  // namespace

// The tab index is used as a pos::SettingsPage value in pagesToSave, showRefusal and save, so the
// order of addTab must stay that of the enum.
Tt_jcsz::Tt_jcsz(QWidget* parent) : Tt_base_1(parent)
{
    setObjectName(QStringLiteral("Tt_jcsz"));
    setWindowTitle(QStringLiteral("基础设置"));
    resize(720, 560);

    m_pages = named(new QTabWidget(this), "pgc1");
    m_pages->addTab(buildTillPage(), QStringLiteral("收银设置"));
    m_pages->addTab(buildReceiptPage(), QStringLiteral("POS小票内容设置"));
    m_pages->addTab(buildFirmPage(), QStringLiteral("单位信息"));
    m_pages->addTab(buildReminderPage(), QStringLiteral("开机提醒"));
    m_pages->addTab(buildColourPage(), QStringLiteral("收银界面颜色设置"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages, 1);
    layout->addLayout(ButtonBar(this, {{"btn1", QStringLiteral("保存"), nullptr, [this] { save(); }},
                                       {"btn2", QStringLiteral("退出(Esc)"), nullptr, CloseScreen(this)}}));
}

QWidget* Tt_jcsz::buildTillPage()
{
    auto* page = named(new QWidget, "ts1");
    auto* col = new QVBoxLayout(page);

    auto* printerRow = new QHBoxLayout;
    // The list starts empty; FormShow fills it with the installed printers each time the screen is
    // shown.
    m_printer = Combo(page, "cbb1", {});
    m_printer->setMinimumWidth(240);
    auto* detect = named(new QPushButton(QStringLiteral("打印机检测"), page), "btn3");
    detect->setAutoDefault(false);
    OnClick(detect, [this] { detectPrinter(); });
    printerRow->addWidget(new QLabel(QStringLiteral("默认打印机:"), page));
    printerRow->addWidget(m_printer, 1);
    printerRow->addWidget(detect);
    col->addLayout(printerRow);
    auto* detected = new QHBoxLayout;
    // Both detection labels are hidden by FormShow and shown only after 打印机检测 succeeds.
    m_detectedCaption = named(new QLabel(QStringLiteral("检测结果:"), page), "lbl1");
    m_detected = named(new QLabel(page), "lbl2");
    m_detected->setTextInteractionFlags(Qt::TextSelectableByMouse);
    detected->addWidget(m_detectedCaption);
    detected->addWidget(m_detected, 1);
    col->addLayout(detected);
    // This signal also fires while FormShow clears, refills and sets the box; printerChanged
    // ignores those changes through m_loading.
    connect(m_printer, &QComboBox::currentTextChanged, this, [this](const QString& t) { printerChanged(t); });

    auto* ports = named(new QGroupBox(QStringLiteral("小票打印机和顾显"), page), "grp1");
    auto* pg = new QGridLayout(ports);
    m_parallel = named(new QRadioButton(QStringLiteral("1、并口打印机"), ports), "rb1");
    m_parallelPort = Combo(ports, "cbb2", Ports(QStringLiteral("LPT"), 1, 6));
    m_usb = named(new QRadioButton(QStringLiteral("2、USB打印机"), ports), "rb2");
    m_usbPort = Combo(ports, "cbb3", UsbPorts());
    m_display = named(new QCheckBox(QStringLiteral("3、启用顾显"), ports), "chk1");
    m_displayPort = Combo(ports, "cbb4", Ports(QStringLiteral("COM"), 1, 6));
    m_displayBaud = Combo(ports, "cbb5", {QStringLiteral("2400"), QStringLiteral("9600")});
    pg->addWidget(m_parallel, 0, 0);
    pg->addWidget(new QLabel(QStringLiteral("接口:"), ports), 0, 1);
    pg->addWidget(m_parallelPort, 0, 2);
    pg->addWidget(m_usb, 1, 0);
    pg->addWidget(new QLabel(QStringLiteral("接口:"), ports), 1, 1);
    pg->addWidget(m_usbPort, 1, 2);
    pg->addWidget(m_display, 2, 0);
    pg->addWidget(new QLabel(QStringLiteral("接口:"), ports), 2, 1);
    pg->addWidget(m_displayPort, 2, 2);
    pg->addWidget(new QLabel(QStringLiteral("波特率:"), ports), 2, 3);
    pg->addWidget(m_displayBaud, 2, 4);
    pg->setColumnStretch(5, 1);
    // m_pairs[0]; load and the other pairs are indexed by the order they are appended here.
    m_pairs << Pair(this, m_parallel, m_usb);

    auto* drawer = named(new QGroupBox(QStringLiteral("4、钱箱接口"), page), "grp2");
    auto* dg = new QHBoxLayout(drawer);
    // The empty first item: no drawer on a port.
    m_drawerPort = Combo(drawer, "cbb6", QStringList{QString()} + Ports(QStringLiteral("LPT"), 1, 6) + UsbPorts());
    m_drawerOnPrinter = named(new QRadioButton(QStringLiteral("连接到打印机"), drawer), "rb3");
    m_drawerOnHost = named(new QRadioButton(QStringLiteral("连接到主机"), drawer), "rb4");
    dg->addWidget(m_drawerPort);
    dg->addWidget(m_drawerOnPrinter);
    dg->addWidget(m_drawerOnHost);
    dg->addStretch();
    // m_pairs[1], the drawer's printer/host flags.
    m_pairs << Pair(this, m_drawerOnPrinter, m_drawerOnHost);

    auto* voice = named(new QGroupBox(QStringLiteral("语音功能"), page), "grp3");
    auto* vg = new QHBoxLayout(voice);
    m_maleVoice = named(new QRadioButton(QStringLiteral("男声"), voice), "rb5");
    m_femaleVoice = named(new QRadioButton(QStringLiteral("女声"), voice), "rb6");
    m_voiceDigits = named(new QSpinBox(voice), "spn1");
    // 0 to 9 digits, default 1, the same fallback load uses for an unreadable stored value.
    m_voiceDigits->setRange(0, 9);
    m_voiceDigits->setValue(1);
    vg->addWidget(m_maleVoice);
    vg->addWidget(m_femaleVoice);
    vg->addSpacing(24);
    vg->addWidget(new QLabel(QStringLiteral("报价位数"), voice));
    vg->addWidget(m_voiceDigits);
    vg->addStretch();
    // m_pairs[2], male and female voice.
    m_pairs << Pair(this, m_maleVoice, m_femaleVoice);

    auto* points = named(new QGroupBox(QStringLiteral("会员积分"), page), "grp4");
    auto* ptg = new QGridLayout(points);
    m_wholeOrderPoints = named(new QRadioButton(QStringLiteral("1、整单积分"), points), "rb7");
    m_wholeOrderBase = new NumberBox(points, "edt1", NumberRule::Amount());
    m_wholeOrderFactor = new NumberBox(points, "edt2", NumberRule::Amount());
    m_perItemPoints = named(new QRadioButton(QStringLiteral("2、单品积分"), points), "rb8");
    m_perItemFactor = new NumberBox(points, "edt3", NumberRule::Amount());
    // The three points boxes start at "1" for a screen with no settings row.
    for (QLineEdit* e : {m_wholeOrderBase, m_wholeOrderFactor, m_perItemFactor}) {
        e->setText(QStringLiteral("1"));
        e->setMaximumWidth(80);
    }
    ptg->addWidget(m_wholeOrderPoints, 0, 0);
    ptg->addWidget(new QLabel(QStringLiteral("整单积分比例:"), points), 0, 1);
    ptg->addWidget(m_wholeOrderBase, 0, 2);
    ptg->addWidget(new QLabel(QStringLiteral("元积1分"), points), 0, 3);
    ptg->addWidget(m_wholeOrderFactor, 0, 4);
    ptg->addWidget(new QLabel(QStringLiteral("倍积分"), points), 0, 5);
    ptg->addWidget(m_perItemPoints, 1, 0);
    ptg->addWidget(new QLabel(QStringLiteral("(在[商品信息]设置积分比例)"), points), 1, 1, 1, 3);
    ptg->addWidget(m_perItemFactor, 1, 4);
    ptg->addWidget(new QLabel(QStringLiteral("倍积分"), points), 1, 5);
    ptg->setColumnStretch(6, 1);
    // m_pairs[3], whole-order and per-item points.
    m_pairs << Pair(this, m_wholeOrderPoints, m_perItemPoints);

    m_scannerMode = named(new QCheckBox(QStringLiteral("<按[条码]精确查询>时,无需输入数量和单价(适和使用扫描枪收银,默认数量是1)"), page),
                   "chk2");
    m_printSlipsDirectly = named(new QCheckBox(QStringLiteral("针式票据直接打印"), page), "chk3");

    col->addWidget(ports);
    col->addWidget(drawer);
    col->addWidget(voice);
    col->addWidget(points);
    col->addWidget(m_scannerMode);
    col->addWidget(m_printSlipsDirectly);
    col->addStretch();
    return page;
}

QWidget* Tt_jcsz::buildReceiptPage()
{
    auto* page = named(new QWidget, "ts2");
    auto* col = new QVBoxLayout(page);
    auto* group = named(new QGroupBox(QStringLiteral("一、POS小票打印设置"), page), "grp5");
    FormRows rows(group);
    // Paper-feed choices "1".."9", editable like the other port boxes.
    m_paperFeed = rows.add(QStringLiteral("小票机走纸:"), Combo(group, "cbb7", Ports(QString(), 1, 9)));
    m_heading1 = rows.add<QLineEdit>(QStringLiteral("打印抬头1:"), "edt4");
    m_heading2 = rows.add<QLineEdit>(QStringLiteral("打印抬头2:"), "edt5");
    m_footer1 = rows.add<QLineEdit>(QStringLiteral("打印注脚1:"), "edt6");
    m_footer2 = rows.add<QLineEdit>(QStringLiteral("打印注脚2:"), "edt7");
    m_footer3 = rows.add<QLineEdit>(QStringLiteral("打印注脚3:"), "edt8");
    m_footer4 = rows.add<QLineEdit>(QStringLiteral("打印注脚4:"), "edt9");
    auto* hint = new QLabel(QStringLiteral("提示:抬头和注脚不要超过16个字符"), group);
    hint->setStyleSheet(QStringLiteral("color: red;"));
    rows.addWide(hint);
    m_printNumber = named(new QCheckBox(QStringLiteral("小票打印单据流水号"), group), "chk4");
    m_showDiscount = named(new QCheckBox(QStringLiteral("小票显示[优惠]"), group), "chk5");
    m_showAllowance = named(new QCheckBox(QStringLiteral("小票显示[折让]"), group), "chk6");
    rows.addWide(m_printNumber);
    rows.addWide(m_showDiscount);
    rows.addWide(m_showAllowance);
    m_receiptTitle = rows.add<QLineEdit>(QStringLiteral("  小票标题:"), "edt10");
    // The title is not edited here; FormShow fills it from config.ini and save refreshes it after
    // the firm page is saved.
    m_receiptTitle->setReadOnly(true);
    rows.stretch();
    col->addWidget(group);
    return page;
}

QWidget* Tt_jcsz::buildFirmPage()
{
    auto* page = named(new QWidget, "ts3");
    auto* col = new QVBoxLayout(page);
    auto* group = named(new QGroupBox(QStringLiteral("单位信息"), page), "grp6");
    FormRows rows(group);
    // names and captions pair by index; m_firm gets the eight edits in this order, which load and
    // gather index as 0..7.
    const char* names[] = {"edt11", "edt12", "edt13", "edt14", "edt15", "edt16", "edt17", "edt18"};
    const QStringList captions{QStringLiteral("单位名称"), QStringLiteral("地址"),   QStringLiteral("单位负责人"),
                               QStringLiteral("电话"),     QStringLiteral("传真"),   QStringLiteral("开户行"),
                               QStringLiteral("开户账号"), QStringLiteral("开户名称")};
    for (int i = 0; i < captions.size(); ++i)
        m_firm << rows.add<QLineEdit>(captions[i], names[i]);
    rows.stretch();
    col->addWidget(group);
    return page;
}

QWidget* Tt_jcsz::buildReminderPage()
{
    auto* page = named(new QWidget, "ts4");
    auto* col = new QVBoxLayout(page);
    m_startupReminders = named(new QCheckBox(QStringLiteral("启用开机提醒"), page), "chk7");
    col->addWidget(m_startupReminders);
    col->addStretch();
    return page;
}

QWidget* Tt_jcsz::buildColourPage()
{
    auto* page = named(new QWidget, "ts5");
    auto* col = new QVBoxLayout(page);
    auto* group = named(new QGroupBox(QStringLiteral("收银界面颜色设置"), page), "grp7");
    FormRows rows(group);
    m_background = rows.add(QStringLiteral("界面颜色:"), ColourCombo(group, "cbb8"));
    m_fontColour = rows.add(QStringLiteral("字体颜色:"), ColourCombo(group, "cbb9"));
    // The boxes keep their width at the left.
    rows.layout()->setColumnStretch(3, 1);  // the boxes keep their width at the left
    rows.stretch();
    col->addWidget(group);
    col->addStretch();
    // activated fires only on a user choice, even when the same item is chosen again, so picking
    // 其他颜色... twice opens the dialog each time, and setting items from code writes nothing.
    connect(m_background, &QComboBox::activated, this,
            [this](int i) { colourChosen(m_background, i, pos::PosColour::Background); });
    connect(m_fontColour, &QComboBox::activated, this, [this](int i) { colourChosen(m_fontColour, i, pos::PosColour::Font); });
    return page;
}

void Tt_jcsz::FormShow()
{
    // Suppresses printerChanged while the printer box is refilled, so showing the screen does not
    // write DAYINJI.
    m_loading = true;
    const pos::PosConfigShown shown = pos::ReadPosConfigShown(Config());
    m_printSlipsDirectly->setChecked(shown.prints);
    m_startupReminders->setChecked(shown.reminders);
    m_receiptTitle->setText(shown.receiptTitle);

    m_printer->clear();
    // The first installed printer is selected by default; load then replaces the text with the
    // stored printer when a row exists.
    m_printer->addItems(QPrinterInfo::availablePrinterNames());
    m_printer->setCurrentIndex(m_printer->count() > 0 ? 0 : -1);

    std::optional<pos::PosSettings> row;
    // A failing read is reported and the screen stays with its defaults, as when no row exists;
    // m_guangbiao is then reset so a later save writes false.
    try {
        row = pos::LoadPosSettings(Db::main());
    } catch (const std::exception& e) {
        ShowError(e, this);
    }
    if (row)
        load(*row);
    else
        m_guangbiao = false;
    // A previous detection result is hidden each time the screen is shown.
    m_detectedCaption->setVisible(false);
    m_detected->setVisible(false);
    // The baseline is taken after load, so only changes the user makes afterwards count as changed
    // pages.
    m_shown = pageStates();
    m_loading = false;
}

void Tt_jcsz::load(const pos::PosSettings& s)
{
    SetText(m_printer, s.dayinji);
    // Pair indexes follow buildTillPage: 0 printer port, 1 drawer, 2 voice, 3 points.
    SetPair(m_pairs[0], s.bingkou, s.usbkou);
    SetText(m_parallelPort, s.bingkoujiekou);
    SetText(m_usbPort, s.usbkoujiekou);
    m_display->setChecked(s.qiyongguxian);
    SetText(m_displayPort, s.guxianjiekou);
    SetText(m_displayBaud, s.botelv);
    SetText(m_drawerPort, s.qianxiangjiekou);
    SetPair(m_pairs[1], s.qianxiangjiekouone, s.qianxiangjiekoutwo);
    SetPair(m_pairs[2], s.yunyinnan, s.yunyinnv);
    bool ok = false;
    // " 2 " reads as 2; an empty or non-numeric value falls back to 1, and the spin box clamps any
    // number above 9 to 9.
    const int decimals = s.yunyinweishu.trimmed().toInt(&ok);
    m_voiceDigits->setValue(ok ? decimals : 1);
    SetPair(m_pairs[3], s.zhengdan, s.danpin);
    m_wholeOrderBase->setText(FloatToStr(s.zhengdanjifen));
    m_wholeOrderFactor->setText(FloatToStr(s.zhengdanbeishu));
    m_perItemFactor->setText(FloatToStr(s.danpinbeishu));
    m_scannerMode->setChecked(s.tiaomaqiang);
    m_guangbiao = s.guangbiao;

    SetText(m_paperFeed, s.zouzhi);
    m_heading1->setText(s.taitouone);
    m_heading2->setText(s.taitoutwo);
    m_footer1->setText(s.yeweione);
    m_footer2->setText(s.yeweitwo);
    m_footer3->setText(s.yeweithree);
    m_footer4->setText(s.yeweifour);
    m_printNumber->setChecked(s.bseqid);
    m_showDiscount->setChecked(s.youhui);
    m_showAllowance->setChecked(s.zherang);

    // Same order as the captions of buildFirmPage, so firm[i] lands in the edit with caption i.
    const QStringList firm{s.danweimingchen, s.address,   s.fuzeren,       s.dianhua,
                           s.chuanzhen,      s.kaihuhang, s.kaihuzhanghao, s.kaihumingcheng};
    for (int i = 0; i < m_firm.size(); ++i)
        m_firm[i]->setText(firm[i]);
}

pos::PosSettings Tt_jcsz::gather() const
{
    // Every page's widgets are read whichever pages will be saved; which columns are written is
    // decided by the page list passed with it.
    pos::PosSettings s;
    s.dayinji = m_printer->currentText();
    s.bingkou = m_parallel->isChecked();
    s.bingkoujiekou = m_parallelPort->currentText();
    s.usbkou = m_usb->isChecked();
    s.usbkoujiekou = m_usbPort->currentText();
    s.qiyongguxian = m_display->isChecked();
    s.guxianjiekou = m_displayPort->currentText();
    s.botelv = m_displayBaud->currentText();
    s.qianxiangjiekou = m_drawerPort->currentText();
    s.qianxiangjiekouone = m_drawerOnPrinter->isChecked();
    s.qianxiangjiekoutwo = m_drawerOnHost->isChecked();
    s.yunyinnan = m_maleVoice->isChecked();
    s.yunyinnv = m_femaleVoice->isChecked();
    // The inverse of load's parse, so an unchanged spin box writes back the same digits.
    s.yunyinweishu = QString::number(m_voiceDigits->value());
    s.zhengdan = m_wholeOrderPoints->isChecked();
    s.danpin = m_perItemPoints->isChecked();
    // A box that holds no number above 0 is refused by name when its page is saved.
    s.zhengdanjifen = pos::PointsFigure(m_wholeOrderBase->text()).value_or(qQNaN());
    s.zhengdanbeishu = pos::PointsFigure(m_wholeOrderFactor->text()).value_or(qQNaN());
    s.danpinbeishu = pos::PointsFigure(m_perItemFactor->text()).value_or(qQNaN());
    s.tiaomaqiang = m_scannerMode->isChecked();
    // Not shown on any page: the value read by load, or false when no row was read.
    s.guangbiao = m_guangbiao;
    s.zouzhi = m_paperFeed->currentText();
    s.taitouone = m_heading1->text();
    s.taitoutwo = m_heading2->text();
    s.yeweione = m_footer1->text();
    s.yeweitwo = m_footer2->text();
    s.yeweithree = m_footer3->text();
    s.yeweifour = m_footer4->text();
    s.bseqid = m_printNumber->isChecked();
    s.youhui = m_showDiscount->isChecked();
    s.zherang = m_showAllowance->isChecked();
    s.danweimingchen = m_firm[0]->text();
    s.address = m_firm[1]->text();
    s.fuzeren = m_firm[2]->text();
    s.dianhua = m_firm[3]->text();
    s.chuanzhen = m_firm[4]->text();
    s.kaihuhang = m_firm[5]->text();
    s.kaihuzhanghao = m_firm[6]->text();
    s.kaihumingcheng = m_firm[7]->text();
    return s;
}

// Only equality between two lists of the same page matters: ticking chk4, for example, turns its
// "0" into "1" and marks the receipt page changed. Choosing a colour changes a colour box's text
// the same way.
QStringList Tt_jcsz::pageState(int index) const
{
    // What the user can change on the page, in a fixed order; the boxes inside combos and
    // spin boxes are read through their owners.
    QStringList state;
    for (const QWidget* w : m_pages->widget(index)->findChildren<QWidget*>()) {
        if (const auto* c = qobject_cast<const QComboBox*>(w))
            state << c->currentText();
        else if (const auto* b = qobject_cast<const QAbstractButton*>(w); b && b->isCheckable())
            state << (b->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
        else if (const auto* n = qobject_cast<const QSpinBox*>(w))
            state << QString::number(n->value());
        else if (const auto* e = qobject_cast<const QLineEdit*>(w);
                 e && !qobject_cast<const QComboBox*>(e->parent()) && !qobject_cast<const QAbstractSpinBox*>(e->parent()))
            state << e->text();
    }
    return state;
}

// One list per tab, index-aligned with m_pages and m_shown.
QList<QStringList> Tt_jcsz::pageStates() const
{
    QList<QStringList> states;
    for (int i = 0; i < m_pages->count(); ++i)
        states << pageState(i);
    return states;
}

QList<pos::SettingsPage> Tt_jcsz::pagesToSave() const
{
    // The page shown, as ever, and every other page changed since the screen showed it.
    QList<pos::SettingsPage> pages;
    // For example, with the receipt page shown and only the firm page edited, the pages are 1 and
    // 2.
    for (int i = 0; i < m_pages->count(); ++i)
        if (i == m_pages->currentIndex() || pageState(i) != m_shown.value(i))
            pages << pos::SettingsPage(i);
    return pages;
}

void Tt_jcsz::showRefusal(const pos::SettingsRefusal& r)
{
    // The page is shown before the words, so that the box they name is in sight.
    m_pages->setCurrentIndex(int(r.page));
    QWidget* box = nullptr;
    // Maps the refused field to the widget that holds it.
    switch (r.field) {
    case pos::SettingsField::Printer: box = m_printer; break;
    case pos::SettingsField::PointsRate: box = m_wholeOrderBase; break;
    case pos::SettingsField::PointsMultiple: box = m_wholeOrderFactor; break;
    case pos::SettingsField::ItemMultiple: box = m_perItemFactor; break;
    case pos::SettingsField::ParallelPort: box = m_parallelPort; break;
    case pos::SettingsField::DisplayPort: box = m_displayPort; break;
    }
    // The message ends by saying no page was saved, which holds because every check runs before
    // anything is written.
    ShowMessage(kSaveFailed + QStringLiteral("\n") + r.message + QStringLiteral("\n所有页都没有保存。"), this);
    box->setFocus();
    // Selecting the text lets the user type a new figure over the refused one.
    if (auto* e = qobject_cast<QLineEdit*>(box))
        e->selectAll();
}

void Tt_jcsz::save()
{
    const QList<pos::SettingsPage> pages = pagesToSave();
    const pos::PosSettings s = gather();
    // All listed pages are checked before any write; the first refusal stops the whole save.
    for (const pos::SettingsPage page : pages) {
        if (const std::optional<pos::SettingsRefusal> r = pos::CheckSettingsPage(page, s)) {
            showRefusal(*r);
            return;
        }
    }
    bool existed = false;
    try {
        // The returned flag is one of the conditions for reopening the customer display below.
        existed = pos::SavePosSettingsPages(Db::main(), pages, s);
    } catch (const std::exception&) {
        ShowMessage(kSaveFailed, this);
        return;
    }
    const bool tillSaved = pages.contains(pos::SettingsPage::Till);
    // config.ini follows the row only once the row is stored.
    try {
        // The till and reminder keys are written on every successful save, whichever pages were
        // listed.
        IniFile config = Config();
        pos::PosConfigSaved c;
        c.prints = m_printSlipsDirectly->isChecked();
        c.displayOn = m_display->isChecked();
        c.displayPort = m_displayPort->currentText();
        c.displayRate = m_displayBaud->currentText();
        c.reminders = m_startupReminders->isChecked();
        c.male = m_maleVoice->isChecked();
        c.female = m_femaleVoice->isChecked();
        c.decimals = QString::number(m_voiceDigits->value());
        pos::WritePosConfig(config, c);
        // The firm name goes to config.ini only with the firm page, and the read-only title is
        // reread from it afterwards.
        if (pages.contains(pos::SettingsPage::Firm)) {
            pos::WriteFirmName(config, s.danweimingchen);
            m_receiptTitle->setText(pos::ReadPosConfigShown(config).receiptTitle);
        }
    } catch (const std::exception& e) {
        ShowError(e, this, QStringLiteral("config.ini写入失败："));
    }
    // The new baseline makes the saved pages count as unchanged from now on.
    m_shown = pageStates();
    // The display is opened again with what was just saved, so the cashier sees it work.
    if (existed && tillSaved && m_display->isChecked())
        devices::OpenDisplay(m_displayPort->currentText(), m_displayBaud->currentText());
    // Every open window that shows the firm name takes the new one now.
    if (pages.contains(pos::SettingsPage::Firm))
        AnnounceFirmNameSaved();
    // The closing message is built from the saved pages and the firm name.
    ShowMessage(pos::SettingsSavedText(pages, s.danweimingchen), this);
}

void Tt_jcsz::detectPrinter()
{
    QPrinter printer;
    // Nothing changes when the print dialog is cancelled.
    if (!RunPrintDialog(printer, this))
        return;
    const QString file = printer.outputFileName();
    const QString name = printer.printerName();
    // Printing to a file shows the file as the port; otherwise the port is taken from the
    // printer's device URI.
    const QString port = file.isEmpty() ? devices::PrinterDeviceUri(name) : file;
    // The text printer gets the printer name only when there is no output file, and the file
    // otherwise.
    devices::SetCurrentTextPrinter({file.isEmpty() ? name : QString(), file});
    // An empty printer name is shown as 打印到文件.
    m_detected->setText((name.isEmpty() ? QStringLiteral("打印到文件") : name) + QStringLiteral("  端口:") + port);
    m_detectedCaption->setVisible(true);
    m_detected->setVisible(true);
}

void Tt_jcsz::printerChanged(const QString& text)
{
    // Changes made by FormShow are skipped; a user choice is written to config.ini at once,
    // without 保存.
    if (m_loading)
        return;
    IniFile config = Config();
    // Without an existing config.ini the choice is not written.
    if (!config.exists())
        return;
    Guarded(this, [&] { config.WriteString(QStringLiteral("DATAZORN"), QStringLiteral("DAYINJI"), text); });
}

void Tt_jcsz::colourChosen(QComboBox* box, int index, pos::PosColour which)
{
    // The empty first item and the last item carry no data, so colour is invalid for both at this
    // point.
    QColor colour = box->itemData(index).value<QColor>();
    // The last item, 其他颜色..., asks for any colour; cancelling writes nothing and emits nothing.
    if (index == box->count() - 1) {
        QColorDialog dialog(this);
        dialog.setWindowTitle(box->objectName() == QLatin1String("cbb8") ? QStringLiteral("界面颜色")
                                                                         : QStringLiteral("字体颜色"));
        if (OpenModal(dialog) != QDialog::Accepted)
            return;
        colour = dialog.selectedColor();
    }
    // The empty item gives no valid colour: nothing is written and the till keeps its colour.
    if (!colour.isValid())
        return;
    // The colour is written to config.ini as soon as it is chosen, not on 保存.
    Guarded(this, [&] {
        IniFile config = Config();
        pos::WritePosColour(config, which, {colour.red(), colour.green(), colour.blue()});
    });
    // Only the signal for the box that changed is emitted.
    if (which == pos::PosColour::Background)
        Q_EMIT backgroundColourChanged(colour);
    else
        Q_EMIT fontColourChanged(colour);
}

}  // namespace syt::ui
