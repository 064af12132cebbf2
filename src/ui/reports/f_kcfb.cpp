/*
 * Goods tracking window. It adds the kind panel under the toolbar and gives the toolbar, the
 * bottom bar and their buttons this screen's names. It also puts the stock formula text at the
 * left end of the bottom bar. Each request carries the kinds ticked at that moment, and each query
 * runs under a wait window whose text follows the search match mode.
 */
#include "ui/reports/f_kcfb.h"

#include "ui/kit/waitwindow.h"
#include "ui/reports/kindpanel.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace syt::ui {

using namespace reports;

Tt_kcfb::Tt_kcfb(const ReportOpen& open, QWidget* parent) : ReportWindow(KcfbDef(), open, parent)
{
    m_kindPanel = new KindPanel(this);
    // Insert index 1 puts the panel right after the layout's first item.
    static_cast<QVBoxLayout*>(layout())->insertWidget(1, m_kindPanel);
    // This screen's names: the toolbar pnl2 with 帮助 btn1, the bottom bar pnl1 with the
    // stock formula and 退出(Esc) btn2.
    if (QWidget* toolbar = findChild<QFrame*>(QStringLiteral("bvl1")))
        toolbar->setObjectName(QStringLiteral("pnl2"));
    QWidget* bottom = m_closeButton->parentWidget();
    bottom->setObjectName(QStringLiteral("pnl1"));
    m_helpButton->setObjectName(QStringLiteral("btn1"));
    m_closeButton->setObjectName(QStringLiteral("btn2"));
    m_closeButton->setText(QStringLiteral("退出(Esc)"));
    auto* formula = new QLabel(StockFormulaText(), bottom);
    formula->setObjectName(QStringLiteral("lbl1"));
    // Index 0 puts the formula ahead of the bottom bar's existing widgets, the close button among
    // them.
    static_cast<QHBoxLayout*>(bottom->layout())->insertWidget(0, formula);
}

void Tt_kcfb::extendRequest(ReportRequest& r) const
{
    // The boxes are read when the request is built, so a change takes effect on the next query.
    r.extra.insert(KindsExtra(), m_kindPanel->ticked());
}

void Tt_kcfb::query()
{
    // The guard is held for the rest of the method, so it covers the whole base query.
    const WaitGuard wait(LineQueryWaitText(searchState().match));
    ReportWindow::query();
}

}  // namespace syt::ui
