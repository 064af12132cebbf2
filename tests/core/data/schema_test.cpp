/*
 * Checks the database a new shop starts with, which each test reaches through the ShopTest
 * fixture's db(): every expected table and view is there and can be selected from, and upgrade
 * columns are present. It also checks the rows the schema seeds (version, administrator, root
 * categories, cash account, price classes) and the behaviour of a few columns and views under
 * inserts.
 */
#include "core/data/db.h"
#include "core/shell/passwords.h"
#include "core/shell/rights.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

using namespace syt;
using namespace syt::test;

class SchemaTest : public ShopTest {};

TEST_F(SchemaTest, EveryTableAndViewIsThereAndViewsSelect)
{
    const QStringList tables = {
        "t_jbsz", "t_log", "t_user_info", "t_user_fz", "t_user_qx", "t_bmfl", "t_store_info", "t_kh_class",
        "t_goods_class", "t_color", "t_cc", "t_pp", "t_goods_info", "t_price_cl", "t_goods_price", "t_stock",
        "t_store", "t_jxc", "t_packno", "t_packthno", "t_company_info", "t_company_fz", "t_bill_header",
        "t_bill_detail", "t_yfjs_detail", "t_ysjs_detail", "t_js_detail", "t_sz_detail", "t_yh_detail",
        "t_buy_rk", "t_buy_th", "t_sale_ck", "t_sale_th", "t_buy_dd", "t_sale_dd", "t_buy_tj", "t_sale_ls_th",
        "t_yd_rk", "t_yd_ck", "t_check_rk", "t_check_ck", "t_store_yd", "t_sale", "t_sale_gdqd", "t_qxjb",
        "t_member", "t_member_dj", "t_member_gz", "t_zp_detail", "t_rc", "t_ygkq", "t_jbkq", "t_qjkq",
        "t_goods_dr", "t_member_dr", "t_company_dr"};
    const QStringList views = {
        "t_detail", "t_detail_detail", "t_header", "t_stock_detail", "t_store_detail", "t_jbr_detail",
        "t_cxy_detail", "t_js_detail_detail", "t_js_detail_hz", "t_sz_detail_detail", "t_jxc_detail",
        "t_goods_price_detail", "t_price_cl_detail", "t_user_info_detail", "t_company_info_detail",
        "t_log_detail", "t_member_detail", "t_member_hz", "t_member_gz_detail", "t_rc_cx", "t_user_id",
        "t_company_id", "t_goods_id", "t_member_id", "t_price_cl_id", "t_bseqid", "t_js_bseqid"};
    // The presence check and the select are separate, so a missing name and a view whose query
    // cannot run are reported apart.
    const QStringList present = db().tableNames() + db().viewNames();
    for (const QString& t : tables + views) {
        EXPECT_TRUE(present.contains(t)) << t.toStdString();
        // A select from a view runs its query, so a view naming a column or table that is not
        // there throws here even though its name is present.
        EXPECT_NO_THROW(db().exec(QStringLiteral("select * from ") + t)) << t.toStdString();
    }
    // Columns added by the old upgrade are part of a new database.
    for (const auto& [t, c] : QVector<std::pair<QString, QString>>{
             {"t_jbsz", "BBH"}, {"t_jxc", "totaltj"}, {"t_jxc", "amounttj"}, {"t_rc", "mr"},
             {"t_goods_info", "jpgbs"}, {"t_bill_header", "qkje"}, {"t_member", "jpg"}, {"t_member", "jpgbs"},
             {"t_sale", "bqj"}, {"t_sale", "hs"}, {"t_sale_gdqd", "bqj"}, {"t_sale_gdqd", "ywlx"}})
        EXPECT_TRUE(db().hasColumn(t, c)) << t.toStdString() << "." << c.toStdString();
    // The user view never shows the password hash.
    EXPECT_FALSE(db().hasColumn(QStringLiteral("t_user_info_detail"), QStringLiteral("pass")));
}

