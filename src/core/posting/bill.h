#pragma once
// The posted document: one t_bill_header row and its t_bill_detail lines, all carrying the
// posting's document number. Values arrive signed (a return passes negative quantities and
// amounts). Columns a document kind does not write stay empty (null).

#include "core/data/db.h"

#include <QString>
#include <optional>

namespace syt::posting {

struct BillLine {
    qint64 bseqid = 0;     // document number
    int goodsid = 0;
    QString ywlx;          // business type
    qint64 companyid = 0;  // the partner
    double price = 0;      // unit price of the line
    double total = 0;      // quantity
    double amount = 0;     // line amount
    int userid = 0;        // the operator
    int jbrid = 0;         // the handler (none on retail lines)
    QString store;         // warehouse
    QString tjyf;          // month of posting "yyyy-MM"
    QString fsrq;          // business date
    QString czrq;          // entry time
    QString bz;            // line remark
    // Sales and retail kinds.
    std::optional<double> cb;    // cost of the quantity at the warehouse's cost price
    std::optional<double> ml;    // margin: amount less cost
    std::optional<double> mll;   // margin rate in percent (MarginRate of ml and amount)
    std::optional<double> jjtc;  // commission: the goods' commission per unit times the quantity
    std::optional<qint64> memberid;  // the member whose card the retail bill carries
    std::optional<int> cxyid;        // the salesperson of a retail line
    std::optional<double> jf;        // points the line earns per item
    std::optional<bool> jfbs;        // whether the goods earns points per item
    // Stock-taking and surplus.
    std::optional<double> pdqtotal;  // book quantity before the count
    std::optional<double> byqtotal;  // book quantity before the surplus
};
void BillLineWrite(Db& db, const BillLine& line);

struct BillHeader {
    qint64 bseqid = 0;     // document number
    QString ywlx;          // business type
    qint64 companyid = 0;  // the partner
    double amount = 0;     // document total
    std::optional<double> yjs;   // settled: paid plus discount granted
    std::optional<double> wjs;   // open: total less settled
    std::optional<double> yhje;  // discount granted on settling
    int userid = 0;        // the operator
    int jbrid = 0;         // the handler; the salesperson on retail bills
    QString store;         // warehouse (empty on retail bills)
    QString fsrq;          // business date
    QString czrq;          // entry time
    QString bz;            // remark (摘要)
    // Retail kinds: the payment split and the points of the bill.
    std::optional<double> zdzk;   // 整单折扣: whole-bill discount in percent (100: none)
    std::optional<double> zkje;   // 折扣金额: 合计 less 应收
    std::optional<QString> card;  // the member card typed at the till (may be empty)
    std::optional<double> mlje;   // 抹零: amount written off by hand
    std::optional<double> xjje;   // 现金: cash kept, received less change
    std::optional<double> ylje;   // 银联卡: paid by bank card
    std::optional<double> czje;   // 充值卡: paid from the member's stored value
    std::optional<double> ssje;   // 实收: cash received
    std::optional<double> zlje;   // 找零: change given
    std::optional<int> kdsl;      // customers served (1 per bill)
    std::optional<double> jfamount;  // points the bill earns the member
};
void BillHeaderWrite(Db& db, const BillHeader& header);
// A document that grows in place, paid in full, as entries join it (the day's opening
// stock): the header of added.bseqid adds added.amount and is settled in full again (yjs its
// new amount, wjs and yhje 0); its operator, warehouse, remark and dates become added's, its
// handler stays.
void BillHeaderGrow(Db& db, const BillHeader& added);

}  // namespace syt::posting
