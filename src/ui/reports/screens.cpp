#include "ui/reports/screens.h"

#include "ui/reports/f_bill_detail.h"
#include "ui/reports/f_buy_detail.h"
#include "ui/reports/f_buy_hz.h"
#include "ui/reports/f_buy_tj_detail.h"
#include "ui/reports/f_buy_tj_hz.h"
#include "ui/reports/f_check_ck_detail.h"
#include "ui/reports/f_check_ck_hz.h"
#include "ui/reports/f_check_rk_detail.h"
#include "ui/reports/f_check_rk_hz.h"
#include "ui/reports/f_company_gz.h"
#include "ui/reports/f_company_xs.h"
#include "ui/reports/f_cx_detail.h"
#include "ui/reports/f_goods_price_detail.h"
#include "ui/reports/f_jb_cg_detail.h"
#include "ui/reports/f_jb_detail.h"
#include "ui/reports/f_jxc.h"
#include "ui/reports/f_kcfb.h"
#include "ui/reports/f_rxs_detail.h"
#include "ui/reports/f_rxs_ls_detail.h"
#include "ui/reports/f_sale_class.h"
#include "ui/reports/f_sale_detail.h"
#include "ui/reports/f_sale_hz.h"
#include "ui/reports/f_sale_ls_class.h"
#include "ui/reports/f_sale_ls_detail.h"
#include "ui/reports/f_sale_ls_hz.h"
#include "ui/reports/f_store_yd_detail.h"
#include "ui/reports/f_store_yd_hz.h"
#include "ui/reports/f_sy_detail.h"
#include "ui/reports/f_sy_rhz.h"
#include "ui/reports/f_syy_hz.h"
#include "ui/reports/f_yd_ck_detail.h"
#include "ui/reports/f_yd_ck_hz.h"
#include "ui/reports/f_yd_rk_detail.h"
#include "ui/reports/f_yd_rk_hz.h"
#include "ui/kit/screens.h"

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

}  // namespace

void RegisterReportScreens()
{
    RegisterScreen(QStringLiteral("Tt_buy_hz"), [](QWidget* p, const ScreenArgs&) { return std::make_unique<Tt_buy_hz>(p); });
    RegisterScreen(QStringLiteral("Tt_buy_detail"), [](QWidget* p, const ScreenArgs& a) {
        reports::ReportOpen o = a.reportOpen();
        return std::make_unique<Tt_buy_detail>(o, p);
    });
    RegisterScreen(QStringLiteral("Tt_company_gz"), [](QWidget* p, const ScreenArgs&) { return std::make_unique<Tt_company_gz>(p); });
    RegisterScreen(QStringLiteral("Tt_jb_cg_detail"), [](QWidget* p, const ScreenArgs&) { return std::make_unique<Tt_jb_cg_detail>(p); });

    RegisterOpened<Tt_bill_detail>("Tt_bill_detail");
    RegisterOpened<Tt_kcfb>("Tt_kcfb");
    RegisterPlain<Tt_jxc>("Tt_jxc");
    RegisterPlain<Tt_goods_price_detail>("Tt_goods_price_detail");
    RegisterPlain<Tt_check_ck_hz>("Tt_check_ck_hz");
    RegisterPlain<Tt_check_rk_hz>("Tt_check_rk_hz");
    RegisterPlain<Tt_store_yd_hz>("Tt_store_yd_hz");
    RegisterPlain<Tt_yd_rk_hz>("Tt_yd_rk_hz");
    RegisterPlain<Tt_yd_ck_hz>("Tt_yd_ck_hz");
    RegisterOpened<Tt_check_ck_detail>("Tt_check_ck_detail");
    RegisterOpened<Tt_check_rk_detail>("Tt_check_rk_detail");
    RegisterOpened<Tt_store_yd_detail>("Tt_store_yd_detail");
    RegisterOpened<Tt_yd_rk_detail>("Tt_yd_rk_detail");
    RegisterOpened<Tt_yd_ck_detail>("Tt_yd_ck_detail");

    // The price adjustment, retail, sales and category reports.
    RegisterPlain<Tt_buy_tj_hz>("Tt_buy_tj_hz");
    RegisterOpened<Tt_buy_tj_detail>("Tt_buy_tj_detail");
    RegisterPlain<Tt_sy_detail>("Tt_sy_detail");
    RegisterPlain<Tt_cx_detail>("Tt_cx_detail");
    RegisterPlain<Tt_sy_rhz>("Tt_sy_rhz");
    RegisterPlain<Tt_syy_hz>("Tt_syy_hz");
    RegisterPlain<Tt_sale_ls_hz>("Tt_sale_ls_hz");
    RegisterPlain<Tt_rxs_ls_detail>("Tt_rxs_ls_detail");
    RegisterOpened<Tt_sale_ls_detail>("Tt_sale_ls_detail");
    RegisterPlain<Tt_sale_ls_class>("Tt_sale_ls_class");
    RegisterPlain<Tt_sale_class>("Tt_sale_class");
    RegisterPlain<Tt_sale_hz>("Tt_sale_hz");
    RegisterPlain<Tt_company_xs>("Tt_company_xs");
    RegisterPlain<Tt_rxs_detail>("Tt_rxs_detail");
    RegisterPlain<Tt_jb_detail>("Tt_jb_detail");
    RegisterOpened<Tt_sale_detail>("Tt_sale_detail");
}

}  // namespace syt::ui
