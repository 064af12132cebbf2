#pragma once
// Tt_member_xs_hz (会员消费汇总): the members' retail purchases per card; a double click
// lists the card's lines of today.

#include "ui/kit/reportwindow.h"

namespace syt::ui {

class Tt_member_xs_hz : public ReportWindow {
    Q_OBJECT
public:
    explicit Tt_member_xs_hz(const reports::ReportOpen& open, QWidget* parent = nullptr);
};

}  // namespace syt::ui
