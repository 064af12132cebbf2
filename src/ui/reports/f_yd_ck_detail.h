#pragma once
// 其它方式出库明细: the other stock-out lines. Open mode 1 from the menu, 2 from the summary (its goods and period).

#include "ui/kit/reportwindow.h"

namespace syt::ui {

class Tt_yd_ck_detail : public ReportWindow {
    Q_OBJECT
public:
    explicit Tt_yd_ck_detail(const reports::ReportOpen& open, QWidget* parent = nullptr);
};

}  // namespace syt::ui
