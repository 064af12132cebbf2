#pragma once
// 采购进货排行: purchases per goods; a double click lists the goods' purchase lines.

#include "ui/kit/reportwindow.h"

namespace syt::ui {

class Tt_buy_hz : public ReportWindow {
    Q_OBJECT
public:
    explicit Tt_buy_hz(QWidget* parent = nullptr);
};

}  // namespace syt::ui
