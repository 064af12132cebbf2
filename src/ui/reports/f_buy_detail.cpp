/*
 * Shows purchase lines, and in PriceAdjustPick mode also serves as a picker. In that mode the 选择商品
 * button, a double click and Enter on the focused grid all reach pickLine. pickLine copies the
 * current row's goodsid, store, goods and total into m_pick, publishes text forms of them in the
 * "choice" property and accepts the dialog. In any other mode it returns at once. After the first
 * query the grid takes focus in pick mode, so Enter picks straight away.
 */
#include "ui/reports/f_buy_detail.h"

#include "ui/kit/grid.h"
#include "ui/kit/msg.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace syt::ui {

using namespace reports;

Tt_buy_detail::Tt_buy_detail(const ReportOpen& open, QWidget* parent) : ReportWindow(BuyDetailDef(), open, parent)
{
    m_pickButton = addToolButton(QStringLiteral("btn1"), QStringLiteral("选择商品"));
    // The button is built in every mode but shown only in pick mode.
    m_pickButton->setVisible(mode() == PurchaseDetailMode::PriceAdjustPick);
    connect(m_pickButton, &QPushButton::clicked, this, [this] { pickLine(); });
}

Tt_buy_detail::Tt_buy_detail(PurchaseDetailMode mode, QWidget* parent)
    : Tt_buy_detail(ReportOpen{int(mode), std::nullopt, QVariant(), -1}, parent)
{
}

void Tt_buy_detail::afterFirstQuery()
{
    if (mode() == PurchaseDetailMode::PriceAdjustPick)
        m_grid->setFocus();
}

bool Tt_buy_detail::FormKeyDown(QKeyEvent* e)
{
    // The base handler gets each key first; only keys it leaves unhandled reach the Enter check.
    if (ReportWindow::FormKeyDown(e))
        return true;
    // Enter picks only while the grid has focus; elsewhere it returns false and stays unhandled.
    if (m_grid->hasFocus() && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
        pickLine();
        return true;
    }
    return false;
}

void Tt_buy_detail::gridDoubleClick()
{
    pickLine();
}

void Tt_buy_detail::pickLine()
{
    if (mode() != PurchaseDetailMode::PriceAdjustPick)
        return;
    // With no rows or no current row, the message is shown and focus goes back to the search text.
    // Nothing is picked and the dialog stays open.
    if (m_grid->rowCount() == 0 || m_grid->currentRowIndex() < 0) {
        ShowMessage(EmptyPickText(), this);
        m_searchText->setFocus();
        return;
    }
    PriceAdjustPick p;
    p.goodsid = m_grid->currentValue(QStringLiteral("goodsid")).toInt();
    p.store = m_grid->currentValue(QStringLiteral("store")).toString();
    p.goods = m_grid->currentValue(QStringLiteral("goods")).toString();
    p.total = m_grid->currentValue(QStringLiteral("total")).toDouble();
    // m_pick is set before accept(), so pick() already holds the line when the modal call returns.
    m_pick = p;
    // The price adjustment, of an earlier area, opens this screen by class and reads the pick here.
    setProperty("choice", QVariantMap{{QStringLiteral("goodsid"), p.goodsidText()},
                                      {QStringLiteral("store"), p.store},
                                      {QStringLiteral("quantity"), p.quantityText()},
                                      {QStringLiteral("status"), p.statusText()}});
    accept();
}

}  // namespace syt::ui
