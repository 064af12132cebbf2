#pragma once
// 盘点明细: the gain and loss lines of the stock-taking documents. Open mode 1 from the menu, 2 from the summary (its goods and period).

#include "ui/kit/reportwindow.h"

namespace syt::ui {

class Tt_check_ck_detail : public ReportWindow {
    Q_OBJECT
public:
    explicit Tt_check_ck_detail(const reports::ReportOpen& open, QWidget* parent = nullptr);
};

}  // namespace syt::ui
