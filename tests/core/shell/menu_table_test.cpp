/*
 * Checks the main menu and its buttons against two pipe tables kept here as text. parseRows turns
 * each table into rows of cells. Each test then walks MainMenuItems or MenuButtons in step with
 * those rows, so the code's items must appear in exactly the tables' order and number. Menu rows
 * give an item's kind, caption, handler, tested right, refusal wording, action or screen, and open
 * mode. Button rows give each button's place, name, caption, handler and confirmation question,
 * and the named handler must lead back to an entry with that caption. A third test ties tested
 * rights to RightsTree and keeps handlers distinct.
 */
#include "core/shell/menu.h"
#include "core/shell/rights.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace syt;

namespace {

// The menu as written down with the shop: caption | handler | right tested |
// refusal | opens | open mode. Tops are in bold, separators read "(separator)".
const char* const kMenuRows = R"(
| **[A]系统维护** |  |  |  |  |  |
| 用户登录 | `N100Click` | none |  | re-login |  |
| 修改密码 | `N101Click` | none |  | `Tt_mm` |  |
| 员工考勤 | `N114Click` | 员工考勤 | B | `Tt_ygkq` |  |
| (separator) |  |  |  |  |  |
| 商品信息 | `N103Click` | 商品信息 | A | `Tt_goods_info` | `GoodsPickerMode` = 2 |
| 会员管理 | `N111Click` | 会员管理 | A | `Tt_member` | `MemberPickerMode` = 1 |
| 客户管理 | `N109Click` | 客户管理 | A | `Tt_company_info` | `CompanyPickerMode` = 2 |
| 仓库维护 | `N104Click` | 仓库维护 | A | `Tt_flwh` | `CategoryEditorMode` = 2 |
| 用户管理 | `N105Click` | 用户维护 | A | `Tt_user_info` | `EmployeePickerMode` = 2 |
| 权限管理 | `N112Click` | 权限管理 | A | `Tt_user_qx` |  |
| (separator) |  |  |  |  |  |
| 基础设置 | `N110Click` | 基础设置 | A | `Tt_jcsz` |  |
| 数据(Excel)导入 | `N113Click` | 数据导入 | B | `Tt_qcdr` | `ImportMode` = 1 |
| 备份恢复 | `N107Click` | 备份恢复 | A | `Tt_bfhf` |  |
| 数据初始化 | `N108Click` | 数据初始化 | A | `Tt_csh` |  |
| **[B]采购业务** |  |  |  |  |  |
| 采购订单 | `N203Click` | 采购订单 | A | `Tt_buy_dd` |  |
| (separator) |  |  |  |  |  |
| 采购入库 | `N200Click` | 采购入库 | A | `Tt_buy_rk` |  |
| 采购退货 | `N201Click` | 采购退货 | A | `Tt_buy_th` |  |
| (separator) |  |  |  |  |  |
| 采购调价 | `N207Click` | 采购调价 | B | `Tt_bill_zk` |  |
| 期初新增 | `N205Click` | 期初新增 | A | `Tt_goods_wh` | `GoodsEditMode` = 5 |
| **[C]销售业务** |  |  |  |  |  |
| 零售(POS)出库 | `N303Click` | 零售出库 | A | `TFrmLogin` |  |
| 零售(POS)退回 | `N309Click` | 零售退回 | B | `Tt_sale_ls_th` |  |
| POS钱箱款出入 | `N312Click` | 钱箱款出入 | B | `Tt_qxjb` | `CashBoxHistoryMode` = 1, read by the cash-box history that `Tt_qxjb` opens |
| (separator) |  |  |  |  |  |
| 零售(POS)日统计 | `N305Click` | 零售日统计 | B | `Tt_rxs_ls_detail` |  |
| 收银日汇总 | `N306Click` | 收银日汇总 | B | `Tt_sy_rhz` |  |
| 收银员收银汇总 | `N307Click` | 收银员收银汇总 | B | `Tt_syy_hz` |  |
| (separator) |  |  |  |  |  |
| 销售出库(批发调拨) | `N300Click` | 销售出库 | A | `Tt_sale_ck` |  |
| 销售退回(调出退回) | `N301Click` | 销售退回 | A | `Tt_sale_th` |  |
| (separator) |  |  |  |  |  |
| 销售订单 | `N519Click` | 销售订单 | A | `Tt_sale_dd` |  |
| (separator) |  |  |  |  |  |
| 销售出库日统计 | `N518Click` | 销售出库日统计 | A | `Tt_rxs_detail` |  |
| **[D]仓储业务** |  |  |  |  |  |
| 库存查询 | `N400Click` | 库存查询 | A | `Tt_stock` |  |
| 库存分布 | `N405Click` | 库存分布 | A | `Tt_store_fb` | `StoreStockMode` = 2 |
| 库存分类查询 | `N410Click` | 库存分类查询 | A | `Tt_store_class` |  |
| (separator) |  |  |  |  |  |
| 盘点盈亏 | `N404Click` | 盘点盈亏 | A | `Tt_check_ck` |  |
| 库存报溢 | `N403Click` | 库存报溢 | A | `Tt_check_rk` |  |
| 移库调拨 | `N408Click` | 移库调拨 | A | `Tt_store_yd` |  |
| 其它方式入库 | `N406Click` | 其它方式入库 | A | `Tt_yd_rk` |  |
| 其它方式出库 | `N407Click` | 其它方式出库 | A | `Tt_yd_ck` |  |
| **[E]统计查询** |  |  |  |  |  |
| 进销存汇总 | `N505Click` | 进销存汇总 | A | `Tt_jxc` |  |
| 单据目录 | `N500Click` | 单据目录 | A | `Tt_store_info` | `DocumentRegisterMode` = 1 |
| 单据明细 | `N514Click` | 单据明细 | A | `Tt_bill_detail` | `BillDetailMode` = 1 |
| 商品跟踪 | `N515Click` | 商品跟踪 | A | `Tt_kcfb` | `GoodsTrackingMode` = 2 |
| 价格查询 | `N516Click` | 价格查询 | A | `Tt_goods_price_detail` |  |
| 会员跟踪 | `N531Click` | 会员跟踪 | B | `Tt_member_gz` | `MemberTrackingMode` = 3 |
| (separator) |  |  |  |  |  |
| 采购进货排行 | `N506Click` | 采购进货排行 | A | `Tt_buy_hz` |  |
| 采购进货明细 | `N502Click` | 采购进货明细 | A | `Tt_buy_detail` | `PurchaseDetailMode` = 1 |
| 采购调价汇总 | `N540Click` | 采购调价汇总 | B | `Tt_buy_tj_hz` |  |
| 采购调价明细 | `N541Click` | 采购调价明细 | B | `Tt_buy_tj_detail` | `PriceAdjustDetailMode` = 1 |
| 供应商采购汇总 | `N509Click` | 供应商采购汇总 | A | `Tt_company_gz` |  |
| 经办人采购汇总 | `N523Click` | 经办人采购汇总 | B | `Tt_jb_cg_detail` |  |
| (separator) |  |  |  |  |  |
| 零售汇总排行 | `N526Click` | 零售汇总排行 | B | `Tt_sale_ls_hz` |  |
| 零售分类汇总 | `N538Click` | 零售分类汇总 | B | `Tt_sale_ls_class` |  |
| 零售出库明细 | `N527Click` | 零售出库明细 | B | `Tt_sale_ls_detail` | `RetailDetailMode` = 1 |
| 促销员零售汇总 | `N521Click` | 促销员零售汇总 | B | `Tt_cx_detail` |  |
| 收银员零售汇总 | `N520Click` | 收银员零售汇总 | B | `Tt_sy_detail` |  |
| 会员消费汇总 | `N529Click` | 会员消费汇总 | B | `Tt_member_xs_hz` | `MemberSalesSummaryMode` = 1 |
| 会员消费明细 | `N530Click` | 会员消费明细 | B | `Tt_member_xs_detail` | `MemberSalesDetailMode` = 1 |
| (separator) |  |  |  |  |  |
| 销售出库排行 | `N507Click` | 销售出库排行 | A | `Tt_sale_hz` |  |
| 销售分类汇总 | `N539Click` | 销售分类汇总 | B | `Tt_sale_class` |  |
| 销售出库明细 | `N503Click` | 销售出库明细 | A | `Tt_sale_detail` | `SalesDetailMode` = 1 |
| 客户销售汇总 | `N510Click` | 客户销售汇总 | A | `Tt_company_xs` |  |
| 经办人销售出库汇总 | `N522Click` | 经办人销售出库汇总 | B | `Tt_jb_detail` |  |
| (separator) |  |  |  |  |  |
| 库存盘点汇总 | `N511Click` | 库存盘点汇总 | A | `Tt_check_ck_hz` |  |
| 库存报溢汇总 | `N512Click` | 库存报溢汇总 | A | `Tt_check_rk_hz` |  |
| 移库调拨汇总 | `N532Click` | 移库调拨汇总 | A | `Tt_store_yd_hz` |  |
| 其它方式入库汇总 | `N533Click` | 其它方式入库汇总 | A | `Tt_yd_rk_hz` |  |
| 其它方式出库汇总 | `N534Click` | 其它方式出库汇总 | A | `Tt_yd_ck_hz` |  |
| 库存盘点明细 | `N504Click` | 库存盘点明细 | A | `Tt_check_ck_detail` | `StocktakeDetailMode` = 1 |
| 库存报溢明细 | `N508Click` | 库存报溢明细 | A | `Tt_check_rk_detail` | `SurplusDetailMode` = 1 |
| 移库调拨明细 | `N535Click` | 移库调拨明细 | A | `Tt_store_yd_detail` | `TransferDetailMode` = 1 |
| 其它方式入库明细 | `N536Click` | 其它方式入库明细 | A | `Tt_yd_rk_detail` | `OtherStockInDetailMode` = 1 |
| 其它方式出库明细 | `N537Click` | 其它方式出库明细 | A | `Tt_yd_ck_detail` | `OtherStockOutDetailMode` = 1 |
| **[F]财务管理** |  |  |  |  |  |
| 账户管理 | `N700Click` | 账户管理 | A | `Tt_yh_detail` | `AccountPickerMode` = 1 |
| (separator) |  |  |  |  |  |
| 应付结算 | `N701Click` | 应付结算 | A | `Tt_yfjs_detail` |  |
| 应收结算 | `N702Click` | 应收结算 | A | `Tt_ysjs_detail` |  |
| (separator) |  |  |  |  |  |
| 银行存取 | `N712Click` | 银行存取 | A | `Tt_yh_cq` |  |
| 对外借入 | `N713Click` | 对外借入 | A | `Tt_dwjr` |  |
| 对外借出 | `N714Click` | 对外借出 | A | `Tt_dwjc` |  |
| 其它收入 | `N715Click` | 其它收入 | A | `Tt_qtsr` |  |
| 其它支出 | `N716Click` | 其它支出 | A | `Tt_qtzc` |  |
| (separator) |  |  |  |  |  |
| 收支一览表 | `N711Click` | 收支一览表 | A | `Tt_sz_detail` | `CashBookMode` = 1 |
| 客户结算汇总 | `N709Click` | 客户结算汇总 | A | `Tt_company_js` |  |
| 客户结算明细 | `N710Click` | 客户结算明细 | A | `Tt_company_js_detail` | `SettlementDetailMode` = 1 |
| 应付汇总 | `N705Click` | 应付汇总 | A | `Tt_yf_hz` |  |
| 应收汇总 | `N703Click` | 应收汇总 | A | `Tt_ys_hz` |  |
| 应付明细 | `N706Click` | 应付明细 | A | `Tt_yf_detail` | `PayableDetailMode` = 1 |
| 应收明细 | `N704Click` | 应收明细 | A | `Tt_ys_detail` | `ReceivableDetailMode` = 1 |
| **[G]帮助** |  |  |  |  |  |
| 关于系统 | `N612Click` | none |  | `Tt_gyxt` |  |
| 使用帮助 | none | none |  | no action |  |
| 官方网站 | `N610Click` | none |  | the maker's web page in the browser |  |
| 在线留言 | `N608Click` | none |  | the maker's web page in the browser |  |
| (separator) |  |  |  |  |  |
| 计算器 | `N604Click` | none |  | starts "calc.exe" |  |
| 记事本 | `N605Click` | none |  | starts "notepad.exe" |  |
| (separator) |  |  |  |  |  |
| 退出系统 | `N607Click` | none |  | closes the main window |  |
)";

