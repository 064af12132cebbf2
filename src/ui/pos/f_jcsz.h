#pragma once
// Tt_jcsz: the till's settings. Five pages (收银设置, POS小票内容设置, 单位信息, 开机提醒,
// 收银界面颜色设置); 保存 writes the settings row's columns of the pages saved, then the
// workstation's keys of config.ini, and opens the customer display again when its page
// was saved with 3、启用顾显 ticked. Rules and SQL are core/pos/possettings.h.
//
// The till connects to the colour signals when it opens this screen, so that a colour
// chosen here shows on it at once; opened from the main menu nobody listens.
//
// 保存 writes the page shown and every other page changed since; a page that cannot be
// saved is named (and shown, its box focused) and then nothing is saved.
//
// Controls: pgc1 (pages ts1..ts5); page 收银设置: cbb1 默认打印机, btn3 打印机检测,
// lbl1/lbl2 detection result, rb1 并口 + cbb2, rb2 USB + cbb3, chk1 启用顾显 + cbb4 port
// + cbb5 baud, cbb6 钱箱接口 + rb3 连接到打印机 / rb4 连接到主机, rb5 男声 / rb6 女声,
// spn1 报价位数, rb7 整单积分 + edt1 比例 + edt2 倍积分, rb8 单品积分 + edt3 倍积分,
// chk2 scanner mode, chk3 针式票据直接打印; page POS小票: cbb7 走纸, edt4/edt5 抬头,
// edt6..edt9 注脚, chk4 流水号, chk5 优惠, chk6 折让, edt10 小票标题 (read-only);
// page 单位信息: edt11..edt18; page 开机提醒: chk7; page 颜色: cbb8 界面颜色, cbb9 字体颜色;
// btn1 保存, btn2 退出(Esc).

#include "core/pos/possettings.h"
#include "ui/kit/f_base_1.h"

#include <QColor>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace syt::ui {

class Tt_jcsz : public Tt_base_1 {
    Q_OBJECT
public:
    explicit Tt_jcsz(QWidget* parent = nullptr);

    void save();           // btn1 保存
    void detectPrinter();  // btn3 打印机检测

Q_SIGNALS:
    void backgroundColourChanged(const QColor& colour);
    void fontColourChanged(const QColor& colour);

protected:
    void FormShow() override;

private:
    QWidget* buildTillPage();
    QWidget* buildReceiptPage();
    QWidget* buildFirmPage();
    QWidget* buildReminderPage();
    QWidget* buildColourPage();
    void load(const pos::PosSettings& s);
    pos::PosSettings gather() const;
    QStringList pageState(int index) const;
    QList<QStringList> pageStates() const;
    QList<pos::SettingsPage> pagesToSave() const;
    void showRefusal(const pos::SettingsRefusal& r);
    void printerChanged(const QString& text);
    void colourChosen(QComboBox* box, int index, pos::PosColour which);

    QTabWidget* m_pages = nullptr;
    // 收银设置
    QComboBox* m_printer = nullptr;              // cbb1 默认打印机
    QLabel* m_detectedCaption = nullptr;         // lbl1 检测结果
    QLabel* m_detected = nullptr;                // lbl2 detection result
    QRadioButton* m_parallel = nullptr;          // rb1 并口打印机
    QComboBox* m_parallelPort = nullptr;         // cbb2
    QRadioButton* m_usb = nullptr;               // rb2 USB打印机
    QComboBox* m_usbPort = nullptr;              // cbb3
    QCheckBox* m_display = nullptr;              // chk1 启用顾显
    QComboBox* m_displayPort = nullptr;          // cbb4
    QComboBox* m_displayBaud = nullptr;          // cbb5 波特率
    QComboBox* m_drawerPort = nullptr;           // cbb6 钱箱接口
    QRadioButton* m_drawerOnPrinter = nullptr;   // rb3 连接到打印机
    QRadioButton* m_drawerOnHost = nullptr;      // rb4 连接到主机
    QRadioButton* m_maleVoice = nullptr;         // rb5 男声
    QRadioButton* m_femaleVoice = nullptr;       // rb6 女声
    QSpinBox* m_voiceDigits = nullptr;           // spn1 报价位数
    QRadioButton* m_wholeOrderPoints = nullptr;  // rb7 整单积分
    QLineEdit* m_wholeOrderBase = nullptr;       // edt1 整单积分比例 (元积1分)
    QLineEdit* m_wholeOrderFactor = nullptr;     // edt2 倍积分
    QRadioButton* m_perItemPoints = nullptr;     // rb8 单品积分
    QLineEdit* m_perItemFactor = nullptr;        // edt3 倍积分
    QCheckBox* m_scannerMode = nullptr;          // chk2 按[条码]精确查询 without quantity and price
    QCheckBox* m_printSlipsDirectly = nullptr;   // chk3 针式票据直接打印
    QList<QButtonGroup*> m_pairs;
    // POS小票内容设置
    QComboBox* m_paperFeed = nullptr;      // cbb7 小票机走纸
    QLineEdit* m_heading1 = nullptr;       // edt4 打印抬头1
    QLineEdit* m_heading2 = nullptr;       // edt5 打印抬头2
    QLineEdit* m_footer1 = nullptr;        // edt6 打印注脚1
    QLineEdit* m_footer2 = nullptr;        // edt7 打印注脚2
    QLineEdit* m_footer3 = nullptr;        // edt8 打印注脚3
    QLineEdit* m_footer4 = nullptr;        // edt9 打印注脚4
    QCheckBox* m_printNumber = nullptr;    // chk4 小票打印单据流水号
    QCheckBox* m_showDiscount = nullptr;   // chk5 小票显示[优惠]
    QCheckBox* m_showAllowance = nullptr;  // chk6 小票显示[折让]
    QLineEdit* m_receiptTitle = nullptr;   // edt10 小票标题
    // 单位信息
    QList<QLineEdit*> m_firm;  // edt11..edt18
    // 开机提醒
    QCheckBox* m_startupReminders = nullptr;  // chk7 启用开机提醒
    // 颜色
    QComboBox* m_background = nullptr;  // cbb8 界面颜色
    QComboBox* m_fontColour = nullptr;  // cbb9 字体颜色

    QList<QStringList> m_shown;  // each page as shown or last saved: what a save compares
    bool m_loading = false;
    bool m_guangbiao = false;  // kept as read, written back with page 0
};

}  // namespace syt::ui
