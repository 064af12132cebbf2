/*
 * Tests the key allocators. Each Next function returns one past the largest id it can find, and
 * the tests show which tables count: gaps, detail lines, and rows left behind by deleted records.
 * It also covers per-goods pack counters and the key views that EnsureKeyViews checks or replaces.
 * KeysTest runs on a fresh ShopTest shop, while OlderKeyViewsTest always uses a file shop so older
 * view definitions can be planted.
 */
#include "core/shell/keys.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

using namespace syt;
using namespace syt::test;

class KeysTest : public ShopTest {};

TEST_F(KeysTest, EmptyAndFilledViews)
{
    // A fresh shop has no rows for these counters, so each starts at 1.
    EXPECT_EQ(NextGoodsId(db()), 1);
    EXPECT_EQ(NextCompanyId(db()), 1);
    EXPECT_EQ(NextMemberId(db()), 1);
    EXPECT_EQ(NextBillSeq(db()), 1);
    EXPECT_EQ(NextSettleSeq(db()), 1);
    EXPECT_EQ(NextUserId(db()), 2);           // the administrator is 1
    EXPECT_EQ(NextPriceStrategyId(db()), 3);  // 零售价, 会员价

    db().exec(QStringLiteral("insert into t_goods_info(goodsid,company) values(3,'a'),(41,'b')"));
    EXPECT_EQ(NextGoodsId(db()), 42);  // gaps are not reused
    // Right after NextGoodsId returned 42, NewGoodsId reads the same 42.
    EXPECT_EQ(NewGoodsId, 42);
    db().exec(QStringLiteral("insert into t_bill_header(bseqid,ywlx) values(7,'购进入库')"));
    db().exec(QStringLiteral("insert into t_bill_detail(bseqid,goodsid) values(8,3)"));  // a line before its header
    // The result is one past the header's 7; the detail line already at 8, written ahead of its
    // header, does not push it to 9.
    EXPECT_EQ(NextBillSeq(db()), 8);
    EXPECT_EQ(NextBillSeq(db()), 8);  // nothing is reserved
    db().exec(QStringLiteral("insert into t_js_detail(jsbseqid) values(4)"));
    db().exec(QStringLiteral("insert into t_sz_detail(jsbseqid) values(6)"));
    // Settlement numbers come from both tables: the larger of 4 and 6 gives 7.
    EXPECT_EQ(NextSettleSeq(db()), 7);
    db().exec(QStringLiteral("insert into t_member(memberid,card) values(12,'A1')"));
    EXPECT_EQ(NextMemberId(db()), 13);
    // The view finds card 'A1' when asked for 'a1', so card lookups through it ignore letter case.
    EXPECT_EQ(db().scalar(QStringLiteral("select memberid from t_member_id where card='a1'")).toInt(), 12);
}

TEST_F(KeysTest, DeletedRecordsLeftoversAreNotInherited)
{
    db().exec(QStringLiteral("insert into t_goods_info(goodsid,company) values(5,'a')"));
    db().exec(QStringLiteral("insert into t_stock(goodsid,total) values(5,3)"));
    db().exec(QStringLiteral("insert into t_goods_price(goodsid,jgclid,jgcl,price) values(6,1,'零售价',9)"));
    db().exec(QStringLiteral("delete from t_goods_info"));
    // t_goods_info is empty after the delete, yet the stock row for 5 and the price row for 6
    // remain. The next id is 7, so a new goods never picks up rows left by a deleted one.
    EXPECT_EQ(NextGoodsId(db()), 7);

    db().exec(QStringLiteral("insert into t_company_info(companyid,companyinfo) values(3,'x')"));
    db().exec(QStringLiteral("insert into t_yfjs_detail(companyid,wjs) values(3,100)"));
    db().exec(QStringLiteral("delete from t_company_info"));
    // The unsettled payable row for company 3 outlives its company, so the next id is 4 rather
    // than 1.
    EXPECT_EQ(NextCompanyId(db()), 4);

    db().exec(QStringLiteral("insert into t_user_qx(userid,qxmc) values(9,'商品信息')"));
    // A rights row for user 9 counts even though no t_user_info row has that id.
    EXPECT_EQ(NextUserId(db()), 10);
}

