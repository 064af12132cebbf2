#pragma once
// Price strategies (t_price_cl: jgclid, jgcl, bz) are named price lists; a goods has at
// most one price per strategy (t_goods_price: goodsid, jgclid, jgcl, price, bz). The sales
// screens look a price up by goods and strategy name, so a price row carries the
// strategy's name as well as its id and follows a rename. Every goods has the two built-in
// levels "零售价" and "会员价", made when missing.

#include "core/data/db.h"
#include "core/masterdata/listsql.h"

#include <QString>
#include <optional>

namespace syt {

inline QString RetailPriceName() { return QStringLiteral("零售价"); }
inline QString MemberPriceName() { return QStringLiteral("会员价"); }

struct PriceStrategy {
    int jgclid = 0;
    QString jgcl;
    QString bz;
};

// The strategy of that name (letter case ignored); none when there is none.
std::optional<PriceStrategy> FindPriceStrategy(Db& db, const QString& name);
std::optional<PriceStrategy> LoadPriceStrategy(Db& db, int jgclid);
// The id of the strategy of that name, adding it (with NextPriceStrategyId) when missing.
// Runs inside the caller's transaction when one is open.
int EnsurePriceStrategy(Db& db, const QString& name);
// "零售价" first, then "会员价".
void EnsureBuiltinStrategies(Db& db);

// Every strategy, in key order (the list of the strategy screen).
ListSql PriceStrategyList();

struct StrategyEdit {
    enum Status { Added, Renamed, EmptyName, NameTaken, Gone };
    Status status = Added;
    QString message;  // the box to show; empty when stored
    int jgclid = 0;
    bool ok() const { return status == Added || status == Renamed; }
};

// A new strategy: name and remark trimmed; refused when the name is empty or taken.
StrategyEdit AddPriceStrategy(Db& db, const QString& name, const QString& remark);
// Gives strategy jgclid a new name and remark, tested as an add tests it (its own name
// passes), and carries the name to the strategy's price rows, in one transaction.
StrategyEdit RenamePriceStrategy(Db& db, int jgclid, const QString& name, const QString& remark);
// Removes the strategy with every price row of it, in one transaction. Throws DbError.
void DeletePriceStrategy(Db& db, int jgclid);
// The confirmation of a strategy delete.
QString DeleteStrategyQuestion(const QString& name);

// The strategy picker's open modes. Mode 1 serves the goods price editor and keeps the
// strategies; the others hand a name to a sales screen, which remembers it in config.ini.
enum class PriceStrategyPickerMode { GoodsPrice = 1, SaleCk = 2, Pos = 3, SaleLsTh = 4, SaleTh = 5 };

// Whether the maintenance panel (新增, 修改, 删除) is shown and acts.
bool StrategyPickerMaintains(int mode);

struct IniKey {
    QString section;
    QString key;
};
// The config.ini key where a pick of that mode is remembered; none for mode 1.
std::optional<IniKey> RememberedStrategyKey(int mode);
// Writes the picked name under the mode's key (config.ini is created when missing).
void RememberStrategy(int mode, const QString& name);
// The name the mode's opener preselects: its remembered name when that is still a
// strategy; empty otherwise (also when config.ini is missing).
QString RememberedStrategy(Db& db, int mode);

// ---- prices of one goods

// The price rows of a goods, in the order they were made.
ListSql GoodsPriceList(int goodsid);

struct GoodsPrice {
    int id = 0;  // ID of t_goods_price
    int goodsid = 0;
    int jgclid = 0;
    QString jgcl;
    double price = 0;
    QString bz;
};
std::optional<GoodsPrice> LoadGoodsPrice(Db& db, int id);
// The goods' price under the strategy name; none without a row.
std::optional<double> PriceOf(Db& db, int goodsid, const QString& strategy);

// The goods' cost record (t_packno): latest, lowest purchase price and average cost; the
// three texts shown ("无" each without a record).
struct GoodsCostTexts {
    QString latest;
    QString lowest;
    QString average;
};
GoodsCostTexts LoadGoodsCostTexts(Db& db, int goodsid);

struct PriceEdit {
    enum Status { Added, Modified, EmptyStrategy, BadPrice, Duplicate };
    Status status = Added;
    QString message;  // shown after every outcome ("新增成功", "修改成功" or the refusal)
    bool ok() const { return status == Added || status == Modified; }
};

// A new price row of the goods under strategy jgclid (named jgcl). The price text is
// stored as its value through "%.6f"; the remark trimmed.
PriceEdit AddGoodsPrice(Db& db, int goodsid, int jgclid, const QString& jgcl, const QString& priceText,
                        const QString& remark);
// Rewrites price and remark of price row id.
PriceEdit ModifyGoodsPrice(Db& db, int id, const QString& jgcl, const QString& priceText, const QString& remark);
void DeleteGoodsPrice(Db& db, int id);

// Writes the goods' price under the strategy name: updates its row, or adds one when the
// goods has none. Inside the caller's transaction.
void StoreGoodsPrice(Db& db, int goodsid, const QString& strategy, double price);

// The goods price list's open modes: where the opener's current goods comes from.
enum class GoodsPriceListMode { GoodsList = 1, Stock = 2, StoreStock = 3 };

}  // namespace syt
