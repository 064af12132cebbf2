#pragma once
// Every report screen's definition, of every area: the one list the report screens are
// registered from (ui/reports/screens.cpp), and that the tests walk to check each one (its
// window, its template). It lives here, in the folder above every area that defines
// report screens, as it names them all.
//
// A new report screen's definition is one more entry of AllReports(); a screen class of its
// own is needed only where the screen does more than show its definition.

#include "core/reportdef/reportdef.h"

#include <QVector>

namespace syt::reports {

// In the menu's order; each screen class once.
const QVector<const ReportDef*>& AllReports();

// The definition of that screen class; none when no report screen has it.
const ReportDef* FindReport(const QString& screenClass);

}  // namespace syt::reports
