#pragma once
// 单据明细: posted document lines of every kind over a period, restricted to the ticked kinds
// and one search key. Opened from the menu (BillDetailMode 1) or for one document from the
// register (mode 2: ScreenArgs key = its bseqid, period = the register's dates).

#include "core/reports/goods_reports.h"
#include "ui/kit/reportwindow.h"

namespace syt::ui {

class KindPanel;

class Tt_bill_detail : public ReportWindow {
    Q_OBJECT
public:
    explicit Tt_bill_detail(const reports::ReportOpen& open, QWidget* parent = nullptr);

    void query() override;

protected:
    void extendRequest(reports::ReportRequest& r) const override;

private:
    KindPanel* m_kindPanel = nullptr;  // pnl4 the kinds' boxes
};

}  // namespace syt::ui
