// Data initialisation: what each operation clears, keeps and logs.
#include "core/admin/initialise.h"
#include "core/data/db.h"
#include "support/fixtures.h"

#include <QMap>
#include <QSet>
#include <gtest/gtest.h>

using namespace syt;
using namespace syt::admin;

namespace {

const QDateTime kNow(QDate(2024, 6, 1), QTime(9, 30, 15, 500));

class InitialiseTest : public syt::test::ShopTest {
protected:
    // Builds the statement by string concatenation, adding " where " only when a condition is
    // given; for example, ("t_user_qx", "userid=7") runs "select count(*) from t_user_qx where
    // userid=7".
    int count(const QString& table, const QString& where = QString())
    {
        return db().scalar(QStringLiteral("select count(*) from ") + table +
                           (where.isEmpty() ? QString() : QStringLiteral(" where ") + where))
            .toInt();
    }

    // Snapshots the row count of every table the database lists, keyed by table name, so that a
    // whole database can be compared before and after an operation.
    QMap<QString, int> counts()
    {
        QMap<QString, int> m;
        for (const QString& t : db().tableNames())
            m.insert(t, count(t));
        return m;
    }

    // The tables the operations clear and some they keep, each with rows: the document lines
    // of seven kinds on four days around May, a child under each tree's root "全部", a
    // cashier with a right, a stock and a warehouse row at 0 and one at 5, a bank account
    // beside "现金", an old log row, and one row in every other table.
    static const QStringList& filledTables()
    {
        // Built once and shared by every test; each name here gets at least one row from
        // fillEveryTable.
        static const QStringList t = {
            "t_bill_detail", "t_bill_header", "t_bmfl",      "t_buy_dd",     "t_buy_rk",     "t_buy_th",
            "t_buy_tj",      "t_check_rk",    "t_check_ck",  "t_company_fz", "t_company_info", "t_ddzr",
            "t_goods_class", "t_goods_info",  "t_goods_price", "t_jbkq",     "t_js_detail",  "t_jxc",
            "t_kh_class",    "t_member",      "t_member_gz", "t_member_dj",  "t_packno",     "t_packthno",
            "t_rc",          "t_sale",        "t_sale_ck",   "t_sale_dd",    "t_sale_gdqd",  "t_sale_ls_th",
            "t_sale_th",     "t_stock",       "t_store",     "t_store_info", "t_store_yd",   "t_sz_detail",
            "t_qjkq",        "t_qxjb",        "t_user_fz",   "t_user_info",  "t_user_qx",    "t_log",
            "t_yd_rk",       "t_yd_ck",       "t_ygkq",      "t_yfjs_detail", "t_yh_detail", "t_ysjs_detail",
            "t_zp_detail",
        };
        return t;
    }
    void fillEveryTable()
    {
        // An ASSERT failing inside this void helper returns from the helper, so filling stops at
        // the first table that is still empty.
        for (const QString& t : filledTables()) {
            if (t == u"t_bill_header") {
                // The one header is a dated 购进入库 header, so the ledger sums checked later count
                // exactly one row while it exists.
                db().exec(QStringLiteral("insert into t_bill_header(bseqid, ywlx, fsrq) values(1, '购进入库', '2024-05-01 00:00:00')"));
            } else if (t == u"t_bill_detail") {
                // Seven kinds on four days make 28 lines; only the 05-01 and 05-31 stamps fall
                // inside may(), so each kind has two lines inside the range and two outside.
                for (const char* kind : {"购进入库", "购进退货", "销售出库", "销售退回", "盘点盈亏", "库存报溢", "零售出库"})
                    for (const char* day : {"2024-04-30 23:59:59", "2024-05-01 00:00:00", "2024-05-31 23:59:59", "2024-06-01 00:00:00"})
                        db().exec(QStringLiteral("insert into t_bill_detail(bseqid, ywlx, fsrq, total) values(1, :k, :d, 1)"),
                                  {{QStringLiteral(":k"), QString::fromUtf8(kind)}, {QStringLiteral(":d"), QString::fromLatin1(day)}});
            } else if (t == u"t_user_info") {
                db().exec(QStringLiteral("insert into t_user_info(userid, userbh, name) values(7, '007', '收银员')"));
            } else if (t == u"t_user_qx") {
                db().exec(QStringLiteral("insert into t_user_qx(userid, qxmc) values(1, '数据初始化'), (7, '零售管理')"));
            } else if (t == u"t_stock" || t == u"t_store") {
                // Goods 1 is at 0 and goods 2 at 5, so the Zero operations are expected to leave
                // exactly one of these rows.
                db().exec(QStringLiteral("insert into %1(goodsid, total) values(1, 0), (2, 5)").arg(t));
            } else if (t == u"t_yh_detail") {
                // The existing cash row is given nonzero money so that the System test can see it
                // come back with all zeros.
                db().exec(QStringLiteral("update t_yh_detail set sr=100, amount=100 where yhname='现金'"));
                db().exec(QStringLiteral("insert into t_yh_detail(yhname, amount) values('工商银行', 50)"));
            } else if (t == u"t_log") {
                db().exec(QStringLiteral("insert into t_log(czrq, userid, czzy) values('2024-01-01 00:00:00', 1, '[旧]')"));
            } else if (t == u"t_bmfl" || t == u"t_store_info" || t == u"t_kh_class" || t == u"t_goods_class") {
                // Column 1 is used as the node-name column of these tree tables; the new node
                // hangs under the root "全部".
                const QString column = db().columnNames(t).value(1);
                db().exec(QStringLiteral("insert into %1(%2, parentname) values('子节点', '全部')").arg(t, column));
            } else if (const QString first = db().columnNames(t).value(0); first.compare(QLatin1String("ID"), Qt::CaseInsensitive) != 0) {
                // A key of its own (goodsid, companyid...) is given: only the file counts one up.
                db().exec(QStringLiteral("insert into %1(%2) values(1)").arg(t, first));
            } else {
                // Tables whose first column is ID get their key from the file, so no value is
                // supplied.
                db().exec(QStringLiteral("insert into %1 default values").arg(t));
            }
            ASSERT_GT(count(t), 0) << t.toStdString();
        }
    }

