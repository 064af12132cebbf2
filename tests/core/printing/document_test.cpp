// A posted document's slip: its lines in the order written and its header's values.
#include "core/printing/document.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

using namespace syt;
using namespace syt::printing;

// The fixture inserts one user, bill header 7 and four detail lines. Three lines belong to bill 7,
// across two warehouses. One belongs to bill 8 and must stay out of bill 7's slip.
class DocumentPrintTest : public syt::test::ShopTest {
protected:
    void SetUp() override
    {
        ShopTest::SetUp();
        db().execScript(QStringLiteral(
            "insert into t_user_info(userid,userbh,name) values(2,'002','张三');"
            "insert into t_bill_header(bseqid,ywlx,companyid,amount,yjs,wjs,yhje,userid,fsrq,bz) "
            "values(7,'购进入库',null,250,120,125,5,2,'2025-03-01 00:00:00','首批');"
            "insert into t_bill_detail(bseqid,ywlx,goodsid,price,total,amount,store,fsrq) values"
            "(7,'购进入库',1,10,5,50,'二号仓','2025-03-01 00:00:00'),"
            "(7,'购进入库',2,20,5,100,'一号仓','2025-03-01 00:00:00'),"
            "(7,'购进入库',3,25,4,100,'二号仓','2025-03-01 00:00:00'),"
            "(8,'购进入库',3,25,4,100,'三号仓','2025-03-01 00:00:00')"));
    }
};

// Each warehouse once, in order, whatever the order of the lines; what was paid is the
// settled amount less the discount.
TEST_F(DocumentPrintTest, HeaderValuesAndWarehousesInOrder)
{
    // The settled amount yjs is 120 less the discount yhje of 5, giving jsje 115. The first line
    // names 二号仓 twice, yet ck lists each warehouse once, with 一号仓 first. czy is the name of user
    // 2.
    const ReportValues v = DocumentPrintValues(db(), 7);
    EXPECT_EQ(v.value("ck").toString(), QStringLiteral("一号仓、二号仓"));
    EXPECT_DOUBLE_EQ(v.value("hjje").toDouble(), 250);
    EXPECT_DOUBLE_EQ(v.value("jsje").toDouble(), 115);
    EXPECT_DOUBLE_EQ(v.value("yhje").toDouble(), 5);
    EXPECT_DOUBLE_EQ(v.value("wjs").toDouble(), 125);
    EXPECT_EQ(v.value("zy").toString(), QStringLiteral("首批"));
    EXPECT_EQ(v.value("czy").toString(), QStringLiteral("张三"));
    // An unknown bill id gives no values at all.
    EXPECT_TRUE(DocumentPrintValues(db(), 99).isEmpty());

    // Three rows, because bill 8's line is left out. The store column reads 二号仓 then 一号仓, the
    // order the lines were inserted.
    const ReportData rows = DocumentPrintRows(db(), 7);
    ASSERT_EQ(rows.rowCount(), 3);
    const int store = rows.columnIndex(QStringLiteral("store"));
    EXPECT_EQ(rows.cell(0, store).text, QStringLiteral("二号仓"));
    EXPECT_EQ(rows.cell(1, store).text, QStringLiteral("一号仓"));
}
