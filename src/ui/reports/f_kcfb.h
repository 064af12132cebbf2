#pragma once
// 商品跟踪: the posted lines of one goods (from the stock list, GoodsTrackingMode 1, or the
// purchase-sales-stock summary, 3: ScreenArgs key = goodsid), every posted line (menu, 2) or
// one customer's sales in a period (customer sales summary, 4: key = companyid, period = the
// summary's), grouped by kind with quantity and amount per kind, read a page at a time.

#include "core/reports/goods_reports.h"
#include "ui/kit/reportwindow.h"

namespace syt::ui {

class KindPanel;

class Tt_kcfb : public ReportWindow {
    Q_OBJECT
public:
    explicit Tt_kcfb(const reports::ReportOpen& open, QWidget* parent = nullptr);

    void query() override;

protected:
    void extendRequest(reports::ReportRequest& r) const override;

private:
    KindPanel* m_kindPanel = nullptr;  // pnl4 the kinds' boxes
};

}  // namespace syt::ui