    // Both ends are inclusive: 05-01 00:00:00 and 05-31 23:59:59 are inside, while 04-30 23:59:59
    // and 06-01 00:00:00 are outside.
    DateRange may() const
    {
        return {QDateTime(QDate(2024, 5, 1), QTime(0, 0)), QDateTime(QDate(2024, 5, 31), QTime(23, 59, 59))};
    }
};

// Each operation on a shop with rows everywhere: the tables it clears keep the rows written
// below, every other table keeps its rows, and its log row is written.
TEST_F(InitialiseTest, EveryOperationClearsWhatItNamesAndNothingElse)
{
    using Left = QMap<QString, int>;  // table: rows left (-1: one row fewer than before)
    // Expected counts for System; every table not listed must keep its row count.
    Left system;
    for (const char* t : {"t_bill_detail", "t_bill_header", "t_buy_dd",     "t_buy_rk",     "t_buy_th",    "t_buy_tj",
                          "t_check_rk",    "t_check_ck",    "t_company_fz", "t_company_info", "t_ddzr",    "t_goods_info",
                          "t_goods_price", "t_jbkq",        "t_js_detail",  "t_jxc",        "t_member",    "t_member_gz",
                          "t_packno",      "t_packthno",    "t_rc",         "t_sale",       "t_sale_ck",   "t_sale_dd",
                          "t_sale_gdqd",   "t_sale_ls_th",  "t_sale_th",    "t_stock",      "t_store",     "t_store_yd",
                          "t_sz_detail",   "t_qjkq",        "t_qxjb",       "t_user_fz",    "t_yd_rk",     "t_yd_ck",
                          "t_ygkq",        "t_yfjs_detail", "t_ysjs_detail", "t_zp_detail"})
        system.insert(QString::fromLatin1(t), 0);
    // The roots stay, "现金" is made anew, the log holds this operation's row alone.
    for (const char* t : {"t_bmfl", "t_goods_class", "t_kh_class", "t_store_info", "t_yh_detail", "t_log"})
        system.insert(QString::fromLatin1(t), 1);
    // 28 lines, of which each kind has two in May.
    const struct {
        // The operation under test.
        InitOp op;
        // Rows expected after the run for the tables it touches; a negative value is relative to
        // the count before.
        Left left;
    } cases[] = {
        {InitOp::System, system},
        {InitOp::Goods, {{"t_goods_info", 0}}},
        {InitOp::Customers, {{"t_company_fz", 0}, {"t_company_info", 0}}},
        {InitOp::Users, {{"t_user_info", 1}, {"t_user_fz", 0}, {"t_user_qx", -1}}},
        {InitOp::Members, {{"t_member", 0}, {"t_member_gz", 0}}},
        {InitOp::PurchaseLines, {{"t_bill_detail", 24}}},
        {InitOp::SalesLines, {{"t_bill_detail", 24}}},
        {InitOp::GainLossLines, {{"t_bill_detail", 26}}},
        {InitOp::SurplusLines, {{"t_bill_detail", 26}}},
        {InitOp::StockAll, {{"t_stock", 0}}},
        {InitOp::StockZero, {{"t_stock", 1}}},
        {InitOp::StoreAll, {{"t_store", 0}}},
        {InitOp::StoreZero, {{"t_store", 1}}},
    };
    for (const auto& c : cases) {
        const InitOperation& o = InitOperationOf(c.op);
        SCOPED_TRACE(o.tag.toStdString());
        // The old shop is dropped before a fresh one is made, so each case starts from an
        // identical fill.
        shop.reset();
        shop = std::make_unique<syt::test::TempShop>();
        fillEveryTable();
        const QMap<QString, int> before = counts();
        // Only dated operations receive the May range; the others run with no range.
        const std::optional<DateRange> range = o.dated ? std::optional<DateRange>(may()) : std::nullopt;
        RunInitOperation(db(), c.op, 1, kNow, range);

        for (auto it = before.begin(); it != before.end(); ++it) {
            // The trade summaries' buckets, the kinds' totals and the partners' buckets follow
            // the lines and headers through triggers: checked below.
            if (it.key() == u"t_bill_sums" || it.key() == u"t_kind_sums" || it.key() == u"t_ledger_sums")
                continue;
            // For Users, t_user_qx maps to -1, so a count of 3 before is expected to become 2.
            // Other unlisted tables keep their count, except that the log gains this operation's
            // row.
            int expected = it.value();
            if (c.left.contains(it.key()))
                expected = c.left[it.key()] < 0 ? it.value() + c.left[it.key()] : c.left[it.key()];
            else if (it.key() == u"t_log")
                expected = it.value() + 1;
            EXPECT_EQ(count(it.key()), expected) << it.key().toStdString();
        }
        // The monthly goods buckets must equal the dated lines of the seven trade kinds. Five of
        // the filled kinds are among them, so 20 lines are counted before any run and 16 after
        // PurchaseLines.
        EXPECT_EQ(db().scalar(QStringLiteral("select coalesce(sum(n), 0) from t_bill_sums where dim='g' and grain='m'")).toInt(),
                  db().scalar(QStringLiteral("select count(*) from t_bill_detail where fsrq is not null and ywlx in "
                                             "('购进入库','购进退货','购进调价','零售出库','零售退回','销售出库','销售退回')"))
                      .toInt());
        // Whatever the operation removed, the per-kind totals must still sum to every line that
        // has a kind.
        EXPECT_EQ(db().scalar(QStringLiteral("select coalesce(sum(n), 0) from t_kind_sums")).toInt(),
                  db().scalar(QStringLiteral("select count(*) from t_bill_detail where ywlx is not null")).toInt());
        // The ledger's monthly buckets follow dated 购进入库 headers: one while the header stays, none
        // after System.
        EXPECT_EQ(db().scalar(QStringLiteral("select coalesce(sum(n), 0) from t_ledger_sums where grain='m'")).toInt(),
                  db().scalar(QStringLiteral("select count(*) from t_bill_header where fsrq is not null and ywlx='购进入库'")).toInt());

        // The tag includes the range for dated operations, and exactly one log row must carry it.
        const QString tag = InitLogTag(o, range);
        EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from t_log where czzy=:t"), {{QStringLiteral(":t"), tag}}).toInt(), 1);
        // kNow's 500 ms does not appear, and the hour is written zero-padded here.
        EXPECT_EQ(db().scalar(QStringLiteral("select czrq from t_log order by ID desc limit 1")).toString(),
                  QStringLiteral("2024-06-01 09:30:15"));
        EXPECT_EQ(db().scalar(QStringLiteral("select userid from t_log order by ID desc limit 1")).toInt(), 1);
    }
}

TEST_F(InitialiseTest, SystemInitialisationKeepsRootsUsersAndAnEmptyCashAccount)
{
    // Unlike the loop above, this uses the fixture's own shop, filled once.
    fillEveryTable();
    RunInitOperation(db(), InitOp::System, 1, kNow);
    EXPECT_EQ(count(QStringLiteral("t_log")), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("select czzy from t_log")).toString(), QStringLiteral("[系统数据初始化]"));
    for (const char* t : {"t_bmfl", "t_store_info", "t_kh_class", "t_goods_class"})
        EXPECT_EQ(count(QString::fromLatin1(t)), 1) << t;
    EXPECT_EQ(count(QStringLiteral("t_goods_class"), QStringLiteral("class='全部'")), 1);
    EXPECT_EQ(count(QStringLiteral("t_yh_detail")), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("select sr + zc + qcje + amount from t_yh_detail where yhname='现金'")).toDouble(), 0);
    // Users survive System: the two rows counted here include user 7 inserted by the fill.
    EXPECT_EQ(count(QStringLiteral("t_user_info")), 2);
    EXPECT_EQ(count(QStringLiteral("t_user_qx"), QStringLiteral("userid=7")), 1);
    // These two tables are not in filledTables; their fixture rows are expected to stay.
    EXPECT_EQ(count(QStringLiteral("t_price_cl")), 2);
    EXPECT_EQ(count(QStringLiteral("t_jbsz")), 1);
}

