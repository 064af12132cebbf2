// The line editor's modes: what each shows and writes back, the conversions it refuses,
// and the till's discount and price computed against the strategy price.
#include "core/documents/lineedit.h"
#include "posting_fixture.h"

using namespace syt;
using namespace syt::documents;
using namespace syt::posting;
using namespace syt::test;

class LineEditorTest : public PostingTest {
protected:
    // Adds a line of goodsA, 5 at 10, in 一号仓, and returns its id. The other tests compare their
    // saves against these starting figures.
    qint64 row(WorkTable table)
    {
        NewWorkLine l;
        l.goodsid = goodsA;
        l.quantity = 5;
        l.price = 10;
        l.store = QStringLiteral("一号仓");
        return AddWorkLine(db(), table, l);
    }
    // Returns every column of the row with this ID as a name-to-value map, or an empty map if
    // there is no such row. Comparing two of these maps shows whether a refused save changed
    // anything.
    QVariantMap read(WorkTable table, qint64 id)
    {
        Query q(db(), QStringLiteral("select * from %1 where ID=:id").arg(WorkTableName(table)));
        q.bind(QStringLiteral(":id"), id).exec();
        QVariantMap m;
        if (q.next())
            for (const QString& f : q.fieldNames())
                m.insert(f, q.value(f));
        return m;
    }
    // Every box is filled. The company has spaces on both sides so the tests can check it is saved
    // trimmed as 仿古砖. The price has six decimals so the amount 3 × 12.345678 = 37.037034 shows it
    // is saved unrounded. The remark is a whole number so the till mode can take it as its
    // discount.
    LineEditInput input() const
    {
        LineEditInput in;
        in.company = QStringLiteral(" 仿古砖 ");
        in.cc = QStringLiteral("600x600");
        in.unit = QStringLiteral("片");
        in.spec = QStringLiteral("江门");
        in.jj = QStringLiteral("B2");
        in.color = QStringLiteral("一等品");
        in.store = QStringLiteral("二号仓");
        in.price = QStringLiteral("12.345678");
        in.quantity = QStringLiteral("3");
        in.remark = QStringLiteral("80");
        return in;
    }
};

// Each mode edits the line of its own work table and writes its own set of the line's
// values: a line of 5 at 10 in 一号仓 becomes 3 at 12.345678; 二号仓 where the store is
// written, the remark "80" where it is (the discount at the till).
TEST_F(LineEditorTest, EachModeWritesItsValues)
{
    // For each mode this gives its table and which values it writes: priced means price and
    // amount, store means the store, and remark means bz. Company and quantity are written by
    // every mode.
    const struct {
        int mode;
        const char* table;
        bool priced, store, remark;
    } cases[] = {
        {1, "t_buy_rk", true, true, true},      {2, "t_buy_th", true, true, true},
        {3, "t_sale_ck", true, true, true},     {4, "t_sale_th", true, true, true},
        {5, "t_check_rk", false, false, true},  {6, "t_check_ck", false, false, true},
        {7, "t_sale", true, false, false},      {8, "t_sale_ls_th", true, false, false},
        {9, "t_store_yd", false, true, true},   {10, "t_buy_dd", true, false, false},
        {11, "t_yd_rk", true, true, false},     {12, "t_sale_dd", true, false, false},
        {13, "t_yd_ck", true, true, false},     {14, "t_buy_tj", true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        const QString table = QString::fromLatin1(c.table);
        // The line as its screen adds it, written straight into the table.
        QStringList cols{QStringLiteral("goodsid"), QStringLiteral("company"), QStringLiteral("total")};
        QStringList values{QString::number(goodsA), QStringLiteral("'抛光砖'"), QStringLiteral("5")};
        // Only columns the table actually has are inserted, because the work tables differ: a
        // table without price, amount, store or bz gets just goodsid, company and total.
        for (const auto& [col, value] : {std::pair{"price", "10"}, {"amount", "50"}, {"store", "'一号仓'"}, {"bz", "''"}})
            if (db().hasColumn(table, QString::fromLatin1(col))) {
                cols << QString::fromLatin1(col);
                values << QString::fromUtf8(value);
            }
        db().exec(QStringLiteral("insert into %1(%2) values(%3)").arg(table, cols.join(u','), values.join(u',')));
        // The row just inserted is taken as the one with the table's highest ID.
        const qint64 id = db().scalar(QStringLiteral("select max(ID) from %1").arg(table)).toLongLong();

        EXPECT_TRUE(SaveLineEdit(db(), LineEditorMode(c.mode), id, input()));
        Query q(db(), QStringLiteral("select * from %1 where ID=:id").arg(table));
        q.bind(QStringLiteral(":id"), id).exec();
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.str(QStringLiteral("company")), QStringLiteral("仿古砖"));
        EXPECT_DOUBLE_EQ(q.dbl(QStringLiteral("total")), 3);
        // Priced modes write price 12.345678 and amount 3 × 12.345678 = 37.037034. Unpriced modes
        // keep the inserted 10 wherever the table has a price column.
        if (c.priced) {
            EXPECT_DOUBLE_EQ(q.dbl(QStringLiteral("price")), 12.345678);
            EXPECT_DOUBLE_EQ(q.dbl(QStringLiteral("amount")), 37.037034);
        } else if (q.hasField(QStringLiteral("price"))) {
            EXPECT_DOUBLE_EQ(q.dbl(QStringLiteral("price")), 10);
        }
        // A table with no store column must belong to a mode that does not write one. Where the
        // column exists, modes that don't write it leave 一号仓.
        if (q.hasField(QStringLiteral("store"))) {
            EXPECT_EQ(q.str(QStringLiteral("store")), c.store ? QStringLiteral("二号仓") : QStringLiteral("一号仓"));
        } else {
            EXPECT_FALSE(c.store);
        }
        if (q.hasField(QStringLiteral("bz"))) {
            // Modes that write the remark put "80" in bz; the others keep the inserted '' and read
            // back empty.
            EXPECT_EQ(q.str(QStringLiteral("bz")), c.remark ? QStringLiteral("80") : QString());
        }
        // At the till (t_sale) the remark is not stored in bz but read as the whole-number
        // discount, dpzk 80.
        if (c.mode == 7) {
            EXPECT_EQ(q.toInt(QStringLiteral("dpzk")), 80);
        }
    }
    // A mode the editor does not know writes nothing.
    EXPECT_FALSE(SaveLineEdit(db(), LineEditorMode(15), 1, input()));
}

