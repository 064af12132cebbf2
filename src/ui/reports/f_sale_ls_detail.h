#pragma once
// 零售出库明细: the retail lines, from the menu or behind one row of a retail summary
// (RetailDetailMode); "综合毛利率" tells the overall margin rate of the lines listed.

#include "core/reports/retail_reports.h"
#include "ui/kit/reportwindow.h"

namespace syt::ui {

class Tt_sale_ls_detail : public ReportWindow {
    Q_OBJECT
public:
    explicit Tt_sale_ls_detail(const reports::ReportOpen& open, QWidget* parent = nullptr);
    explicit Tt_sale_ls_detail(QWidget* parent = nullptr);

    reports::RetailDetailMode mode() const { return reports::RetailDetailMode(openArgs().mode); }
    void showOverallMargin();  // btn1 综合毛利率

private:
    QPushButton* m_marginButton = nullptr;  // btn1 综合毛利率
};

}  // namespace syt::ui
