#pragma once
// 收银日汇总: the till's takings per day from the retail headers; a double click lists the
// day's retail lines.

#include "ui/kit/reportwindow.h"

namespace syt::ui {

class Tt_sy_rhz : public ReportWindow {
    Q_OBJECT
public:
    explicit Tt_sy_rhz(QWidget* parent = nullptr);

protected:
    void afterFirstQuery() override;
};

}  // namespace syt::ui
