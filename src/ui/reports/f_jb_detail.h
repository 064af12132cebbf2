#pragma once
// 经办人销售汇总: sales lines per handler; a double click lists the handler's sales lines.

#include "ui/kit/reportwindow.h"

namespace syt::ui {

class Tt_jb_detail : public ReportWindow {
    Q_OBJECT
public:
    explicit Tt_jb_detail(QWidget* parent = nullptr);
};

}  // namespace syt::ui
