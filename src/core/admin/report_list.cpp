/*
 * Collects every report definition into one list and looks definitions up by screen class.
 * AllReports fills a function-local static from a lambda on its first call and returns the same
 * list after that. It starts with fixed document, till, member, purchase, retail and sales
 * entries, then adds a summary and a detail for each stock movement, then goods, money and the
 * schedule. The pointers refer to definitions that other functions return by reference. FindReport
 * walks that list.
 */
#include "core/admin/report_list.h"

#include "core/admin/schedule_list.h"
#include "core/documents/doc_register.h"
#include "core/pos/cashbox.h"
#include "core/reports/finance_reports.h"
#include "core/reports/goods_reports.h"
#include "core/reports/member_reports.h"
#include "core/reports/price_adjust_reports.h"
#include "core/reports/purchase_reports.h"
#include "core/reports/retail_reports.h"
#include "core/reports/sales_reports.h"
#include "core/reports/stock_reports.h"

namespace syt::reports {

const QVector<const ReportDef*>& AllReports()
{
    // A function-local static is built once, on first call, and C++ makes that first
    // initialisation thread-safe, so every later call returns the same vector and the same order.
    static const QVector<const ReportDef*> all = [] {
        QVector<const ReportDef*> l = {
            // Documents, the till and members.
            &documents::DocumentRegisterDef(), &BillDetailDef(), &pos::CashBoxHistoryDef(), &MemberGzDef(),
            &MemberXsHzDef(), &MemberXsDetailDef(),
            // Purchases and price adjustments.
            &BuyHzDef(), &BuyTjHzDef(), &BuyTjDetailDef(), &CompanyGzDef(), &JbCgDetailDef(), &BuyDetailDef(),
            // Retail.
            &SaleLsHzDef(), &SaleLsClassDef(), &RxsLsDetailDef(), &CxDetailDef(), &SyDetailDef(), &SyRhzDef(),
            &SyyHzDef(), &SaleLsDetailDef(),
            // Sales.
            &SaleHzDef(), &SaleClassDef(), &RxsDetailDef(), &CompanyXsDef(), &JbDetailDef(), &SaleDetailDef(),
        };
        // Stock-taking and stock movements, each summary before its detail.
        for (Movement m : {Movement::Stocktake, Movement::Surplus, Movement::Transfer, Movement::OtherStockIn,
                           Movement::OtherStockOut})
            l << &MovementSummaryDef(m) << &MovementDetailDef(m);
        // Goods.
        l << &JxcDef() << &KcfbDef() << &GoodsPriceDetailDef();
        // Money.
        l << &YfHzDef() << &YsHzDef() << &YfDetailDef() << &YsDetailDef() << &CompanyJsDef() << &CompanyJsDetailDef()
          << &SzDetailDef();
        // The schedule.
        l << &admin::ScheduleListDef();
        return l;
    }();
    return all;
}

// This is a linear search over AllReports, so if two definitions shared a screen class, the
// earlier one in the list would win.
const ReportDef* FindReport(const QString& screenClass)
{
    for (const ReportDef* def : AllReports())
        if (def->screen == screenClass)
            return def;
    // No definition matches, so callers must check for null before using the result.
    return nullptr;
}

}  // namespace syt::reports
