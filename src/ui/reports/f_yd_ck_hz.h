#pragma once
// 其它方式出库汇总: other stock-out per goods (negative); a double click lists the goods' lines.

#include "ui/kit/reportwindow.h"

namespace syt::ui {

class Tt_yd_ck_hz : public ReportWindow {
    Q_OBJECT
public:
    explicit Tt_yd_ck_hz(QWidget* parent = nullptr);
};

}  // namespace syt::ui
