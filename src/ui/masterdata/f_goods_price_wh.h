#pragma once
// Tt_goods_price_wh: one price of a goods. Mode 1 adds a price under a strategy chosen
// through the strategy picker (which also keeps the strategies); mode 2 changes the price
// and remark of the price row handed over. The editor stays open after each save.

#include "ui/kit/f_base_1.h"

class QLineEdit;
class QPushButton;

namespace syt::ui {

enum class GoodsPriceEditMode { Add = 1, Modify = 2 };

class Tt_goods_price_wh : public Tt_base_1 {
    Q_OBJECT
public:
    // priceId names the price row of mode 2 (ignored in mode 1).
    Tt_goods_price_wh(GoodsPriceEditMode mode, int goodsid, const QString& description, int priceId = 0,
                      QWidget* parent = nullptr);

    // Price rows written while the editor was open.
    int savedCount() const { return m_saved; }

    void save();          // btn5 保存
    void pickStrategy();  // btn8 选择策略

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* e) override;

private:
    GoodsPriceEditMode m_mode;
    int m_goodsid;
    QString m_description;
    int m_priceId;
    int m_saved = 0;
    QLineEdit* m_strategy = nullptr;          // cbb2 strategy, from the picker only
    QPushButton* m_strategyButton = nullptr;  // btn8 选择策略
    QLineEdit* m_price = nullptr;             // cxclcdt1 price
    QLineEdit* m_remark = nullptr;            // cxtxtdt2 remark
    QLineEdit* m_goodsidBox = nullptr;        // cxtxtdt1 goods id
    QLineEdit* m_goods = nullptr;             // cxtxtdt3 goods description
    QLineEdit* m_strategyId = nullptr;        // cxtxtdt4 strategy id, hidden
    QPushButton* m_save = nullptr;            // btn5 保存
};

}  // namespace syt::ui
