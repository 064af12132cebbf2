#pragma once
// The line editor (Tt_xg): one unposted line of a work table, changed in place. The open
// mode names the work table and which of the line's values are shown and written back.

#include "core/data/db.h"
#include "core/posting/kinds.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace syt::documents {

enum class LineEditorMode {
    BuyRk = 1,     // purchase receipt
    BuyTh = 2,     // purchase return
    SaleCk = 3,    // sales delivery
    SaleTh = 4,    // sales return
    CheckRk = 5,   // stock surplus
    CheckCk = 6,   // stock-taking
    Sale = 7,      // POS cart: the remark box is the line discount
    SaleLsTh = 8,  // retail return
    StoreYd = 9,   // transfer
    BuyDd = 10,    // purchase order
    YdRk = 11,     // other stock-in
    SaleDd = 12,   // sales order
    YdCk = 13,     // other stock-out
    BuyTj = 14,    // price adjustment: quantity and difference (as the price); the warehouse stays
};

// What a mode does. A mode outside 1-14 does nothing.
struct LineEditorRules {
    bool known = false;
    posting::WorkTable table = posting::WorkTable::BuyRk;
    bool showsPrice = false;   // price and amount are shown and written
    bool showsStore = false;   // the line's warehouse is shown
    bool writesStore = false;  // and written back
    bool writesRemark = false; // bz from the remark box
    bool discount = false;     // mode 7: the remark box is dpzk
    // What the opener refreshes after a save: 结算金额 from the amount sum (modes 1-4, 11,
    // 13), or 共计 and 品规 from the amount and quantity sums (modes 7, 8).
    bool refreshSettled = false;
    bool refreshCartTotals = false;
};
LineEditorRules RulesOf(LineEditorMode mode);

// What the dialog shows: the goods record and the line's own figures.
struct LineEditView {
    int goodsid = 0;
    QString company, cc, unit, spec, jj, goodsClass, color, tm, zbtm, hsdw, gtbh, remark;
    double hssl = 0;
    double kcsx = 0, kcxx = 0, ckjj = 0, cksj = 0, jjtc = 0;
    bool spjr = false, spjx = false, fkc = false, dpjfqy = false;
    double dpjf = 0;
    double retailPrice = 0;  // named prices "零售价" and "会员价"; 0 when the goods has none
    double memberPrice = 0;
    QByteArray photo;        // the picture's bytes when jpgbs is "1" (bitmap) or "0" (JPEG)
    // The line.
    double price = 0;
    double total = 0;
    QString store;
    int dpzk = 100;
    bool converted = false;  // mode 7: the line is in the conversion unit (hs)
};
// The line of that work-table row with its goods record; none when the row is gone or its
// goods record no longer exists (the dialog then shows its initial values). Mode 7 shows the
// named prices, the reference sale price and the commission per piece of a converted line,
// the conversion unit, and no reference purchase price.
std::optional<LineEditView> LoadLineEdit(Db& db, LineEditorMode mode, qint64 rowId);

// The boxes as the user left them.
struct LineEditInput {
    QString company, cc, unit, spec, jj, color, store;
    QString price;     // 单价
    QString quantity;  // 数量
    QString remark;    // 备注, or 折扣 in mode 7
};
// Writes the row as the mode says: the trimmed goods texts; store; price and total through
// "%.6f" and amount "%.6f" of price x quantity; bz or dpzk. A price, quantity or discount
// that is not a number refuses with a message and writes nothing. Returns false when the
// mode has no line behaviour (nothing written).
bool SaveLineEdit(Db& db, LineEditorMode mode, qint64 rowId, const LineEditInput& input);

// Mode 7: the price of the goods under the POS's price strategy; none without a price row.
std::optional<double> StrategyPrice(Db& db, int goodsid, const QString& strategy);
// Leaving 折扣: the new price text ("%.2f" of strategy price x discount / 100, per piece of a
// converted line), none when there is no strategy price (nothing changes). An empty discount
// becomes "100" first.
std::optional<QString> PriceFromDiscount(std::optional<double> strategyPrice, QString& discount, bool converted,
                                         double hssl);
// Leaving 单价: the discount text, the price as a whole percentage of the strategy price
// ("100" without a strategy price or when it is 0). An empty price becomes "0" first.
QString DiscountFromPrice(std::optional<double> strategyPrice, QString& price, bool converted, double hssl);

}  // namespace syt::documents
