#pragma once
// The finance reports: the cash book (Tt_sz_detail, grouped into money in and money out),
// the payables and receivables summaries (Tt_yf_hz, Tt_ys_hz) and details (Tt_yf_detail,
// Tt_ys_detail) over the settlement ledger, and the partner settlement summary
// (Tt_company_js, the partners' six totals) and detail (Tt_company_js_detail, every ledger
// row).

#include "core/reportdef/reportdef.h"

namespace syt::reports {

// Open modes of the cash book, by their openers; key as each says.
enum class CashBookMode {
    Menu = 1,     // today
    Account = 2,  // account list: key the account's name; every date
    YhCq = 3,     // deposit voucher: the rows of "账户往来"; every date
    Dwjr = 4,     // borrowing voucher: key the partner box's text; every date
    Dwjc = 5,     // lending voucher
    Qtsr = 6,     // other-income voucher
    Qtzc = 7,     // other-expense voucher
};

// Open modes of the payables detail.
enum class PayableDetailMode {
    Menu = 1,
    FromSummary = 2,     // period and key companyid from 应付汇总
    FromSettlement = 3,  // key the bseqid of the settlement screen's bill; today's rows
    FromBuyRk = 4,       // key the party box's text; every date
    FromBuyTh = 5,
    FromYdRk = 6,
    FromYdCk = 7,
};

// Open modes of the receivables detail.
enum class ReceivableDetailMode {
    Menu = 1,
    FromSummary = 2,
    FromSettlement = 3,
    FromSaleCk = 4,
    FromSaleTh = 5,
};

// Open modes of the partner settlement detail.
enum class SettlementDetailMode { Menu = 1, FromSummary = 2 /* key companyid; every date */ };

const ReportDef& SzDetailDef();
const ReportDef& YfHzDef();
const ReportDef& YsHzDef();
const ReportDef& YfDetailDef();
const ReportDef& YsDetailDef();
const ReportDef& CompanyJsDef();
const ReportDef& CompanyJsDetailDef();

// Drill-downs of the finance rows to what stands behind them.
// Cash-book items written by the document postings: a double click opens the document.
bool CashBookItemOpensDocument(const QString& szxm);
// Open modes of the document register (Tt_store_info) by the screen that opens it.
enum class DocumentRegisterMode {
    FromPayableDetail = 4,
    FromReceivableDetail = 5,
    FromCashBook = 6,
    FromSettlementDetail = 7,
    FromPayableSettlement = 8,
    FromReceivableSettlement = 9,
};

}  // namespace syt::reports
