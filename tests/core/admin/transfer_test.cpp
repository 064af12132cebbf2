// The workbook transfers: staged goods, receipt lines, members and customers become records.
#include "core/admin/import.h"
#include "core/admin/transfer.h"
#include "core/data/db.h"
#include "core/documents/purchase_receipt.h"
#include "core/shell/session.h"
#include "support/fixtures.h"
#include "support/trading.h"

#include <gtest/gtest.h>

using namespace syt;
using namespace syt::admin;

namespace {

// Appends the file name to the fixture folder under SYT_SOURCE_DIR, so fixture("goods.xls") gives
// ".../tests/fixtures/import/goods.xls".
QString fixture(const char* name)
{
    return QStringLiteral(SYT_SOURCE_DIR "/tests/fixtures/import/") + QString::fromUtf8(name);
}

// One staged goods row as stage() writes it, filled in order (company, spec, unit, cc, jj, color,
// lsj, hyj, price, total). A QVariant left out stays null, except price and total, which default
// to 10 and 2.
struct StagedGoods {
    QString company;
    QString spec;
    QString unit;
    QString cc;
    QString jj;
    QString color;
    QVariant lsj;
    QVariant hyj;
    QVariant price = 10.0;
    QVariant total = 2.0;
};

class TransferTest : public syt::test::ShopTest {
protected:
    // Every staged row gets class '瓷砖' and the fixed dpjf 2.6, dpjfqy 1 and kcsx 500. Only the
    // StagedGoods fields vary.
    void stage(const StagedGoods& g)
    {
        // An empty string is stored as SQL NULL, not '', so an attribute left out is absent in the
        // staging table.
        auto orNull = [](const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); };
        db().exec(QStringLiteral("insert into t_goods_dr(class, company, spec, unit, cc, jj, color, lsj, hyj, price, total, "
                                 "dpjf, dpjfqy, kcsx) values('瓷砖', :a, :b, :c, :d, :e, :f, :g, :h, :p, :t, 2.6, 1, 500)"),
                  {{QStringLiteral(":a"), orNull(g.company)},
                   {QStringLiteral(":b"), orNull(g.spec)},
                   {QStringLiteral(":c"), orNull(g.unit)},
                   {QStringLiteral(":d"), orNull(g.cc)},
                   {QStringLiteral(":e"), orNull(g.jj)},
                   {QStringLiteral(":f"), orNull(g.color)},
                   {QStringLiteral(":g"), g.lsj},
                   {QStringLiteral(":h"), g.hyj},
                   {QStringLiteral(":p"), g.price},
                   {QStringLiteral(":t"), g.total}});
    }
    // The where text is appended as it stands. count("t_goods_dr", "goodsid is not null") runs
    // "select count(*) from t_goods_dr where goodsid is not null", and an empty where counts every
    // row.
    int count(const QString& table, const QString& where = QString())
    {
        return db().scalar(QStringLiteral("select count(*) from ") + table +
                           (where.isEmpty() ? QString() : QStringLiteral(" where ") + where))
            .toInt();
    }
    QVariant price(int goodsid, const QString& strategy)
    {
        return db().scalar(QStringLiteral("select price from t_goods_price where goodsid=:g and jgcl=:s"),
                           {{QStringLiteral(":g"), goodsid}, {QStringLiteral(":s"), strategy}});
    }
    // The goodsid of the staged row at that position in ID order: 0 is the first staged row.
    QVariant stagedGoodsId(int position)
    {
        return db().scalar(QStringLiteral("select goodsid from t_goods_dr order by ID limit 1 offset :o"),
                           {{QStringLiteral(":o"), position}});
    }
};

