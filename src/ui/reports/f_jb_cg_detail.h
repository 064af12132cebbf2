#pragma once
// 经办人采购汇总: purchases per handler; a double click lists the handler's purchase lines.

#include "ui/kit/reportwindow.h"

namespace syt::ui {

class Tt_jb_cg_detail : public ReportWindow {
    Q_OBJECT
public:
    explicit Tt_jb_cg_detail(QWidget* parent = nullptr);
};

}  // namespace syt::ui
