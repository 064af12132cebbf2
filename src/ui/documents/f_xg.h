#pragma once
// Tt_xg: the line editor. Changes one unposted line of the opener's work table in place:
// the goods' texts, and as the mode says the warehouse, price, quantity and remark (the
// line discount at the till). The opener hands the row and what to refresh after a save:
//
//     Tt_xg xg(LineEditorMode::BuyRk, rowId, [this] { resetSettled(); }, this);
//     OpenModal(xg);
//
// A save shows "修改成功！" and leaves the dialog open on the same line.

#include "core/documents/lineedit.h"
#include "ui/kit/f_base_1.h"

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QComboBox;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace syt::ui {

class Tt_xg : public Tt_base_1 {
    Q_OBJECT
public:
    // posStrategy: mode 7, the till's price strategy (its 价格策略 box).
    Tt_xg(documents::LineEditorMode mode, qint64 rowId, std::function<void()> onSaved, QWidget* parent = nullptr,
          const QString& posStrategy = QString());

    documents::LineEditorMode mode() const { return m_mode; }

    void save();       // btn1 保存
    void pickStore();  // btn3 the warehouse picker
    // Mode 7: the focus left 折扣 (cxtxtdt3) or 单价 (cxclcdt6).
    void remarkLeft();
    void priceLeft();

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* box(QWidget* parent, const char* name, bool readOnly);
    void fill(const documents::LineEditView& v);

    documents::LineEditorMode m_mode;
    documents::LineEditorRules m_rules;
    qint64 m_rowId;
    std::function<void()> m_onSaved;
    QString m_posStrategy;

    QTabWidget* m_pages = nullptr;          // rzpgcntrl1
    QComboBox* m_company = nullptr;         // cbb5 品牌/品名
    QComboBox* m_size = nullptr;            // cbb1 规格型号
    QComboBox* m_unit = nullptr;            // cbb6 单位
    QComboBox* m_colourNo = nullptr;        // cbb4 色号
    QComboBox* m_goodsClass = nullptr;      // cbb2 分类
    QComboBox* m_grade = nullptr;           // cbb3 等级
    QComboBox* m_conversionUnit = nullptr;  // cbb7 换算单位
    QLineEdit* m_maker = nullptr;           // cxtxtdt2 厂家/产地
    QLineEdit* m_barcode = nullptr;         // cxtxtdt6 条码
    QLineEdit* m_ownCode = nullptr;         // cxtxtdt7 自编码
    QLineEdit* m_conversionQty = nullptr;   // cxclcdt8 换算数量
    QLineEdit* m_upperLimit = nullptr;      // cxclcdt4 库存上限
    QLineEdit* m_lowerLimit = nullptr;      // cxclcdt5 库存下限
    QLineEdit* m_shelf = nullptr;           // cxtxtdt11 货架编号
    QCheckBox* m_noPurchase = nullptr;      // cxchckbx1 禁入
    QCheckBox* m_noSale = nullptr;          // cxchckbx2 禁销
    QCheckBox* m_negativeStock = nullptr;   // cxchckbx3 负库存销售
    QCheckBox* m_pointsOn = nullptr;        // cxchckbx4 启用积分
    QLineEdit* m_refPurchase = nullptr;     // cxclcdt10 参考进价
    QLineEdit* m_refSale = nullptr;         // cxclcdt11 参考售价
    QLineEdit* m_retailPrice = nullptr;     // cxclcdt1 零售价格
    QLineEdit* m_memberPrice = nullptr;     // cxclcdt2 会员价格
    QLineEdit* m_commission = nullptr;      // cxclcdt3 提成奖金
    QLineEdit* m_store = nullptr;           // cxtxtdt10 存放仓库
    QToolButton* m_storeButton = nullptr;   // btn3 the warehouse picker
    QLineEdit* m_goodsid = nullptr;         // cxtxtdt9 代号
    QLineEdit* m_price = nullptr;           // cxclcdt6 单价
    QLineEdit* m_quantity = nullptr;        // cxclcdt7 数量
    QLineEdit* m_remark = nullptr;          // cxtxtdt3 the line's discount at the till, else its remark
    QLineEdit* m_pointsRate = nullptr;      // cxtxtdt12 单品积分比例
    QLabel* m_remarkLabel = nullptr;        // cxlbl32 折扣 or 备注
    QLabel* m_photo = nullptr;              // Image1
    QCheckBox* m_converted = nullptr;       // chk1 换算 (hidden)
    QPushButton* m_save = nullptr;          // btn1 保存
    QPushButton* m_exit = nullptr;          // btn2 退出(Esc)
};

}  // namespace syt::ui
