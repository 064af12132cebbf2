#pragma once
// 零售出库排行: retail lines per goods; a double click lists the goods' retail lines.

#include "ui/kit/reportwindow.h"

namespace syt::ui {

class Tt_sale_ls_hz : public ReportWindow {
    Q_OBJECT
public:
    explicit Tt_sale_ls_hz(QWidget* parent = nullptr);
};

}  // namespace syt::ui
