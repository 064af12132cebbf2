#pragma once
// 盈亏汇总: counted-stock gains and losses per goods; a double click lists the goods' lines.

#include "ui/kit/reportwindow.h"

namespace syt::ui {

class Tt_check_ck_hz : public ReportWindow {
    Q_OBJECT
public:
    explicit Tt_check_ck_hz(QWidget* parent = nullptr);
};

}  // namespace syt::ui
