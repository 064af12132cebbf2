/*
 * Registers each finance screen's class name with the screen registry, so other code can create
 * the screen by name. Plain screens are built from the parent alone and ignore the arguments.
 * Report windows take the ReportOpen that ScreenArgs carries. Tt_yh_detail is registered twice: as
 * a screen and as a name picker that returns the chosen account.
 */
#include "ui/finance/screens.h"

#include "ui/finance/f_company_js.h"
#include "ui/finance/f_company_js_detail.h"
#include "ui/finance/f_dwjc.h"
#include "ui/finance/f_dwjr.h"
#include "ui/finance/f_qtsr.h"
#include "ui/finance/f_qtzc.h"
#include "ui/finance/f_sz_detail.h"
#include "ui/finance/f_yf_detail.h"
#include "ui/finance/f_yfjs_detail.h"
#include "ui/finance/f_yh_cq.h"
#include "ui/finance/f_yh_detail.h"
#include "ui/finance/f_ys_detail.h"
#include "ui/finance/f_ysjs_detail.h"
#include "ui/kit/screens.h"

namespace syt::ui {

namespace {

template <class Screen>
void registerPlain(const char* screenClass)
{
    // The factory ignores ScreenArgs, so any mode or key passed by the opener is dropped.
    RegisterScreen(QLatin1String(screenClass), [](QWidget* p, const ScreenArgs&) { return std::make_unique<Screen>(p); });
}

template <class Report>
void registerReport(const char* screenClass)
{
    RegisterScreen(QLatin1String(screenClass),
                   [](QWidget* p, const ScreenArgs& a) { return std::make_unique<Report>(a.reportOpen(), p); });
}

}  // namespace

void RegisterFinanceScreens()
{
    RegisterScreen(QStringLiteral("Tt_yh_detail"), [](QWidget* p, const ScreenArgs& a) {
        // A mode of 0 becomes 1; every other mode is passed to the account screen unchanged.
        return std::make_unique<Tt_yh_detail>(finance::AccountPickerMode(a.mode == 0 ? 1 : a.mode), p);
    });
    // The document screens of earlier areas pick their account by class name.
    RegisterNamePicker(QStringLiteral("Tt_yh_detail"), [](int mode, QWidget* opener) {
        // The picker returns the chosen name, or an empty optional when nothing was picked.
        return PickAccount(finance::AccountPickerMode(mode), opener);
    });
    registerPlain<Tt_yfjs_detail>("Tt_yfjs_detail");
    registerPlain<Tt_ysjs_detail>("Tt_ysjs_detail");
    registerPlain<Tt_yh_cq>("Tt_yh_cq");
    registerPlain<Tt_dwjr>("Tt_dwjr");
    registerPlain<Tt_dwjc>("Tt_dwjc");
    registerPlain<Tt_qtsr>("Tt_qtsr");
    registerPlain<Tt_qtzc>("Tt_qtzc");
    registerReport<Tt_sz_detail>("Tt_sz_detail");
    registerReport<Tt_yf_detail>("Tt_yf_detail");
    registerReport<Tt_ys_detail>("Tt_ys_detail");
    registerReport<Tt_company_js_detail>("Tt_company_js_detail");
    // 应付汇总 and 应收汇总 are the report window over their definitions
    // (RegisterReportScreens).
    registerPlain<Tt_company_js>("Tt_company_js");
}

}  // namespace syt::ui
