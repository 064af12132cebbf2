#pragma once
// 采购调价汇总: purchase price adjustments per goods; a double click lists the goods' adjustment lines.

#include "ui/kit/reportwindow.h"

namespace syt::ui {

class Tt_buy_tj_hz : public ReportWindow {
    Q_OBJECT
public:
    explicit Tt_buy_tj_hz(QWidget* parent = nullptr);
};

}  // namespace syt::ui
