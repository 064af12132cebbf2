#pragma once
// Stock status (库存状况): the stock of every goods over all warehouses (t_stock through the
// view t_stock_detail) with the goods' limits, narrowed by goods class, by a search on one
// attribute, or to the goods that break their lower or upper limit.
//
// A list is the goods ids of its rows in goodsid order with the sums of its quantity and
// value, found without reading the rows; the grid reads the rows it shows
// (StockStatusRows), so even 100,000 goods open at once.

#include "core/data/db.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace syt::stock {

struct StockStatusList {
    QVector<int> ids;
    // The footer's sums of the rows as the list shows them ("0.00": each to the cent, added
    // exactly); invalid for no rows.
    QVariant total;   // of the quantities
    QVariant amount;  // of the values
};

// Every goods with a stock record.
StockStatusList StockStatusAll(Db& db);
// The goods of a class and every class below it; "全部" lists every row.
StockStatusList StockStatusOfClass(Db& db, const QString& className);

// The search field box (cbb2), in its order.
enum class StockStatusSearch { Pinyin = 0, Code = 1, Brand = 2, Barcode = 3, OwnCode = 4 };
QStringList StockStatusSearchItems();  // "按[拼音码]", "按[代号]", "按[品牌品名]", "按[条码]", "按[自编码]"
// Fuzzy (模糊查询): the text anywhere in the field (like '%text%'); by 代号 only that goods
// id, every row for an empty text. Exact (精确查询): the field equal to the text; by 代号 an
// empty text lists nothing. The text is trimmed and never enters the SQL.
StockStatusList StockStatusSearchList(Db& db, StockStatusSearch field, bool fuzzy, const QString& text);

// The lower alarm: goods at or below their lower limit (kcxx >= total); with zeroNoAlarm
// (0下限不报警) a limit of 0 means none. The upper alarm: goods above their upper limit
// (kcsx < total); with zeroNoAlarm (0上限不报警) a limit of 0 means none.
StockStatusList LowerLimitAlarm(Db& db, bool zeroNoAlarm);
StockStatusList UpperLimitAlarm(Db& db, bool zeroNoAlarm);

// The fields of a row: the grid's columns, the limits and the search codes.
const QStringList& StockStatusFields();
// The rows of these goods in the order given (t_stock_detail); a goods gone since the list
// was made gives a row with its id only.
QVector<QVector<QVariant>> StockStatusRows(Db& db, const QVector<int>& ids);

// The row highlight of every list: the row's own lower limit is at least its quantity,
// whatever the switches say (so a goods without a limit and with no stock is highlighted).
bool BelowLowerLimit(double kcxx, double total);

// Deleting the stock record of a goods: only a record whose quantity is exactly 0, and only
// once no warehouse row of the goods is left.
enum class StockDelete { Nothing, Refused, Confirm };
struct StockDeleteCheck {
    StockDelete what = StockDelete::Nothing;
    QString message;  // Refused: "请首先删除[库存分布]中同一商品记录"; Confirm: the question
};
StockDeleteCheck CheckStockDelete(Db& db, int goodsid, double total);
// Deletes the goods' t_stock row when the check still allows it (in one transaction, so a
// posting in between cannot be lost); returns whether it went.
bool DeleteStockRecord(Db& db, int goodsid);

}  // namespace syt::stock
