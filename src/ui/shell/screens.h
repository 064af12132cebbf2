#pragma once
// Screens reached from the main menu, keyed by the handler name of their menu entry
// ("N103Click"). An entry whose handler has no screen here is shown disabled. A screen
// enables its entry with one line in RegisterBuiltinScreens() (screens.cpp):
//
//     RegisterScreen("N103Click", [](QWidget* p, int mode) { return std::make_unique<Tt_goods_info>(GoodsPickerMode(mode), p); });
//
// The factory receives the open mode of the entry (0 when the entry has none).

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>

namespace syt::ui {

using ScreenFactory = std::function<std::unique_ptr<QDialog>(QWidget* parent, int openMode)>;

void RegisterScreen(const QString& handler, ScreenFactory factory);
// Tests: removes a screen again.
void UnregisterScreen(const QString& handler);
bool ScreenRegistered(const QString& handler);
// The factory, or an empty function.
ScreenFactory ScreenFor(const QString& handler);

// Every screen built so far; runs once, later calls do nothing.
void RegisterBuiltinScreens();

}  // namespace syt::ui
