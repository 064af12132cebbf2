#pragma once
// Stock by warehouse (t_store through the view t_store_detail) and the stock picker through
// which the till and the stock-issuing documents choose the goods of a new line out of the
// stock of a warehouse; stock by category (totals of t_stock_detail by one goods attribute).
//
// The picker hands its choice back: the opener passes what the picker reads of it in a
// StockPickerInput and takes a StockChoice (progress text, goods id, warehouse, price...)
// into its own boxes.

#include "core/data/db.h"
#include "core/masterdata/listsql.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace syt {

// The open modes of the stock view: 1, 2, 4 and 5 are views, the others pickers.
enum class StoreStockMode {
    StockStatus = 1,  // stock status list: the rows of its current goods
    Menu = 2,         // 库存分布: all rows
    Pos = 3,          // the till: member or strategy price
    GoodsList = 4,    // goods list: the rows of its current goods
    Category = 5,     // stock by category: the rows of one attribute value
    YdCk = 6,         // other stock-out: refuses 停用, cost by the opener's rule
    Transfer = 7,     // transfer: refuses 停用
    SaleCk = 8,       // sales delivery: refuses 禁销, the opener's strategy price
    CheckCk = 9,      // stock-taking: refuses 停用
    BuyTh = 10,       // purchase return: latest purchase price or "0"
};
bool StockModePicks(int mode);

// The goods attribute of the stock-by-category screen (its radio buttons rb1-rb6).
enum class StockCategory { Brand = 0, Size = 1, Grade = 2, ColourNo = 3, Maker = 4, Class = 5 };
QString StockCategoryCaption(StockCategory c);  // "品牌/品名"
QString StockCategoryColumn(StockCategory c);   // "company"

// A stock list: the t_store rows it shows (their ID) ordered by goods, and the sums of their
// quantity and value for the footer, each row as the list shows it ("0.00", to the cent;
// none when the list is empty). The grid reads the rows
// of the IDs it shows (StockRows).
struct StockList {
    QVector<int> ids;
    std::optional<double> total;
    std::optional<double> amount;
    int opensOn = 0;  // the row the list opens on (a picker's: StockPickerInput::warehouse)
};

StockList StoreStockAll(Db& db);
StockList StoreStockOfGoods(Db& db, int goodsid);
// The rows whose attribute equals value; an empty value also takes goods without one.
StockList StoreStockOfCategory(Db& db, StockCategory c, const QString& value);
// The rows of a warehouse and every warehouse below it; "全部" lists every row.
StockList StoreStockOfWarehouse(Db& db, const QString& store);

// The list's own search bar. Fuzzy searches of goods columns go through the goods' search
// index (GoodsLike).
enum class StockSearch { Pinyin = 0, Code = 1, Brand = 2, Barcode = 3, OwnCode = 4 };
QStringList StockSearchModes();
StockList StoreStockSearch(Db& db, StockSearch mode, bool fuzzy, const QString& text);

// The fields of a stock row: the grid's columns, what a pick reads and the print template's.
const QStringList& StockRowFields();
// The rows of these IDs in the order given; a row that is gone gives its ID only.
QVector<QVector<QVariant>> StockRows(Db& db, const QVector<int>& ids);

// What a picker reads of its opener.
struct StockPickerInput {
    int searchIndex = 0;    // the opener's search mode (0 barcode, 1 pinyin, 2 name, 3 own code,
                            // 4 goods id; the till also 5 barcode part, 6 own-code part)
    QString code;           // the opener's code box
    QString card;           // the till: member card
    QString strategy;       // the till and the sales delivery: price strategy
    int costRule = -1;      // other stock-out: 0 平均成本价 (of the picked row's warehouse), 1 最近进价, -1 none
    bool lastPurchasePrice = false;  // purchase return: 默认最后一次进价 ticked
    // Stock-taking: the warehouse counted (盈亏仓库). The list opens on its first row, so that
    // Enter picks the goods there and not in the warehouse listed first; empty, or a warehouse
    // with no row of the goods: the first row.
    QString warehouse;
};

// The rows a picker opens on, and the row it opens on; none when the search index is not one
// of the mode's (the list then stays as it is).
std::optional<StockList> StoreStockOpenerSearch(Db& db, int mode, const StockPickerInput& in);

// The till's retail price rule. A card of a member whose level has its discount enabled:
// the level discount on the retail price (零售价, 0 without one), to the cent; another member:
// the member price (会员价); no card or an unknown card: the price of the strategy.
struct RetailPrice {
    enum Basis { Strategy, LevelDiscount, MemberPrice };
    Basis basis = Strategy;
    double price = 0;    // full precision, but rounded to the cent for a level discount
    bool found = false;  // a price row was found (always for a level discount)
    double discount = 0;      // the level's discount in percent
    QString strategy;         // the strategy asked for
    // The basis as the till names it: the strategy, "会员" + discount + "折扣", "会员价".
    QString basisText() const;
    // The price as the picker hands it over: "%.2f", "0" without a price row.
    QString priceText() const;
};
RetailPrice RetailPriceRule(Db& db, int goodsid, const QString& card, const QString& strategy);

// The stock row the user chose.
struct StockRow {
    int goodsid = 0;
    QString store;
    QString goods;
    QString unit;
    double total = 0;
};

// What a pick hands back to the opener.
struct StockChoice {
    QString progress;            // into the opener's progress label, made visible
    int goodsid = 0;
    QString store;               // the picked row's warehouse
    std::optional<QString> price;  // none: the opener's price box keeps its text
    QString unit;                // the till: shown in its unit label
    bool convertible = false;    // the till: the goods has a conversion unit
    // Into the quantity box, selected (modes 6-9): "1", or for a transfer out of a group the
    // whole of the row ("0.00" for a row of value alone), the way the group is emptied;
    // empty: the box keeps its text.
    QString quantity;
};

// A pick: the choice, or a refusal to show while the picker stays open, or nothing at all.
struct StockPick {
    enum Status { Picked, Refused, Nothing };
    Status status = Nothing;
    QString message;  // Refused: "请选择有效商品！", "商品:x已停用", "商品:x已禁销"
    StockChoice choice;
};
// row: the focused row, none when the list is empty. Views (1, 2, 4, 5) pick nothing.
StockPick PickStock(Db& db, int mode, const std::optional<StockRow>& row, const StockPickerInput& in);

// Deletes the stock row of a warehouse when its quantity is exactly 0 (t_stock is not
// touched). Returns whether a row went.
bool DeleteZeroStockRow(Db& db, int goodsid, const QString& store);

// Stock by category: one row per value of the attribute (storeclass) with the summed
// quantity (totalhj) and value (amounthj) of its goods over every warehouse.
ListSql StockByCategory(StockCategory c);

}  // namespace syt
