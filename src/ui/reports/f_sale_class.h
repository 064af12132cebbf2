#pragma once
// 销售分类汇总: wholesale sales of the period per goods attribute, the grouping chosen
// by six radio buttons.

#include "ui/reports/category_window.h"

namespace syt::ui {

class Tt_sale_class : public CategoryReportWindow {
    Q_OBJECT
public:
    explicit Tt_sale_class(QWidget* parent = nullptr);
};

}  // namespace syt::ui
