#pragma once
// Screens by their form class ("Tt_buy_detail"). The menu table, a report's drill-down and
// any screen that opens a screen of another area name the class; each area registers the
// screens it builds in its Register<Area>Screens() (ui/<area>/screens.cpp):
//
//     RegisterScreen("Tt_goods_info", [](QWidget* p, const ScreenArgs& a) {
//         return std::make_unique<Tt_goods_info>(GoodsPickerMode(a.mode), p);
//     });
//
// A menu entry whose screen class is not registered is shown disabled.

#include "core/reports/reportdef.h"

#include <QDialog>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

namespace syt::ui {

// What the opener hands to a screen it opens by class name.
struct ScreenArgs {
    int mode = 0;                           // the open mode; 0 when the opener sets none
    std::optional<reports::Period> period;  // report drill-down: the summary's period bar
    QVariant key;                           // the focused row's key, or the opener's text
    int callerEntry = -1;                   // pickers: the caller's search-mode entry
    QVariantMap values;                     // anything else, by name

    // The same as a report screen's open arguments (mode 1 when none was set).
    reports::ReportOpen reportOpen() const;
    static ScreenArgs fromReportOpen(const reports::ReportOpen& open);
};

using ScreenFactory = std::function<std::unique_ptr<QDialog>(QWidget* parent, const ScreenArgs& args)>;

void RegisterScreen(const QString& screenClass, ScreenFactory factory);
// Tests: removes a screen again.
void UnregisterScreen(const QString& screenClass);
bool ScreenRegistered(const QString& screenClass);
// A new screen of that class, or nullptr when none is registered.
std::unique_ptr<QDialog> CreateScreen(const QString& screenClass, QWidget* parent, const ScreenArgs& args = {});

}  // namespace syt::ui
