#pragma once
// The cash-box handover (钱箱款出入): at the end of a shift the retail documents (sales and
// returns) not yet handed over are totalled, their cash is added to what the last handover
// left in the box, and 结款 stores one t_qxjb record, marks the documents handed over and
// carries the new balance forward in the settings row (QIANXIANGYUE, JZBSEQID).
//
// The handover counts what it marks: the figures are read with the last document number they
// cover (截止流水), and 结款 re-reads them inside its transaction up to that number and marks
// only those documents. A sale posted on another till while the screen is open waits for
// the next handover.
//
//     const CashBoxFigures f = ReadCashBox(db);          // the screen's boxes
//     HandOverCashBox(db, {f, takenOut, putIn, note});   // throws: "结算失败", rolled back

#include "core/data/db.h"
#include "core/reportdef/reportdef.h"

#include <QDateTime>
#include <QString>

namespace syt::pos {

// The sums of the documents waiting for a handover, and the carry-over.
struct CashBoxFigures {
    double cash = 0;         // 现金收益: sum of xjje
    double discount = 0;     // 优惠: yhje
    double writeOff = 0;     // 抹零: mlje
    double bankCard = 0;     // 银联: ylje
    double storedValue = 0;  // 充值: czje
    double received = 0;     // 实收: ssje
    double change = 0;       // 找零: zlje
    qint64 customers = 0;    // 客单: kdsl
    int documents = 0;       // how many documents the sums cover
    qint64 cutoff = 0;       // 截止流水: the highest number covered (the last handover's when none)
    bool hasSettings = false;
    double carried = 0;      // 上次结余: QIANXIANGYUE

    double boxAmount() const { return carried + cash; }  // 钱箱金额
};
// The figures of every waiting document, as the screen opens.
CashBoxFigures ReadCashBox(Db& db);

// 钱箱结余: 钱箱金额 − 本次出款 + 本次入款, as the screen shows it.
double CashBoxBalance(double boxAmount, double takenOut, double putIn);

struct CashBoxHandover {
    CashBoxFigures figures;  // as the screen read and showed them
    double takenOut = 0;     // 本次出款
    double putIn = 0;        // 本次入款
    QString note;            // 备注
};
// The cash the handed-over documents brought (现金收益) is the till's takings: one cash-book
// row of item "POS营业款" at the handover's time, into the cash account "现金" (out of it when
// the returns outweigh the sales), so that the cash book and the account agree. Nothing for
// takings of 0.00. A step of the handover's transaction.
struct TillTakings {
    QString time;      // the handover's fsrq, "yyyy-MM-dd hh:mm:ss"
    double cash = 0;   // 现金收益
    double discount = 0;
    int userid = 0;
    QString note;
};
void BookTillTakings(Db& db, const TillTakings& takings);
QString TillTakingsItem();  // "POS营业款"

// 结款: one transaction. Throws Error when the figures no longer hold (another till handed
// some of the documents over meanwhile: the screen must read them again) and when an
// amount is no number the books hold; nothing is then written. Returns the handover's time (its fsrq, to the second).
QDateTime HandOverCashBox(Db& db, const CashBoxHandover& h);

QString CashBoxFailureText();  // "结算失败"
QString CashBoxSuccessText();  // "结算成功"

// The handover history (Tt_qxjb_detail, 钱箱款出入历史) on the report window.
enum class CashBoxHistoryMode {
    Handover = 1,  // from the handover screen: today's records
    CashBook = 2,  // from a cash-book row of "POS营业款": the record of that exact time (key)
};
const reports::ReportDef& CashBoxHistoryDef();

}  // namespace syt::pos
