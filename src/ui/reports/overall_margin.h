#pragma once
// "综合毛利率" of the retail and sales detail reports: the overall margin rate of the listed
// lines, from the period bar's dates and the footer's amount and margin sums.

#include "core/reportdef/periods.h"

#include <QString>

class QWidget;

namespace syt::ui {

class Grid;

void ShowOverallMargin(const QString& word, const reports::Period& period, const Grid& grid, int amountItem,
                       int marginItem, QWidget* parent);

}  // namespace syt::ui
