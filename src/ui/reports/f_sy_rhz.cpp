/*
 * Opens the report over SyRhzDef with empty open arguments, then moves keyboard focus to the query
 * button once the first query has run.
 */
#include "ui/reports/f_sy_rhz.h"

#include "core/reports/retail_reports.h"

#include <QPushButton>

namespace syt::ui {

Tt_sy_rhz::Tt_sy_rhz(QWidget* parent) : ReportWindow(reports::SyRhzDef(), {}, parent) {}

void Tt_sy_rhz::afterFirstQuery()
{
    m_queryButton->setFocus();
}

}  // namespace syt::ui
