/*
 * Keeps two process-wide registries keyed by screen class name: one for factories that build
 * screens, one for name pickers. Each is a function-local static created on first use. ScreenArgs
 * converts to and from ReportOpen field by field.
 */
#include "ui/kit/screens.h"

#include <QHash>

namespace syt::ui {

namespace {
QHash<QString, ScreenFactory>& registry()
{
    static QHash<QString, ScreenFactory> r;
    return r;
}

QHash<QString, NamePicker>& namePickers()
{
    static QHash<QString, NamePicker> r;
    return r;
}
}  // namespace

reports::ReportOpen ScreenArgs::reportOpen() const
{
    reports::ReportOpen o;
    // A mode of 0 or less becomes 1.
    o.mode = mode > 0 ? mode : 1;
    o.period = period;
    o.key = key;
    o.callerEntry = callerEntry;
    return o;
}

ScreenArgs ScreenArgs::fromReportOpen(const reports::ReportOpen& open)
{
    ScreenArgs a;
    a.mode = open.mode;
    a.period = open.period;
    a.key = open.key;
    a.callerEntry = open.callerEntry;
    return a;
}

void RegisterScreen(const QString& screenClass, ScreenFactory factory)
{
    // Inserting an already registered class replaces its factory.
    registry().insert(screenClass, std::move(factory));
}

void UnregisterScreen(const QString& screenClass)
{
    registry().remove(screenClass);
}

bool ScreenRegistered(const QString& screenClass)
{
    return registry().contains(screenClass);
}

QStringList RegisteredScreens()
{
    QStringList names = registry().keys();
    names.sort();
    return names;
}

std::unique_ptr<QDialog> CreateScreen(const QString& screenClass, QWidget* parent, const ScreenArgs& args)
{
    // An unknown class yields an empty factory, and therefore a null screen.
    const ScreenFactory f = registry().value(screenClass);
    return f ? f(parent, args) : nullptr;
}

// A null picker removes the entry. The previous picker is returned so the caller can put it back
// later.
NamePicker RegisterNamePicker(const QString& screenClass, NamePicker picker)
{
    NamePicker previous = namePickers().value(screenClass);
    if (picker)
        namePickers().insert(screenClass, std::move(picker));
    else
        namePickers().remove(screenClass);
    return previous;
}

std::optional<QString> PickName(const QString& screenClass, int mode, QWidget* opener)
{
    const NamePicker p = namePickers().value(screenClass);
    return p ? p(mode, opener) : std::nullopt;
}

bool NamePickerRegistered(const QString& screenClass)
{
    return namePickers().contains(screenClass);
}

std::optional<QString> PickEmployeeName(int mode, QWidget* opener)
{
    return PickName(QStringLiteral("Tt_user_info"), mode, opener);
}

bool EmployeePickerRegistered()
{
    return NamePickerRegistered(QStringLiteral("Tt_user_info"));
}

}  // namespace syt::ui