// Where | button | caption | runs.
const char* const kButtonRows = R"(
| toolbar `tlb1` | `btn2` | 登录 | asks "确定注销码？", then 用户登录 (`N100Click`) |
|  | `btn1` | 口令 | 修改密码 (`N101Click`) |
|  | `btn94` | 期初新增 | 期初新增 (`N205Click`) |
|  | `btn3` | 采购入库 | 采购入库 (`N200Click`) |
|  | `btn48` | POS零售 | 零售(POS)出库 (`N303Click`) |
|  | `btn5` | 销售出库 | 销售出库(批发调拨) (`N300Click`) |
|  | `btn4` | 库存状况 | 库存查询 (`N400Click`) |
|  | `btn9` | 退出 | closes the main window |
| dashboard `pnl8` | `btn18` | 销售出库 | 销售出库(批发调拨) (`N300Click`) |
|  | `btn23` | 销售退回 | 销售退回(调出退回) (`N301Click`) |
|  | `btn19` | 采购入库 | 采购入库 (`N200Click`) |
|  | `btn20` | 商品库存 | 库存查询 (`N400Click`) |
|  | `btn21` | 采购退货 | 采购退货 (`N201Click`) |
|  | `btn28` | 库存报溢 | 库存报溢 (`N403Click`) |
|  | `btn13` | 盘点盈亏 | 盘点盈亏 (`N404Click`) |
|  | `btn29` | 基础设置 | 基础设置 (`N110Click`) |
|  | `btn30` | 备份恢复 | 备份恢复 (`N107Click`) |
|  | `btn32` | 数据初始化 | 数据初始化 (`N108Click`) |
|  | `btn39` | POS零售 | 零售(POS)出库 (`N303Click`) |
|  | `btn49` | POS零售退回 | 零售(POS)退回 (`N309Click`) |
|  | `btn34` | 商品信息 | 商品信息 (`N103Click`) |
|  | `btn33` | 客户管理 | 客户管理 (`N109Click`) |
|  | `btn7` | 仓库维护 | 仓库维护 (`N104Click`) |
|  | `btn31` | 用户管理 | 用户管理 (`N105Click`) |
|  | `btn35` | 会员管理 | 会员管理 (`N111Click`) |
|  | `btn78` | 修改口令 | 修改密码 (`N101Click`) |
|  | `btn79` | 更换操作员 | asks "确定更换操作员码？", then 用户登录 (`N100Click`) |
|  | `btn81` | 采购订单 | 采购订单 (`N203Click`) |
|  | `btn82` | 销售订单 | 销售订单 (`N519Click`) |
|  | `btn83` | 移库调拨 | 移库调拨 (`N408Click`) |
|  | `btn84` | 其它方式入库 | 其它方式入库 (`N406Click`) |
|  | `btn85` | 其它方式出库 | 其它方式出库 (`N407Click`) |
|  | `btn86` | 期初新增 | 期初新增 (`N205Click`) |
|  | `btn109` | 采购调价 | 采购调价 (`N207Click`) |
| report box `scrlbx1` | `btn75` | [会员跟踪] | 会员跟踪 (`N531Click`) |
|  | `btn54` | [进销存汇总] | 进销存汇总 (`N505Click`) |
|  | `btn55` | [商品跟踪] | 商品跟踪 (`N515Click`) |
|  | `btn56` | [价格查询] | 价格查询 (`N516Click`) |
|  | `btn58` | [单据明细] | 单据明细 (`N514Click`) |
|  | `btn57` | [单据目录] | 单据目录 (`N500Click`) |
|  | `btn52` | [采购进货排行] | 采购进货排行 (`N506Click`) |
|  | `btn80` | [供应商采购汇总] | 供应商采购汇总 (`N509Click`) |
|  | `btn51` | [采购进货明细] | 采购进货明细 (`N502Click`) |
|  | `btn53` | [经办人采购汇总] | 经办人采购汇总 (`N523Click`) |
|  | `btn61` | [零售日汇总] | 零售(POS)日统计 (`N305Click`) |
|  | `btn60` | [商品零售明细] | 零售出库明细 (`N527Click`) |
|  | `btn59` | [商品零售排行] | 零售汇总排行 (`N526Click`) |
|  | `btn62` | [收银员零售汇总] | 收银员零售汇总 (`N520Click`) |
|  | `btn63` | [促销员零售汇总] | 促销员零售汇总 (`N521Click`) |
|  | `btn66` | [销售出库日汇总] | 销售出库日统计 (`N518Click`) |
|  | `btn65` | [销售库存明细] | 销售出库明细 (`N503Click`) |
|  | `btn68` | [经办人销售汇总] | 经办人销售出库汇总 (`N522Click`) |
|  | `btn64` | [销售出库排行] | 销售出库排行 (`N507Click`) |
|  | `btn67` | [客户销售汇总] | 客户销售汇总 (`N510Click`) |
|  | `btn70` | [库存盘点汇总] | 库存盘点汇总 (`N511Click`) |
|  | `btn69` | [库存报溢汇总] | 库存报溢汇总 (`N512Click`) |
|  | `btn71` | [库存盘点明细] | 库存盘点明细 (`N504Click`) |
|  | `btn72` | [库存报溢明细] | 库存报溢明细 (`N508Click`) |
|  | `btn74` | [会员消费明细] | 会员消费明细 (`N530Click`) |
|  | `btn77` | [收银员收银汇总] | 收银员收银汇总 (`N307Click`) |
|  | `btn73` | [会员消费排行] | 会员消费汇总 (`N529Click`) |
|  | `btn76` | [收银日汇总] | 收银日汇总 (`N306Click`) |
|  | `btn87` | [应付汇总] | 应付汇总 (`N705Click`) |
|  | `btn88` | [应付明细] | 应付明细 (`N706Click`) |
|  | `btn89` | [收支一览] | 收支一览表 (`N711Click`) |
|  | `btn90` | [应收汇总] | 应收汇总 (`N703Click`) |
|  | `btn91` | [应收明细] | 应收明细 (`N704Click`) |
|  | `btn92` | [客户结算汇总] | 客户结算汇总 (`N709Click`) |
|  | `btn93` | [客户结算明细] | 客户结算明细 (`N710Click`) |
|  | `btn101` | [移库调拨汇总] | 移库调拨汇总 (`N532Click`) |
|  | `btn102` | [移库调拨明细] | 移库调拨明细 (`N535Click`) |
|  | `btn103` | [其它方式入库汇总] | 其它方式入库汇总 (`N533Click`) |
|  | `btn104` | [其它方式入库明细] | 其它方式入库明细 (`N536Click`) |
|  | `btn105` | [其它方式出库汇总] | 其它方式出库汇总 (`N534Click`) |
|  | `btn106` | [其它方式出库明细] | 其它方式出库明细 (`N537Click`) |
|  | `btn107` | [采购调价汇总] | 采购调价汇总 (`N540Click`) |
|  | `btn108` | [采购调价明细] | 采购调价明细 (`N541Click`) |
| side panel `pnl2` | `btn14` | 单据目录 | 单据目录 (`N500Click`) |
|  | `btn15` | 采购进货明细 | 采购进货明细 (`N502Click`) |
|  | `btn16` | 销售出库明细 | 销售出库明细 (`N503Click`) |
|  | `btn17` | 库存盘点明细 | 库存盘点明细 (`N504Click`) |
|  | `btn22` | 单据明细 | 单据明细 (`N514Click`) |
|  | `btn25` | 进销存汇总 | 进销存汇总 (`N505Click`) |
|  | `btn26` | 采购进货排行 | 采购进货排行 (`N506Click`) |
|  | `btn27` | 销售出库排行 | 销售出库排行 (`N507Click`) |
|  | `btn36` | 库存报溢明细 | 库存报溢明细 (`N508Click`) |
|  | `btn37` | 库存盘点汇总 | 库存盘点汇总 (`N511Click`) |
|  | `btn38` | 库存报溢汇总 | 库存报溢汇总 (`N512Click`) |
|  | `btn40` | 促销员零售汇总 | 促销员零售汇总 (`N521Click`) |
|  | `btn41` | 收银员零售汇总 | 收银员零售汇总 (`N520Click`) |
|  | `btn43` | 经办人销售汇总 | 经办人销售出库汇总 (`N522Click`) |
|  | `btn42` | 经办人采购汇总 | 经办人采购汇总 (`N523Click`) |
|  | `btn44` | 商品零售明细 | 零售出库明细 (`N527Click`) |
|  | `btn45` | 商品零售排行 | 零售汇总排行 (`N526Click`) |
|  | `btn46` | 日销售出库排行 | 销售出库日统计 (`N518Click`) |
|  | `btn47` | 日零售汇总 | 零售(POS)日统计 (`N305Click`) |
|  | `btn95` | 移库调拨汇总 | 移库调拨汇总 (`N532Click`) |
|  | `btn96` | 移库调拨明细 | 移库调拨明细 (`N535Click`) |
|  | `btn97` | 其它方式入库汇总 | 其它方式入库汇总 (`N533Click`) |
|  | `btn98` | 其它方式入库明细 | 其它方式入库明细 (`N536Click`) |
|  | `btn99` | 其它方式出库汇总 | 其它方式出库汇总 (`N534Click`) |
|  | `btn100` | 其它方式出库明细 | 其它方式出库明细 (`N537Click`) |
|  | `btn110` | 采购调价汇总 | 采购调价汇总 (`N540Click`) |
|  | `btn111` | 采购调价明细 | 采购调价明细 (`N541Click`) |
)";

