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

#include "core/reportdef/reportdef.h"

#include <QDialog>
#include <QString>
#include <QStringList>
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
// The classes registered, sorted.
QStringList RegisteredScreens();
// A new screen of that class, or nullptr when none is registered.
std::unique_ptr<QDialog> CreateScreen(const QString& screenClass, QWidget* parent, const ScreenArgs& args = {});

// Pickers that hand a name back (employee, account) to screens of an earlier area, which
// cannot include them: the area that builds the picker registers how to run it.
//
//     RegisterNamePicker("Tt_user_info", [](int mode, QWidget* opener) -> std::optional<QString> {
//         if (const auto c = PickEmployee(EmployeePickerMode(mode), opener)) return c->name;
//         return std::nullopt;
//     });
//     if (const auto name = PickEmployeeName(1, this)) cxtxtdt3->setText(*name);
using NamePicker = std::function<std::optional<QString>(int mode, QWidget* opener)>;
// Returns the picker it replaces (tests install theirs through ScopedNamePicker).
NamePicker RegisterNamePicker(const QString& screenClass, NamePicker picker);
// The name chosen; none when nothing was chosen or no picker of that class is registered.
std::optional<QString> PickName(const QString& screenClass, int mode, QWidget* opener);
bool NamePickerRegistered(const QString& screenClass);
// The employee picker, the one way every screen opens it: the chosen employee's name, or none.
std::optional<QString> PickEmployeeName(int mode, QWidget* opener);
bool EmployeePickerRegistered();

// Tests: a picker installed for a scope only.
class ScopedNamePicker {
public:
    ScopedNamePicker(QString screenClass, NamePicker picker)
        : m_class(std::move(screenClass)), m_previous(RegisterNamePicker(m_class, std::move(picker)))
    {
    }
    ~ScopedNamePicker() { RegisterNamePicker(m_class, std::move(m_previous)); }
    ScopedNamePicker(const ScopedNamePicker&) = delete;
    ScopedNamePicker& operator=(const ScopedNamePicker&) = delete;

private:
    QString m_class;
    NamePicker m_previous;
};

}  // namespace syt::ui
