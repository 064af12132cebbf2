#pragma once
// Tt_member_xs_detail (会员消费明细): the members' retail lines, searchable by member fields
// and filtered by goods class.

#include "ui/kit/reportwindow.h"

namespace syt::ui {

class Tt_member_xs_detail : public ReportWindow {
    Q_OBJECT
public:
    explicit Tt_member_xs_detail(const reports::ReportOpen& open, QWidget* parent = nullptr);
};

}  // namespace syt::ui