// Returns one list of cells per table row, in the order the rows are written.
QVector<QStringList> parseRows(const char* text)
{
    QVector<QStringList> rows;
    // The raw strings start and end with a newline, so the first and last pieces are empty and are
    // dropped by the check below.
    for (QString line : QString::fromUtf8(text).split(u'\n')) {
        line = line.trimmed();
        // Only lines that begin with '|' are rows; anything else, including blank lines, is
        // skipped.
        if (!line.startsWith(u'|'))
            continue;
        // Dropping the first and last character removes the outer pipes, which assumes every row
        // also ends with '|'.
        line = line.mid(1, line.size() - 2);
        QStringList cells;
        // Splitting on '|' means no cell may contain a pipe. For example, "| 用户登录 | `N100Click` |
        // none |  | re-login |  |" gives 用户登录, `N100Click`, none, an empty cell, re-login and
        // another empty cell.
        for (const QString& c : line.split(u'|'))
            cells << c.trimmed();
        rows << cells;
    }
    return rows;
}

// Removes every backtick wherever it is, so "`N100Click`" becomes "N100Click" and text without
// backticks comes back unchanged.
QString unquote(QString s)
{
    return s.remove(u'`');
}

// Gives each action the exact wording of the table's "opens" column, so rows that open no screen
// can be compared as text. The Screen wording never appears in the table, because screen rows are
// checked through their backticked name instead.
QString actionName(MenuAction a)
{
    switch (a) {
    case MenuAction::Screen: return QStringLiteral("screen");
    case MenuAction::Relogin: return QStringLiteral("re-login");
    case MenuAction::CloseMain: return QStringLiteral("closes the main window");
    case MenuAction::WebPage: return QStringLiteral("the maker's web page in the browser");
    case MenuAction::Calculator: return QStringLiteral("starts \"calc.exe\"");
    case MenuAction::Notepad: return QStringLiteral("starts \"notepad.exe\"");
    case MenuAction::None: return QStringLiteral("no action");
    }
    // Reached only by a value that is none of the listed enumerators; the empty string matches no
    // row's text.
    return {};
}

}  // namespace

