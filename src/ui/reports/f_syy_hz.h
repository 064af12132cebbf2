#pragma once
// 收银员收银汇总: the till's takings per cashier from the retail headers; a double click
// lists the cashier's retail lines.

#include "ui/kit/reportwindow.h"

namespace syt::ui {

class Tt_syy_hz : public ReportWindow {
    Q_OBJECT
public:
    explicit Tt_syy_hz(QWidget* parent = nullptr);

protected:
    void afterFirstQuery() override;
};

}  // namespace syt::ui
