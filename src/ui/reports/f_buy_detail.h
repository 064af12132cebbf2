#pragma once
// 采购明细: the purchase lines. The open mode (PurchaseDetailMode) names the caller: the menu,
// a summary's drill-down (period and key handed over), a document screen (its party box's
// text), or the price adjustment, for which it picks a receipt line (mode 8):
//
//     reports::ReportOpen o{int(PurchaseDetailMode::PriceAdjustPick), {}, cxtxtdt4->text(), cbb3->currentIndex()};
//     Tt_buy_detail picker(o, this);
//     OpenModal(picker);
//     if (const auto pick = picker.pick()) { lbl4->setText(pick->statusText()); ... }
//
// Opened by class name (the price adjustment), the pick is the screen's property "choice": a
// QVariantMap of the texts goodsid, store, quantity and status.

#include "core/reports/purchase_reports.h"
#include "ui/kit/reportwindow.h"

#include <optional>

namespace syt::ui {

class Tt_buy_detail : public ReportWindow {
    Q_OBJECT
public:
    explicit Tt_buy_detail(const reports::ReportOpen& open, QWidget* parent = nullptr);
    Tt_buy_detail(reports::PurchaseDetailMode mode, QWidget* parent = nullptr);

    reports::PurchaseDetailMode mode() const { return reports::PurchaseDetailMode(openArgs().mode); }
    // Mode 8: the line picked, once the picker has closed on it.
    const std::optional<reports::PriceAdjustPick>& pick() const { return m_pick; }

    // btn1 "选择商品", a double click or Enter in the grid: picks the focused line (mode 8 only).
    void pickLine();
    void gridDoubleClick() override;

protected:
    bool FormKeyDown(QKeyEvent* e) override;
    void afterFirstQuery() override;

private:
    QPushButton* m_pickButton = nullptr;  // btn1 选择商品
    std::optional<reports::PriceAdjustPick> m_pick;
};

}  // namespace syt::ui
