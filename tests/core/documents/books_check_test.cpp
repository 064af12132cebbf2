// The books check finds each kind of disagreement a broken posting could leave.
#include "core/documents/purchase_receipt.h"
#include "core/pos/cart.h"
#include "core/pos/retail_return.h"
#include "core/pos/retail_sale.h"
#include "posting_fixture.h"

using namespace syt;
using namespace syt::documents;
using namespace syt::posting;
using namespace syt::test;

class BooksCheckTest : public PostingTest {
protected:
    // A change to the stored records, and the words of the fault the check must name.
    struct Tamper {
        const char* tamper;
        const char* fault;
    };
    // Each change, made and rolled back in turn, is found; the books balance again after.
    template <std::size_t N>
    void expectEachFound(const Tamper (&cases)[N])
    {
        for (const Tamper& c : cases) {
            SCOPED_TRACE(c.tamper);
            Transaction t(db());
            db().exec(QString::fromUtf8(c.tamper));
            const QStringList faults = CheckBooks(db());
            EXPECT_TRUE(faults.join(u'\n').contains(QString::fromUtf8(c.fault))) << faults.join(u'\n').toStdString();
            t.rollback();
        }
        EXPECT_TRUE(BooksBalance(db()));
    }
};

TEST_F(BooksCheckTest, FindsEachFault)
{
    line(WorkTable::BuyRk, goodsA, 10, 50);
    line(WorkTable::BuyRk, goodsB, 20, 25, QStringLiteral("二号仓"));
    PostPurchaseReceipt(db(), entry(QStringLiteral("300"), QStringLiteral("0"), QStringLiteral("工商银行")));
    ASSERT_TRUE(BooksBalance(db()));

    const Tamper cases[] = {
        {"update t_stock set total=total+1 where goodsid=1", "商品1库存数量"},
        {"update t_store set amount=amount+0.01 where store='二号仓'", "库存金额"},
        {"delete from t_store where store='一号仓'", "仓库库存缺少一行"},
        {"delete from t_bill_detail where goodsid=2", "表头金额"},
        {"delete from t_bill_detail", "没有明细"},
        {"delete from t_bill_header", "有明细没有表头"},
        {"update t_bill_header set ywlx='神秘单据'", "不认识单据类型"},
        {"update t_company_info set yfwjs=yfwjs-1", "应付未结算"},
        {"update t_yfjs_detail set wjs=wjs-1", "未结票据1的wjs"},
        {"update t_bill_header set yjs=null", "单据1表头的yjs为空"},
        {"update t_js_detail set wjs=wjs+1", "单据1表头的wjs"},
        {"update t_yh_detail set amount=amount-300 where yhname='工商银行'", "账户工商银行余额"},
        {"insert into t_sz_detail(bseqid) values(77)", "t_sz_detail有单据77的记录"},
        {"delete from t_sz_detail", "单据1的收支记录缺失"},
        {"delete from t_yfjs_detail", "单据1的未结票据缺失"},
        {"update t_kind_sums set amount=amount+1", "业务类型汇总不符: 购进入库|2025-03"},
        {"delete from t_kind_sums", "业务类型汇总缺少: 购进入库|2025-03"},
    };
    expectEachFound(cases);
}

// A retail header's tenders against its lines: a sale of 25.00 paid 20.00 in cash (30 handed
// over, 10 back) and 5.00 by bank card, and a return of 12.50 refunded in cash.
TEST_F(BooksCheckTest, FindsTillMoneyThatIsNotItsLines)
{
    line(WorkTable::BuyRk, goodsA, 10, 5);
    PostPurchaseReceipt(db(), entry(QStringLiteral("0"), QStringLiteral("0"), QString()));
    pos::AddPickedLine(db(), goodsA, QStringLiteral("一号仓"), QStringLiteral("12.5"), QStringLiteral("2"), false);
    pos::RetailSaleEntry sale;
    sale.tender = {25, 100, 25, 0, 0, 5, 30, 10};
    ASSERT_NE(pos::PostRetailSale(db(), sale).bseqid, 0);
    pos::AddReturnLine(db(), goodsA, QStringLiteral("一号仓"), QStringLiteral("12.5"), QStringLiteral("1"));
    pos::RetailReturnEntry back;
    back.warehouse = QStringLiteral("一号仓");
    ASSERT_NE(pos::PostRetailReturn(db(), back).bseqid, 0);
    ASSERT_TRUE(BooksBalance(db()));

    const Tamper cases[] = {
        {"update t_bill_header set ssje=83.75, xjje=83.75, zlje=0 where ywlx='零售出库'", "收款88.750000"},
        {"update t_bill_header set ylje=6 where ywlx='零售出库'", "不等于明细合计25.000000"},
        {"update t_bill_header set zlje=9 where ywlx='零售出库'", "不等于实收"},
        {"update t_bill_header set xjje=-10, ssje=-10 where ywlx='零售退回'", "不等于明细合计-12.500000"},
    };
    expectEachFound(cases);
}
