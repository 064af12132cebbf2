#pragma once
// Tt_sale_ls_th (POS零售退回单): goods taken back from a retail customer. The cashier picks the
// warehouse that receives them (退回仓库), optionally the member and the salesperson, collects
// the lines in the work table t_sale_ls_th (goods picker mode 8, 加入退回单) and posts them with
// 退回结算(F8). The posting commits first; only then the drawer opens and the receipt prints,
// and a failure of either is reported while the return stands.
//
// Controls by name (tests find them): cxtxtdt1 会员, btn2, cxclcdt3 积分, cxtxtdt6 等级,
// cxtxtdt7 卡号, cxclcdt4 折扣, cxtxtdt3 价格策略, btn3, cbb2 退回仓库, btn5, cxdtdt1 发生日期,
// cxtxtdt5 销售员, btn9, cbb1 search mode, cxtxtdt4 编码, btn4, cxclcdt1 数量, cxclcdt2 单价,
// rzbtbtn7 加入退回单, lbl2/lbl3 the picked goods, grid cxgrd1, cxtxtdt8 共计, cxtxtdt9 品规,
// rzbtbtn1 退回结算(F8), rzbtbtn2 修改(F9), rzbtbtn5 删除(F10), rzbtbtn4 作废(F11), rb1, rb2,
// cxchckbx1 打印票据, cxchckbx3 开钱箱, rzbtbtn10, rzbtbtn12, rzbtbtn13, rzbtbtn8, rzbtbtn9, btn1.

#include "ui/kit/f_base_1.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace syt::ui {

class DateBox;
class Grid;

class Tt_sale_ls_th : public Tt_base_1 {
    Q_OBJECT
public:
    explicit Tt_sale_ls_th(QWidget* parent = nullptr);

    Grid* grid() const { return m_cxgrd1; }

    void btn4Click();       // 执行查询 (Enter in 编码)
    void rzbtbtn7Click();   // 加入退回单
    void rzbtbtn1Click();   // 退回结算(F8)
    void rzbtbtn2Click();   // 修改(F9)
    void rzbtbtn5Click();   // 删除(F10)
    void rzbtbtn4Click();   // 作废(F11)
    void rzbtbtn13Click();  // 开钱箱(F4)
    void rzbtbtn10Click();  // 票据查询
    void rzbtbtn12Click();  // 日统计(F5)
    void rzbtbtn8Click();   // 会员跟踪
    void rzbtbtn9Click();   // 会员消费
    void btn2Click();       // 选择会员
    void btn3Click();       // 选择零售策略
    void btn5Click();       // 查询仓库信息
    void btn9Click();       // 选择销售员

protected:
    void FormShow() override;
    void FormClose() override;
    bool FormKeyDown(QKeyEvent* e) override;

private:
    void reloadLines(int focusRow = -1);
    void refreshTotals();
    bool hasLines();
    void clearPicked();
    void memberTextChanged();
    void radioChosen();
    // After the commit: the drawer and the receipt; their failures in words.
    QStringList afterCommit(qint64 bseqid, const QDateTime& czrq);

    QLineEdit* m_cxtxtdt1 = nullptr;  // 会员
    QLineEdit* m_cxclcdt3 = nullptr;  // 积分
    QLineEdit* m_cxtxtdt6 = nullptr;  // 等级
    QLineEdit* m_cxtxtdt7 = nullptr;  // 卡号
    QLineEdit* m_cxclcdt4 = nullptr;  // 折扣
    QLineEdit* m_cxtxtdt3 = nullptr;  // 价格策略
    QLineEdit* m_cbb2 = nullptr;      // 退回仓库
    DateBox* m_cxdtdt1 = nullptr;     // 发生日期
    QLineEdit* m_cxtxtdt5 = nullptr;  // 销售员
    QComboBox* m_cbb1 = nullptr;      // search mode
    QLineEdit* m_cxtxtdt4 = nullptr;  // 编码
    QLineEdit* m_cxclcdt1 = nullptr;  // 数量
    QLineEdit* m_cxclcdt2 = nullptr;  // 单价
    QPushButton* m_rzbtbtn7 = nullptr;
    QLabel* m_lbl2 = nullptr;  // the goods waiting to be added
    QLabel* m_lbl3 = nullptr;  // its id (never shown)
    Grid* m_cxgrd1 = nullptr;
    QLineEdit* m_cxtxtdt8 = nullptr;  // 共计
    QLineEdit* m_cxtxtdt9 = nullptr;  // 品规
    QPushButton* m_rzbtbtn1 = nullptr;
    QRadioButton* m_rb1 = nullptr;     // POS小票
    QRadioButton* m_rb2 = nullptr;     // 针式票据
    QCheckBox* m_cxchckbx1 = nullptr;  // 打印票据
    QCheckBox* m_cxchckbx3 = nullptr;  // 开钱箱
};

}  // namespace syt::ui