TEST_F(KeysTest, PerGoodsCounters)
{
    EXPECT_EQ(NextPackNo(db(), 5), 1);
    StorePackNo(db(), 5, 7);
    EXPECT_EQ(NextPackNo(db(), 5), 8);
    // The table keeps the last number used (7), and the next call adds one to it.
    EXPECT_EQ(db().scalar(QStringLiteral("select packno from t_packno where goodsid=5")).toInt(), 7);
    // The return counter reads only its own table.
    EXPECT_EQ(NextPackReturnNo(db(), 5), 1);
    StorePackReturnNo(db(), 5, 2);
    StorePackReturnNo(db(), 5, 3);
    EXPECT_EQ(NextPackReturnNo(db(), 5), 4);
    // Storing twice for the same goods leaves one row holding 3, which is why the next number is
    // 4.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from t_packthno")).toInt(), 1);
}

TEST_F(KeysTest, MemberKeysCoverCardsAndLinesAndTheViewStillListsEveryCard)
{
    db().exec(QStringLiteral("insert into t_member(memberid,card) values(4,'V4'),(9,null),(7,'V7')"));
    // A member with a null card still counts: the largest of 4, 9 and 7 gives 10, and deleting 9
    // drops the result back to 8.
    EXPECT_EQ(NextMemberId(db()), 10);
    db().exec(QStringLiteral("delete from t_member where memberid=9"));
    EXPECT_EQ(NextMemberId(db()), 8);
    db().exec(QStringLiteral("insert into t_bill_detail(bseqid,goodsid,memberid) values(1,1,15)"));
    // A bill line naming member 15 raises the result to 16 even though t_member has no such
    // member.
    EXPECT_EQ(NextMemberId(db()), 16);
    // Only the two cards come back, so the entry the view adds for the bill line has a null card.
    EXPECT_EQ(db().scalar(QStringLiteral("select group_concat(memberid) from (select memberid from t_member_id "
                                         "where card is not null order by memberid) as m"))
                  .toString(),
              QStringLiteral("4,7"));
}

// A new shop's key views are this build's: the check writes nothing (a server keeps the
// statement of each with it).
TEST_F(KeysTest, ANewShopsKeyViewsAreLeftAlone)
{
    const bool server = shop->onServer();
    db().execScript(server ? QStringLiteral("set default_transaction_read_only = on") : QStringLiteral("pragma query_only=1"));
    EXPECT_NO_THROW(EnsureKeyViews(db()));
    // Writing is turned back on before the rest of the test and the fixture go on.
    db().execScript(server ? QStringLiteral("set default_transaction_read_only = off") : QStringLiteral("pragma query_only=0"));
    EXPECT_EQ(NextGoodsId(db()), 1);
}

// Views of an earlier build are in files only: a file shop on every run.
class OlderKeyViewsTest : public FileShopTest {};

TEST_F(OlderKeyViewsTest, AreReplacedOnce)
{
    // A file written before the views read each part as a seek.
    db().execScript(QStringLiteral(
        "drop view t_member_id; create view t_member_id as select memberid, card from t_member "
        "union all select max(memberid), null from t_bill_detail;"
        "drop view t_goods_id; create view t_goods_id as select goodsid from t_goods_info;"
        "drop view t_js_bseqid; create view t_js_bseqid as select jsbseqid from t_js_detail "
        "union all select max(jsbseqid) from t_sz_detail;"
        "drop index ix_sz_company;"));
    // These rows are written while the older views are in place, and the old goods view reads only
    // t_goods_info, so stock row 12 is invisible to it.
    db().exec(QStringLiteral("insert into t_member(memberid,card) values(30,'V30')"));
    db().exec(QStringLiteral("insert into t_stock(goodsid,total) values(12,1)"));
    EnsureKeyViews(db());
    EXPECT_EQ(NextMemberId(db()), 31);
    // Member 31 and goods 13 show that the replaced views read t_member and t_stock.
    EXPECT_EQ(NextGoodsId(db()), 13);
    // The dropped index is recreated by the same call.
    EXPECT_TRUE(db().hasIndex(QStringLiteral("ix_sz_company")));
    const QString sql = db().scalar(QStringLiteral("select sql from sqlite_master where name='t_goods_id'")).toString();
    EnsureKeyViews(db());  // current views are left alone
    EXPECT_EQ(db().scalar(QStringLiteral("select sql from sqlite_master where name='t_goods_id'")).toString(), sql);
    // The current goods view reads t_goods_info through max(goodsid) rather than one row per
    // goods.
    EXPECT_TRUE(sql.contains(QStringLiteral("max(goodsid) as goodsid from t_goods_info")));
    EXPECT_TRUE(db().scalar(QStringLiteral("select sql from sqlite_master where name='t_js_bseqid'"))
                    .toString()
                    .contains(QStringLiteral("max(jsbseqid) as jsbseqid from t_js_detail")));
}
