#pragma once
// A shop with two warehouses, two goods, a supplier, a handler and a bank account, the
// operator logged in and the posting clock fixed.

#include "core/posting/posting.h"
#include "core/posting/worktable.h"
#include "core/shell/session.h"
#include "core/util/clock.h"
#include "core/util/scopedhook.h"
#include "support/books.h"
#include "support/fixtures.h"
#include "support/trading.h"

#include <map>

namespace syt::test {

// A row read back for assertions, by column name, whatever its letter case (SQL's names
// ignore it; a server gives them in lower case).
struct Row {
    QVariantMap v;
    QVariant at(const char* k) const { return v.value(QString::fromLatin1(k).toLower()); }
    double d(const char* k) const { return at(k).toDouble(); }
    QString s(const char* k) const { return at(k).toString(); }
    qint64 i(const char* k) const { return at(k).toLongLong(); }
    bool isNull(const char* k) const { return at(k).isNull(); }
};

inline QVector<Row> rows(Db& db, const QString& sql, const Params& p = {})
{
    Query q(db, sql);
    q.bind(p).exec();
    QVector<Row> out;
    while (q.next()) {
        Row r;
        for (const QString& f : q.fieldNames())
            r.v.insert(f.toLower(), q.value(f));
        out << r;
    }
    return out;
}

inline Row one(Db& db, const QString& sql, const Params& p = {})
{
    const QVector<Row> r = rows(db, sql, p);
    EXPECT_EQ(r.size(), 1) << sql.toStdString();
    return r.value(0);
}

// Every row of every table, to show that a refused call wrote nothing; the rows of
// each in sorted order, as a server need not give them back in the order they were written.
// The key counters (SQLite's sqlite_sequence, a server's sequences) are not tables and stay
// out: work lines a test adds and removes move them.
//
// One statement reads them all (a union of each table's rows as text), made once per program
// for its list of tables: a statement per table cost a server round trip each, and the tests
// that compare before and after hundreds of times spent minutes of the server pass on them.
inline QString EveryRow(Db& db)
{
    static std::map<QString, QString> statements;  // by engine and list of tables
    const QStringList tables = db.tableNames();
    const QString key = QString::number(int(db.engine())) + u':' + tables.join(u',');
    auto it = statements.find(key);
    if (it == statements.end()) {
        QStringList selects;
        for (const QString& t : tables) {
            QStringList cells;
            for (const QString& c : db.columnNames(t))
                cells << QStringLiteral("coalesce(cast(\"%1\" as text), '-')").arg(c);
            selects << QStringLiteral("select '%1' as t, %2 as r from \"%1\"")
                           .arg(t, cells.isEmpty() ? QStringLiteral("''") : cells.join(QStringLiteral(" || ',' || ")));
        }
        it = statements.emplace(key, selects.join(QStringLiteral(" union all "))).first;
    }
    std::map<QString, QStringList> rows;
    Query q(db, it->second);
    q.exec();
    while (q.next())
        rows[q.value(0).toString()] << q.value(1).toString();
    QStringList out;
    for (const QString& t : tables) {
        QStringList& r = rows[t];
        r.sort();
        out << t + u':' + r.join(u';');
    }
    return out.join(u'\n');
}

// The fixture's two warehouses.
inline const QString kStoreOne = QStringLiteral("一号仓");
inline const QString kStoreTwo = QStringLiteral("二号仓");

class PostingTest : public ShopTest {
protected:
    void SetUp() override
    {
        ShopTest::SetUp();
        clock = std::make_unique<ScopedHook<ClockHook>>(&SetClock, [this] { return now; });
        AddWarehouse(db(), kStoreOne);
        AddWarehouse(db(), kStoreTwo);
        GoodsSpec a;
        a.company = QStringLiteral("抛光砖");
        a.bz = QStringLiteral("易碎");
        goodsA = AddGoods(db(), a);
        GoodsSpec b;
        b.company = QStringLiteral("釉面砖");
        b.unit = QStringLiteral("片");
        goodsB = AddGoods(db(), b);
        supplier = AddPartner(db(), QStringLiteral("华南陶瓷厂"));
        handler = AddEmployee(db(), QStringLiteral("张三"));
        AddAccount(db(), QStringLiteral("工商银行"), 5000);
        Session::current().userid = 1;
        Session::current().name = QStringLiteral("系统管理员");
    }
    void TearDown() override
    {
        clock.reset();
        ShopTest::TearDown();
    }

    void line(posting::WorkTable table, int goodsid, double qty, double price, const QString& store = QString())
    {
        posting::NewWorkLine l;
        l.goodsid = goodsid;
        l.quantity = qty;
        l.price = price;
        l.store = store;
        ASSERT_GT(posting::AddWorkLine(db(), table, l), 0);
    }

    posting::DocumentEntry entry(const QString& settled = QStringLiteral("0"), const QString& discount = QStringLiteral("0"),
                                   const QString& account = QString(), const QString& warehouse = kStoreOne)
    {
        posting::DocumentEntry e;
        e.partner = QStringLiteral("华南陶瓷厂");
        e.handler = QStringLiteral("张三");
        e.warehouse = warehouse;
        e.date = QDate(2025, 3, 1);
        e.remark = QStringLiteral("  首批到货 ");
        e.settled = settled;
        e.discount = discount;
        e.account = account;
        return e;
    }

    int count(const QString& sql) { return db().scalar(sql).toInt(); }
    double value(const QString& sql, const Params& p = {}) { return db().scalar(sql, p).toDouble(); }

    QDateTime now{QDate(2025, 3, 2), QTime(9, 30, 15)};
    std::unique_ptr<ScopedHook<ClockHook>> clock;
    int goodsA = 0;
    int goodsB = 0;
    qint64 supplier = 0;
    int handler = 0;
};

}  // namespace syt::test
