#pragma once
// 其它方式入库汇总: other stock-in per goods; a double click lists the goods' lines.

#include "ui/kit/reportwindow.h"

namespace syt::ui {

class Tt_yd_rk_hz : public ReportWindow {
    Q_OBJECT
public:
    explicit Tt_yd_rk_hz(QWidget* parent = nullptr);
};

}  // namespace syt::ui