// A blank row makes the first transfer throw. Afterwards no goods exist and no staged row has a
// goodsid, so the failure writes nothing.
TEST_F(TransferTest, StagedGoodsBecomeGoodsWithTheirPricesAndCarryTheirIdBack)
{
    ImportWorkbook(db(), ImportKind::Goods, fixture("goods.xls"));
    // The blank staged row stops the transfer before anything is written.
    try {
        TransferStagedGoods(db(), true);
        // Reached only when the transfer did not throw.
        ADD_FAILURE();
    } catch (const TransferError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("草拟库第2行没有品牌品名，不能导入商品信息，请修改或删除该行"));
    }
    EXPECT_EQ(count(QStringLiteral("t_goods_info")), 0);
    EXPECT_EQ(count(QStringLiteral("t_goods_dr"), QStringLiteral("goodsid is not null")), 0);

    // Removes the blank row so that the second transfer can pass.
    db().exec(QStringLiteral("delete from t_goods_dr where company is null"));
    QStringList seen;
    // The callback receives each created goods' company, in staged order.
    const GoodsTransfer r = TransferStagedGoods(db(), true, [&](const QString& name) { seen << name; });
    EXPECT_EQ(r.created, 2);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("金雅陶"), QStringLiteral("林之语")}));
    // The transfer writes the new goodsid back into the staged row, and this test reads it from
    // there.
    const int first = stagedGoodsId(0).toInt();
    Query g(db(), QStringLiteral("select * from t_goods_info where goodsid=:a"));
    g.bind(QStringLiteral(":a"), first).exec();
    ASSERT_TRUE(g.next());
    EXPECT_EQ(g.str(QStringLiteral("company")), QStringLiteral("金雅陶"));
    EXPECT_EQ(g.str(QStringLiteral("class")), QStringLiteral("抛光砖"));
    EXPECT_EQ(g.str(QStringLiteral("tm")), QStringLiteral("6901234567890"));
    EXPECT_EQ(g.str(QStringLiteral("pym")), QStringLiteral("jyt"));
    EXPECT_DOUBLE_EQ(g.dbl(QStringLiteral("kcsx")), 500);
    EXPECT_DOUBLE_EQ(g.dbl(QStringLiteral("dpjf")), 2);
    EXPECT_EQ(g.toInt(QStringLiteral("dpjfqy")), 1);
    EXPECT_DOUBLE_EQ(price(first, QStringLiteral("零售价")).toDouble(), 58);
    EXPECT_DOUBLE_EQ(price(first, QStringLiteral("会员价")).toDouble(), 52);
    // The transfer also writes pym back into the first staged row.
    EXPECT_EQ(db().scalar(QStringLiteral("select pym from t_goods_dr order by ID limit 1")).toString(), QStringLiteral("jyt"));

    // Again: the staged goods find the goods made the first time.
    const GoodsTransfer again = TransferStagedGoods(db(), false);
    // Run again without overwriting prices, both staged rows link to the goods made before. No
    // goods are created and the first row keeps the same goodsid.
    EXPECT_EQ(again.created, 0);
    EXPECT_EQ(again.linked, 2);
    EXPECT_EQ(count(QStringLiteral("t_goods_info")), 2);
    EXPECT_EQ(stagedGoodsId(0).toInt(), first);
}

// The six attributes are company, spec, unit, cc, jj and color. A difference of letter case alone
// still links, while a different jj makes new goods.
TEST_F(TransferTest, GoodsAreFoundByAllSixAttributes)
{
    stage({QStringLiteral("金雅陶"), QStringLiteral("佛山"), QStringLiteral("片"), QStringLiteral("800x800"), QString(),
           QStringLiteral("优等品"), 58.0, 52.0});
    TransferStagedGoods(db(), false);
    // Clears the staging table so that only the two rows staged next are transferred.
    db().exec(QStringLiteral("delete from t_goods_dr"));
    stage({QStringLiteral("金雅陶"), QStringLiteral("佛山"), QStringLiteral("片"), QStringLiteral("800X800"), QString(),
           QStringLiteral("优等品")});  // letter case differs only
    stage({QStringLiteral("金雅陶"), QStringLiteral("佛山"), QStringLiteral("片"), QStringLiteral("800x800"),
           QStringLiteral("A01"), QStringLiteral("优等品")});  // another colour number
    const GoodsTransfer r = TransferStagedGoods(db(), false);
    EXPECT_EQ(r.linked, 1);
    EXPECT_EQ(r.created, 1);
    // The first row, "800X800", is linked to goods 1. The second, with jj A01, becomes goods 2.
    EXPECT_EQ(stagedGoodsId(0).toInt(), 1);
    EXPECT_EQ(stagedGoodsId(1).toInt(), 2);
}

