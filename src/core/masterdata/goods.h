#pragma once
// The goods record t_goods_info with its two built-in prices (the price rows of "零售价"
// and "会员价") and its photo, as the goods editor keeps them. Texts are stored trimmed,
// numbers as typed (never rounded), prices through "%.6f". A goods id is never given again
// while any row still carries it (the key view t_goods_id).

#include "core/data/db.h"
#include "core/masterdata/codetree.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace syt {

// The editor's open modes. 4 and 5 enter a new goods with its opening stock.
enum class GoodsEditMode { New = 1, Modify = 2, Copy = 3, StockNew = 4, OpeningNew = 5, ImportRow = 6 };

// What the editor's boxes hold, as typed. Number boxes are read when the goods is saved.
struct GoodsEntry {
    QString company;  // 品牌/品名
    QString cc;       // 规格型号
    QString unit;
    QString spec;     // 厂家/产地
    QString jj;       // 色号
    QString cls;      // 分类 (column class)
    QString color;    // 等级
    QString tm;       // 条码
    QString zbtm;     // 自编码
    QString gtbh;     // 货架编号
    QString hsdw;     // 换算单位
    QString hssl;     // 换算数量
    QString kcsx, kcxx;  // stock limits
    QString ckjj, cksj;  // reference purchase and sale price (opening cost and quantity in modes 4, 5)
    QString jjtc;        // commission
    QString retail, member;  // the built-in prices
    QString dpjf;            // points per unit, a whole number; empty is 0
    QString store;           // warehouse of the opening stock (modes 4, 5)
    bool spjr = false, spjx = false, fkc = false;
    bool dpjfqy = true;
    QString bz;
};

// A stored picture: the bytes and the format flag ("0" JPEG, "1" bitmap, empty: none).
struct GoodsPhoto {
    QByteArray data;
    QString flag;
    bool empty() const { return data.isEmpty() || flag.isEmpty(); }
};

// A goods as the editor shows it: the boxes filled as the editor formats them ("%.2f" for
// limits, commission, reference and built-in prices; conversion quantity in its shortest
// form; points as a whole number), and the stored photo.
struct LoadedGoods {
    int goodsid = 0;
    GoodsEntry entry;
    GoodsEntry exact;  // the number boxes with the numbers as stored
    GoodsPhoto photo;
};
// Throws DbError; none when there is no such goods.
std::optional<LoadedGoods> LoadGoods(Db& db, int goodsid);
// The boxes to save: a number box still showing what was loaded keeps the stored number,
// so a save never rounds a price or limit that nobody changed to the two decimals shown.
GoodsEntry KeepUntouchedNumbers(GoodsEntry boxes, const LoadedGoods& loaded);

// The goods import's staging row (t_goods_dr.ID) over the boxes as mode 6 shows it: its
// texts, limits, commission, points and prices; conversion, flags, reference prices and
// photo are left as the boxes hold them.
std::optional<GoodsEntry> LoadGoodsStaging(Db& db, int id, GoodsEntry boxes);

struct GoodsSave {
    enum Status { Saved, UnitClash, MissingBrand, MissingClass, MissingStore, NotBuilt, Failed, NothingStored };
    Status status = Saved;
    QString message;  // the box to show: "保存成功！" or the refusal
    QString detail;   // Failed: why (a box that is no number, a database error)
    int goodsid = 0;  // the goods written
    bool ok() const { return status == Saved; }
};

// The opening-stock booking of modes 4 and 5, run inside the save's transaction after the
// goods and its prices are written. Installed by the trade documents.
using OpeningStockBooker = std::function<void(Db& db, int goodsid, const GoodsEntry& entry)>;
// Returns the previous booker; an empty one refuses modes 4 and 5.
OpeningStockBooker SetOpeningStockBooker(OpeningStockBooker booker);

// Saves the editor's boxes in the mode. goodsid names the goods of mode 2, the staging row
// (t_goods_dr.ID) of mode 6, whose texts, limits, commission, points and prices it rewrites
// (an empty number box leaves the cell empty), after the brand and class checks. photo is what
// the photo box holds as JPEG data; empty keeps the stored photo (mode 2) or stores none.
// The brand is stored plain (PlainName, core/util/names.h).
// The checks run in the editor's order; the built-in strategies are made sure of after the
// first, outside the save's transaction. Everything else is one transaction, and "保存成功！"
// comes only after its commit. Any failure rolls it back: "初始化新增失败！".
GoodsSave SaveGoods(Db& db, GoodsEditMode mode, int goodsid, const GoodsEntry& entry, const QByteArray& jpeg);

// "清空图片" in mode 2: the stored photo goes at once.
void ClearGoodsPhoto(Db& db, int goodsid);

// The values of a code table in table order (the drop-down lists of the editor).
QStringList CodeValues(Db& db, CodeTable table);
// The fixed items of the unit and conversion unit lists.
QStringList UnitChoices();

// What still refers to a goods that is to be deleted ("库存记录", "价格记录", "单据记录");
// empty when nothing does.
QStringList GoodsLeftovers(Db& db, int goodsid);
// The second question of a delete, naming what remains.
QString GoodsLeftoverQuestion(const QString& goods, const QStringList& leftovers);
// Removes the goods record; its stock, price and document rows stay (and keep its id from
// being given again).
void DeleteGoods(Db& db, int goodsid);

}  // namespace syt