TEST(MenuTable, EveryItemAsTheTableGivesIt)
{
    const QVector<QStringList> rows = parseRows(kMenuRows);
    const QVector<MenuItem>& items = MainMenuItems();
    // Fails at once on a count mismatch, because the loop below indexes both lists with the same
    // i.
    ASSERT_EQ(items.size(), rows.size());
    // Anchored only at the start, so the cash-box row's words after "= 1" are ignored. For
    // example, "`GoodsPickerMode` = 2" captures GoodsPickerMode and 2.
    static const QRegularExpression modeRx(QStringLiteral("^`(\\w+)` = (\\d+)"));
    for (int i = 0; i < rows.size(); ++i) {
        const QStringList& r = rows[i];
        const MenuItem& m = items[i];
        // Prints the whole row with any failure in this pass, so a mismatch shows which row it
        // came from.
        SCOPED_TRACE(qPrintable(r.join(u'|')));
        if (r[0].startsWith(QLatin1String("**"))) {
            EXPECT_EQ(m.kind, MenuItem::Top);
            // The bold markers are stripped before comparing, so "**[A]系统维护**" must match the
            // caption "[A]系统维护".
            EXPECT_EQ(m.caption, QString(r[0]).remove(QStringLiteral("**")));
            continue;
        }
        // Separators carry no other data, so only their kind is checked.
        if (r[0] == QLatin1String("(separator)")) {
            EXPECT_EQ(m.kind, MenuItem::Separator);
            continue;
        }
        // The checks below read entry fields, so a wrong kind stops the test rather than comparing
        // fields that mean nothing.
        ASSERT_EQ(m.kind, MenuItem::Entry);
        EXPECT_EQ(m.caption, r[0]);
        // "none" in the handler column stands for an empty handler, as on 使用帮助, which has no
        // handler at all.
        EXPECT_EQ(m.handler, r[1] == QLatin1String("none") ? QString() : unquote(r[1]));
        EXPECT_EQ(m.right, r[2] == QLatin1String("none") ? QString() : r[2]);
        // Only entries whose right is checked have a refusal wording. "B" selects wording B and
        // any other letter selects A, while unchecked entries must leave that column empty.
        if (m.checked())
            EXPECT_EQ(m.wording, r[3] == QLatin1String("B") ? RefusalWording::B : RefusalWording::A);
        else
            EXPECT_TRUE(r[3].isEmpty());
        // A backticked name in the "opens" column means the entry opens that screen.
        if (r[4].startsWith(u'`')) {
            EXPECT_EQ(m.action, MenuAction::Screen);
            EXPECT_EQ(m.screen, unquote(r[4]));
        } else {
            // Otherwise the action's wording must equal the cell, for example "re-login" for
            // Relogin, and no screen may be set.
            EXPECT_EQ(actionName(m.action), r[4]);
            EXPECT_TRUE(m.screen.isEmpty());
        }
        // The sixth column names the open-mode setting and its value where one is given.
        const QRegularExpressionMatch mode = modeRx.match(r[5]);
        if (mode.hasMatch()) {
            EXPECT_EQ(m.modeName, mode.captured(1));
            EXPECT_EQ(m.mode, mode.captured(2).toInt());
        } else {
            // With no mode given, the cell must be empty and the entry must have no mode name and
            // a mode of 0.
            EXPECT_TRUE(r[5].isEmpty());
            EXPECT_TRUE(m.modeName.isEmpty());
            EXPECT_EQ(m.mode, 0);
        }
    }
}

