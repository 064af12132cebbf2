/*
 * Checks that ReportData takes a full snapshot of rows, either from a SQL query with bound
 * parameters or from a QSqlQueryModel. Columns are found by name whatever the letter case.
 * Numeric, text and null cells keep their kinds. The fixture inserts 600 goods rows in one
 * transaction, so a lazily fetching model holds fewer rows than the snapshot must collect.
 */
#include "core/printing/data.h"
#include "support/fixtures.h"

#include <QSqlDriver>
#include <QSqlQueryModel>
#include <gtest/gtest.h>

using namespace syt;
using namespace syt::printing;

class ReportDataTest : public syt::test::ShopTest {
protected:
    void SetUp() override
    {
        ShopTest::SetUp();
        Transaction t(db());
        // Row i gets goodsid i, company 砖i and kcsx i × 0.5, so goods 600 has kcsx 300.
        for (int i = 1; i <= 600; ++i)
            db().exec(QStringLiteral("insert into t_goods_info(goodsid, company, kcsx) values (:a, :b, :c)"),
                      {{QStringLiteral(":a"), i}, {QStringLiteral(":b"), QStringLiteral("砖%1").arg(i)}, {QStringLiteral(":c"), i * 0.5}});
        t.commit();
    }
};

TEST_F(ReportDataTest, TakesEveryRowOfAQueryOrAModel)
{
    const ReportData fromSql = ReportData::fromSql(
        db(), QStringLiteral("select goodsid, company, kcsx, tm from t_goods_info where goodsid>:a order by goodsid"),
        {{QStringLiteral(":a"), 10}});
    ASSERT_EQ(fromSql.rowCount(), 590);
    EXPECT_EQ(fromSql.columnIndex(QStringLiteral("COMPANY")), 1);
    EXPECT_EQ(fromSql.cell(0, 0).type, Value::Number);
    EXPECT_EQ(fromSql.cell(0, 1).text, QStringLiteral("砖11"));
    // The query starts after goodsid 10, so row 589 is goods 600, whose kcsx is 600 × 0.5 = 300.
    EXPECT_DOUBLE_EQ(fromSql.cell(589, 2).num, 300);
    EXPECT_TRUE(fromSql.cell(0, 3).isNull());
    // A row far past the end reads as a null cell rather than failing.
    EXPECT_TRUE(fromSql.cell(9999, 0).isNull());

    // A model over the file fetches lazily (256 rows at a time; a server's driver counts every
    // row at once); the snapshot still has them all.
    QSqlQueryModel model;
    model.setQuery(QStringLiteral("select goodsid, company from t_goods_info order by goodsid desc"), db().handle());
    // The partial-fetch check only holds when the driver cannot report a query's size. Only then
    // does the model stop short of 600 rows.
    if (!db().handle().driver()->hasFeature(QSqlDriver::QuerySize)) {
        ASSERT_LT(model.rowCount(), 600);
    }
    const ReportData fromModel = ReportData::fromModel(model);
    EXPECT_EQ(fromModel.columns(), QStringList({QStringLiteral("goodsid"), QStringLiteral("company")}));
    ASSERT_EQ(fromModel.rowCount(), 600);
    // The model query orders by goodsid descending, so row 0 is goods 600 and row 599 is goods 1.
    EXPECT_EQ(fromModel.cell(0, 1).text, QStringLiteral("砖600"));
    EXPECT_EQ(fromModel.cell(599, 0).num, 1);
}
