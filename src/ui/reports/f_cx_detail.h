#pragma once
// 促销员汇总: retail lines per promoter; a double click lists the promoter's retail lines.

#include "ui/kit/reportwindow.h"

namespace syt::ui {

class Tt_cx_detail : public ReportWindow {
    Q_OBJECT
public:
    explicit Tt_cx_detail(QWidget* parent = nullptr);
};

}  // namespace syt::ui