// Each bad box throws Error, and the last comparison shows the BuyRk row is the same after all of
// them.
TEST_F(LineEditorTest, NotANumberWritesNothing)
{
    const qint64 id = row(WorkTable::BuyRk);
    const QVariantMap before = read(WorkTable::BuyRk, id);
    // An empty quantity is refused as well, not read as 0; so is a number followed by a unit, like
    // "2件".
    for (const auto& [price, quantity] : {std::pair{"abc", "3"}, {"9", ""}, {"9", "2件"}}) {
        LineEditInput in = input();
        in.price = QString::fromUtf8(price);
        in.quantity = QString::fromUtf8(quantity);
        EXPECT_THROW(SaveLineEdit(db(), LineEditorMode::BuyRk, id, in), Error) << price << "/" << quantity;
    }
    const qint64 cart = row(WorkTable::Sale);
    LineEditInput discount = input();
    // The till discount must be a whole number, so "8.5" is refused even though it is numeric.
    discount.remark = QStringLiteral("8.5");
    EXPECT_THROW(SaveLineEdit(db(), LineEditorMode::Sale, cart, discount), Error);
    EXPECT_EQ(read(WorkTable::BuyRk, id), before);
}

// What the dialog shows: the goods record, the line's own figures; at the till a converted
// line per piece.
TEST_F(LineEditorTest, ShowsGoodsAndLine)
{
    // hssl=4 pieces per unit. At the till a converted line divides the goods figures by it: cksj
    // 80/4 = 20 and jjtc 2/4 = 0.5.
    db().exec(QStringLiteral("update t_goods_info set hsdw='片', hssl=4, cksj=80, jjtc=2, bz='易碎', jpgbs='5' where goodsid=:g"),
              {{QStringLiteral(":g"), goodsA}});
    // Retail 100 and member 90. Per piece at the till these become 100/4 = 25 and 90/4 = 22.5.
    db().exec(QStringLiteral("insert into t_goods_price(goodsid,jgclid,jgcl,price) values(:g,1,'零售价',100),(:g,2,'会员价',90)"),
              {{QStringLiteral(":g"), goodsA}});
    const qint64 id = row(WorkTable::SaleCk);
    std::optional<LineEditView> v = LoadLineEdit(db(), LineEditorMode::SaleCk, id);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->company, QStringLiteral("抛光砖"));
    EXPECT_EQ(v->remark, QStringLiteral("易碎"));
    EXPECT_EQ(v->store, QStringLiteral("一号仓"));
    // Outside the till the line's own price of 10 is shown, and the goods figures are shown whole.
    EXPECT_DOUBLE_EQ(v->price, 10);
    EXPECT_DOUBLE_EQ(v->retailPrice, 100);
    EXPECT_DOUBLE_EQ(v->memberPrice, 90);
    EXPECT_TRUE(v->photo.isEmpty());  // jpgbs neither "0" nor "1"

    const qint64 cart = row(WorkTable::Sale);
    // hs=1 makes the till line converted, so the unit shows as the goods' hsdw 片. dpzk 95 is shown
    // as stored.
    db().exec(QStringLiteral("update t_sale set hs=1, dpzk=95 where ID=:id"), {{QStringLiteral(":id"), cart}});
    v = LoadLineEdit(db(), LineEditorMode::Sale, cart);
    ASSERT_TRUE(v);
    EXPECT_TRUE(v->converted);
    EXPECT_EQ(v->unit, QStringLiteral("片"));
    EXPECT_DOUBLE_EQ(v->retailPrice, 25);
    EXPECT_DOUBLE_EQ(v->memberPrice, 22.5);
    EXPECT_DOUBLE_EQ(v->cksj, 20);
    EXPECT_DOUBLE_EQ(v->jjtc, 0.5);
    EXPECT_DOUBLE_EQ(v->ckjj, 0);
    EXPECT_EQ(v->dpzk, 95);

    // Modes without a store show none; a row whose goods is gone shows nothing.
    EXPECT_EQ(LoadLineEdit(db(), LineEditorMode::SaleLsTh, row(WorkTable::SaleLsTh))->store, QString());
    db().exec(QStringLiteral("delete from t_goods_info where goodsid=:g"), {{QStringLiteral(":g"), goodsA}});
    // With its goods deleted, the row loads as an empty optional. An unknown mode gives the same.
    EXPECT_FALSE(LoadLineEdit(db(), LineEditorMode::SaleCk, id));
    EXPECT_FALSE(LoadLineEdit(db(), LineEditorMode(15), id));
}