// t_jbsz holds exactly one row, and its BBH is the schema version 235.
TEST_F(SchemaTest, FreshShopRows)
{
    EXPECT_EQ(db().scalar(QStringLiteral("select BBH from t_jbsz")).toString(), QStringLiteral("235"));
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from t_jbsz")).toInt(), 1);
    Query admin(db(), QStringLiteral("select * from t_user_info where name='系统管理员'"));
    admin.exec();
    ASSERT_TRUE(admin.next());
    // pass holds a hash, not the text, so it is checked with VerifyPassword: the default password
    // matches and any other is refused.
    EXPECT_TRUE(VerifyPassword(admin.str(QStringLiteral("pass")), DefaultPassword()));
    EXPECT_FALSE(VerifyPassword(admin.str(QStringLiteral("pass")), QStringLiteral("wrong")));
    const int adminId = admin.toInt(QStringLiteral("userid"));
    // The seeded administrator holds every right in RightsTree, so a right added to the tree needs
    // a matching seed row.
    for (const RightNode& n : RightsTree())
        EXPECT_TRUE(HasRight(db(), adminId, n.text)) << n.text.toStdString();
    // Each category tree has one root row with IsBase=1 named '全部'. The name column is taken as
    // the table's second column, so these tables must keep that column order.
    for (const char* tree : {"t_bmfl", "t_store_info", "t_kh_class", "t_goods_class", "t_color", "t_cc", "t_pp"})
        EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from %1 where IsBase=1 and %2='全部'")
                                  .arg(QString::fromLatin1(tree),
                                       db().columnNames(QString::fromLatin1(tree)).at(1)))
                      .toInt(),
                  1)
            << tree;
    EXPECT_EQ(db().scalar(QStringLiteral("select amount from t_yh_detail where yhname='现金'")).toDouble(), 0.0);
    // Ordering by jgclid fixes the order group_concat sees, giving 零售价 before 会员价. The subquery
    // alias is needed because PostgreSQL requires one in a from clause.
    EXPECT_EQ(db().scalar(QStringLiteral("select group_concat(jgcl) from (select jgcl from t_price_cl order by jgclid) as p")).toString(),
              QStringLiteral("零售价,会员价"));
}

TEST_F(SchemaTest, GoodsNameFollowsBrandAndNamesIgnoreCase)
{
    // Only company is inserted, yet goods reads back as 'Marble 800', so the schema fills goods
    // from company.
    db().exec(QStringLiteral("insert into t_goods_info(goodsid,company,tm) values(5,'Marble 800','AB12')"));
    EXPECT_EQ(db().scalar(QStringLiteral("select goods from t_goods_info where goodsid=5")).toString(),
              QStringLiteral("Marble 800"));
    // tm was stored as 'AB12' and is found by 'ab12', so comparisons on it ignore case.
    EXPECT_EQ(db().scalar(QStringLiteral("select goodsid from t_goods_info where tm='ab12'")).toInt(), 5);
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from t_user_info where name='系统管理员' and userbh='001'")).toInt(), 1);
}

TEST_F(SchemaTest, DetailViewsKeepLinesWithoutPartnerOrHandler)
{
    db().exec(QStringLiteral("insert into t_goods_info(goodsid,company) values(1,'抛光砖')"));
    // companyid and jbrid are null, so views that joined on them with inner joins would drop this
    // line.
    db().exec(QStringLiteral("insert into t_bill_detail(bseqid,goodsid,ywlx,companyid,total,amount,userid,jbrid,fsrq) "
                             "values(9,1,'零售出库',null,2,20,1,null,'2026-01-02 00:00:00')"));
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from t_detail where bseqid=9")).toInt(), 1);
    // The line's userid is 1, and the view names it 系统管理员 although it has no handler.
    EXPECT_EQ(db().scalar(QStringLiteral("select name from t_detail_detail where bseqid=9")).toString(),
              QStringLiteral("系统管理员"));
    // Here company is the goods' name '抛光砖', taken through goodsid 1, even though the line has no
    // partner.
    EXPECT_EQ(db().scalar(QStringLiteral("select company from t_detail where bseqid=9")).toString(),
              QStringLiteral("抛光砖"));
}
