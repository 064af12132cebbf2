#include "ui/masterdata/screens.h"

#include "ui/kit/screens.h"
#include "ui/masterdata/f_company_info.h"
#include "ui/masterdata/f_flwh.h"
#include "ui/masterdata/f_goods_info.h"
#include "ui/masterdata/f_store_class.h"
#include "ui/masterdata/f_store_fb.h"
#include "ui/masterdata/f_goods_price.h"
#include "ui/masterdata/f_goods_price_wh.h"
#include "ui/masterdata/f_goods_wh.h"
#include "ui/masterdata/f_price_cl.h"

namespace syt::ui {

void RegisterMasterdataScreens()
{
    RegisterScreen(QStringLiteral("Tt_flwh"), [](QWidget* p, const ScreenArgs& a) {
        return std::make_unique<Tt_flwh>(a.mode > 0 ? a.mode : int(CategoryEditorMode::Warehouses), p);
    });
    RegisterScreen(QStringLiteral("Tt_company_info"), [](QWidget* p, const ScreenArgs& a) {
        return std::make_unique<Tt_company_info>(a.mode > 0 ? CompanyPickerMode(a.mode) : CompanyPickerMode::List, p);
    });
    // The list of the menu; document screens open the picker with PickGoods.
    RegisterScreen(QStringLiteral("Tt_goods_info"), [](QWidget* p, const ScreenArgs& a) {
        return std::make_unique<Tt_goods_info>(a.mode > 0 ? GoodsPickerMode(a.mode) : GoodsPickerMode::List, p);
    });
    // Views open with the opener's goods id as key (modes 1 and 4), or the attribute value as
    // key and the attribute as "category" (mode 5); pickers open through PickFromStock.
    RegisterScreen(QStringLiteral("Tt_store_fb"), [](QWidget* p, const ScreenArgs& a) {
        StockViewOpen open;
        open.goodsid = a.key.toInt();
        open.category = StockCategory(a.values.value(QStringLiteral("category")).toInt());
        if (a.key.isValid())
            open.categoryValue = a.key.toString();
        return std::make_unique<Tt_store_fb>(a.mode > 0 ? StoreStockMode(a.mode) : StoreStockMode::Menu, open, p);
    });
    RegisterScreen(QStringLiteral("Tt_store_class"), [](QWidget* p, const ScreenArgs&) {
        return std::make_unique<Tt_store_class>(p);
    });
    RegisterScreen(QStringLiteral("Tt_price_cl"), [](QWidget* p, const ScreenArgs& a) {
        return std::make_unique<Tt_price_cl>(a.mode > 0 ? a.mode : int(PriceStrategyPickerMode::GoodsPrice), p);
    });
    // The goods of the opener's current row: key = goodsid, values "description".
    RegisterScreen(QStringLiteral("Tt_goods_price"), [](QWidget* p, const ScreenArgs& a) {
        return std::make_unique<Tt_goods_price>(a.mode > 0 ? GoodsPriceListMode(a.mode) : GoodsPriceListMode::GoodsList,
                                                a.key.toInt(), a.values.value(QStringLiteral("description")).toString(), p);
    });
    // The opening-stock modes (期初新增 5, the stock list's 库存新增 4); the other modes are
    // opened by the goods list itself with the goods they edit (key = goodsid).
    RegisterScreen(QStringLiteral("Tt_goods_wh"), [](QWidget* p, const ScreenArgs& a) {
        return std::make_unique<Tt_goods_wh>(a.mode > 0 ? GoodsEditMode(a.mode) : GoodsEditMode::OpeningNew, a.key.toInt(), p);
    });
    RegisterScreen(QStringLiteral("Tt_goods_price_wh"), [](QWidget* p, const ScreenArgs& a) {
        return std::make_unique<Tt_goods_price_wh>(a.mode == 2 ? GoodsPriceEditMode::Modify : GoodsPriceEditMode::Add,
                                                   a.key.toInt(), a.values.value(QStringLiteral("description")).toString(),
                                                   a.values.value(QStringLiteral("priceId")).toInt(), p);
    });
}

}  // namespace syt::ui
