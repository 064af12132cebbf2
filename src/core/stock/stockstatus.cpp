#include "core/stock/stockstatus.h"

#include "core/masterdata/codetree.h"

namespace syt::stock {

namespace {

// The columns the screen, its template and the screens opened from a row read.
const QString kSelect = QStringLiteral(
    "select class, goodsid, company, cc, unit, spec, jj, color, total, price, amount, bz, kcsx, kcxx, "
    "pym, tm, zbtm from t_stock_detail");

ListSql where(const QString& condition, Params params = {})
{
    return {kSelect + QStringLiteral(" where ") + condition, std::move(params)};
}

const char* columnOf(StockStatusSearch field)
{
    switch (field) {
    case StockStatusSearch::Pinyin: return "pym";
    case StockStatusSearch::Code: return "goodsid";
    case StockStatusSearch::Brand: return "company";
    case StockStatusSearch::Barcode: return "tm";
    case StockStatusSearch::OwnCode: return "zbtm";
    }
    return "pym";
}

}  // namespace

ListSql StockStatusAll()
{
    return {kSelect, {}};
}

ListSql StockStatusOfClass(const QString& className)
{
    if (className == CodeRootName())
        return StockStatusAll();
    return where(QStringLiteral("class in ") + CodeSubtreeSelect(CodeTable::GoodsClasses),
                 {{QStringLiteral(":node"), className}});
}

QStringList StockStatusSearchItems()
{
    return {QStringLiteral("按[拼音码]"), QStringLiteral("按[代号]"), QStringLiteral("按[品牌品名]"),
            QStringLiteral("按[条码]"), QStringLiteral("按[自编码]")};
}

ListSql StockStatusSearchSql(StockStatusSearch field, bool fuzzy, const QString& text)
{
    const QString t = text.trimmed();
    if (field == StockStatusSearch::Code) {
        if (t.isEmpty())
            return fuzzy ? StockStatusAll() : where(QStringLiteral("goodsid=0"));
        bool ok = false;
        const qlonglong id = t.toLongLong(&ok);
        // A text that is no number names no goods.
        return ok ? where(QStringLiteral("goodsid=:a"), {{QStringLiteral(":a"), id}}) : where(QStringLiteral("0"));
    }
    const QString column = QString::fromLatin1(columnOf(field));
    if (fuzzy)
        return where(column + QStringLiteral(" like :a"), {{QStringLiteral(":a"), QStringLiteral("%") + t + QStringLiteral("%")}});
    return where(column + QStringLiteral("=:a"), {{QStringLiteral(":a"), t}});
}

ListSql LowerLimitAlarm(bool zeroNoAlarm)
{
    return where(zeroNoAlarm ? QStringLiteral("kcxx>=total and kcxx<>0") : QStringLiteral("kcxx>=total"));
}

ListSql UpperLimitAlarm(bool zeroNoAlarm)
{
    return where(zeroNoAlarm ? QStringLiteral("kcsx<total and kcsx<>0") : QStringLiteral("kcsx<total"));
}

bool BelowLowerLimit(double kcxx, double total)
{
    return kcxx >= total;
}

StockDeleteCheck CheckStockDelete(Db& db, int goodsid, double total)
{
    if (total != 0)
        return {};
    if (db.scalar(QStringLiteral("select 1 from t_store where goodsid=:a"), {{QStringLiteral(":a"), goodsid}}).isValid())
        return {StockDelete::Refused, QStringLiteral("请首先删除[库存分布]中同一商品记录")};
    return {StockDelete::Confirm, QStringLiteral("确定删除该条库存记录吗？\n\n删除成功后请查询刷新[库存查询]")};
}

bool DeleteStockRecord(Db& db, int goodsid)
{
    Transaction t(db);
    // Checked again under the write lock: a posting since the question may have moved it.
    const int n = db.exec(QStringLiteral("delete from t_stock where goodsid=:a and total=0 "
                                         "and not exists(select 1 from t_store where goodsid=:a)"),
                          {{QStringLiteral(":a"), goodsid}});
    t.commit();
    return n > 0;
}

}  // namespace syt::stock
