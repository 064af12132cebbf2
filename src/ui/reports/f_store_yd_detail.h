#pragma once
// 移库调拨明细: the transfer lines, each as its issuing and its receiving row. Open mode 1 from the menu, 2 from the summary (its goods and period).

#include "ui/kit/reportwindow.h"

namespace syt::ui {

class Tt_store_yd_detail : public ReportWindow {
    Q_OBJECT
public:
    explicit Tt_store_yd_detail(const reports::ReportOpen& open, QWidget* parent = nullptr);
};

}  // namespace syt::ui