// The price question: No adds missing prices only; Yes overwrites with staged prices, but
// an empty staged price never wipes a recorded one.
TEST_F(TransferTest, PricesAreAddedOrUpdatedAsAsked)
{
    // Only the retail price is staged, and hyj is null.
    stage({QStringLiteral("金雅陶"), {}, {}, {}, {}, {}, 58.0, QVariant()});
    TransferStagedGoods(db(), false);
    EXPECT_DOUBLE_EQ(price(1, QStringLiteral("零售价")).toDouble(), 58);
    EXPECT_DOUBLE_EQ(price(1, QStringLiteral("会员价")).toDouble(), 0);
    // Deletes the member price so that the next run finds it missing.
    db().exec(QStringLiteral("delete from t_goods_price where jgcl='会员价'"));

    db().exec(QStringLiteral("update t_goods_dr set lsj=60, hyj=55"));
    // Run with false, the recorded retail price 58 stays even though 60 is staged. Only the
    // missing member price is added, as 55.
    TransferStagedGoods(db(), false);
    EXPECT_DOUBLE_EQ(price(1, QStringLiteral("零售价")).toDouble(), 58);  // kept
    EXPECT_DOUBLE_EQ(price(1, QStringLiteral("会员价")).toDouble(), 55);  // was missing

    // Run with true, 61.1234567 overwrites the retail price and is stored rounded to six decimals,
    // 61.123457. The null hyj leaves 55 in place, and no duplicate price rows appear.
    db().exec(QStringLiteral("update t_goods_dr set lsj=61.1234567, hyj=null"));
    TransferStagedGoods(db(), true);
    EXPECT_DOUBLE_EQ(price(1, QStringLiteral("零售价")).toDouble(), 61.123457);
    EXPECT_DOUBLE_EQ(price(1, QStringLiteral("会员价")).toDouble(), 55);
    EXPECT_EQ(count(QStringLiteral("t_goods_price")), 2);
}

// With every strategy deleted, the first goods creates the two strategies and the second reuses
// them. That leaves two strategies and two member prices under the same jgclid.
TEST_F(TransferTest, MissingPriceStrategiesAreMadeOnceAndReused)
{
    db().exec(QStringLiteral("delete from t_price_cl"));
    stage({QStringLiteral("甲"), {}, {}, {}, {}, {}, 1.0, 2.0});
    stage({QStringLiteral("乙"), {}, {}, {}, {}, {}, 3.0, 4.0});
    TransferStagedGoods(db(), false);
    EXPECT_EQ(count(QStringLiteral("t_price_cl")), 2);
    EXPECT_EQ(count(QStringLiteral("t_goods_price"), QStringLiteral("jgclid=(select jgclid from t_price_cl where jgcl='会员价')")), 2);
}

TEST_F(TransferTest, ReceiptLinesComeFromTransferredGoodsOnly)
{
    stage({QStringLiteral("金雅陶"), QStringLiteral("佛山"), QStringLiteral("片"), {}, {}, {}, 58.0, 52.0, 35.123456789, 3.0});
    stage({QStringLiteral("林之语"), {}, QStringLiteral("块"), {}, {}, {}, 88.0, 80.0, 28.0, 50.0});
    // Before the goods transfer no staged row has a goods.
    ReceiptTransfer none = TransferStagedReceiptLines(db());
    EXPECT_EQ(none.rows, 2);
    EXPECT_EQ(none.lines, 0);

    TransferStagedGoods(db(), false);
    // The staged row keeps its goodsid while its goods are deleted. It is still reported through
    // the callback (two names) but yields no receipt line.
    db().exec(QStringLiteral("delete from t_goods_info where company='林之语'"));
    QStringList seen;
    const ReceiptTransfer r = TransferStagedReceiptLines(db(), [&](const QString& n) { seen << n; });
    EXPECT_EQ(r.lines, 1);
    EXPECT_EQ(seen.size(), 2);
    Query q(db(), QStringLiteral("select * from t_buy_rk"));
    q.exec();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.toInt(QStringLiteral("goodsid")), 1);
    EXPECT_EQ(q.str(QStringLiteral("goods")), QStringLiteral("金雅陶"));
    EXPECT_EQ(q.str(QStringLiteral("spec")), QStringLiteral("佛山"));
    EXPECT_EQ(q.str(QStringLiteral("unit")), QStringLiteral("片"));
    EXPECT_DOUBLE_EQ(q.dbl(QStringLiteral("price")), 35.123457);
    EXPECT_DOUBLE_EQ(q.dbl(QStringLiteral("total")), 3);
    // The amount comes from the unrounded price: 35.123456789 × 3 = 105.370370367, rounded to
    // 105.370370. The rounded price 35.123457 × 3 would give 105.370371.
    EXPECT_DOUBLE_EQ(q.dbl(QStringLiteral("amount")), 105.370370);
    EXPECT_FALSE(q.next());
}

