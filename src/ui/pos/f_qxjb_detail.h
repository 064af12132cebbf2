#pragma once
// Tt_qxjb_detail (钱箱款出入历史): the cash-box handovers of a period on the report window.
// Mode 1 (from the handover screen): today's; mode 2 (from a cash-book row of "POS营业款"):
// the handover of that exact time, the key "yyyy-MM-dd hh:mm:ss". A double click lists the
// documents of the handover in the document register (mode 10).

#include "ui/kit/reportwindow.h"

namespace syt::ui {

class Tt_qxjb_detail : public ReportWindow {
    Q_OBJECT
public:
    explicit Tt_qxjb_detail(const reports::ReportOpen& open, QWidget* parent = nullptr);

    void gridDoubleClick() override;
};

}  // namespace syt::ui
