#include "core/stock/stockstatus.h"

#include "core/data/enginesql.h"
#include "core/masterdata/codetree.h"
#include "core/masterdata/goodslist.h"
#include "core/masterdata/listsql.h"
#include "core/util/numbers.h"
#include "core/util/search.h"

#include <sqlite3.h>

#include <memory>

namespace syt::stock {

namespace {

// Every statement gives (goodsid, total, amount) in goodsid order. The goods' side is read
// from ix_goods_stock (id and limits), never from the wide goods rows: a list over 100,000
// goods would otherwise read the whole goods table.

// The stock records of the goods that still exist, walking the goods in id order (the stock
// rows are then read in their own order: SQLite's cross join keeps the tables in the order
// written; a server plans the join itself).
QString allOf(const Db& db)
{
    return QStringLiteral("select s.goodsid, s.total, s.amount from t_goods_info g") + OrderedJoin(db)
           + QStringLiteral("t_stock s on s.goodsid=g.goodsid ");
}

// The stock records of a list of goods ids read from the goods themselves (so the goods
// exist), in id order.
QString ofGoods(const Db& db, const QString& ids)
{
    return QStringLiteral("select s.goodsid, s.total, s.amount from t_stock s where s.goodsid in ") + ids
           + KeyOrder(db, QStringLiteral("s.goodsid"));
}

// Sums a list's rows as they come, each as the list shows it (to the cent), so that the
// footer is the sum of the rows on screen: a column left null in every row sums to none.
struct Sums {
    ShownSum total{2}, amount{2};
    void end(StockStatusList& l) const
    {
        if (total.any())
            l.total = total.value();
        if (amount.any())
            l.amount = amount.value();
    }
};

// The same through the server's driver.
StockStatusList serverListOf(Db& db, const QString& sql, const Params& params)
{
    Query q(db, sql);
    q.bind(params).exec();
    StockStatusList l;
    Sums sums;
    while (q.next()) {
        l.ids << q.value(0).toInt();
        const QVariant t = q.value(1), a = q.value(2);
        if (!t.isNull())
            sums.total.add(t.toDouble());
        if (!a.isNull())
            sums.amount.add(a.toDouble());
    }
    sums.end(l);
    return l;
}

// Runs a statement of (goodsid, total, amount) into a list, through SQLite's own calls: at
// 100,000 rows the Qt layer's variant per value costs more than the statement itself.
StockStatusList listOf(Db& db, const QString& sql, const Params& params = {})
{
    if (db.engine() == Engine::Postgres)
        return serverListOf(db, sql, params);
    sqlite3* h = db.raw();
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(h, text.constData(), int(text.size()), &raw, nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        throw DbError(QString::fromUtf8(sqlite3_errmsg(h)) + u'\n' + sql, sqlite3_extended_errcode(h));
    }
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> st(raw, sqlite3_finalize);
    for (const auto& [name, value] : params) {
        const int i = sqlite3_bind_parameter_index(raw, name.toUtf8().constData());
        if (i == 0)
            throw DbError(QStringLiteral("参数 %1 不在语句中: %2").arg(name, sql), SQLITE_MISUSE);
        // As the Qt driver binds them: a null text is NULL.
        const QString text16 = value.toString();
        int rc;
        if (value.isNull() || (value.typeId() == QMetaType::QString && text16.isNull()))
            rc = sqlite3_bind_null(raw, i);
        else if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong)
            rc = sqlite3_bind_int64(raw, i, value.toLongLong());
        else if (value.typeId() == QMetaType::Double)
            rc = sqlite3_bind_double(raw, i, value.toDouble());
        else
            rc = sqlite3_bind_text16(raw, i, text16.utf16(), -1, SQLITE_TRANSIENT);
        if (rc != SQLITE_OK)
            throw DbError(QString::fromUtf8(sqlite3_errmsg(h)) + u'\n' + sql, sqlite3_extended_errcode(h));
    }
    StockStatusList l;
    Sums sums;
    int rc;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        l.ids << sqlite3_column_int(raw, 0);
        if (sqlite3_column_type(raw, 1) != SQLITE_NULL)
            sums.total.add(sqlite3_column_double(raw, 1));
        if (sqlite3_column_type(raw, 2) != SQLITE_NULL)
            sums.amount.add(sqlite3_column_double(raw, 2));
    }
    if (rc != SQLITE_DONE)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(h)) + u'\n' + sql, sqlite3_extended_errcode(h));
    sums.end(l);
    return l;
}

// The goods of a detail condition (on the view's columns).
StockStatusList where(Db& db, const QString& condition, const Params& params = {})
{
    return listOf(db, QStringLiteral("select goodsid, total, amount from t_stock_detail where ") + condition
                          + KeyOrder(db, QStringLiteral("goodsid")),
                  params);
}

// The goods whose limit breaks: a condition on g's limits (as the view gives them) and s.total.
StockStatusList alarm(Db& db, const QString& condition)
{
    return listOf(db, allOf(db) + QStringLiteral("where ") + condition + KeyOrder(db, QStringLiteral("g.goodsid")));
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
    return listOf(db, allOf(db) + KeyOrder(db, QStringLiteral("g.goodsid")));
}

StockStatusList StockStatusOfClass(Db& db, const QString& className)
{
    if (className == CodeRootName())
        return StockStatusAll(db);
    return listOf(db,
                  ofGoods(db, QStringLiteral("(select goodsid from t_goods_info where class in ")
                                         + CodeSubtreeSelect(CodeTable::GoodsClasses) + u')'),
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
    CheckSearchText(t);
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
    const GoodsFilter f = GoodsLikeFilter(db, column, t, QStringLiteral(":ids"));
    return listOf(db, ofGoods(db, f.in), f.params);
}

StockStatusList LowerLimitAlarm(Db& db, bool zeroNoAlarm)
{
    const QString kcxx = QStringLiteral("coalesce(g.kcxx,0)");
    return alarm(db, zeroNoAlarm ? kcxx + QStringLiteral(">=s.total and ") + kcxx + QStringLiteral("<>0")
                                 : kcxx + QStringLiteral(">=s.total"));
}

StockStatusList UpperLimitAlarm(Db& db, bool zeroNoAlarm)
{
    const QString kcsx = QStringLiteral("coalesce(g.kcsx,0)");
    return alarm(db, zeroNoAlarm ? kcsx + QStringLiteral("<s.total and ") + kcsx + QStringLiteral("<>0")
                                 : kcsx + QStringLiteral("<s.total"));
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
    return RowsByIds(db, QStringLiteral("t_stock_detail"), StockStatusFields(), ids);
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
