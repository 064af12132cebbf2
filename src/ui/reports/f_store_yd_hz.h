#pragma once
// 移库调拨汇总: the goods moved between warehouses (each line's two rows cancel); a double click lists the goods' lines.

#include "ui/kit/reportwindow.h"

namespace syt::ui {

class Tt_store_yd_hz : public ReportWindow {
    Q_OBJECT
public:
    explicit Tt_store_yd_hz(QWidget* parent = nullptr);
};

}  // namespace syt::ui