TEST(MenuTable, EveryButtonRunsItsEntry)
{
    const QVector<QStringList> rows = parseRows(kButtonRows);
    const QVector<MenuButton>& buttons = MenuButtons();
    // Fails at once on a count mismatch, because the loop indexes buttons and rows together.
    ASSERT_EQ(buttons.size(), rows.size());
    // The handler is the backticked name in parentheses at the very end of the "runs" text, for
    // example "修改密码 (`N101Click`)" gives N101Click.
    static const QRegularExpression handlerRx(QStringLiteral("\\(`(N\\d+Click)`\\)$"));
    // Captures the quoted question before ", then ", so the 登录 row expects the confirmation
    // 确定注销码？.
    static const QRegularExpression askRx(QStringLiteral("^asks \"(.*)\", then "));
    const QHash<QString, ButtonPlace> places = {{QStringLiteral("toolbar `tlb1`"), ButtonPlace::ToolBar},
                                                {QStringLiteral("dashboard `pnl8`"), ButtonPlace::Dashboard},
                                                {QStringLiteral("report box `scrlbx1`"), ButtonPlace::ReportBox},
                                                {QStringLiteral("side panel `pnl2`"), ButtonPlace::SidePanel}};
    // The place cell is filled only on the first row of each group, and the rows under it inherit
    // it through this variable. The first row names the toolbar, so the starting value is
    // overwritten at once.
    ButtonPlace place = ButtonPlace::ToolBar;
    for (int i = 0; i < rows.size(); ++i) {
        const QStringList& r = rows[i];
        const MenuButton& b = buttons[i];
        SCOPED_TRACE(qPrintable(r.join(u'|')));
        if (!r[0].isEmpty()) {
            // An unknown place name stops the test rather than carrying a wrong place into later
            // rows.
            ASSERT_TRUE(places.contains(r[0]));
            place = places.value(r[0]);
        }
        EXPECT_EQ(b.place, place);
        EXPECT_EQ(b.name, unquote(r[1]));
        EXPECT_EQ(b.caption, r[2]);
        // These rows name no handler, so the button's own handler must lead to an entry whose
        // action closes the main window, and the button asks nothing first.
        if (r[3] == QLatin1String("closes the main window")) {
            const MenuItem* e = FindMenuEntry(b.handler);
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->action, MenuAction::CloseMain);
            EXPECT_TRUE(b.confirm.isEmpty());
            continue;
        }
        const QRegularExpressionMatch h = handlerRx.match(r[3]);
        // Every other row must end with a handler; without one, the comparisons below would be
        // meaningless.
        ASSERT_TRUE(h.hasMatch());
        EXPECT_EQ(b.handler, h.captured(1));
        const QRegularExpressionMatch ask = askRx.match(r[3]);
        // Rows that do not start with "asks" expect an empty confirmation.
        EXPECT_EQ(b.confirm, ask.hasMatch() ? ask.captured(1) : QString());
        // The entry named in the text is the one with that handler.
        const MenuItem* e = FindMenuEntry(b.handler);
        ASSERT_NE(e, nullptr);
        // The caption checked is the entry's, not the button's. For example, btn61 reads [零售日汇总],
        // while its text must contain "零售(POS)日统计 (`", the caption of N305Click's entry.
        EXPECT_TRUE(r[3].contains(e->caption + QStringLiteral(" (`")));
    }
}

TEST(MenuTable, EveryTestedRightIsARightOfTheTree)
{
    QStringList rights;
    // Collects the text of every Right node; the group nodes of the tree are left out.
    for (const RightNode& n : RightsTree())
        if (n.kind == RightNode::Right)
            rights << n.text;
    QSet<QString> handlers;
    for (const MenuItem& m : MainMenuItems()) {
        if (m.kind != MenuItem::Entry)
            continue;
        // Each checked entry's right must be spelled exactly as one of the tree's rights.
        if (m.checked()) {
            EXPECT_TRUE(rights.contains(m.right)) << qPrintable(m.right);
        }
        // Entries without a handler are skipped; every handler that is present must belong to only
        // one entry.
        if (!m.handler.isEmpty()) {
            EXPECT_FALSE(handlers.contains(m.handler)) << qPrintable(m.handler);
            handlers.insert(m.handler);
        }
    }
}
