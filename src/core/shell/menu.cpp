/*
 * Holds the main window's menu and its button panels as two tables built once on first use, and
 * decides whether a menu entry may open. MainMenuItems lists tops, separators and entries in
 * display order. FindMenuEntry looks an entry up by its handler name, which is also what every
 * button in MenuButtons carries, so each button resolves to its entry. CheckMenuEntry gates only
 * entries that open a screen: through HasRight for entries with a right check, otherwise by the
 * session being logged in. ToolBarSeparatorsBefore counts tool bar buttons in MenuButtons' order.
 */
#include "core/shell/menu.h"

namespace syt {

namespace {
using W = RefusalWording;
}  // namespace

// The returned vector lives for the whole program, so pointers into it, such as those
// FindMenuEntry returns, stay valid.
const QVector<MenuItem>& MainMenuItems()
{
    // Built by an immediately called lambda the first time the function runs; later calls return
    // the same vector.
    static const QVector<MenuItem> items = [] {
        QVector<MenuItem> v;
        // A top sets only kind and caption. The vector holds no nesting, so the entries under a
        // top are known only by their position up to the next top.
        auto top = [&v](const char* caption) {
            MenuItem m;
            m.kind = MenuItem::Top;
            m.caption = QString::fromUtf8(caption);
            v.push_back(m);
        };
        // Separators carry no caption or handler. Their kind is not Entry, so FindMenuEntry never
        // matches them and CheckMenuEntry lets them through.
        auto sep = [&v] {
            MenuItem m;
            m.kind = MenuItem::Separator;
            v.push_back(m);
        };
        // entry sets no kind, so its items keep MenuItem's default kind. FindMenuEntry finds only
        // items whose kind is Entry.
        auto entry = [&v](const char* caption, const char* handler, const char* right, W wording, MenuAction action,
                          const char* screen, const char* modeName, int mode) {
            MenuItem m;
            m.caption = QString::fromUtf8(caption);
            // Handler, screen and mode name are ASCII identifiers read as Latin-1. Caption and
            // right hold Chinese text and are read as UTF-8, so this source must stay saved as
            // UTF-8.
            m.handler = QString::fromLatin1(handler);
            // right is the string HasRight checks and RefusalText names. It is often the caption
            // but not always (用户管理 checks 用户维护), so renaming a caption leaves the check as it was.
            m.right = QString::fromUtf8(right);
            // wording is used only when the right is refused, to choose RefusalText's form.
            m.wording = wording;
            m.action = action;
            m.screen = QString::fromLatin1(screen);
            m.modeName = QString::fromLatin1(modeName);
            // In this table, a mode other than 0 is given only together with a mode name.
            m.mode = mode;
            v.push_back(m);
        };
        // Top captions carry their bracketed letter, [A] to [G] in order.
        top("[A]系统维护");
        // Relogin is not a Screen action, so CheckMenuEntry lets it through before anyone is
        // logged in.
        entry("用户登录", "N100Click", "", W::A, MenuAction::Relogin, "", "", 0);
        entry("修改密码", "N101Click", "", W::A, MenuAction::Screen, "Tt_mm", "", 0);
        entry("员工考勤", "N114Click", "员工考勤", W::B, MenuAction::Screen, "Tt_ygkq", "", 0);
        sep();
        entry("商品信息", "N103Click", "商品信息", W::A, MenuAction::Screen, "Tt_goods_info", "GoodsPickerMode", 2);
        entry("会员管理", "N111Click", "会员管理", W::A, MenuAction::Screen, "Tt_member", "MemberPickerMode", 1);
        entry("客户管理", "N109Click", "客户管理", W::A, MenuAction::Screen, "Tt_company_info", "CompanyPickerMode", 2);
        entry("仓库维护", "N104Click", "仓库维护", W::A, MenuAction::Screen, "Tt_flwh", "CategoryEditorMode", 2);
        entry("用户管理", "N105Click", "用户维护", W::A, MenuAction::Screen, "Tt_user_info", "EmployeePickerMode", 2);
        // 权限管理 (N112Click) is the one entry CheckMenuEntry opens for an administrator without
        // asking HasRight.
        entry("权限管理", "N112Click", "权限管理", W::A, MenuAction::Screen, "Tt_user_qx", "", 0);
        sep();
        entry("基础设置", "N110Click", "基础设置", W::A, MenuAction::Screen, "Tt_jcsz", "", 0);
        // The right 数据导入 drops the caption's (Excel), another case where right and caption differ.
        entry("数据(Excel)导入", "N113Click", "数据导入", W::B, MenuAction::Screen, "Tt_qcdr", "ImportMode", 1);
        entry("备份恢复", "N107Click", "备份恢复", W::A, MenuAction::Screen, "Tt_bfhf", "", 0);
        entry("数据初始化", "N108Click", "数据初始化", W::A, MenuAction::Screen, "Tt_csh", "", 0);
        top("[B]采购业务");
        entry("采购订单", "N203Click", "采购订单", W::A, MenuAction::Screen, "Tt_buy_dd", "", 0);
        sep();
        entry("采购入库", "N200Click", "采购入库", W::A, MenuAction::Screen, "Tt_buy_rk", "", 0);
        entry("采购退货", "N201Click", "采购退货", W::A, MenuAction::Screen, "Tt_buy_th", "", 0);
        sep();
        entry("采购调价", "N207Click", "采购调价", W::B, MenuAction::Screen, "Tt_bill_zk", "", 0);
        // Screen Tt_goods_wh opened in mode 5 is the pair that the help boxes' key form
        // Tt_goods_wh:5 names.
        entry("期初新增", "N205Click", "期初新增", W::A, MenuAction::Screen, "Tt_goods_wh", "GoodsEditMode", 5);
        top("[C]销售业务");
        // The POS retail entry opens the screen TFrmLogin while its right is 零售出库.
        entry("零售(POS)出库", "N303Click", "零售出库", W::A, MenuAction::Screen, "TFrmLogin", "", 0);
        entry("零售(POS)退回", "N309Click", "零售退回", W::B, MenuAction::Screen, "Tt_sale_ls_th", "", 0);
        entry("POS钱箱款出入", "N312Click", "钱箱款出入", W::B, MenuAction::Screen, "Tt_qxjb", "CashBoxHistoryMode", 1);
        sep();
        entry("零售(POS)日统计", "N305Click", "零售日统计", W::B, MenuAction::Screen, "Tt_rxs_ls_detail", "", 0);
        entry("收银日汇总", "N306Click", "收银日汇总", W::B, MenuAction::Screen, "Tt_sy_rhz", "", 0);
        entry("收银员收银汇总", "N307Click", "收银员收银汇总", W::B, MenuAction::Screen, "Tt_syy_hz", "", 0);
        sep();
        entry("销售出库(批发调拨)", "N300Click", "销售出库", W::A, MenuAction::Screen, "Tt_sale_ck", "", 0);
        entry("销售退回(调出退回)", "N301Click", "销售退回", W::A, MenuAction::Screen, "Tt_sale_th", "", 0);
        sep();
        entry("销售订单", "N519Click", "销售订单", W::A, MenuAction::Screen, "Tt_sale_dd", "", 0);
        sep();
        entry("销售出库日统计", "N518Click", "销售出库日统计", W::A, MenuAction::Screen, "Tt_rxs_detail", "", 0);
        top("[D]仓储业务");
        entry("库存查询", "N400Click", "库存查询", W::A, MenuAction::Screen, "Tt_stock", "", 0);
        entry("库存分布", "N405Click", "库存分布", W::A, MenuAction::Screen, "Tt_store_fb", "StoreStockMode", 2);
        entry("库存分类查询", "N410Click", "库存分类查询", W::A, MenuAction::Screen, "Tt_store_class", "", 0);
        sep();
        entry("盘点盈亏", "N404Click", "盘点盈亏", W::A, MenuAction::Screen, "Tt_check_ck", "", 0);
        entry("库存报溢", "N403Click", "库存报溢", W::A, MenuAction::Screen, "Tt_check_rk", "", 0);
        entry("移库调拨", "N408Click", "移库调拨", W::A, MenuAction::Screen, "Tt_store_yd", "", 0);
        entry("其它方式入库", "N406Click", "其它方式入库", W::A, MenuAction::Screen, "Tt_yd_rk", "", 0);
        entry("其它方式出库", "N407Click", "其它方式出库", W::A, MenuAction::Screen, "Tt_yd_ck", "", 0);
        top("[E]统计查询");
        entry("进销存汇总", "N505Click", "进销存汇总", W::A, MenuAction::Screen, "Tt_jxc", "", 0);
        entry("单据目录", "N500Click", "单据目录", W::A, MenuAction::Screen, "Tt_store_info", "DocumentRegisterMode", 1);
        entry("单据明细", "N514Click", "单据明细", W::A, MenuAction::Screen, "Tt_bill_detail", "BillDetailMode", 1);
        entry("商品跟踪", "N515Click", "商品跟踪", W::A, MenuAction::Screen, "Tt_kcfb", "GoodsTrackingMode", 2);
        entry("价格查询", "N516Click", "价格查询", W::A, MenuAction::Screen, "Tt_goods_price_detail", "", 0);
        entry("会员跟踪", "N531Click", "会员跟踪", W::B, MenuAction::Screen, "Tt_member_gz", "MemberTrackingMode", 3);
        sep();
        entry("采购进货排行", "N506Click", "采购进货排行", W::A, MenuAction::Screen, "Tt_buy_hz", "", 0);
        entry("采购进货明细", "N502Click", "采购进货明细", W::A, MenuAction::Screen, "Tt_buy_detail", "PurchaseDetailMode", 1);
        entry("采购调价汇总", "N540Click", "采购调价汇总", W::B, MenuAction::Screen, "Tt_buy_tj_hz", "", 0);
        entry("采购调价明细", "N541Click", "采购调价明细", W::B, MenuAction::Screen, "Tt_buy_tj_detail", "PriceAdjustDetailMode", 1);
        entry("供应商采购汇总", "N509Click", "供应商采购汇总", W::A, MenuAction::Screen, "Tt_company_gz", "", 0);
        entry("经办人采购汇总", "N523Click", "经办人采购汇总", W::B, MenuAction::Screen, "Tt_jb_cg_detail", "", 0);
        sep();
        entry("零售汇总排行", "N526Click", "零售汇总排行", W::B, MenuAction::Screen, "Tt_sale_ls_hz", "", 0);
        entry("零售分类汇总", "N538Click", "零售分类汇总", W::B, MenuAction::Screen, "Tt_sale_ls_class", "", 0);
        entry("零售出库明细", "N527Click", "零售出库明细", W::B, MenuAction::Screen, "Tt_sale_ls_detail", "RetailDetailMode", 1);
        entry("促销员零售汇总", "N521Click", "促销员零售汇总", W::B, MenuAction::Screen, "Tt_cx_detail", "", 0);
        entry("收银员零售汇总", "N520Click", "收银员零售汇总", W::B, MenuAction::Screen, "Tt_sy_detail", "", 0);
        entry("会员消费汇总", "N529Click", "会员消费汇总", W::B, MenuAction::Screen, "Tt_member_xs_hz", "MemberSalesSummaryMode", 1);
        entry("会员消费明细", "N530Click", "会员消费明细", W::B, MenuAction::Screen, "Tt_member_xs_detail", "MemberSalesDetailMode", 1);
        sep();
        entry("销售出库排行", "N507Click", "销售出库排行", W::A, MenuAction::Screen, "Tt_sale_hz", "", 0);
        entry("销售分类汇总", "N539Click", "销售分类汇总", W::B, MenuAction::Screen, "Tt_sale_class", "", 0);
        entry("销售出库明细", "N503Click", "销售出库明细", W::A, MenuAction::Screen, "Tt_sale_detail", "SalesDetailMode", 1);
        entry("客户销售汇总", "N510Click", "客户销售汇总", W::A, MenuAction::Screen, "Tt_company_xs", "", 0);
        entry("经办人销售出库汇总", "N522Click", "经办人销售出库汇总", W::B, MenuAction::Screen, "Tt_jb_detail", "", 0);
        sep();
        entry("库存盘点汇总", "N511Click", "库存盘点汇总", W::A, MenuAction::Screen, "Tt_check_ck_hz", "", 0);
        entry("库存报溢汇总", "N512Click", "库存报溢汇总", W::A, MenuAction::Screen, "Tt_check_rk_hz", "", 0);
        entry("移库调拨汇总", "N532Click", "移库调拨汇总", W::A, MenuAction::Screen, "Tt_store_yd_hz", "", 0);
        entry("其它方式入库汇总", "N533Click", "其它方式入库汇总", W::A, MenuAction::Screen, "Tt_yd_rk_hz", "", 0);
        entry("其它方式出库汇总", "N534Click", "其它方式出库汇总", W::A, MenuAction::Screen, "Tt_yd_ck_hz", "", 0);
        entry("库存盘点明细", "N504Click", "库存盘点明细", W::A, MenuAction::Screen, "Tt_check_ck_detail", "StocktakeDetailMode", 1);
        entry("库存报溢明细", "N508Click", "库存报溢明细", W::A, MenuAction::Screen, "Tt_check_rk_detail", "SurplusDetailMode", 1);
        entry("移库调拨明细", "N535Click", "移库调拨明细", W::A, MenuAction::Screen, "Tt_store_yd_detail", "TransferDetailMode", 1);
        entry("其它方式入库明细", "N536Click", "其它方式入库明细", W::A, MenuAction::Screen, "Tt_yd_rk_detail", "OtherStockInDetailMode", 1);
        entry("其它方式出库明细", "N537Click", "其它方式出库明细", W::A, MenuAction::Screen, "Tt_yd_ck_detail", "OtherStockOutDetailMode", 1);
        top("[F]财务管理");
        entry("账户管理", "N700Click", "账户管理", W::A, MenuAction::Screen, "Tt_yh_detail", "AccountPickerMode", 1);
        sep();
        entry("应付结算", "N701Click", "应付结算", W::A, MenuAction::Screen, "Tt_yfjs_detail", "", 0);
        entry("应收结算", "N702Click", "应收结算", W::A, MenuAction::Screen, "Tt_ysjs_detail", "", 0);
        sep();
        entry("银行存取", "N712Click", "银行存取", W::A, MenuAction::Screen, "Tt_yh_cq", "", 0);
        entry("对外借入", "N713Click", "对外借入", W::A, MenuAction::Screen, "Tt_dwjr", "", 0);
        entry("对外借出", "N714Click", "对外借出", W::A, MenuAction::Screen, "Tt_dwjc", "", 0);
        entry("其它收入", "N715Click", "其它收入", W::A, MenuAction::Screen, "Tt_qtsr", "", 0);
        entry("其它支出", "N716Click", "其它支出", W::A, MenuAction::Screen, "Tt_qtzc", "", 0);
        sep();
        entry("收支一览表", "N711Click", "收支一览表", W::A, MenuAction::Screen, "Tt_sz_detail", "CashBookMode", 1);
        entry("客户结算汇总", "N709Click", "客户结算汇总", W::A, MenuAction::Screen, "Tt_company_js", "", 0);
        entry("客户结算明细", "N710Click", "客户结算明细", W::A, MenuAction::Screen, "Tt_company_js_detail", "SettlementDetailMode", 1);
        entry("应付汇总", "N705Click", "应付汇总", W::A, MenuAction::Screen, "Tt_yf_hz", "", 0);
        entry("应收汇总", "N703Click", "应收汇总", W::A, MenuAction::Screen, "Tt_ys_hz", "", 0);
        entry("应付明细", "N706Click", "应付明细", W::A, MenuAction::Screen, "Tt_yf_detail", "PayableDetailMode", 1);
        entry("应收明细", "N704Click", "应收明细", W::A, MenuAction::Screen, "Tt_ys_detail", "ReceivableDetailMode", 1);
        top("[G]帮助");
        entry("关于系统", "N612Click", "", W::A, MenuAction::Screen, "Tt_gyxt", "", 0);
        // 使用帮助 has no handler and the action None. FindMenuEntry returns null for an empty
        // handler, so a handler lookup never reaches it. CheckMenuEntry lets it through as a
        // non-Screen action.
        entry("使用帮助", "", "", W::A, MenuAction::None, "", "", 0);
        // The web page entries hold no address in this table; they only name the WebPage action.
        entry("官方网站", "N610Click", "", W::A, MenuAction::WebPage, "", "", 0);
        entry("在线留言", "N608Click", "", W::A, MenuAction::WebPage, "", "", 0);
        sep();
        entry("计算器", "N604Click", "", W::A, MenuAction::Calculator, "", "", 0);
        entry("记事本", "N605Click", "", W::A, MenuAction::Notepad, "", "", 0);
        sep();
        // Like the other non-Screen actions at the end of the menu, 退出系统 is never refused.
        entry("退出系统", "N607Click", "", W::A, MenuAction::CloseMain, "", "", 0);
        // The lambda's vector becomes items; nothing adds to it afterwards.
        return v;
    }();
    return items;
}

// A linear scan that returns the first entry whose handler matches, or null when none does. Tops
// and separators never match, because their kind is not Entry.
const MenuItem* FindMenuEntry(const QString& handler)
{
    // An empty handler returns null at once, so no lookup reaches an item without a handler, such
    // as 使用帮助.
    if (handler.isEmpty())
        return nullptr;
    // The scan covers the whole menu on each call.
    for (const MenuItem& m : MainMenuItems())
        if (m.kind == MenuItem::Entry && m.handler == handler)
            return &m;
    return nullptr;
}

// Four panels share one vector, each button tagged with its place. Within a place, the vector's
// order is the order that ToolBarSeparatorsBefore counts in.
const QVector<MenuButton>& MenuButtons()
{
    // Built once like the menu and kept for the program's life.
    static const QVector<MenuButton> buttons = [] {
        QVector<MenuButton> v;
        // The braces below fill MenuButton's fields in declaration order, so the parameters must
        // stay in that order.
        auto button = [&v](ButtonPlace place, const char* name, const char* caption, const char* handler,
                           const char* confirm) {
            v.push_back({place, QString::fromLatin1(name), QString::fromUtf8(caption), QString::fromLatin1(handler),
                         QString::fromUtf8(confirm)});
        };
        // Each button's handler is the handler of an entry in MainMenuItems, so FindMenuEntry
        // resolves every one. The caption shown may differ from that entry's (库存状况 against 库存查询).
        button(ButtonPlace::ToolBar, "btn2", "登录", "N100Click", "确定注销码？");
        button(ButtonPlace::ToolBar, "btn1", "口令", "N101Click", "");
        button(ButtonPlace::ToolBar, "btn94", "期初新增", "N205Click", "");
        button(ButtonPlace::ToolBar, "btn3", "采购入库", "N200Click", "");
        button(ButtonPlace::ToolBar, "btn48", "POS零售", "N303Click", "");
        button(ButtonPlace::ToolBar, "btn5", "销售出库", "N300Click", "");
        button(ButtonPlace::ToolBar, "btn4", "库存状况", "N400Click", "");
        button(ButtonPlace::ToolBar, "btn9", "退出", "N607Click", "");
        // The dashboard repeats several tool bar handlers, such as N300Click, N200Click and
        // N303Click, under other button names.
        button(ButtonPlace::Dashboard, "btn18", "销售出库", "N300Click", "");
        button(ButtonPlace::Dashboard, "btn23", "销售退回", "N301Click", "");
        button(ButtonPlace::Dashboard, "btn19", "采购入库", "N200Click", "");
        button(ButtonPlace::Dashboard, "btn20", "商品库存", "N400Click", "");
        button(ButtonPlace::Dashboard, "btn21", "采购退货", "N201Click", "");
        button(ButtonPlace::Dashboard, "btn28", "库存报溢", "N403Click", "");
        button(ButtonPlace::Dashboard, "btn13", "盘点盈亏", "N404Click", "");
        button(ButtonPlace::Dashboard, "btn29", "基础设置", "N110Click", "");
        button(ButtonPlace::Dashboard, "btn30", "备份恢复", "N107Click", "");
        button(ButtonPlace::Dashboard, "btn32", "数据初始化", "N108Click", "");
        button(ButtonPlace::Dashboard, "btn39", "POS零售", "N303Click", "");
        button(ButtonPlace::Dashboard, "btn49", "POS零售退回", "N309Click", "");
        button(ButtonPlace::Dashboard, "btn34", "商品信息", "N103Click", "");
        button(ButtonPlace::Dashboard, "btn33", "客户管理", "N109Click", "");
        button(ButtonPlace::Dashboard, "btn7", "仓库维护", "N104Click", "");
        button(ButtonPlace::Dashboard, "btn31", "用户管理", "N105Click", "");
        button(ButtonPlace::Dashboard, "btn35", "会员管理", "N111Click", "");
        button(ButtonPlace::Dashboard, "btn78", "修改口令", "N101Click", "");
        // With btn2, this second N100Click button is one of only two that carry a confirmation
        // text; every other button leaves it empty.
        button(ButtonPlace::Dashboard, "btn79", "更换操作员", "N100Click", "确定更换操作员码？");
        button(ButtonPlace::Dashboard, "btn81", "采购订单", "N203Click", "");
        button(ButtonPlace::Dashboard, "btn82", "销售订单", "N519Click", "");
        button(ButtonPlace::Dashboard, "btn83", "移库调拨", "N408Click", "");
        button(ButtonPlace::Dashboard, "btn84", "其它方式入库", "N406Click", "");
        button(ButtonPlace::Dashboard, "btn85", "其它方式出库", "N407Click", "");
        button(ButtonPlace::Dashboard, "btn86", "期初新增", "N205Click", "");
        button(ButtonPlace::Dashboard, "btn109", "采购调价", "N207Click", "");
        // Report box captions are bracketed. A handler can appear in more than one place, as
        // N505Click does here and in the side panel.
        button(ButtonPlace::ReportBox, "btn75", "[会员跟踪]", "N531Click", "");
        button(ButtonPlace::ReportBox, "btn54", "[进销存汇总]", "N505Click", "");
        button(ButtonPlace::ReportBox, "btn55", "[商品跟踪]", "N515Click", "");
        button(ButtonPlace::ReportBox, "btn56", "[价格查询]", "N516Click", "");
        button(ButtonPlace::ReportBox, "btn58", "[单据明细]", "N514Click", "");
        button(ButtonPlace::ReportBox, "btn57", "[单据目录]", "N500Click", "");
        button(ButtonPlace::ReportBox, "btn52", "[采购进货排行]", "N506Click", "");
        button(ButtonPlace::ReportBox, "btn80", "[供应商采购汇总]", "N509Click", "");
        button(ButtonPlace::ReportBox, "btn51", "[采购进货明细]", "N502Click", "");
        button(ButtonPlace::ReportBox, "btn53", "[经办人采购汇总]", "N523Click", "");
        button(ButtonPlace::ReportBox, "btn61", "[零售日汇总]", "N305Click", "");
        button(ButtonPlace::ReportBox, "btn60", "[商品零售明细]", "N527Click", "");
        button(ButtonPlace::ReportBox, "btn59", "[商品零售排行]", "N526Click", "");
        button(ButtonPlace::ReportBox, "btn62", "[收银员零售汇总]", "N520Click", "");
        button(ButtonPlace::ReportBox, "btn63", "[促销员零售汇总]", "N521Click", "");
        button(ButtonPlace::ReportBox, "btn66", "[销售出库日汇总]", "N518Click", "");
        button(ButtonPlace::ReportBox, "btn65", "[销售库存明细]", "N503Click", "");
        button(ButtonPlace::ReportBox, "btn68", "[经办人销售汇总]", "N522Click", "");
        button(ButtonPlace::ReportBox, "btn64", "[销售出库排行]", "N507Click", "");
        button(ButtonPlace::ReportBox, "btn67", "[客户销售汇总]", "N510Click", "");
        button(ButtonPlace::ReportBox, "btn70", "[库存盘点汇总]", "N511Click", "");
        button(ButtonPlace::ReportBox, "btn69", "[库存报溢汇总]", "N512Click", "");
        button(ButtonPlace::ReportBox, "btn71", "[库存盘点明细]", "N504Click", "");
        button(ButtonPlace::ReportBox, "btn72", "[库存报溢明细]", "N508Click", "");
        button(ButtonPlace::ReportBox, "btn74", "[会员消费明细]", "N530Click", "");
        button(ButtonPlace::ReportBox, "btn77", "[收银员收银汇总]", "N307Click", "");
        button(ButtonPlace::ReportBox, "btn73", "[会员消费排行]", "N529Click", "");
        button(ButtonPlace::ReportBox, "btn76", "[收银日汇总]", "N306Click", "");
        button(ButtonPlace::ReportBox, "btn87", "[应付汇总]", "N705Click", "");
        button(ButtonPlace::ReportBox, "btn88", "[应付明细]", "N706Click", "");
        button(ButtonPlace::ReportBox, "btn89", "[收支一览]", "N711Click", "");
        button(ButtonPlace::ReportBox, "btn90", "[应收汇总]", "N703Click", "");
        button(ButtonPlace::ReportBox, "btn91", "[应收明细]", "N704Click", "");
        button(ButtonPlace::ReportBox, "btn92", "[客户结算汇总]", "N709Click", "");
        button(ButtonPlace::ReportBox, "btn93", "[客户结算明细]", "N710Click", "");
        button(ButtonPlace::ReportBox, "btn101", "[移库调拨汇总]", "N532Click", "");
        button(ButtonPlace::ReportBox, "btn102", "[移库调拨明细]", "N535Click", "");
        button(ButtonPlace::ReportBox, "btn103", "[其它方式入库汇总]", "N533Click", "");
        button(ButtonPlace::ReportBox, "btn104", "[其它方式入库明细]", "N536Click", "");
        button(ButtonPlace::ReportBox, "btn105", "[其它方式出库汇总]", "N534Click", "");
        button(ButtonPlace::ReportBox, "btn106", "[其它方式出库明细]", "N537Click", "");
        button(ButtonPlace::ReportBox, "btn107", "[采购调价汇总]", "N540Click", "");
        button(ButtonPlace::ReportBox, "btn108", "[采购调价明细]", "N541Click", "");
        // Side panel captions sometimes word a report differently from the menu, as 日销售出库排行 for
        // N518Click, whose menu caption is 销售出库日统计.
        button(ButtonPlace::SidePanel, "btn14", "单据目录", "N500Click", "");
        button(ButtonPlace::SidePanel, "btn15", "采购进货明细", "N502Click", "");
        button(ButtonPlace::SidePanel, "btn16", "销售出库明细", "N503Click", "");
        button(ButtonPlace::SidePanel, "btn17", "库存盘点明细", "N504Click", "");
        button(ButtonPlace::SidePanel, "btn22", "单据明细", "N514Click", "");
        button(ButtonPlace::SidePanel, "btn25", "进销存汇总", "N505Click", "");
        button(ButtonPlace::SidePanel, "btn26", "采购进货排行", "N506Click", "");
        button(ButtonPlace::SidePanel, "btn27", "销售出库排行", "N507Click", "");
        button(ButtonPlace::SidePanel, "btn36", "库存报溢明细", "N508Click", "");
        button(ButtonPlace::SidePanel, "btn37", "库存盘点汇总", "N511Click", "");
        button(ButtonPlace::SidePanel, "btn38", "库存报溢汇总", "N512Click", "");
        button(ButtonPlace::SidePanel, "btn40", "促销员零售汇总", "N521Click", "");
        button(ButtonPlace::SidePanel, "btn41", "收银员零售汇总", "N520Click", "");
        button(ButtonPlace::SidePanel, "btn43", "经办人销售汇总", "N522Click", "");
        button(ButtonPlace::SidePanel, "btn42", "经办人采购汇总", "N523Click", "");
        button(ButtonPlace::SidePanel, "btn44", "商品零售明细", "N527Click", "");
        button(ButtonPlace::SidePanel, "btn45", "商品零售排行", "N526Click", "");
        button(ButtonPlace::SidePanel, "btn46", "日销售出库排行", "N518Click", "");
        button(ButtonPlace::SidePanel, "btn47", "日零售汇总", "N305Click", "");
        button(ButtonPlace::SidePanel, "btn95", "移库调拨汇总", "N532Click", "");
        button(ButtonPlace::SidePanel, "btn96", "移库调拨明细", "N535Click", "");
        button(ButtonPlace::SidePanel, "btn97", "其它方式入库汇总", "N533Click", "");
        button(ButtonPlace::SidePanel, "btn98", "其它方式入库明细", "N536Click", "");
        button(ButtonPlace::SidePanel, "btn99", "其它方式出库汇总", "N534Click", "");
        button(ButtonPlace::SidePanel, "btn100", "其它方式出库明细", "N537Click", "");
        button(ButtonPlace::SidePanel, "btn110", "采购调价汇总", "N540Click", "");
        button(ButtonPlace::SidePanel, "btn111", "采购调价明细", "N541Click", "");
        return v;
    }();
    return buttons;
}

// These are indexes among the ToolBar buttons in MenuButtons' order: 2 is 期初新增 and 7 is 退出. Adding
// or moving a tool bar button shifts what they point at.
QVector<int> ToolBarSeparatorsBefore()
{
    // 登录 口令 | 期初新增 采购入库 POS零售 销售出库 库存状况 | 退出
    return {2, 7};
}

// Returns whether the entry may open and, if not, the text to show. The text is empty whenever the
// entry is allowed.
EntryCheck CheckMenuEntry(Db& db, const Session& session, const MenuItem& entry)
{
    // Tops, separators and every action other than Screen (relogin, web pages, calculator,
    // notepad, closing) are always allowed, even before login.
    if (entry.kind != MenuItem::Entry || entry.action != MenuAction::Screen)
        return {true, {}};
    // An administrator opens 权限管理 without HasRight, so that user's own rights cannot shut them out
    // of the rights screen.
    if (entry.handler == QLatin1String("N112Click") && session.isAdministrator())
        return {true, {}};
    // An entry with a right check goes by HasRight alone. loggedIn is not tested on this path, so
    // the result for a session without a login rests on HasRight for its userid.
    if (entry.checked()) {
        if (HasRight(db, session.userid, entry.right))
            return {true, {}};
        // The refusal names the right and takes its form from the entry's wording.
        return {false, RefusalText(entry.right, entry.wording)};
    }
    // Entries without a right check still need a logged-in session.
    if (!session.loggedIn())
        return {false, NotLoggedInText()};
    // An unchecked entry opens once the session is logged in.
    return {true, {}};
}

// The message CheckMenuEntry gives when an unchecked screen entry is opened before login.
QString NotLoggedInText()
{
    return QStringLiteral("请先登录系统");
}

}  // namespace syt