TEST_F(InitialiseTest, UserInitialisationTakesTheRightsOfTheUsersItDeletes)
{
    fillEveryTable();
    // Recorded before the run so that the rights of user 1, the running user, can be shown
    // unchanged.
    const int adminRights = count(QStringLiteral("t_user_qx"), QStringLiteral("userid=1"));
    RunInitOperation(db(), InitOp::Users, 1, kNow);
    EXPECT_EQ(count(QStringLiteral("t_user_info")), 1);
    EXPECT_EQ(count(QStringLiteral("t_user_qx"), QStringLiteral("userid=7")), 0);
    EXPECT_EQ(count(QStringLiteral("t_user_qx"), QStringLiteral("userid=1")), adminRights);
    EXPECT_EQ(count(QStringLiteral("t_user_fz")), 0);
}

// Only lines of the operation's kinds within the range go; headers stay.
TEST_F(InitialiseTest, DatedClearingsTakeTheirKindsWithinTheRange)
{
    // Pairs a dated operation with the line kinds it is expected to remove.
    struct Case {
        InitOp op;
        QStringList kinds;
    };
    const QVector<Case> cases = {{InitOp::PurchaseLines, {QStringLiteral("购进入库"), QStringLiteral("购进退货")}},
                                 {InitOp::SalesLines, {QStringLiteral("销售出库"), QStringLiteral("销售退回")}},
                                 {InitOp::GainLossLines, {QStringLiteral("盘点盈亏")}},
                                 {InitOp::SurplusLines, {QStringLiteral("库存报溢")}}};
    for (const Case& c : cases) {
        shop.reset();
        shop = std::make_unique<syt::test::TempShop>();
        fillEveryTable();
        // May is passed directly, since every operation in these cases is dated.
        RunInitOperation(db(), c.op, 1, kNow, may());
        for (const QString& kind : {QStringLiteral("购进入库"), QStringLiteral("购进退货"), QStringLiteral("销售出库"),
                                    QStringLiteral("销售退回"), QStringLiteral("盘点盈亏"), QStringLiteral("库存报溢"),
                                    QStringLiteral("零售出库")}) {
            const int left = db().scalar(QStringLiteral("select count(*) from t_bill_detail where ywlx=:k"),
                                         {{QStringLiteral(":k"), kind}})
                                 .toInt();
            // Each kind of the operation keeps its two out-of-range lines, and every other kind
            // keeps all four.
            EXPECT_EQ(left, c.kinds.contains(kind) ? 2 : 4) << kind.toStdString();
        }
        // Headers are never touched by line clearings.
        EXPECT_EQ(count(QStringLiteral("t_bill_header")), 1);
    }
    // The start is written as a date only, while the end keeps its time.
    EXPECT_EQ(InitLogTag(InitOperationOf(InitOp::SalesLines), may()),
              QStringLiteral("[销售记录初始化],起止:2024-05-01-终止2024-05-31 23:59:59"));
    // DateTimeText does not pad the hour: 9:05:07 gives "9:05:07", unlike the log's czrq.
    EXPECT_EQ(DateTimeText(QDateTime(QDate(2024, 5, 1), QTime(9, 5, 7))), QStringLiteral("2024-05-01 9:05:07"));
}

