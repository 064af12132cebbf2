#pragma once
// 报溢汇总: stock surplus per goods; a double click lists the goods' lines.

#include "ui/kit/reportwindow.h"

namespace syt::ui {

class Tt_check_rk_hz : public ReportWindow {
    Q_OBJECT
public:
    explicit Tt_check_rk_hz(QWidget* parent = nullptr);
};

}  // namespace syt::ui
