#pragma once
// 零售日汇总: retail lines per day over the last seven days; a double click lists the day's
// retail lines. Also the till's 日统计(F5).

#include "ui/kit/reportwindow.h"

namespace syt::ui {

class Tt_rxs_ls_detail : public ReportWindow {
    Q_OBJECT
public:
    explicit Tt_rxs_ls_detail(QWidget* parent = nullptr);
};

}  // namespace syt::ui
