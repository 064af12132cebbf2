/*
 * Lists the work tables in one static vector indexed by their WorkTable value, and answers each
 * per-table question by looking up that entry. UnpostedLineTables adds t_sale_gdqd, which has no
 * entry, to the names.
 */
#include "core/data/worktables.h"

namespace syt {

const QVector<WorkTableInfo>& AllWorkTables()
{
    // Built on the first call only. Lookups index by int(table), so the entry at each index must
    // be that table's. An entry that leaves out the two flags gets the struct's defaults for them.
    static const QVector<WorkTableInfo> tables = {
        {WorkTable::BuyRk, QStringLiteral("t_buy_rk")},
        {WorkTable::BuyTh, QStringLiteral("t_buy_th")},
        {WorkTable::SaleCk, QStringLiteral("t_sale_ck")},
        {WorkTable::SaleTh, QStringLiteral("t_sale_th")},
        {WorkTable::CheckRk, QStringLiteral("t_check_rk"), false, false},
        {WorkTable::CheckCk, QStringLiteral("t_check_ck"), false, false},
        {WorkTable::Sale, QStringLiteral("t_sale"), true},
        {WorkTable::SaleLsTh, QStringLiteral("t_sale_ls_th"), true},
        {WorkTable::StoreYd, QStringLiteral("t_store_yd"), false, false},
        {WorkTable::BuyDd, QStringLiteral("t_buy_dd")},
        {WorkTable::YdRk, QStringLiteral("t_yd_rk")},
        {WorkTable::SaleDd, QStringLiteral("t_sale_dd")},
        {WorkTable::YdCk, QStringLiteral("t_yd_ck")},
        {WorkTable::BuyTj, QStringLiteral("t_buy_tj")},
    };
    return tables;
}

QString WorkTableName(WorkTable table)
{
    return AllWorkTables().at(int(table)).name;
}

bool WorkTablePerWorkstation(WorkTable table)
{
    return AllWorkTables().at(int(table)).perWorkstation;
}

bool WorkTableHasPrice(WorkTable table)
{
    return AllWorkTables().at(int(table)).hasPrice;
}

QStringList UnpostedLineTables()
{
    QStringList names;
    for (const WorkTableInfo& t : AllWorkTables())
        names << t.name;
    names << QStringLiteral("t_sale_gdqd");
    return names;
}

}  // namespace syt
