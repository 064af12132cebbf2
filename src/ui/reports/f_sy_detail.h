#pragma once
// 收银员汇总: retail lines per cashier; a double click lists the cashier's retail lines.

#include "ui/kit/reportwindow.h"

namespace syt::ui {

class Tt_sy_detail : public ReportWindow {
    Q_OBJECT
public:
    explicit Tt_sy_detail(QWidget* parent = nullptr);
};

}  // namespace syt::ui
