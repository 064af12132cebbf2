#include "core/stock/stockstatus.h"

#include "core/masterdata/codetree.h"
#include "core/masterdata/goodslist.h"

#include <QHash>

namespace syt::stock {

namespace {

// The rows of a list as t_stock gives them: the goods that still exist.
const QString kListOf = QStringLiteral(
    "select s.goodsid, s.total, s.amount from t_stock s "
    "where s.goodsid in (select goodsid from t_goods_info) ");

// Runs a statement of (goodsid, total, amount) in goodsid order into a list.
StockStatusList listOf(Db& db, const QString& sql, const Params& params = {})
{
    Query q(db, sql);
    q.bind(params).exec();
    StockStatusList l;
    double total = 0, amount = 0;
    bool anyTotal = false, anyAmount = false;
    while (q.next()) {
        l.ids << q.value(0).toInt();
        if (!q.value(1).isNull()) {
            total += q.value(1).toDouble();
            anyTotal = true;
        }
        if (!q.value(2).isNull()) {
            amount += q.value(2).toDouble();
            anyAmount = true;
        }
    }
    if (anyTotal)
        l.total = total;
    if (anyAmount)
        l.amount = amount;
    return l;
}

// The goods of a detail condition (on the view's columns).
StockStatusList where(Db& db, const QString& condition, const Params& params = {})
{
    return listOf(db, QStringLiteral("select goodsid, total, amount from t_stock_detail where ") + condition +
                          QStringLiteral(" order by goodsid"),
                  params);
}

// A JSON array of ids, bound as one value.
QString idArray(const QVector<int>& ids)
{
    QString a = QStringLiteral("[");
    for (int i = 0; i < ids.size(); ++i) {
        if (i)
            a += u',';
        a += QString::number(ids[i]);
    }
    return a + u']';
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

StockStatusList StockStatusAll(Db& db)
{
    return listOf(db, kListOf + QStringLiteral("order by s.goodsid"));
}

StockStatusList StockStatusOfClass(Db& db, const QString& className)
{
    if (className == CodeRootName())
        return StockStatusAll(db);
    return where(db, QStringLiteral("class in ") + CodeSubtreeSelect(CodeTable::GoodsClasses),
                 {{QStringLiteral(":node"), className}});
}

QStringList StockStatusSearchItems()
{
    return {QStringLiteral("按[拼音码]"), QStringLiteral("按[代号]"), QStringLiteral("按[品牌品名]"),
            QStringLiteral("按[条码]"), QStringLiteral("按[自编码]")};
}

StockStatusList StockStatusSearchList(Db& db, StockStatusSearch field, bool fuzzy, const QString& text)
{
    const QString t = text.trimmed();
    if (field == StockStatusSearch::Code) {
        if (t.isEmpty())
            return fuzzy ? StockStatusAll(db) : StockStatusList{};
        bool ok = false;
        const qlonglong id = t.toLongLong(&ok);
        // A text that is no number names no goods.
        return ok ? where(db, QStringLiteral("goodsid=:a"), {{QStringLiteral(":a"), id}}) : StockStatusList{};
    }
    const QString column = QString::fromLatin1(columnOf(field));
    if (!fuzzy)
        return where(db, column + QStringLiteral("=:a"), {{QStringLiteral(":a"), t}});
    // The goods list's index finds the goods as LIKE would, without scanning them all.
    return listOf(db,
                  kListOf + QStringLiteral("and s.goodsid in (select value from json_each(:ids)) order by s.goodsid"),
                  {{QStringLiteral(":ids"), idArray(GoodsLike(db, column, t))}});
}

StockStatusList LowerLimitAlarm(Db& db, bool zeroNoAlarm)
{
    return where(db, zeroNoAlarm ? QStringLiteral("kcxx>=total and kcxx<>0") : QStringLiteral("kcxx>=total"));
}

StockStatusList UpperLimitAlarm(Db& db, bool zeroNoAlarm)
{
    return where(db, zeroNoAlarm ? QStringLiteral("kcsx<total and kcsx<>0") : QStringLiteral("kcsx<total"));
}

const QStringList& StockStatusFields()
{
    static const QStringList fields = {
        QStringLiteral("goodsid"), QStringLiteral("class"), QStringLiteral("company"), QStringLiteral("cc"),
        QStringLiteral("unit"),    QStringLiteral("spec"),  QStringLiteral("jj"),      QStringLiteral("color"),
        QStringLiteral("total"),   QStringLiteral("price"), QStringLiteral("amount"),  QStringLiteral("bz"),
        QStringLiteral("kcsx"),    QStringLiteral("kcxx"),  QStringLiteral("pym"),     QStringLiteral("tm"),
        QStringLiteral("zbtm")};
    return fields;
}

QVector<QVector<QVariant>> StockStatusRows(Db& db, const QVector<int>& ids)
{
    const QStringList& fields = StockStatusFields();
    Query q(db, QStringLiteral("select %1 from t_stock_detail where goodsid in (select value from json_each(:ids))")
                    .arg(fields.join(QStringLiteral(", "))));
    q.bind(QStringLiteral(":ids"), idArray(ids)).exec();
    QHash<int, QVector<QVariant>> found;
    while (q.next()) {
        QVector<QVariant> r(fields.size());
        for (int i = 0; i < fields.size(); ++i)
            r[i] = q.value(i);
        found.insert(r[0].toInt(), std::move(r));
    }
    QVector<QVector<QVariant>> rows;
    rows.reserve(ids.size());
    for (const int id : ids) {
        QVector<QVariant> r = found.value(id);
        if (r.isEmpty()) {
            r.resize(fields.size());
            r[0] = id;
        }
        rows << std::move(r);
    }
    return rows;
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
