#pragma once
// The posted document: one t_bill_header row and its t_bill_detail lines, all carrying the
// posting's document number. Values arrive signed (a return passes negative quantities and
// amounts). Columns a document kind does not write stay empty (null).

#include "core/data/db.h"

#include <QString>
#include <optional>

namespace syt::posting {

struct BillLine {
    qint64 bseqid = 0;
    int goodsid = 0;
    QString ywlx;
    qint64 companyid = 0;
    double price = 0;
    double total = 0;
    double amount = 0;
    int userid = 0;
    int jbrid = 0;
    QString store;
    QString tjyf;  // month of posting "yyyy-MM"
    QString fsrq;
    QString czrq;
    QString bz;
    // Sales and retail kinds.
    std::optional<double> cb, ml, mll, jjtc;
    std::optional<qint64> memberid;
    std::optional<int> cxyid;
    std::optional<double> jf;
    std::optional<bool> jfbs;
    // Stock-taking: the book quantity before the count; surplus: before the surplus.
    std::optional<double> pdqtotal, byqtotal;
};
void BillLineWrite(Db& db, const BillLine& line);

struct BillHeader {
    qint64 bseqid = 0;
    QString ywlx;
    qint64 companyid = 0;
    double amount = 0;
    std::optional<double> yjs, wjs, yhje;
    int userid = 0;
    int jbrid = 0;
    QString store;
    QString fsrq;
    QString czrq;
    QString bz;
    // Retail kinds: the payment split and the points of the bill.
    std::optional<double> zdzk, zkje;
    std::optional<QString> card;
    std::optional<double> mlje, xjje, ylje, czje, ssje, zlje;
    std::optional<int> kdsl;
    std::optional<double> jfamount;
};
void BillHeaderWrite(Db& db, const BillHeader& header);
// A document that grows in place, paid in full, as entries join it (the day's opening
// stock): the header of added.bseqid adds added.amount and is settled in full again (yjs its
// new amount, wjs and yhje 0); its operator, warehouse, remark and dates become added's, its
// handler stays.
void BillHeaderGrow(Db& db, const BillHeader& added);

}  // namespace syt::posting
