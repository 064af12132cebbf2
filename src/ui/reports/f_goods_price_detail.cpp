/*
 * Price lookup window with the period bar hidden. It gives the shared widgets this screen's names
 * and adds a strategy combo just before the query button. The combo is a StrategyCombo, which
 * calls refillStrategies each time its list opens. The list is therefore read afresh from the main
 * database and starts with nothing chosen. extendRequest sends the combo's current text, which is
 * empty while no strategy is chosen.
 */
#include "ui/reports/f_goods_price_detail.h"

#include "core/reports/goods_reports.h"
#include "ui/kit/msg.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace syt::ui {

using namespace reports;

// A drop-down list that asks its screen for its entries each time it opens.
class StrategyCombo : public QComboBox {
public:
    explicit StrategyCombo(Tt_goods_price_detail* screen, QWidget* parent) : QComboBox(parent), m_screen(screen) {}
    void showPopup() override
    {
        // The refill runs before the base popup, so the list that drops down is the fresh one.
        m_screen->refillStrategies();
        QComboBox::showPopup();
    }

private:
    // A non-owning pointer back to the screen that built the combo.
    Tt_goods_price_detail* m_screen;
};

Tt_goods_price_detail::Tt_goods_price_detail(QWidget* parent) : ReportWindow(GoodsPriceDetailDef(), {}, parent)
{
    // No period: the search bar lies under the toolbar.
    m_periodBar->hide();
    // The presets lose their object name, so lookups by that name no longer find them.
    m_periodPresets->setObjectName(QString());
    m_searchKey->setObjectName(QStringLiteral("cbb1"));
    m_helpButton->setObjectName(QStringLiteral("btn1"));
    m_closeButton->setObjectName(QStringLiteral("btn2"));
    m_closeButton->setText(QStringLiteral("退出(Esc)"));
    m_strategy = new StrategyCombo(this, m_searchBar);
    m_strategy->setObjectName(QStringLiteral("cbb2"));
    m_strategy->setEditable(false);
    m_strategy->setMinimumWidth(100);
    auto* bar = static_cast<QHBoxLayout*>(m_searchBar->layout());
    // Both inserts use the same index, so the label inserted second lands first: label, combo,
    // then query button.
    const int at = bar->indexOf(m_queryButton);
    bar->insertWidget(at, m_strategy);
    bar->insertWidget(at, new QLabel(QStringLiteral("价格策略:"), m_searchBar));
}

QComboBox* Tt_goods_price_detail::strategyCombo() const
{
    return m_strategy;
}

void Tt_goods_price_detail::refillStrategies()
{
    m_strategy->clear();
    try {
        // If the read fails, the error is shown and the list stays empty.
        m_strategy->addItems(PriceStrategyNames(Db::main()));
    } catch (const std::exception& e) {
        ShowError(e, this);
    }
    // Index -1 after every refill drops the previous choice, so currentText() is empty until the
    // user picks again.
    m_strategy->setCurrentIndex(-1);
}

void Tt_goods_price_detail::extendRequest(ReportRequest& r) const
{
    r.extra.insert(StrategyExtra(), m_strategy->currentText());
}

}  // namespace syt::ui
