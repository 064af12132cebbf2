/*
 * Supplies TillTest, the base fixture the till tests derive from, and TillRow with Rows for
 * reading query results as maps keyed by field name. SetUp runs the shop base first, then installs
 * a clock hook that returns the member now, logs in user 1, and adds the two warehouses, the
 * partner, two employees and a third price strategy. TearDown drops the hook before the base tears
 * down. The helpers goods, price, stock, level and member seed data, while add and settle drive
 * the pos cart and retail-sale calls. Because stock posts on now.date() and the hook reads now,
 * reassigning now moves both the posting date and the clock.
 */
#pragma once
// A shop for the till's tests: two warehouses, goods with retail and member prices brought
// into stock by purchase receipts (so the books check sees where every stock row came
// from), member levels and cards, the operator logged in and the posting clock fixed.

#include "core/documents/purchase_receipt.h"
#include "core/pos/cart.h"
#include "core/pos/retail_sale.h"
#include "core/posting/posting.h"
#include "core/posting/worktable.h"
#include "core/util/clock.h"
#include "core/util/numbers.h"
#include "core/util/scopedhook.h"
#include "support/books.h"
#include "support/fixtures.h"
#include "support/trading.h"

#include <QVariantMap>

namespace syt::test {

// One result row as a map from field name to value. Each getter converts through QVariant, so a
// missing field reads as 0, an empty string or null instead of failing.
struct TillRow {
    QVariantMap v;
    double d(const char* k) const { return v.value(QLatin1String(k)).toDouble(); }
    QString s(const char* k) const { return v.value(QLatin1String(k)).toString(); }
    qint64 i(const char* k) const { return v.value(QLatin1String(k)).toLongLong(); }
    bool isNull(const char* k) const { return v.value(QLatin1String(k)).isNull(); }
};

// Binds p, runs sql and copies each row's fields by name. An empty result gives an empty vector,
// so callers that use value(0) get a default TillRow.
inline QVector<TillRow> Rows(Db& db, const QString& sql, const Params& p = {})
{
    Query q(db, sql);
    q.bind(p).exec();
    QVector<TillRow> out;
    while (q.next()) {
        TillRow r;
        for (const QString& f : q.fieldNames())
            r.v.insert(f, q.value(f));
        out << r;
    }
    return out;
}

class TillTest : public ShopTest {
protected:
    void SetUp() override
    {
        ShopTest::SetUp();
        // The lambda captures this and reads now on every call, so a test can move the clock by
        // assigning now, with no new hook.
        clock = std::make_unique<ScopedHook<ClockHook>>(&SetClock, [this] { return now; });
        LogInAs(1);
        AddWarehouse(db(), QStringLiteral("一号仓"));
        AddWarehouse(db(), QStringLiteral("二号仓"));
        AddPartner(db(), QStringLiteral("华南陶瓷厂"));
        AddEmployee(db(), QStringLiteral("张三"));
        cashier = AddEmployee(db(), QStringLiteral("李丽"));
        // Inserts strategy 3 by id and name, so price() can find 批发价 by its name like the others.
        db().exec(QStringLiteral("insert into t_price_cl(jgclid, jgcl) values(3, '批发价')"));
    }
    void TearDown() override
    {
        // The hook is reset first because its lambda captures this; it must be gone before the
        // base fixture tears down.
        clock.reset();
        ShopTest::TearDown();
    }

