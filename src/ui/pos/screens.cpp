#include "ui/pos/screens.h"

#include "ui/kit/screens.h"
#include "ui/pos/f_jcsz.h"
#include "ui/pos/f_member.h"
#include "ui/pos/f_member_dj.h"
#include "ui/pos/f_member_gz.h"
#include "ui/pos/f_member_xs_detail.h"
#include "ui/pos/f_member_xs_hz.h"
#include "ui/pos/f_member_zp.h"
#include "ui/pos/f_qxjb.h"
#include "ui/pos/f_qxjb_detail.h"
#include "ui/pos/f_sale_ls_th.h"
#include "ui/pos/f_zp_detail.h"
#include "ui/pos/till.h"

namespace syt::ui {

void RegisterPosScreens()
{
    // Members. The pickers open with their callers' text as key.
    RegisterScreen(QStringLiteral("Tt_member"), [](QWidget* p, const ScreenArgs& a) {
        return std::make_unique<Tt_member>(a.mode > 0 ? pos::MemberPickerMode(a.mode) : pos::MemberPickerMode::Manage,
                                           a.key.toString(), p);
    });
    RegisterScreen(QStringLiteral("Tt_member_dj"), [](QWidget* p, const ScreenArgs& a) {
        return std::make_unique<Tt_member_dj>(a.mode == 2 ? pos::MemberLevelMode::Pick : pos::MemberLevelMode::Maintain, p);
    });
    RegisterScreen(QStringLiteral("Tt_member_zp"), [](QWidget* p, const ScreenArgs& a) {
        return std::make_unique<Tt_member_zp>(a.mode == 2 ? pos::PointsRedeemMode::Pos : pos::PointsRedeemMode::MemberList,
                                              a.key.toString(), p);
    });
    RegisterScreen(QStringLiteral("Tt_zp_detail"), [](QWidget* p, const ScreenArgs&) {
        return std::make_unique<Tt_zp_detail>(pos::GiftPickerMode::Pick, p);
    });
    RegisterScreen(QStringLiteral("Tt_member_gz"), [](QWidget* p, const ScreenArgs& a) {
        return std::make_unique<Tt_member_gz>(a.reportOpen(), p);
    });
    RegisterScreen(QStringLiteral("Tt_member_xs_hz"), [](QWidget* p, const ScreenArgs& a) {
        return std::make_unique<Tt_member_xs_hz>(a.reportOpen(), p);
    });
    RegisterScreen(QStringLiteral("Tt_member_xs_detail"), [](QWidget* p, const ScreenArgs& a) {
        return std::make_unique<Tt_member_xs_detail>(a.reportOpen(), p);
    });

    // The till. Its settlement, held bills and promotion open from it alone.
    // The till keeps the name the menu, the rights and the saved layouts know it by.
    RegisterScreen(QStringLiteral("TFrmLogin"),
                   [](QWidget* p, const ScreenArgs&) { return std::make_unique<TillScreen>(p); });

    // The retail return and the cash box. The handover's menu mode is the history's.
    RegisterScreen(QStringLiteral("Tt_sale_ls_th"), [](QWidget* p, const ScreenArgs&) { return std::make_unique<Tt_sale_ls_th>(p); });
    RegisterScreen(QStringLiteral("Tt_qxjb"), [](QWidget* p, const ScreenArgs&) { return std::make_unique<Tt_qxjb>(p); });
    RegisterScreen(QStringLiteral("Tt_qxjb_detail"), [](QWidget* p, const ScreenArgs& a) {
        return std::make_unique<Tt_qxjb_detail>(a.reportOpen(), p);
    });

    // Settings.
    RegisterScreen(QStringLiteral("Tt_jcsz"), [](QWidget* p, const ScreenArgs&) { return std::make_unique<Tt_jcsz>(p); });
}

}  // namespace syt::ui
