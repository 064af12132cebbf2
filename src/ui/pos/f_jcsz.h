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

    void btn1Click();  // 保存
    void btn3Click();  // 打印机检测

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
    QComboBox* m_cbb1 = nullptr;
    QLabel* m_lbl1 = nullptr;
    QLabel* m_lbl2 = nullptr;
    QRadioButton* m_rb1 = nullptr;
    QComboBox* m_cbb2 = nullptr;
    QRadioButton* m_rb2 = nullptr;
    QComboBox* m_cbb3 = nullptr;
    QCheckBox* m_chk1 = nullptr;
    QComboBox* m_cbb4 = nullptr;
    QComboBox* m_cbb5 = nullptr;
    QComboBox* m_cbb6 = nullptr;
    QRadioButton* m_rb3 = nullptr;
    QRadioButton* m_rb4 = nullptr;
    QRadioButton* m_rb5 = nullptr;
    QRadioButton* m_rb6 = nullptr;
    QSpinBox* m_spn1 = nullptr;
    QRadioButton* m_rb7 = nullptr;
    QLineEdit* m_edt1 = nullptr;
    QLineEdit* m_edt2 = nullptr;
    QRadioButton* m_rb8 = nullptr;
    QLineEdit* m_edt3 = nullptr;
    QCheckBox* m_chk2 = nullptr;
    QCheckBox* m_chk3 = nullptr;
    QList<QButtonGroup*> m_pairs;
    // POS小票内容设置
    QComboBox* m_cbb7 = nullptr;
    QLineEdit* m_edt4 = nullptr;
    QLineEdit* m_edt5 = nullptr;
    QLineEdit* m_edt6 = nullptr;
    QLineEdit* m_edt7 = nullptr;
    QLineEdit* m_edt8 = nullptr;
    QLineEdit* m_edt9 = nullptr;
    QCheckBox* m_chk4 = nullptr;
    QCheckBox* m_chk5 = nullptr;
    QCheckBox* m_chk6 = nullptr;
    QLineEdit* m_edt10 = nullptr;
    // 单位信息
    QList<QLineEdit*> m_firm;  // edt11..edt18
    // 开机提醒
    QCheckBox* m_chk7 = nullptr;
    // 颜色
    QComboBox* m_cbb8 = nullptr;
    QComboBox* m_cbb9 = nullptr;

    QList<QStringList> m_shown;  // each page as shown or last saved: what a save compares
    bool m_loading = false;
    bool m_guangbiao = false;  // kept as read, written back with page 0
};

}  // namespace syt::ui