    // A goods with its prices (a price of -1 leaves the strategy without a row).
    int goods(const QString& company, double retail, double member = -1, const QString& tm = QString(), double hssl = 0,
              const QString& hsdw = QString())
    {
        GoodsSpec g;
        g.company = company;
        g.tm = tm;
        const int id = AddGoods(db(), g);
        // hssl and hsdw are always written. A goods given no box size gets hssl 0 and an empty
        // unit, while the day test's 仿古砖 gets 4 and 片.
        db().exec(QStringLiteral("update t_goods_info set hssl=:h, hsdw=:u where goodsid=:g"),
                  {{QStringLiteral(":h"), hssl}, {QStringLiteral(":u"), hsdw}, {QStringLiteral(":g"), id}});
        // A negative price skips that strategy's row. Because member defaults to -1, only the 零售价
        // row is added unless a member price is passed.
        if (retail >= 0)
            price(id, QStringLiteral("零售价"), retail);
        if (member >= 0)
            price(id, QStringLiteral("会员价"), member);
        return id;
    }
    void price(int goodsid, const QString& strategy, double p)
    {
        // Takes jgclid and jgcl from t_price_cl by strategy name. An unknown name matches no row,
        // so nothing is inserted and no error is raised.
        db().exec(QStringLiteral("insert into t_goods_price(goodsid, jgclid, jgcl, price) "
                                 "select :g, jgclid, jgcl, :p from t_price_cl where jgcl=:s"),
                  {{QStringLiteral(":g"), goodsid}, {QStringLiteral(":s"), strategy}, {QStringLiteral(":p"), p}});
    }
    // Brings quantity into the warehouse at cost through a purchase receipt.
    void stock(int goodsid, const QString& store, double quantity, double cost)
    {
        posting::NewWorkLine l;
        l.goodsid = goodsid;
        l.store = store;
        l.quantity = quantity;
        l.price = cost;
        // The line is queued in the BuyRk work table before the receipt is posted, and the receipt
        // takes its date from now.
        posting::AddWorkLine(db(), posting::WorkTable::BuyRk, l);
        posting::DocumentEntry e;
        e.partner = QStringLiteral("华南陶瓷厂");
        e.handler = QStringLiteral("张三");
        e.warehouse = store;
        e.date = now.date();
        documents::PostPurchaseReceipt(db(), e);
    }
    void level(const QString& name, double discount, bool enabled)
    {
        db().exec(QStringLiteral("insert into t_member_dj(hydj, djzk, zkqy) values(:n, :d, :e)"),
                  {{QStringLiteral(":n"), name}, {QStringLiteral(":d"), discount}, {QStringLiteral(":e"), enabled}});
    }
    int member(const QString& card, const QString& name, const QString& level, double points = 0, double wallet = 0)
    {
        // The new id is the largest memberid plus one, or 1 on an empty table, so members added in
        // order get 1, 2 and so on.
        const int id = db().scalar(QStringLiteral("select coalesce(max(memberid),0)+1 from t_member")).toInt();
        db().exec(QStringLiteral("insert into t_member(memberid, card, member, hydj, jf, dzqb) values(:id, :c, :m, :l, :j, :w)"),
                  {{QStringLiteral(":id"), id},
                   {QStringLiteral(":c"), card},
                   {QStringLiteral(":m"), name},
                   {QStringLiteral(":l"), level},
                   {QStringLiteral(":j"), points},
                   {QStringLiteral(":w"), wallet}});
        return id;
    }
    // The text is appended after set without quoting, so callers pass whole assignments, such as
    // ZHERANG=1, TIAOMAQIANG=1.
    void settings(const QString& assignments) { db().exec(QStringLiteral("update t_jbsz set ") + assignments); }

    // A cart line as the picker and 加入零售单 add it.
    qint64 add(int goodsid, const QString& store, double quantity, double price, bool converted = false)
    {
        // Price and quantity go in as FloatToStr text. A failed add is only reported here, and the
        // line id is still returned from the result.
        const pos::AddLineResult r =
            pos::AddPickedLine(db(), goodsid, store, FloatToStr(price), FloatToStr(quantity), converted);
        EXPECT_EQ(r.status, pos::AddLineResult::Added) << r.message.toStdString();
        return r.line.id;
    }

    // Settles the cart in cash: discount d, the due paid in cash unless given.
    pos::PostedRetailSale settle(const QString& card = QString(), double discount = 100, double storedValue = 0,
                                 double bankCard = 0, std::optional<double> cash = std::nullopt, double writeOff = 0,
                                 const QString& salesperson = QString())
    {
        pos::RetailSaleEntry e;
        e.card = card;
        e.salesperson = salesperson;
        e.businessDate = now.date();
        e.remark = QStringLiteral("门店零售");
        pos::Tender& t = e.tender;
        // The cart amount is taken to whole cents and back, so a total of 43.8 reaches the tender
        // as 4380 cents, then 43.80.
        t.total = Cents(pos::ReadCartTotals(db()).amount) / 100.0;  // as the footer shows it
        t.discount = discount;
        t.due = pos::AmountDue(t.total, discount);
        t.writeOff = writeOff;
        t.storedValue = storedValue;
        t.bankCard = bankCard;
        // Unless cash is given, it covers what the other tenders leave. For example, a due of 91.2
        // with 20 by bank card and no write-off or wallet gives 71.2.
        t.cash = cash ? *cash : Round2(t.due - writeOff - storedValue - bankCard);
        // The change is parsed back from ChangeText's text, so it carries the same rounding as
        // that text.
        t.change = StrToFloat(pos::ChangeText(t.cash, bankCard, storedValue, writeOff, t.due));
        // An empty optional means the tender passed. If it fails, the sale is still posted, and
        // the failure shows only as this expectation.
        EXPECT_FALSE(pos::CheckTender(db(), t, card).has_value());
        return pos::PostRetailSale(db(), e);
    }

    double value(const QString& sql, const Params& p = {}) { return db().scalar(sql, p).toDouble(); }
    int count(const QString& sql, const Params& p = {}) { return db().scalar(sql, p).toInt(); }

    // The fixed start time for both the clock hook and the posting dates; tests may reassign it.
    QDateTime now{QDate(2025, 3, 2), QTime(10, 15, 30)};
    std::unique_ptr<ScopedHook<ClockHook>> clock;
    int cashier = 0;
};

}  // namespace syt::test
