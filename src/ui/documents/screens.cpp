/*
 * Maps each document screen's class name to a factory, so other screens can create it by name
 * through the screen registry. Only Tt_store_info reads the ScreenArgs, turning them into its
 * report open; every other factory ignores the arguments and takes just the parent. The
 * opening-stock booker is installed in the middle of the registrations, so this function must run
 * before the goods editor books opening stock.
 */
#include "ui/documents/screens.h"

#include "core/documents/opening_stock.h"
#include "ui/documents/f_bill_zk.h"
#include "ui/documents/f_buy_dd.h"
#include "ui/documents/f_buy_rk.h"
#include "ui/documents/f_buy_th.h"
#include "ui/documents/f_sale_ck.h"
#include "ui/documents/f_sale_dd.h"
#include "ui/documents/f_sale_th.h"
#include "ui/documents/f_store_info.h"
#include "ui/kit/screens.h"

namespace syt::ui {

void RegisterDocumentScreens()
{
    RegisterScreen(QStringLiteral("Tt_buy_dd"), [](QWidget* p, const ScreenArgs&) { return std::make_unique<Tt_buy_dd>(p); });
    RegisterScreen(QStringLiteral("Tt_sale_dd"), [](QWidget* p, const ScreenArgs&) { return std::make_unique<Tt_sale_dd>(p); });
    RegisterScreen(QStringLiteral("Tt_bill_zk"), [](QWidget* p, const ScreenArgs&) { return std::make_unique<Tt_bill_zk>(p); });
    // The register is the only screen here whose open mode and key come from the caller, via
    // reportOpen().
    RegisterScreen(QStringLiteral("Tt_store_info"),
                   [](QWidget* p, const ScreenArgs& a) { return std::make_unique<Tt_store_info>(a.reportOpen(), p); });
    RegisterScreen(QStringLiteral("Tt_buy_rk"), [](QWidget* p, const ScreenArgs&) { return std::make_unique<Tt_buy_rk>(p); });
    RegisterScreen(QStringLiteral("Tt_buy_th"), [](QWidget* p, const ScreenArgs&) { return std::make_unique<Tt_buy_th>(p); });
    // The goods editor's 期初新增 and 库存新增 book their opening stock here.
    documents::InstallOpeningStockBooker();
    RegisterScreen(QStringLiteral("Tt_sale_ck"), [](QWidget* p, const ScreenArgs&) { return std::make_unique<Tt_sale_ck>(p); });
    RegisterScreen(QStringLiteral("Tt_sale_th"), [](QWidget* p, const ScreenArgs&) { return std::make_unique<Tt_sale_th>(p); });
}

}  // namespace syt::ui
