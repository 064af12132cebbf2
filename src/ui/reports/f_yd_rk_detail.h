#pragma once
// 其它方式入库明细: the other stock-in lines. Open mode 1 from the menu, 2 from the summary (its goods and period).

#include "ui/kit/reportwindow.h"

namespace syt::ui {

class Tt_yd_rk_detail : public ReportWindow {
    Q_OBJECT
public:
    explicit Tt_yd_rk_detail(const reports::ReportOpen& open, QWidget* parent = nullptr);
};

}  // namespace syt::ui
