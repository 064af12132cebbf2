#pragma once
// 销售出库排行: sales lines per goods; a double click lists the goods' sales lines.

#include "ui/kit/reportwindow.h"

namespace syt::ui {

class Tt_sale_hz : public ReportWindow {
    Q_OBJECT
public:
    explicit Tt_sale_hz(QWidget* parent = nullptr);
};

}  // namespace syt::ui
