#pragma once
// 零售分类汇总: retail sales of the period per goods attribute, the grouping chosen
// by six radio buttons.

#include "ui/reports/category_window.h"

namespace syt::ui {

class Tt_sale_ls_class : public CategoryReportWindow {
    Q_OBJECT
public:
    explicit Tt_sale_ls_class(QWidget* parent = nullptr);
};

}  // namespace syt::ui
