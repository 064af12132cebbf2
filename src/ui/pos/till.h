#pragma once
// TFrmLogin (POS零售出库单): the till. Despite its class name it has nothing to do with logging
// in. Its header, code row, lines, totals and switches are the retail entry panel it shares
// with the retail return (retail_entry.h). Lines are collected in the cart t_sale: a scan (scanner mode and the search mode
// 按[条码]精确查询) adds one piece at the retail price rule at once; any other code entry
// opens the stock picker, whose pick goes in with 加入零售单. F8 settles (Tt_lsjs), F2 holds and
// F3 recalls (Tt_sale_gdqd), F4 kicks the drawer, F7 switches a picked goods to its
// conversion unit, F9-F11 edit, delete and void lines. A one-second timer plays the queued
// clips and pops the schedule's reminders up, each at most once.
//
// Controls by name (tests find them): header cxtxtdt1 会员, cxtxtdt7 卡号, cxclcdt3 积分,
// cxtxtdt6 等级, cxclcdt4 折扣, cxtxtdt3 价格策略, cxtxtdt2 摘要, cxtxtdt5 销售员, cxdtdt1 发生日期;
// entry cxtxtdt4 编码, cbb1 search mode, cxclcdt1 数量, lbl8 unit, cxclcdt2 单价, chk1 换算(F7),
// lbl2/lbl3 the picked goods and warehouse (hidden), lbl4 notice; grid cxgrd1 (menu pm1);
// totals cxtxtdt8 共计, cxtxtdt9 品规, lbl5 上笔小计, lbl6 上笔找零; switches cxchckbx1-3, rb1,
// rb2; the buttons as the menu names them (RzBitBtn1..6, rzbtbtn1..12, btn1..btn9, btn23).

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

class TFrmLogin : public Tt_base_1 {
    Q_OBJECT
public:
    explicit TFrmLogin(QWidget* parent = nullptr);
    ~TFrmLogin() override;

    Grid* grid() const;

    // The operations, as their keys and buttons run them; the panel's (lines, pickers, the
    // drawer and the other screens) through it.
    void btn4Click();         // code entry (执行查询, Enter in 编码)
    void rzbtbtn7Click();     // 加入零售单
    void chk1Click();         // 换算(F7)
    void rzbtbtn1Click();     // 零售结算(F8)
    void RzBitBtn1Click();    // 挂单(F2)
    void RzBitBtn2Click();    // 取单(F3)
    void RzBitBtn4Click();    // 退货(F6)
    void N2Click();           // 设为赠品
    void rzbtbtn11Click();    // 满额促销
    void rzbtbtn10Click();    // 会员赠品
    void rzbtbtn6Click();     // 收银设置
    void btn23Click();        // 报时
    void tmr1Timer();         // the one-second timer

protected:
    void FormShow() override;
    void FormClose() override;
    bool FormKeyDown(QKeyEvent* e) override;

private:
    void buildHeader(QFrame* panel);
    void buildEntry(QFrame* panel);
    void buildButtons(QFrame* panel);
    void applySettings();
    void applyColours();
    void setBackground(const QColor& c);
    void setFontColour(const QColor& c);
    void clearPicked();

    RetailEntry* m_entry = nullptr;
    QColor m_background;
    QColor m_fontColour;
    std::optional<admin::ReminderWatch> m_reminders;  // from the screen's showing on
    QTimer* m_tmr1 = nullptr;

    QLabel* m_lbl1 = nullptr;  // title
    QList<QFrame*> m_panels;
    QLineEdit* m_cxtxtdt2 = nullptr;   // 摘要
    QLabel* m_lbl8 = nullptr;          // unit
    QCheckBox* m_chk1 = nullptr;       // 换算(F7)
    QLabel* m_lbl4 = nullptr;          // notice
    QMenu* m_pm1 = nullptr;
    QLabel* m_lbl5 = nullptr;          // 上笔小计
    QLabel* m_lbl6 = nullptr;          // 上笔找零
    QCheckBox* m_cxchckbx2 = nullptr;  // 语音报价
    QPushButton* m_rzbtbtn1 = nullptr;  // 零售结算(F8)
};

}  // namespace syt::ui
