#include "core/shell/keys.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

using namespace syt;
using namespace syt::test;

class KeysTest : public ShopTest {};

TEST_F(KeysTest, EmptyAndFilledViews)
{
    EXPECT_EQ(NextGoodsId(db()), 1);
    EXPECT_EQ(NextCompanyId(db()), 1);
    EXPECT_EQ(NextMemberId(db()), 1);
    EXPECT_EQ(NextBillSeq(db()), 1);
    EXPECT_EQ(NextSettleSeq(db()), 1);
    EXPECT_EQ(NextUserId(db()), 2);           // the administrator is 1
    EXPECT_EQ(NextPriceStrategyId(db()), 3);  // 零售价, 会员价

    db().exec(QStringLiteral("insert into t_goods_info(goodsid,company) values(3,'a'),(41,'b')"));
    EXPECT_EQ(NextGoodsId(db()), 42);  // gaps are not reused
    EXPECT_EQ(NewGoodsId, 42);
    db().exec(QStringLiteral("insert into t_bill_header(bseqid,ywlx) values(7,'购进入库')"));
    db().exec(QStringLiteral("insert into t_bill_detail(bseqid,goodsid) values(8,3)"));  // a line before its header
    EXPECT_EQ(NextBillSeq(db()), 8);
    EXPECT_EQ(NextBillSeq(db()), 8);  // nothing is reserved
    db().exec(QStringLiteral("insert into t_js_detail(jsbseqid) values(4)"));
    db().exec(QStringLiteral("insert into t_sz_detail(jsbseqid) values(6)"));
    EXPECT_EQ(NextSettleSeq(db()), 7);
    db().exec(QStringLiteral("insert into t_member(memberid,card) values(12,'A1')"));
    EXPECT_EQ(NextMemberId(db()), 13);
    EXPECT_EQ(db().scalar(QStringLiteral("select memberid from t_member_id where card='a1'")).toInt(), 12);
}

TEST_F(KeysTest, DeletedRecordsLeftoversAreNotInherited)
{
    db().exec(QStringLiteral("insert into t_goods_info(goodsid,company) values(5,'a')"));
    db().exec(QStringLiteral("insert into t_stock(goodsid,total) values(5,3)"));
    db().exec(QStringLiteral("insert into t_goods_price(goodsid,jgclid,jgcl,price) values(6,1,'零售价',9)"));
    db().exec(QStringLiteral("delete from t_goods_info"));
    EXPECT_EQ(NextGoodsId(db()), 7);

    db().exec(QStringLiteral("insert into t_company_info(companyid,companyinfo) values(3,'x')"));
    db().exec(QStringLiteral("insert into t_yfjs_detail(companyid,wjs) values(3,100)"));
    db().exec(QStringLiteral("delete from t_company_info"));
    EXPECT_EQ(NextCompanyId(db()), 4);

    db().exec(QStringLiteral("insert into t_user_qx(userid,qxmc) values(9,'商品信息')"));
    EXPECT_EQ(NextUserId(db()), 10);
}

TEST_F(KeysTest, PerGoodsCounters)
{
    EXPECT_EQ(NextPackNo(db(), 5), 1);
    StorePackNo(db(), 5, 7);
    EXPECT_EQ(NextPackNo(db(), 5), 8);
    EXPECT_EQ(db().scalar(QStringLiteral("select packno from t_packno where goodsid=5")).toInt(), 7);
    // The return counter reads only its own table.
    EXPECT_EQ(NextPackReturnNo(db(), 5), 1);
    StorePackReturnNo(db(), 5, 2);
    StorePackReturnNo(db(), 5, 3);
    EXPECT_EQ(NextPackReturnNo(db(), 5), 4);
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from t_packthno")).toInt(), 1);
}
