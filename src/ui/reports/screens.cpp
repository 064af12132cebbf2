#include "ui/reports/screens.h"

#include "core/admin/report_list.h"
#include "core/reports/sales_reports.h"
#include "ui/kit/reportwindow.h"
#include "ui/kit/screens.h"
#include "ui/reports/category_window.h"
#include "ui/reports/f_bill_detail.h"
#include "ui/reports/f_buy_detail.h"
#include "ui/reports/f_goods_price_detail.h"
#include "ui/reports/f_jxc.h"
#include "ui/reports/f_kcfb.h"
#include "ui/reports/f_sale_detail.h"
#include "ui/reports/f_sale_ls_detail.h"
#include "ui/reports/f_sy_rhz.h"
#include "ui/reports/f_syy_hz.h"

namespace syt::ui {

namespace {

template <class Screen>
void RegisterPlain(const char* name)
{
    RegisterScreen(QString::fromLatin1(name), [](QWidget* p, const ScreenArgs&) { return std::make_unique<Screen>(p); });
}

// Screens with an open mode of the report window's kind.
template <class Screen>
void RegisterOpened(const char* name)
{
    RegisterScreen(QString::fromLatin1(name),
                   [](QWidget* p, const ScreenArgs& a) { return std::make_unique<Screen>(a.reportOpen(), p); });
}

// The category summaries: the grouping bar, its second grouping spelt as the screen spells it.
void RegisterCategory(const reports::ReportDef& def, const QString& secondCaption)
{
    RegisterScreen(def.screen, [&def, secondCaption](QWidget* p, const ScreenArgs&) {
        return std::make_unique<CategoryReportWindow>(def, secondCaption, p);
    });
}

}  // namespace

void RegisterReportScreens()
{
    // The report screens of this area that do more than show their definition.
    RegisterOpened<Tt_buy_detail>("Tt_buy_detail");
    RegisterOpened<Tt_bill_detail>("Tt_bill_detail");
    RegisterOpened<Tt_kcfb>("Tt_kcfb");
    RegisterPlain<Tt_jxc>("Tt_jxc");
    RegisterPlain<Tt_goods_price_detail>("Tt_goods_price_detail");
    RegisterPlain<Tt_sy_rhz>("Tt_sy_rhz");
    RegisterPlain<Tt_syy_hz>("Tt_syy_hz");
    RegisterOpened<Tt_sale_ls_detail>("Tt_sale_ls_detail");
    RegisterOpened<Tt_sale_detail>("Tt_sale_detail");
    RegisterCategory(reports::SaleLsClassDef(), QStringLiteral("规格/型号"));
    RegisterCategory(reports::SaleClassDef(), QStringLiteral("规格型号"));

    // Every other report screen, of any area, is the report window over its definition. The
    // areas register their own classes (documents, finance, members, the cash box, the
    // schedule) before or after this: a class registered before is kept, one after replaces.
    for (const reports::ReportDef* def : reports::AllReports())
        if (!ScreenRegistered(def->screen))
            RegisterReportWindow(*def);
}

}  // namespace syt::ui
