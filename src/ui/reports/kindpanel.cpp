/*
 * Lays out a flat label button spanning both grid rows at column 0, then one checkbox per
 * reports::KindBoxes() entry at that entry's row and column. The boxes are kept in m_boxes in the
 * same order, so ticked() reports positions in that list.
 */
#include "ui/reports/kindpanel.h"

#include "core/reports/goods_reports.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QPushButton>

namespace syt::ui {

KindPanel::KindPanel(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("pnl4"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(166, 202, 240));
    setPalette(pal);
    // Without auto-fill, the Window colour set above would not be painted behind the children.
    setAutoFillBackground(true);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(8, 2, 8, 2);
    grid->setVerticalSpacing(0);
    // Only a label: it has no action.
    auto* label = new QPushButton(QStringLiteral("单据类型:"), this);
    label->setObjectName(QStringLiteral("btn3"));
    label->setFlat(true);
    label->setAutoDefault(false);
    label->setFocusPolicy(Qt::NoFocus);
    grid->addWidget(label, 0, 0, 2, 1);
    for (const reports::KindBox& k : reports::KindBoxes()) {
        auto* box = new QCheckBox(k.caption, this);
        box->setObjectName(k.name);
        // KindBox rows count from one, and the grid's first row is 0.
        grid->addWidget(box, k.row - 1, k.column);
        m_boxes.push_back(box);
    }
    // Column 9 takes all spare width, keeping the earlier columns at their natural size.
    grid->setColumnStretch(9, 1);
}

QVariantList KindPanel::ticked() const
{
    QVariantList out;
    for (int i = 0; i < m_boxes.size(); ++i)
        if (m_boxes[i]->isChecked())
            out << i;
    return out;
}

}  // namespace syt::ui
