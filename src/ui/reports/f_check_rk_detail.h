#pragma once
// 报溢明细: the surplus lines. Open mode 1 from the menu, 2 from the summary (its goods and period).

#include "ui/kit/reportwindow.h"

namespace syt::ui {

class Tt_check_rk_detail : public ReportWindow {
    Q_OBJECT
public:
    explicit Tt_check_rk_detail(const reports::ReportOpen& open, QWidget* parent = nullptr);
};

}  // namespace syt::ui
