#pragma once
// 销售出库明细: the sales lines, from the menu, behind one row of a sales summary, or a
// customer's whole history for a sales document screen (SalesDetailMode); "综合毛利率"
// tells the overall margin rate of the lines listed.

#include "core/reports/sales_reports.h"
#include "ui/kit/reportwindow.h"

namespace syt::ui {

class Tt_sale_detail : public ReportWindow {
    Q_OBJECT
public:
    explicit Tt_sale_detail(const reports::ReportOpen& open, QWidget* parent = nullptr);
    explicit Tt_sale_detail(QWidget* parent = nullptr);

    reports::SalesDetailMode mode() const { return reports::SalesDetailMode(openArgs().mode); }
    void showOverallMargin();  // btn1 综合毛利率

private:
    QPushButton* m_marginButton = nullptr;  // btn1 综合毛利率
};

}  // namespace syt::ui
