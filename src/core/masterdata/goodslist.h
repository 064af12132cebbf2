#pragma once
// The goods list and the goods picker (Tt_goods_info): which goods a list shows, the rows
// of the grid, the search of the opener and of the search bar, the class filter, the
// stock line, and what a pick hands back to the opener.
//
// A list is the ids of its goods in goodsid order; the grid fetches the rows of the ids it
// shows (GoodsRows). Fuzzy searches (the typed text anywhere, "%" and "_" as typed) run over
// an in-memory index of the searched columns, rebuilt when goods change (GoodsSearchIndex),
// and give exactly what SQLite's LIKE with the escaped pattern gives (ContainsPattern); on a
// server the server runs that LIKE itself.

#include "core/data/db.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace syt {

// The open modes: 2 is the list of the main menu, every other mode the picker of one
// document screen.
enum class GoodsPickerMode {
    BuyRk = 1,    // purchase receipt
    List = 2,     // 商品信息
    SaleTh = 5,   // sales return
    CheckRk = 7,  // stock-taking surplus
    SaleLsTh = 8, // retail return
    YdRk = 11,    // other stock-in
    BuyDd = 12,   // purchase order
    SaleDd = 13,  // sales order
};

bool IsGoodsPicker(GoodsPickerMode mode);

// The search bar's modes (cbb2), in item order.
enum class GoodsSearch { Pinyin = 0, Id = 1, Company = 2, Barcode = 3, OwnCode = 4 };
QStringList GoodsSearchModes();

// The opener's search-mode entries: 0 barcode, 1 pinyin (fuzzy), 2 brand (fuzzy),
// 3 own code, 4 goods id; any other value searches nothing.
enum class OpenerSearch { Barcode = 0, Pinyin = 1, Company = 2, OwnCode = 3, GoodsId = 4 };

// What the opener hands to the picker.
struct GoodsPickRequest {
    GoodsPickerMode mode = GoodsPickerMode::List;
    int searchIndex = -1;   // the opener's search-mode entry (OpenerSearch); -1: none
    QString code;           // the opener's goods code box
    QString store;          // mode 7: the warehouse searched; mode 11: the warehouse of the cost
    QString priceStrategy;  // modes 5 and 8: the opener's price strategy
    int costRule = -1;      // mode 11: 0 "平均成本价", 1 "最近进价"; other values: no rule
};

// The goods picked, for the opener's boxes.
struct GoodsChoice {
    int goodsid = 0;
    QString goods;         // display name
    QString company;
    QString progressText;  // for the opener's progress label, "正在入库商品：[12]东鹏抛光砖..."
    std::optional<QString> price;  // modes 5, 8 and 11
    QString quantity = QStringLiteral("1");  // for the opener's quantity box (selected, focused)
};

// ---- lists (goods ids in goodsid order)

QVector<int> AllGoodsIds(Db& db);
// The search bar: fuzzy is "模糊查询" (t anywhere), else "精确查询"; t is trimmed. Throws
// Error for a goods id that is not a whole number and for a text that is too long.
QVector<int> SearchGoodsIds(Db& db, GoodsSearch mode, bool fuzzy, const QString& text);
// The opener's search at opening. Sets *codeBox to "0" when the opener's code box is to
// read "0" (goods id search with an empty box, modes 5, 7, 8, 11 and 13). nullopt: the
// list is not replaced (no search mode chosen in the opener).
std::optional<QVector<int>> OpenerGoodsIds(Db& db, const GoodsPickRequest& request, QString* codeBox = nullptr);
// The goods of a class and of every class below it.
QVector<int> GoodsIdsOfClass(Db& db, const QString& cls);
// The goods that have a stock record (库存信息).
QVector<int> GoodsIdsInStock(Db& db);

// ---- rows

// The fields of a goods row: the grid's columns and what the screen reads.
const QStringList& GoodsRowFields();
// The rows of these goods in the order given; a goods that is gone gives a row with its
// id only.
QVector<QVector<QVariant>> GoodsRows(Db& db, const QVector<int>& ids);

// ---- picking

// The refusal of a pick in the mode ("商品:x已禁入", "商品:x已停用"), none when it may be
// picked. The goods must exist.
std::optional<QString> GoodsPickRefusal(Db& db, GoodsPickerMode mode, int goodsid);
// The choice handed back for the goods.
GoodsChoice ResolveGoodsPick(Db& db, const GoodsPickRequest& request, int goodsid);
// The stock line under the grid: "\"x\"库存综合数量:12.00箱" or "\"x\"无库存记录".
QString GoodsStockLine(Db& db, int goodsid, const QString& goods);
// The first question of a delete.
QString DeleteGoodsQuestion(const QString& goods);

// ---- fuzzy search

// The goods whose column holds the text (letter case ignored for ASCII, every character
// literal), in goodsid order: pym, company, tm or zbtm. On a file it uses the in-memory index
// (rebuilt when the goods changed since it was made, here or in another program).
QVector<int> GoodsLike(Db& db, const QString& column, const QString& text);
// Tests and benchmarks: drops the index so the next search rebuilds it.
void ResetGoodsSearchIndex();
// How often the index was built (tests).
int GoodsSearchIndexBuilds();

}  // namespace syt
