#pragma once
// 销售订单: the order screen of f_buy_dd.h for orders of customers.

#include "ui/documents/f_buy_dd.h"

namespace syt::ui {

class Tt_sale_dd : public OrderScreen {
    Q_OBJECT
public:
    explicit Tt_sale_dd(QWidget* parent = nullptr) : OrderScreen(documents::OrderKind::Sales, parent) {}
};

}  // namespace syt::ui
