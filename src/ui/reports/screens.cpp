#include "ui/reports/screens.h"

#include "ui/reports/f_buy_detail.h"
#include "ui/reports/f_buy_hz.h"
#include "ui/reports/f_company_gz.h"
#include "ui/reports/f_jb_cg_detail.h"
#include "ui/kit/screens.h"

namespace syt::ui {

void RegisterReportScreens()
{
    RegisterScreen(QStringLiteral("Tt_buy_hz"), [](QWidget* p, const ScreenArgs&) { return std::make_unique<Tt_buy_hz>(p); });
    RegisterScreen(QStringLiteral("Tt_buy_detail"), [](QWidget* p, const ScreenArgs& a) {
        reports::ReportOpen o = a.reportOpen();
        return std::make_unique<Tt_buy_detail>(o, p);
    });
    RegisterScreen(QStringLiteral("Tt_company_gz"), [](QWidget* p, const ScreenArgs&) { return std::make_unique<Tt_company_gz>(p); });
    RegisterScreen(QStringLiteral("Tt_jb_cg_detail"), [](QWidget* p, const ScreenArgs&) { return std::make_unique<Tt_jb_cg_detail>(p); });
}

}  // namespace syt::ui
