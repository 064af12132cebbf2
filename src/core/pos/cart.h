#pragma once
// The till's cart: the lines of the sale being rung up live in the work table t_sale, so
// they outlive the screen and the program until they are settled, held or voided. The
// till adds lines by scanning (one piece at the retail price rule) or from the stock
// picker (加入零售单), edits them (gift, delete, void) and shows their totals. Every till on
// the file has its own cart: the lines carry the connection's workstation, and everything
// here reads and changes only the lines of it.
//
//     if (const auto r = CheckSaleStrategy(db, strategy)) { show r->message; ... }
//     if (ScanAddsDirectly(ScannerMode(db), searchText)) {
//         const ScanResult s = ScanIntoCart(db, code, card, strategy);
//         ...   // s.status, s.message, s.displayPrice for the customer display
//     }

#include "core/data/db.h"

#include <QString>
#include <QVector>
#include <optional>

namespace syt::pos {

// One line of the cart, in table order (ID).
struct CartLine {
    qint64 id = 0;
    int goodsid = 0;
    QString goods, spec, unit, jj, cc, company, store, color;
    double price = 0;
    double total = 0;   // quantity in unit
    double amount = 0;
    QString bz;
    int dpzk = 100;     // item discount percent
    bool hs = false;    // entered in the conversion unit (pieces of a box)
};

// The cart's statement for the grid and for the postings, in entry order, and the values it
// binds (:ws, the workstation).
QString CartSql();
Params CartParams(Db& db);
QVector<CartLine> ReadCart(Db& db);
int CartLineCount(Db& db);

// What the grid's footer shows: sum of amount, sum of quantity, number of lines.
struct CartTotals {
    double amount = 0;
    double quantity = 0;
    int lines = 0;
};
CartTotals ReadCartTotals(Db& db);

// The price strategy box before a code entry: a refusal when it is blank ("请选择准确的销售
// [价格策略]") or names no strategy (the box is then emptied).
struct StrategyRefusal {
    QString message;
    bool clearBox = false;
};
std::optional<StrategyRefusal> CheckSaleStrategy(Db& db, const QString& strategy);

// Scanner mode: a settings row has TIAOMAQIANG set.
bool ScannerMode(Db& db);
// The search mode of a code entry that adds the scanned goods at once.
QString ExactBarcodeMode();  // "按[条码]精确查询"
bool ScanAddsDirectly(bool scannerMode, const QString& searchModeText);

// A scan: one piece of the goods whose barcode equals the code, from the first warehouse
// holding at least one of it, at the retail price rule. A group of the warehouse tree is
// none: where only a group holds it, NoStock says so (GroupStockRefusal).
struct ScanResult {
    enum Status { Added, NoStock, NotForSale, NoGoods };
    Status status = NoGoods;
    QString message;       // NoStock and NotForSale: the box to show
    CartLine line;         // Added: the line as stored
    QString displayPrice;  // Added: the price for the customer display (general format)
};
ScanResult ScanIntoCart(Db& db, const QString& code, const QString& card, const QString& strategy);

// The boxes 单价 and 数量 of a line being added, as the till and the retail return read
// them: an empty price is 0, an empty or "0" quantity is 1; anything else is taken as typed.
// refusal: the message when a box holds no number.
struct EntryFigures {
    double price = 0;
    double quantity = 0;
    QString refusal;
};
EntryFigures ReadEntryFigures(const QString& priceText, const QString& quantityText);

// 加入零售单: the picked goods (id and warehouse of the stock picker) with the boxes 单价
// and 数量 as typed (empty price "0", empty or "0" quantity "1"); converted: the conversion
// switch was on (unit hsdw, hs set).
struct AddLineResult {
    enum Status { Added, NothingPicked, NoGoods, BadNumber };
    Status status = NothingPicked;
    QString message;
    CartLine line;
};
AddLineResult AddPickedLine(Db& db, int goodsid, const QString& store, const QString& priceText,
                            const QString& quantityText, bool converted);

// The conversion switch (F7) of a picked goods: the unit label and the price box for the
// switch's new state. None when the goods has no conversion unit (the switch does nothing).
struct ConversionView {
    QString unit;
    QString price;  // "%.2f" of the strategy price (per conversion unit when on), "0" without
};
std::optional<ConversionView> ConversionOf(Db& db, int goodsid, const QString& strategy, bool on);
// Whether the goods has a conversion unit (hssl above 0).
bool HasConversionUnit(Db& db, int goodsid);

// 设为赠品: price 0, amount 0, item discount 0, remark "赠品".
void MakeGiftLine(Db& db, qint64 id);
void DeleteCartLine(Db& db, qint64 id);
// 整单作废.
void VoidCart(Db& db);

// Lines of held bills of every till (any till can recall them), for the notice when the
// till opens.
int HeldLineCount(Db& db);
// "您有3条挂单商品,请即时销单！"; empty for 0.
QString HeldLinesNotice(int lines);

}  // namespace syt::pos