TEST_F(InitialiseTest, ARangeEndingBeforeItStartsIsRefused)
{
    fillEveryTable();
    const int lines = count(QStringLiteral("t_bill_detail"));
    const int logs = count(QStringLiteral("t_log"));
    // Start is 05-31 23:59:59 and end is 05-01 00:00:00, so the end comes before the start.
    const DateRange backwards{may().end, may().start};
    // The refusal comes before any deletion or logging, as the two counts checked below show.
    EXPECT_THROW(RunInitOperation(db(), InitOp::PurchaseLines, 1, kNow, backwards), InitRefusal);
    // CheckInitRange returns the message that the refusal is based on.
    EXPECT_EQ(CheckInitRange(InitOperationOf(InitOp::PurchaseLines), backwards),
              QStringLiteral("起止日期不能晚于终止日期，请重新选择"));
    EXPECT_EQ(count(QStringLiteral("t_bill_detail")), lines);
    EXPECT_EQ(count(QStringLiteral("t_log")), logs);
}

// A statement that fails half-way takes everything of the operation back with it.
TEST_F(InitialiseTest, AFailedStepLeavesEverythingAsItWas)
{
    fillEveryTable();
    // The dropped table also disappears from tableNames, so counts() before and after both leave
    // it out.
    db().exec(QStringLiteral("drop table t_zp_detail"));  // the last statement of the sequence fails
    const QMap<QString, int> before = counts();
    // System throws DbError on reaching the missing table, and the check below expects every
    // earlier deletion and the log row to be undone.
    EXPECT_THROW(RunInitOperation(db(), InitOp::System, 1, kNow), DbError);
    EXPECT_EQ(counts(), before);
}

}  // namespace
