#pragma once
// 客户销售汇总: sales per customer, filtered by the customer-class tree; a double click
// opens goods tracking for the customer.

#include "ui/kit/reportwindow.h"

namespace syt::ui {

class Tt_company_xs : public ReportWindow {
    Q_OBJECT
public:
    explicit Tt_company_xs(QWidget* parent = nullptr);
};

}  // namespace syt::ui
