// The line editor's modes: what each shows and writes back, the conversions it refuses,
// and the till's discount and price computed against the strategy price.
#include "core/documents/lineedit.h"
#include "posting_fixture.h"

using namespace syt;
using namespace syt::documents;
using namespace syt::test;

class LineEditorTest : public PostingTest {
protected:
    qint64 row(WorkTable table)
    {
        NewWorkLine l;
        l.goodsid = goodsA;
        l.quantity = 5;
        l.price = 10;
        l.store = QStringLiteral("一号仓");
        return AddWorkLine(db(), table, l);
    }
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

// Each mode writes its own set of the line's values.
TEST_F(LineEditorTest, EachModeWritesItsValues)
{
    for (int m = 1; m <= 14; ++m) {
        SCOPED_TRACE(m);
        const LineEditorMode mode = LineEditorMode(m);
        const LineEditorRules rules = RulesOf(mode);
        const WorkTable table = rules.table;
        const qint64 id = row(table);
        EXPECT_TRUE(SaveLineEdit(db(), mode, id, input()));
        const QVariantMap after = read(table, id);
        EXPECT_EQ(after.value(QStringLiteral("company")).toString(), QStringLiteral("仿古砖"));
        EXPECT_EQ(after.value(QStringLiteral("unit")).toString(), QStringLiteral("片"));
        EXPECT_DOUBLE_EQ(after.value(QStringLiteral("total")).toDouble(), 3);
        const bool priced = !(m == 5 || m == 6 || m == 9);
        if (priced) {
            EXPECT_DOUBLE_EQ(after.value(QStringLiteral("price")).toDouble(), 12.345678);
            EXPECT_DOUBLE_EQ(after.value(QStringLiteral("amount")).toDouble(), 37.037034);
        }
        const bool store = (m <= 4) || m == 9 || m == 11 || m == 13;
        EXPECT_EQ(after.value(QStringLiteral("store")).toString(), store ? QStringLiteral("二号仓") : QStringLiteral("一号仓"));
        const bool remark = m <= 6 || m == 9;
        EXPECT_EQ(after.value(QStringLiteral("bz")).toString(), remark ? QStringLiteral("80") : QString());
        if (m == 7) {
            EXPECT_EQ(after.value(QStringLiteral("dpzk")).toInt(), 80);
        }
    }
}

TEST_F(LineEditorTest, NotANumberWritesNothing)
{
    const qint64 id = row(WorkTable::BuyRk);
    const QVariantMap before = read(WorkTable::BuyRk, id);
    for (const auto& [price, quantity] : {std::pair{"abc", "3"}, {"9", ""}, {"9", "2件"}}) {
        LineEditInput in = input();
        in.price = QString::fromUtf8(price);
        in.quantity = QString::fromUtf8(quantity);
        EXPECT_THROW(SaveLineEdit(db(), LineEditorMode::BuyRk, id, in), Error) << price << "/" << quantity;
    }
    const qint64 cart = row(WorkTable::Sale);
    LineEditInput discount = input();
    discount.remark = QStringLiteral("8.5");
    EXPECT_THROW(SaveLineEdit(db(), LineEditorMode::Sale, cart, discount), Error);
    EXPECT_EQ(read(WorkTable::BuyRk, id), before);
}

// What the dialog shows: the goods record, the line's own figures; at the till a converted
// line per piece.
TEST_F(LineEditorTest, ShowsGoodsAndLine)
{
    db().exec(QStringLiteral("update t_goods_info set hsdw='片', hssl=4, cksj=80, jjtc=2, bz='易碎', jpgbs='5' where goodsid=:g"),
              {{QStringLiteral(":g"), goodsA}});
    db().exec(QStringLiteral("insert into t_goods_price(goodsid,jgclid,jgcl,price) values(:g,1,'零售价',100),(:g,2,'会员价',90)"),
              {{QStringLiteral(":g"), goodsA}});
    const qint64 id = row(WorkTable::SaleCk);
    std::optional<LineEditView> v = LoadLineEdit(db(), LineEditorMode::SaleCk, id);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->company, QStringLiteral("抛光砖"));
    EXPECT_EQ(v->remark, QStringLiteral("易碎"));
    EXPECT_EQ(v->store, QStringLiteral("一号仓"));
    EXPECT_DOUBLE_EQ(v->price, 10);
    EXPECT_DOUBLE_EQ(v->retailPrice, 100);
    EXPECT_DOUBLE_EQ(v->memberPrice, 90);
    EXPECT_TRUE(v->photo.isEmpty());  // jpgbs neither "0" nor "1"

    const qint64 cart = row(WorkTable::Sale);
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
    EXPECT_FALSE(LoadLineEdit(db(), LineEditorMode::SaleCk, id));
    EXPECT_FALSE(LoadLineEdit(db(), LineEditorMode(15), id));
}

// The till's discount and price. A strategy price of 50: discount 80 gives 40.00, price 45
// gives 90, price 33 gives 66; converted with 4 pieces and a strategy price of 100: discount
// 80 gives 20.00 a piece, price 30 a piece gives 120.
TEST(LineEditorDiscount, PriceAndDiscountAgainstTheStrategyPrice)
{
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
        EXPECT_EQ(PriceFromDiscount(c.sp, d, c.converted, c.hssl), c.price) << c.discount;
        EXPECT_EQ(d, QString::fromUtf8(c.discountAfter));
    }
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
