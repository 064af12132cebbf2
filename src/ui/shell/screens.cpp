#include "ui/shell/screens.h"

#include "ui/reports/purchase_screens.h"
#include "ui/shell/f_user_info.h"
#include "ui/shell/f_user_qx.h"

#include <QHash>

namespace syt::ui {

namespace {
QHash<QString, ScreenFactory>& registry()
{
    static QHash<QString, ScreenFactory> r;
    return r;
}
}  // namespace

void RegisterScreen(const QString& handler, ScreenFactory factory)
{
    registry().insert(handler, std::move(factory));
}

void UnregisterScreen(const QString& handler)
{
    registry().remove(handler);
}

bool ScreenRegistered(const QString& handler)
{
    return registry().contains(handler);
}

ScreenFactory ScreenFor(const QString& handler)
{
    return registry().value(handler);
}

void RegisterBuiltinScreens()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // One line per screen, or per module's own registration.
    RegisterScreen(QStringLiteral("N112Click"), [](QWidget* p, int) { return std::make_unique<Tt_user_qx>(p); });
    RegisterEmployeeScreens();  // also the login's account choice
    RegisterPurchaseReportScreens();
}

}  // namespace syt::ui
