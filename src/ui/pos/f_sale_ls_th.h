#pragma once
// Tt_sale_ls_th (POS零售退回单): goods taken back from a retail customer, on the retail entry
// panel it shares with the till (retail_entry.h). The cashier picks the
// warehouse that receives them (退回仓库), optionally the member and the salesperson, collects
// the lines in the work table t_sale_ls_th (goods picker mode 8, 加入退回单) and posts them with
// 退回结算(F8). The posting commits first; only then the drawer opens and the receipt prints,
// and a failure of either is reported while the return stands.
//
// Controls by name (tests find them): cxtxtdt1 会员, btn2, cxclcdt3 积分, cxtxtdt6 等级,
// cxtxtdt7 卡号, cxclcdt4 折扣, cxtxtdt3 价格策略, btn3, cbb2 退回仓库, btn5, cxdtdt1 发生日期,
// cxtxtdt5 销售员, btn9, cbb1 search mode, cxtxtdt4 编码, btn4, cxclcdt1 数量, cxclcdt2 单价,
// rzbtbtn7 加入退回单, lbl2 the picked goods, grid cxgrd1, cxtxtdt8 共计, cxtxtdt9 品规,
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

class Grid;
class RetailEntry;

class Tt_sale_ls_th : public Tt_base_1 {
    Q_OBJECT
public:
    explicit Tt_sale_ls_th(QWidget* parent = nullptr);

    Grid* grid() const;

    // Its own operations; the lines, the pickers, the drawer and the other screens run
    // through the retail entry panel.
    void searchCode();     // btn4 执行查询, Enter in 编码
    void addPicked();      // rzbtbtn7 加入退回单
    void settle();         // rzbtbtn1 退回结算(F8)
    void pickWarehouse();  // btn5 查询仓库信息

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* e) override;

private:
    void clearPicked();
    // After the commit: the drawer and the receipt; their failures in words.
    QStringList afterCommit(qint64 bseqid, const QDateTime& czrq);

    RetailEntry* m_entry = nullptr;
    QLineEdit* m_warehouse = nullptr;  // cbb2 退回仓库
    QLabel* m_progress = nullptr;      // lbl2 the picked goods
    QPushButton* m_settle = nullptr;   // rzbtbtn1 退回结算(F8)
};

}  // namespace syt::ui
