#pragma once
// The work tables of schema.sql: each document screen keeps its unposted lines in its own
// table, stored at once, so that an unfinished document survives closing the screen and a
// restart. The kinds that post them are core/posting/kinds.h; what renames a warehouse or a
// goods attribute, or deletes a goods, reads the tables here, below the posting engine.
// Table names reach SQL only through these functions.

#include <QString>
#include <QStringList>
#include <QVector>

namespace syt {

enum class WorkTable {
    BuyRk,     // t_buy_rk   purchase receipt
    BuyTh,     // t_buy_th   purchase return
    SaleCk,    // t_sale_ck  sales delivery
    SaleTh,    // t_sale_th  sales return
    CheckRk,   // t_check_rk stock surplus
    CheckCk,   // t_check_ck stock-taking
    Sale,      // t_sale     POS cart
    SaleLsTh,  // t_sale_ls_th retail return
    StoreYd,   // t_store_yd transfer
    BuyDd,     // t_buy_dd   purchase order
    YdRk,      // t_yd_rk    other stock-in
    SaleDd,    // t_sale_dd  sales order
    YdCk,      // t_yd_ck    other stock-out
    BuyTj,     // t_buy_tj   purchase price adjustment
};

struct WorkTableInfo {
    WorkTable table;
    QString name;
    // The table's lines belong to a workstation (the till's cart and retail return): each
    // till reads, posts and empties only its own (Db::workstation()).
    bool perWorkstation = false;
    // The table has price and amount columns (the stock-taking and transfer tables hold a
    // quantity only).
    bool hasPrice = true;
};
// Every work table, in the order of the enum.
const QVector<WorkTableInfo>& AllWorkTables();

QString WorkTableName(WorkTable table);
bool WorkTablePerWorkstation(WorkTable table);
bool WorkTableHasPrice(WorkTable table);

// The tables of goods lines not posted: every work table and the till's held bills
// (t_sale_gdqd). Lines copy the goods' texts and name a warehouse.
QStringList UnpostedLineTables();

}  // namespace syt
