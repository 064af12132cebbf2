#pragma once
// The posting frame: how a document's work-table lines become posted records.
//
//   1. checks, which refuse with a Refusal naming the box to focus and write nothing;
//   2. one BEGIN IMMEDIATE transaction (PostingTransaction) in which the document number,
//      the settlement number and the per-goods counters are drawn, so that no other program
//      on the same file can draw them too;
//   3. per line: stock, statistics, the document line and the cost records;
//   4. the header and the money: partner balance, open bill, settlement, cash book, account;
//   5. the work table is emptied and the transaction commits.
// Printing and any success message come after the commit, from the screen.
//
// A wholesale or stock document with a partner and money (purchase receipt and return,
// other stock-in and stock-out) runs the whole frame through PostTradeDocument, giving its
// kind and its per-line steps; postings of other shapes compose the same pieces.

#include "core/data/db.h"
#include "core/posting/bill.h"
#include "core/posting/kinds.h"
#include "core/posting/money.h"
#include "core/posting/stock.h"
#include "core/util/error.h"
#include "core/util/numbers.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVector>
#include <functional>

namespace syt::posting {

// The header boxes of a document screen, as the clerk left them.
// The stock documents add their cost rule box and a transfer's 调入仓库 (its 调出仓库 is the
// Warehouse).
enum class EntryField { None, Partner, Handler, Warehouse, Date, Remark, Settled, Discount, Account, Lines, CostRule, TargetWarehouse };

// A check refused the posting before anything was written: the screen shows the message
// as a plain box and focuses the field.
class Refusal : public InputRefusal {
public:
    Refusal(EntryField field, const QString& message) : InputRefusal(message), m_field(field) {}
    EntryField field() const { return m_field; }

private:
    EntryField m_field;
};

// The values of one posting that every row it writes shares.
struct PostingFrame {
    QString ywlx;
    int sign = 1;          // +1 receipts and deliveries, -1 returns
    QString fsrq;          // business date "yyyy-MM-dd 00:00:00"
    QString czrq;          // entry time, whole seconds, the same for every row
    QString tjyf;          // month of posting "yyyy-MM"
    int userid = 0;        // the operator (Session)
    int jbrid = 0;         // the handler
    qint64 companyid = 0;  // the partner
    QString companyinfo;   // the partner's name as typed (open bill and settlement rows)
    QString remark;        // 摘要, trimmed
    QString account;       // account box, trimmed; empty means cash
    qint64 bseqid = 0;     // document number, drawn inside the transaction
    int jsbseqid = 0;      // settlement number, drawn before the settlement row

