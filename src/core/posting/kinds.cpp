#include "core/posting/kinds.h"

namespace syt::posting {

QString WorkTableName(WorkTable table)
{
    switch (table) {
    case WorkTable::BuyRk: return QStringLiteral("t_buy_rk");
    case WorkTable::BuyTh: return QStringLiteral("t_buy_th");
    case WorkTable::SaleCk: return QStringLiteral("t_sale_ck");
    case WorkTable::SaleTh: return QStringLiteral("t_sale_th");
    case WorkTable::CheckRk: return QStringLiteral("t_check_rk");
    case WorkTable::CheckCk: return QStringLiteral("t_check_ck");
    case WorkTable::Sale: return QStringLiteral("t_sale");
    case WorkTable::SaleLsTh: return QStringLiteral("t_sale_ls_th");
    case WorkTable::StoreYd: return QStringLiteral("t_store_yd");
    case WorkTable::BuyDd: return QStringLiteral("t_buy_dd");
    case WorkTable::YdRk: return QStringLiteral("t_yd_rk");
    case WorkTable::SaleDd: return QStringLiteral("t_sale_dd");
    case WorkTable::YdCk: return QStringLiteral("t_yd_ck");
    case WorkTable::BuyTj: return QStringLiteral("t_buy_tj");
    }
    return QStringLiteral("t_buy_rk");
}

bool WorkTablePerWorkstation(WorkTable table)
{
    return table == WorkTable::Sale || table == WorkTable::SaleLsTh;
}

bool WorkTableHasPrice(WorkTable table)
{
    return table != WorkTable::CheckRk && table != WorkTable::CheckCk && table != WorkTable::StoreYd;
}

}  // namespace syt::posting
