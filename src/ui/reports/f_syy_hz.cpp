/*
 * Opens the report over SyyHzDef with empty open arguments, then moves keyboard focus to the query
 * button once the first query has run.
 */
#include "ui/reports/f_syy_hz.h"

#include "core/reports/retail_reports.h"

#include <QPushButton>

namespace syt::ui {

Tt_syy_hz::Tt_syy_hz(QWidget* parent) : ReportWindow(reports::SyyHzDef(), {}, parent) {}

void Tt_syy_hz::afterFirstQuery()
{
    m_queryButton->setFocus();
}

}  // namespace syt::ui
