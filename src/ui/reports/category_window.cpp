/*
 * Builds the category summary window on the report window. It hides the query button and places a
 * bar just below the period bar, holding one radio button for each entry of CategoryGroupings(). A
 * click on a radio calls groupingClick. That records the index in m_group, puts the grouping's
 * heading on the grid's first column and runs query(). extendRequest then hands m_group to the
 * request. m_radios keeps the buttons in grouping order, so one index serves both the table and
 * the buttons.
 */
#include "ui/reports/category_window.h"

#include "core/reports/sales_reports.h"
#include "ui/kit/grid.h"

#include <QBoxLayout>
#include <QFrame>
#include <QPushButton>
#include <QRadioButton>

namespace syt::ui {

using namespace reports;

CategoryReportWindow::CategoryReportWindow(const ReportDef& def, const QString& secondCaption, QWidget* parent)
    : ReportWindow(def, {}, parent)
{
    m_queryButton->hide();  // the groupings run the query
    auto* bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("pnl4"));
    QPalette pal = m_periodBar->palette();
    bar->setPalette(pal);
    bar->setAutoFillBackground(true);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 4, 8, 4);
    auto* kind = new QPushButton(QStringLiteral("分类类型:"), bar);
    kind->setObjectName(QStringLiteral("btn1"));
    kind->setFlat(true);
    kind->setAutoDefault(false);
    row->addWidget(kind);
    const QVector<CategoryGrouping>& groups = CategoryGroupings();
    for (int i = 0; i < groups.size(); ++i) {
        // Index 1 takes the caller's secondCaption in place of the table's caption; every other
        // index uses groups[i].caption.
        auto* rb = new QRadioButton(i == 1 ? secondCaption : groups[i].caption, bar);
        rb->setObjectName(groups[i].radio);
        // Only the first radio starts checked, which matches m_group's initial value of 0.
        rb->setChecked(i == 0);
        row->addWidget(rb);
        // clicked, not toggled: the selected grouping runs again on a new period.
        connect(rb, &QRadioButton::clicked, this, [this, i] { groupingClick(i); });
        m_radios.push_back(rb);
    }
    row->addStretch(1);
    // The bar is placed only when the root layout is a box layout; it then goes at the position
    // right after m_periodBar.
    if (auto* root = qobject_cast<QBoxLayout*>(layout()))
        root->insertWidget(root->indexOf(m_periodBar) + 1, bar);
}

void CategoryReportWindow::groupingClick(int index)
{
    const QVector<CategoryGrouping>& groups = CategoryGroupings();
    // An index outside the table returns with nothing changed, so m_radios[index] is only read for
    // a valid index.
    if (index < 0 || index >= groups.size())
        return;
    m_group = index;
    // Checking the radio here lets a call from code show the same selection that a click would.
    m_radios[index]->setChecked(true);
    QVector<GridColumn> columns = m_grid->columns();
    // Only the first column's caption changes; the other columns are set back as they were read.
    columns[0].caption = groups[index].heading;
    m_grid->setColumns(columns);
    query();
}

void CategoryReportWindow::extendRequest(ReportRequest& r) const
{
    // The grouping goes under CategoryGroupKey() as its plain index, e.g. 2 for the third radio.
    r.extra.insert(CategoryGroupKey(), m_group);
}

}  // namespace syt::ui