// The till's discount and price. A strategy price of 50: discount 80 gives 40.00, price 45
// gives 90, price 33 gives 66; converted with 4 pieces and a strategy price of 100: discount
// 80 gives 20.00 a piece, price 30 a piece gives 120.
TEST(LineEditorDiscount, PriceAndDiscountAgainstTheStrategyPrice)
{
    // Each case gives the strategy price (or none), the typed discount, the conversion, the
    // expected price text and the discount text after the call. An empty discount comes back as
    // "100" with the full price: 50.00, or 100/4 = 25.00 a piece. A strategy price of 0 gives
    // 0.00. No strategy price gives no price at all.
    const struct {
        std::optional<double> sp;
        const char* discount;
        bool converted;
        double hssl;
        std::optional<QString> price;
        const char* discountAfter;
    } fromDiscount[] = {
        {50, "80", false, 0, QStringLiteral("40.00"), "80"},
        {100, "80", true, 4, QStringLiteral("20.00"), "80"},
        {50, "", false, 0, QStringLiteral("50.00"), "100"},
        {100, "", true, 4, QStringLiteral("25.00"), "100"},
        {0, "80", false, 0, QStringLiteral("0.00"), "80"},
        {std::nullopt, "80", false, 0, std::nullopt, "80"},
    };
    for (const auto& c : fromDiscount) {
        QString d = QString::fromUtf8(c.discount);
        // d is checked after the call because the function can rewrite it, as with an empty
        // discount becoming "100".
        EXPECT_EQ(PriceFromDiscount(c.sp, d, c.converted, c.hssl), c.price) << c.discount;
        EXPECT_EQ(d, QString::fromUtf8(c.discountAfter));
    }
    // The discount is price ÷ strategy price × 100: 45/50 → 90 and 33/50 → 66. Converted, the
    // piece price is first multiplied by hssl: 30 × 4 = 120 against 100 → 120. A strategy price of
    // 0 or none gives 100. An empty price gives discount "0" and the price box rewritten to "0".
    const struct {
        std::optional<double> sp;
        const char* price;
        bool converted;
        double hssl;
        const char* discount;
        const char* priceAfter;
    } fromPrice[] = {
        {50, "45", false, 0, "90", "45"},   {50, "33", false, 0, "66", "33"}, {100, "30", true, 4, "120", "30"},
        {0, "45", false, 0, "100", "45"},   {std::nullopt, "45", false, 0, "100", "45"},
        {50, "", false, 0, "0", "0"},
    };
    for (const auto& c : fromPrice) {
        QString p = QString::fromUtf8(c.price);
        EXPECT_EQ(DiscountFromPrice(c.sp, p, c.converted, c.hssl), QString::fromUtf8(c.discount)) << c.price;
        EXPECT_EQ(p, QString::fromUtf8(c.priceAfter));
    }
}