// From a workbook to posted stock: the staged goods become goods, then receipt lines, and
// the receipt posts them.
TEST_F(TransferTest, StagedGoodsArriveInStockThroughThePurchaseReceipt)
{
    ImportWorkbook(db(), ImportKind::Goods, fixture("goods.xlsx"));
    db().exec(QStringLiteral("delete from t_goods_dr where company is null"));
    // Both blank-free rows become goods with their prices before the receipt lines are built from
    // them.
    TransferStagedGoods(db(), true);
    EXPECT_EQ(TransferStagedReceiptLines(db()).lines, 2);
    syt::test::AddWarehouse(db(), QStringLiteral("一号仓"));
    syt::test::AddPartner(db(), QStringLiteral("华南陶瓷厂"));
    syt::test::AddEmployee(db(), QStringLiteral("张三"));
    // Sets the session user before posting.
    Session::current().userid = 1;
    posting::DocumentEntry e;
    e.partner = QStringLiteral("华南陶瓷厂");
    e.handler = QStringLiteral("张三");
    e.warehouse = QStringLiteral("一号仓");
    e.date = QDate(2025, 3, 1);
    e.settled = QStringLiteral("0");
    e.discount = QStringLiteral("0");
    const qint64 bill = documents::PostPurchaseReceipt(db(), e);
    EXPECT_GT(bill, 0);
    // Posting consumes the staged receipt lines. Stock of goods 1 becomes 100, and the bill amount
    // is 35.5 × 100 + 28 × 50 = 4950.
    EXPECT_EQ(count(QStringLiteral("t_buy_rk")), 0);
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("select total from t_stock where goodsid=1")).toDouble(), 100);
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("select amount from t_bill_header where bseqid=:b"), {{QStringLiteral(":b"), bill}})
                         .toDouble(),
                     35.5 * 100 + 28 * 50);
}

TEST_F(TransferTest, MembersKeepTheirCountersAndCardsStayUnique)
{
    // The level 金卡 with discount 90 exists before the import. The member's djzk of 90 is checked
    // against it below.
    db().exec(QStringLiteral("insert into t_member_dj(hydj, djzk) values('金卡', 90)"));
    ImportWorkbook(db(), ImportKind::Members, fixture("members.xls"));
    // Returns the number of members created.
    EXPECT_EQ(TransferStagedMembers(db()), 2);
    Query m(db(), QStringLiteral("select * from t_member where card='8001'"));
    m.exec();
    ASSERT_TRUE(m.next());
    EXPECT_EQ(m.str(QStringLiteral("member")), QStringLiteral("张三"));
    EXPECT_EQ(m.str(QStringLiteral("pym")), QStringLiteral("zs"));
    EXPECT_EQ(m.toInt(QStringLiteral("xfcs")), 3);
    EXPECT_EQ(m.toInt(QStringLiteral("czcs")), 2);
    EXPECT_DOUBLE_EQ(m.dbl(QStringLiteral("jf")), 120.5);
    EXPECT_DOUBLE_EQ(m.dbl(QStringLiteral("ydjf")), 20);
    EXPECT_DOUBLE_EQ(m.dbl(QStringLiteral("dzqb")), 300);
    EXPECT_DOUBLE_EQ(m.dbl(QStringLiteral("djzk")), 90);
    // The birth date is stored as a date-time at midnight.
    EXPECT_EQ(m.str(QStringLiteral("csrq")), QStringLiteral("1989-05-17 00:00:00"));
    EXPECT_EQ(m.str(QStringLiteral("sj")), QStringLiteral("13800138000"));

    // A second run would give the cards twice: refused whole.
    try {
        // The staged cards are still in staging, so card 8001 is now taken. The refusal names
        // staging row 1 and its member, and the member count stays 2.
        TransferStagedMembers(db());
        ADD_FAILURE();
    } catch (const TransferError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("草拟库第1行（会员:张三）的卡号8001已有会员使用，不能重复导入"));
    }
    EXPECT_EQ(count(QStringLiteral("t_member")), 2);

    VoidStaging(db(), ImportKind::Members);
    // One row has a new card and one has no card. The whole batch throws, so even 8003 is not
    // written.
    db().exec(QStringLiteral("insert into t_member_dr(card, member) values('8003', '王'), (null, '赵')"));
    EXPECT_THROW(TransferStagedMembers(db()), TransferError);
    EXPECT_EQ(count(QStringLiteral("t_member")), 2);
}

