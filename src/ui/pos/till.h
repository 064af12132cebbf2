#pragma once
// TillScreen (POS零售出库单): the till, registered under the screen name "TFrmLogin" that the
// menu, the rights and the saved layouts use. Its header, code row, lines, totals and
// switches are the retail entry panel it shares with the retail return (retail_entry.h).
// Lines are collected in the cart t_sale: a scan (scanner mode and the search mode
// 按[条码]精确查询) adds one piece at the retail price rule at once; any other code entry
// opens the stock picker, whose pick goes in with 加入零售单. F8 settles (Tt_lsjs), F2 holds and
// F3 recalls (Tt_sale_gdqd), F4 kicks the drawer, F7 switches a picked goods to its
// conversion unit, F9-F11 edit, delete and void lines. A one-second timer plays the queued
// clips and pops the schedule's reminders up, each at most once.
//
// Controls by name (tests find them): header cxtxtdt1 会员, cxtxtdt7 卡号, cxclcdt3 积分,
// cxtxtdt6 等级, cxclcdt4 折扣, cxtxtdt3 价格策略, cxtxtdt2 摘要, cxtxtdt5 销售员, cxdtdt1 发生日期;
// entry cxtxtdt4 编码, cbb1 search mode, cxclcdt1 数量, lbl8 unit, cxclcdt2 单价, chk1 换算(F7),
// lbl4 notice; grid cxgrd1 (menu pm1); totals cxtxtdt8 共计, cxtxtdt9 品规, lbl5 上笔小计,
// lbl6 上笔找零; switches cxchckbx1-3, rb1, rb2; the buttons as the menu names them
// (RzBitBtn1..6, rzbtbtn1..12, btn1..btn9, btn23).

#include "core/admin/schedule.h"
#include "ui/kit/f_base_1.h"

#include <QDateTime>
#include <QPointer>
#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTimer;

namespace syt::ui {

class Grid;
class RetailEntry;

class TillScreen : public Tt_base_1 {
    Q_OBJECT
    Q_CLASSINFO("screen", "TFrmLogin")
public:
    explicit TillScreen(QWidget* parent = nullptr);
    ~TillScreen() override;

    Grid* grid() const;

    // The operations, as their keys and buttons run them; the panel's (lines, pickers, the
    // drawer and the other screens) through it.
    void searchCode();        // btn4 执行查询, Enter in 编码
    void addPicked();         // rzbtbtn7 加入零售单
    void switchConversion();  // chk1 换算(F7)
    void settle();            // rzbtbtn1 零售结算(F8)
    void holdBill();          // RzBitBtn1 挂单(F2)
    void recallBill();        // RzBitBtn2 取单(F3)
    void openReturn();        // RzBitBtn4 退货(F6)
    void makeGift();          // N2 设为赠品
    void promotion();         // rzbtbtn11 满额促销
    void redeemPoints();      // rzbtbtn10 会员赠品
    void openSettings();      // rzbtbtn6 收银设置
    void speakTime();         // btn23 报时
    void tick();              // tmr1, every second

protected:
    void FormShow() override;
    void FormClose() override;
    bool FormKeyDown(QKeyEvent* e) override;

private:
    void buildHeader(QFrame* panel);
    void buildEntry(QFrame* panel);
    void buildButtons(QFrame* panel);
    void applySettings();
    void readBoxes();  // the firm's name and the remembered price strategy
    bool showFirm();   // the title: the firm's name; false when it could not be read
    void applyColours();
    void setBackground(const QColor& c);
    void setFontColour(const QColor& c);
    void clearPicked();

    RetailEntry* m_entry = nullptr;
    QColor m_background;
    QColor m_fontColour;
    std::optional<admin::ReminderWatch> m_reminders;  // from the screen's showing on
    QTimer* m_timer = nullptr;  // tmr1

    QLabel* m_title = nullptr;  // lbl1
    QList<QFrame*> m_panels;
    QLineEdit* m_remark = nullptr;       // cxtxtdt2 摘要
    QLabel* m_unit = nullptr;            // lbl8 the picked goods' unit
    QCheckBox* m_convert = nullptr;      // chk1 换算(F7)
    QLabel* m_notice = nullptr;          // lbl4 held lines, the picked goods' stock
    QMenu* m_lineMenu = nullptr;         // pm1
    QLabel* m_lastDue = nullptr;         // lbl5 上笔小计
    QLabel* m_lastChange = nullptr;      // lbl6 上笔找零
    QCheckBox* m_voice = nullptr;        // cxchckbx2 语音报价
    QPushButton* m_settle = nullptr;     // rzbtbtn1 零售结算(F8)
    bool m_boxesUnread = false;  // the server was away when they were to be read
};

}  // namespace syt::ui