    // A line of this posting with the shared columns filled in.
    BillLine line(int goodsid) const;
};

// Starts a frame for the document kind: dates (an invalid businessDate means today; the entry
// time is Now()), the operator of the Session, and a new document number. Must run inside the
// transaction.
PostingFrame BeginFrame(Db& db, const QString& ywlx, int sign, const QDate& businessDate);

// The one transaction of a posting: BEGIN IMMEDIATE, body, COMMIT; any exception rolls the
// whole back and goes on to the caller. A server's write that lost a race with another
// program's (DbConflict) wrote nothing: the body runs once more before it is refused. A file
// moved onto a server takes no posting, as it takes no write (the Transaction throws
// MovedFileRefusal, core/data/movedmark.h).
template <class Body>
auto PostingTransaction(Db& db, Body&& body) -> decltype(body())
{
    for (int attempt = 0;; ++attempt) {
        try {
            Transaction t(db);
            if constexpr (std::is_void_v<decltype(body())>) {
                body();
                t.commit();
                return;
            } else {
                auto result = body();
                t.commit();
                return result;
            }
        } catch (const DbConflict&) {
            if (attempt > 0)
                throw;
        }
    }
}

// Progress per line for the wait window: called with the line's text before the line and
// with an empty text after it (also when the line fails).
using LineProgress = std::function<void(const QString& text)>;
// Shows a line's wait text for the scope of the line and clears it when the line ends, also
// when it fails.
class ProgressScope {
public:
    ProgressScope(const LineProgress& progress, const QString& text) : m_progress(progress)
    {
        if (m_progress)
            m_progress(text);
    }
    ~ProgressScope()
    {
        if (m_progress)
            m_progress(QString());
    }
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;

private:
    const LineProgress& m_progress;
};

// One unposted line of a work table, in table order.
struct WorkLine {
    qint64 id = 0;
    int goodsid = 0;
    QString goods;
    QString company;
    QString store;
    QString bz;
    double price = 0;
    double total = 0;
    double amount = 0;
};
QVector<WorkLine> ReadWorkLines(Db& db, WorkTable table);

// What the screen showed of its lines when the clerk posted: how many, and the footer's sums.
struct ShownLines {
    int count = 0;
    double amount = 0;    // the amounts (0 where the lines have no price)
    double quantity = 0;  // the quantities
};
// The same figures of lines read back (work lines, the till's cart).
template <class Line>
ShownLines FiguresOf(const QVector<Line>& lines)
{
    ShownLines f;
    f.count = int(lines.size());
    // Added exactly, in millionths, as an entry screen's footer adds them.
    ShownSum amount, quantity;
    for (const Line& l : lines) {
        amount.add(l.amount);
        quantity.add(l.total);
    }
    f.amount = amount.value();
    f.quantity = quantity.value();
    return f;
}
// A posting reads its lines again inside its transaction. Lines that are not what the screen
// showed (another program added, changed or posted some meanwhile) are refused before
// anything is written: count, amounts to the cent and quantities to six decimals. No figures:
// nothing showed the lines (imports, tests), nothing to compare.
void RefuseChangedLines(const ShownLines& read, const std::optional<ShownLines>& shown);
QString ChangedLinesText();  // "单据内容已变动，请核对后重新过账"

// Sum of the amounts of every line: the grid's footer total the checks compare with.
double WorkTableTotal(Db& db, WorkTable table);
void ClearWorkTable(Db& db, WorkTable table);

// The goods record as a posting reads it.
struct PostingGoods {
    int goodsid = 0;
    QString goods;
    QString company;
    QString bz;
    double hssl = 0;
    double jjtc = 0;
    bool dpjfqy = false;
    double dpjf = 0;
};
std::optional<PostingGoods> LoadPostingGoods(Db& db, int goodsid);
// Refuses when a line's goods record was deleted after the line was added: it could move no
// stock, yet the clerk sees it in the document's total.
void RefuseLinesWithoutGoods(Db& db, const QVector<WorkLine>& lines);
// The goods of every line, in the lines' order, refused as RefuseLinesWithoutGoods refuses:
// the check and the posting's reading in one statement per line.
QVector<PostingGoods> LoadLinesGoods(Db& db, const QVector<WorkLine>& lines);

// What the clerk typed in the header boxes.
struct DocumentEntry {
    QString partner;
    QString handler;
    QString warehouse;
    QDate date;          // invalid: today
    QString remark;
    QString settled;     // 结算金额, "" counts as 0
    QString discount;    // 优惠金额, "" counts as 0
    QString account;     // "" is cash
    std::optional<ShownLines> shown;  // the lines as the screen showed them
};

// Lookups of the checks; names are trimmed. 0 when not found.
qint64 FindPartner(Db& db, const QString& name);
int FindHandler(Db& db, const QString& name);
// Whether the name is a warehouse that stock may be booked into: no group of the tree
// (stock.h, Groups), unless groups are taken (a transfer's source).
bool WarehouseExists(Db& db, const QString& name, Groups groups = Groups::Refused);
// The refusal of a document's warehouse box that names no warehouse stock may be booked
// into: `plain` ("请选择有效【存放仓库】") for a blank or unknown name. A warehouse that became
// a group while the screen showed it (a warehouse added under it, on this computer or
// another) is named, with the warehouses under it and where its stock went, before `plain`:
// "【一号仓】已成为仓库分类（下有【二号仓】），不能记入库存；它的库存已由移库调拨（单号12）移到
// 【二号仓】：请选择有效【存放仓库】".
QString WarehouseRefusal(Db& db, const QString& name, const QString& plain);
// The four lookups of a document's header in one statement: what FindPartner, FindHandler,
// WarehouseExists and AccountExists each say of the same names (a blank name finds nothing).
struct HeaderNames {
    qint64 companyid = 0;
    int jbrid = 0;
    bool warehouse = false;
    bool account = false;
};
HeaderNames FindHeaderNames(Db& db, const QString& partner, const QString& handler, const QString& warehouse,
                            const QString& account);
// A money box's text (结算金额, 优惠金额) as money ("" is 0); refuses a text that is not a
// number, a negative amount, which would move the account without a cash-book row, and a
// fraction of a cent, which no drawer or account holds.
Money MoneyBoxValue(const QString& text, EntryField field);

// The money of one document: its total S (the lines' exact sum), settled P (结算金额) and
// discount D (优惠金额).
struct DocumentMoney {
    double total = 0;
    Money settled;
    Money discount;
};

// What the partner owes on the document: S as its footer shows it, to the cent half away from
// zero (3 x 1.215 is 3.645, owed 3.65).
Money OwedAmount(const DocumentMoney& money);
// The settled part Y (yjs): P+D.
Money SettledPart(const DocumentMoney& money);
// The open rest O (wjs): what is owed less Y (3.65 paid 3.64 leaves 0.01).
Money OpenAmount(const DocumentMoney& money);

// The shared updates of the header and the money (signed by frame.sign).
// Header: amount s·(S as owed), yjs s·Y, wjs s·O, yhje s·D, store empty, bz the remark.
BillHeader TradeHeader(const PostingFrame& frame, const DocumentMoney& money);
// Partner: total += s·(S as owed), settled += s·Y, open += s·O on the rule's side.
void PartnerBalanceUpdate(Db& db, const PostingFrame& frame, Side side, const DocumentMoney& money);
// Open bill, only when O is not 0.
void OpenBillWrite(Db& db, const PostingFrame& frame, Side side, const DocumentMoney& money);
// The settlement row and the cash-book row of the money, as the two below write them (a
// kind whose rows differ in a column changes it before appending them).
SettlementRow TradeSettlement(const PostingFrame& frame, Side side, const DocumentMoney& money);
CashBookRow TradeCashBook(const PostingFrame& frame, const MoneyRule& rule, const DocumentMoney& money);
// Settlement row, only when P+D is not 0 (exactly).
void SettlementWrite(Db& db, const PostingFrame& frame, Side side, const DocumentMoney& money);
// Cash-book row, only when P+D is above 0: the settled amount P in or out of the account
// ("现金" when the box is empty).
void CashBookWrite(Db& db, const PostingFrame& frame, const MoneyRule& rule, const DocumentMoney& money);
// Always: P in or out of the named account, or of "现金" (created when missing).
void AccountBalanceUpdate(Db& db, const PostingFrame& frame, Direction direction, Money settled);
// Steps 4 to 10 of the frame: header, partner, open bill, settlement number, settlement,
// cash book, account.
void WriteHeaderAndMoney(Db& db, PostingFrame& frame, const MoneyRule& rule, const DocumentMoney& money);

// A wholesale or stock document with a partner and money.
struct TradeKind {
    WorkTable table = WorkTable::BuyRk;
    QString ywlx;
    int sign = 1;
    MoneyRule money;
    QString waitText;          // with %1 for the goods: "正在处理入库商品：%1，请稍候..."
    QString partnerRefusal;    // "请选择有效【供货单位】"
    QString handlerRefusal;    // "请选择有效【经办人】"
    QString warehouseRefusal;  // "请选择有效【存放仓库】"
    QString amountRefusal;     // "结算金额大于入库金额,请重新收入"
    // A line whose own store is a group: a line that goes out of the stock row it was picked
    // from is refused (the sales delivery, the purchase return, the other stock-out).
    LineGroup lineGroup = LineGroup::Document;
};
// The kind's work table, business type, sign and money as the registry holds them; the
// texts are the document's own.
TradeKind TradeKindOf(BusinessKind kind);

// One line about to be posted: the work-table row, its goods record, and the warehouse it
// posts to (StoreOfLine, with the kind's lineGroup).
struct PostingLine {
    WorkLine work;
    PostingGoods goods;
    QString store;
};
// The document line of a trade posting: the line price, total s·q and amount s·a, the
// warehouse posted to, and the goods record's remark.
BillLine TradeLine(const PostingFrame& frame, const PostingLine& line);

// The document's steps for one line; returns the amount the line adds to S.
using LineSteps = std::function<double(Db& db, const PostingFrame& frame, const PostingLine& line)>;

// The steps of a line that comes in at its own price (purchase receipt, other stock-in):
// the goods and warehouse stock, the statistics pair (and stock), the document line and the
// cost record. The line's amount goes to S.
LineSteps StockInSteps(JxcPair pair);

// The steps of a line that goes out at its own price (purchase return, other stock-out): the
// goods and warehouse stock out at the line amount, the statistics pair (and stock) taken
// back, the document line, and the running return counter with the goods' cost after the
// issue; a purchase return also moves the purchase counter (t_packno). The line's amount
// goes to S.
enum class StockOutCounters { Return, PurchaseAndReturn };
LineSteps StockOutSteps(JxcPair pair, StockOutCounters counters);

// Checks the entry in the order partner, handler, warehouse, amounts (P + D above the
// footer total), then the account and the lines (an account or a goods that no longer
// exists); posts every line; writes the header and the money; empties the work table;
// commits. Returns the document number, or 0 when the work table was empty (nothing
// happens then). Throws Refusal for a check, anything else for a failure (rolled back).
qint64 PostTradeDocument(Db& db, const TradeKind& kind, const DocumentEntry& entry, const LineSteps& steps,
                         const LineProgress& progress = {});

}  // namespace syt::posting
