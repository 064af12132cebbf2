#include "ui/masterdata/screens.h"

#include "ui/masterdata/f_flwh.h"
#include "ui/kit/screens.h"

namespace syt::ui {

void RegisterMasterdataScreens()
{
    RegisterScreen(QStringLiteral("Tt_flwh"), [](QWidget* p, const ScreenArgs& a) {
        return std::make_unique<Tt_flwh>(a.mode > 0 ? a.mode : int(CategoryEditorMode::Warehouses), p);
    });
}

}  // namespace syt::ui
