#pragma once
// 价格查询: the price each price strategy gives each goods, searched by a goods key and
// narrowed to one strategy when one is chosen. No period bar: the key combo is cbb1, the
// strategy combo cbb2 (filled anew each time its list drops down).

#include "ui/kit/reportwindow.h"

namespace syt::ui {

class StrategyCombo;

class Tt_goods_price_detail : public ReportWindow {
    Q_OBJECT
public:
    explicit Tt_goods_price_detail(QWidget* parent = nullptr);

    // cbb2 dropped down: refills the strategy list, dropping the current choice.
    void refillStrategies();
    QComboBox* strategyCombo() const;

protected:
    void extendRequest(reports::ReportRequest& r) const override;

private:
    StrategyCombo* m_strategy = nullptr;
};

}  // namespace syt::ui
