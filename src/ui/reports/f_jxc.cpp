/*
 * Running stock summary with the period bar hidden. The total column is left-aligned, and the
 * total and amount columns are painted by a highlight delegate. Two buttons at the left of the
 * bottom bar compute margin rates from the grid's footer sums through MarginRateMessage, passing
 * the row count. Retail uses lsml with amountls; sales uses ml with amountxs. A double click first
 * checks the current user's right to the goods tracking screen, then opens that screen modally in
 * Jxc mode on the current row's goodsid.
 */
#include "ui/reports/f_jxc.h"

#include "core/reports/goods_reports.h"
#include "core/shell/session.h"
#include "ui/kit/grid.h"
#include "ui/kit/msg.h"
#include "ui/kit/opener.h"
#include "ui/kit/screens.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeWidget>

namespace syt::ui {

using namespace reports;

namespace {

// Blue text on sky blue: the stock columns stand out.
class HighlightDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // The colours are fixed for every cell of the delegated columns, whatever the row or the
        // selection.
        option->backgroundBrush = QColor(166, 202, 240);
        option->palette.setColor(QPalette::Text, Qt::blue);
    }
};

}  // namespace

Tt_jxc::Tt_jxc(QWidget* parent) : ReportWindow(JxcDef(), {}, parent)
{
    // Running totals: no period.
    m_periodBar->hide();
    m_classTree->setFixedWidth(160);
    QVector<GridColumn> cols = m_grid->columns();
    for (GridColumn& c : cols)
        if (c.field == QLatin1String("total"))
            c.align = Qt::AlignLeft | Qt::AlignVCenter;
    m_grid->setColumns(cols);
    // One delegate serves both columns; its parent is the grid, so it is deleted along with the
    // grid.
    auto* highlight = new HighlightDelegate(m_grid);
    for (const char* field : {"total", "amount"})
        m_grid->setItemDelegateForColumn(m_grid->rows()->columnOf(QString::fromLatin1(field)), highlight);

    auto* bottom = m_closeButton->parentWidget();
    auto* bar = static_cast<QHBoxLayout*>(bottom->layout());
    m_retailMarginButton = new QPushButton(QStringLiteral("零售毛利率"), bottom);
    m_retailMarginButton->setObjectName(QStringLiteral("btn3"));
    m_salesMarginButton = new QPushButton(QStringLiteral("销售毛利率"), bottom);
    m_salesMarginButton->setObjectName(QStringLiteral("btn2"));
    for (QPushButton* b : {m_retailMarginButton, m_salesMarginButton}) {
        b->setFlat(true);
        b->setAutoDefault(false);
    }
    // Both buttons go in at index 0 and retail goes in last, so the bar reads: retail, sales, then
    // the widgets already there.
    bar->insertWidget(0, m_salesMarginButton);
    bar->insertWidget(0, m_retailMarginButton);
    connect(m_retailMarginButton, &QPushButton::clicked, this, [this] { showRetailMargin(); });
    connect(m_salesMarginButton, &QPushButton::clicked, this, [this] { showSalesMargin(); });
}

// Scans the footer items for a Sum on the given field and returns its value. If there is no such
// item it returns 0, and that 0 is passed on to MarginRateMessage as is.
double Tt_jxc::footerSum(const QString& field) const
{
    const QVector<FooterItem>& items = m_grid->footerItems();
    for (int i = 0; i < items.size(); ++i)
        if (items[i].kind == FooterItem::Sum && items[i].field == field)
            return m_grid->footerValue(i).toDouble();
    return 0;
}

void Tt_jxc::showMarginRate(bool retail)
{
    const auto text = retail ? MarginRateMessage(MarginButton::Retail, m_grid->rowCount(), footerSum(QStringLiteral("lsml")),
                                                 footerSum(QStringLiteral("amountls")))
                             : MarginRateMessage(MarginButton::Sales, m_grid->rowCount(), footerSum(QStringLiteral("ml")),
                                                 footerSum(QStringLiteral("amountxs")));
    // MarginRateMessage may return no text; in that case nothing is shown.
    if (text)
        ShowMessage(*text, this);
}

void Tt_jxc::showRetailMargin()
{
    showMarginRate(true);
}

void Tt_jxc::showSalesMargin()
{
    showMarginRate(false);
}

void Tt_jxc::gridDoubleClick()
{
    // The right is taken from the tracking screen's own definition, so it is the same right that
    // screen requires.
    const QString right = KcfbDef().right;
    try {
        // A refusal shows the refusal text and opens nothing. A database error shows the error and
        // also opens nothing.
        if (!HasRight(Db::main(), Session::current().userid, right)) {
            ShowMessage(RefusalText(right, RefusalWording::A), this);
            return;
        }
    } catch (const std::exception& e) {
        ShowError(e, this);
        return;
    }
    ScreenArgs a;
    a.mode = int(GoodsTrackingMode::Jxc);
    // With no rows the key is 0, so the current row is never read on an empty grid.
    a.key = m_grid->rowCount() > 0 ? m_grid->currentValue(QStringLiteral("goodsid")).toInt() : 0;
    // CreateScreen may return null, and then nothing opens.
    if (std::unique_ptr<QDialog> tracking = CreateScreen(KcfbDef().screen, this, a))
        OpenModal(*tracking);
}

}  // namespace syt::ui
