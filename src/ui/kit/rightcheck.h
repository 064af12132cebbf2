#pragma once
// Right checks of screens that guard what they open, and main-menu entries run from a
// screen of any area (the partner list runs 供应商采购汇总):
//
//     if (!RightCheck(QStringLiteral("价格维护"), RefusalWording::B, this)) return;
//     RunScreenEntry(QStringLiteral("N509Click"), this);

#include "core/shell/rights.h"

#include <QString>

class QWidget;

namespace syt::ui {

// True when the operator holds the right; otherwise the refusal (or a database error)
// has been shown.
bool RightCheck(const QString& right, RefusalWording wording = RefusalWording::A, QWidget* parent = nullptr);

// Runs a main-menu entry that opens a screen as a click on it would: the entry's right
// check, then its screen with the entry's open mode, modally. Errors are shown. Entries
// that are no screen (and unknown handlers) do nothing here.
void RunScreenEntry(const QString& handler, QWidget* parent = nullptr);

}  // namespace syt::ui