TEST_F(TransferTest, CustomersBecomePartnersWithTheirContactsOnce)
{
    ImportWorkbook(db(), ImportKind::Customers, fixture("customers.xls"));
    // Returns the number of partners created. Each partner also gets its contact row in
    // t_company_fz, checked below.
    EXPECT_EQ(TransferStagedCustomers(db()), 2);
    Query p(db(), QStringLiteral("select * from t_company_info where companyinfo='恒达装饰公司'"));
    p.exec();
    ASSERT_TRUE(p.next());
    EXPECT_EQ(p.str(QStringLiteral("khxm")), QStringLiteral("恒达装饰"));
    EXPECT_EQ(p.str(QStringLiteral("name")), QStringLiteral("王五"));
    EXPECT_EQ(p.str(QStringLiteral("zh")), QStringLiteral("6222020200001234"));
    EXPECT_EQ(p.str(QStringLiteral("pym")), QStringLiteral("hdzsgs"));
    // khmc is left NULL when the workbook gives none.
    EXPECT_TRUE(p.isNull(QStringLiteral("khmc")));
    const int id = p.toInt(QStringLiteral("companyid"));
    Query c(db(), QStringLiteral("select * from t_company_fz where companyid=:a"));
    c.bind(QStringLiteral(":a"), id).exec();
    ASSERT_TRUE(c.next());
    EXPECT_EQ(c.str(QStringLiteral("company")), QStringLiteral("恒达装饰公司"));
    EXPECT_EQ(c.str(QStringLiteral("bgdh")), QStringLiteral("020-88886666"));
    EXPECT_EQ(c.str(QStringLiteral("yddh")), QStringLiteral("13900139000"));
    EXPECT_EQ(c.str(QStringLiteral("email")), QStringLiteral("hd@example.com"));

    // One name taken stops the whole batch, the rows before it included.
    VoidStaging(db(), ImportKind::Customers);
    // '新客户' is new and '顺发建材店' already exists. The refusal names row 2, and neither partner nor
    // contact counts grow.
    db().exec(QStringLiteral("insert into t_company_dr(company) values('新客户'), ('顺发建材店')"));
    try {
        TransferStagedCustomers(db());
        ADD_FAILURE();
    } catch (const TransferError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("草拟库第2行的单位名称“顺发建材店”已经存在，不能重复导入"));
    }
    EXPECT_EQ(count(QStringLiteral("t_company_info")), 2);
    EXPECT_EQ(count(QStringLiteral("t_company_fz")), 2);
}

TEST_F(TransferTest, EmptyStagingTransfersNothing)
{
    // With nothing staged, every transfer returns zero rather than throwing.
    EXPECT_EQ(TransferStagedGoods(db(), true).rows, 0);
    EXPECT_EQ(TransferStagedReceiptLines(db()).lines, 0);
    EXPECT_EQ(TransferStagedMembers(db()), 0);
    EXPECT_EQ(TransferStagedCustomers(db()), 0);
}

}  // namespace
