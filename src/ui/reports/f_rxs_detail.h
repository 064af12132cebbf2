#pragma once
// 销售出库日汇总: sales lines per day over the last seven days; a double click lists the
// day's sales lines.

#include "ui/kit/reportwindow.h"

namespace syt::ui {

class Tt_rxs_detail : public ReportWindow {
    Q_OBJECT
public:
    explicit Tt_rxs_detail(QWidget* parent = nullptr);
};

}  // namespace syt::ui
