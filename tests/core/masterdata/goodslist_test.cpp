/*
 * Checks the goods list's searches, filters, pick checks and row loading against a seeded shop
 * database. The fuzzy searches go through a search index. The tests compare that index with
 * SQLite's LIKE, and show that it follows commits, rollbacks, other connections and restores. The
 * picker opener maps a search index number to a search mode. Pick checks refuse goods by mode, and
 * picks resolve a price from price, store or pack rows depending on the mode and cost rule. Quote
 * and statement texts are passed throughout to show that typed text is matched only as text.
 */
#include "core/admin/backup.h"
#include "core/masterdata/goodslist.h"
#include "core/util/error.h"
#include "support/fixtures.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace syt;
using namespace syt::test;

namespace {

class GoodsListTest : public ShopTest {
protected:
    void SetUp() override
    {
        ShopTest::SetUp();
        // The search index outlives a test, so it is reset before seeding. Otherwise an index
        // built on an earlier test's data could answer.
        ResetGoodsSearchIndex();
        seed();
    }
    void seed()
    {
        // Goods 3 holds "%" and "_" so that wildcard escaping shows, goods 4 has a NULL tm, and
        // goods 5 has only empty fields. The class rows make 砖 the parent of 抛光砖 and 仿古砖. Stock
        // sits in two warehouses, and only goods 1 has a t_stock row.
        db().execScript(QStringLiteral(
            "insert into t_goods_info(goodsid,company,pym,tm,zbtm,class,unit,spjr,ty) values"
            "(1,'东鹏抛光砖','dppgz','6901','A-1','抛光砖','箱',0,0),"
            "(2,'马可波罗瓷片','mkblcp','6902','A-2','瓷片','片',1,0),"
            "(3,'Marble 100%','MARBLE100%','X_1','a_1','大理石','件',1,1),"
            "(4,'冠珠仿古砖','gzfgz',null,'B1','仿古砖','箱',0,1),"
            "(5,'','',  '','', '',  '',0,0);"
            "insert into t_goods_class(class,parentname,IsBase) values('砖','全部',0),('抛光砖','砖',0),"
            "('仿古砖','砖',0),('瓷片','全部',0);"
            "insert into t_store(store,goodsid,total,price) values('总仓',1,5,10.456),('总仓',3,1,2),('门店',2,4,9);"
            "insert into t_stock(goodsid,total,amount,price) values(1,5,52.28,10.456);"));
    }
    // SQLite's LIKE with every typed character taken as it stands.
    QVector<int> sqlLike(const QString& column, const QString& text)
    {
        // Backslashes are escaped first. If this came after the % and _ replacements, the
        // backslashes added there would be doubled and the match would change.
        QString escaped = text;
        escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u'%', QStringLiteral("\\%")).replace(u'_', QStringLiteral("\\_"));
        QVector<int> out;
        // The column is spliced in and only fixed column names are passed. The typed text is
        // bound, wrapped in "%" for a contains match.
        Query q(db(), QStringLiteral("select goodsid from t_goods_info where %1 like :a escape '\\' order by goodsid").arg(column));
        q.bind(QStringLiteral(":a"), QStringLiteral("%") + escaped + QStringLiteral("%")).exec();
        while (q.next())
            out << q.value(0).toInt();
        return out;
    }
};

}  // namespace

TEST_F(GoodsListTest, SearchBarModes)
{
    using V = QVector<int>;
    struct Case {
        GoodsSearch mode;
        bool fuzzy;
        QString text;
        V expected;
    };
    // The fuzzy modes trim the text and ignore letter case (" PGZ " finds pgz). Exact pinyin also
    // ignores case but must match the whole value, so "mkbl" finds nothing. An empty Id search
    // lists every goods when fuzzy and none when exact. Exact "03" is read as the number 3.
    const Case cases[] = {
        {GoodsSearch::Pinyin, true, QStringLiteral(" PGZ "), V{1}},
        {GoodsSearch::Pinyin, true, QStringLiteral("gz"), V{1, 4}},
        {GoodsSearch::Pinyin, false, QStringLiteral("MKBLCP"), V{2}},
        {GoodsSearch::Pinyin, false, QStringLiteral("mkbl"), V{}},
        {GoodsSearch::Id, true, QStringLiteral(""), V{1, 2, 3, 4, 5}},
        {GoodsSearch::Id, false, QStringLiteral(""), V{}},
        {GoodsSearch::Id, true, QStringLiteral("3"), V{3}},
        {GoodsSearch::Id, false, QStringLiteral("03"), V{3}},
        {GoodsSearch::Company, true, QStringLiteral("砖"), V{1, 4}},
        {GoodsSearch::Company, false, QStringLiteral("冠珠仿古砖"), V{4}},
        {GoodsSearch::Barcode, true, QStringLiteral("690"), V{1, 2}},
        {GoodsSearch::Barcode, false, QStringLiteral("6902"), V{2}},
        {GoodsSearch::OwnCode, true, QStringLiteral("a-"), V{1, 2}},
        {GoodsSearch::OwnCode, false, QStringLiteral("b1"), V{4}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SearchGoodsIds(db(), c.mode, c.fuzzy, c.text), c.expected)
            << int(c.mode) << c.fuzzy << c.text.toStdString();
    // An Id search on text that is not digits throws instead of reaching the query.
    EXPECT_THROW(SearchGoodsIds(db(), GoodsSearch::Id, true, QStringLiteral("1 or 1=1")), Error);
    EXPECT_EQ(AllGoodsIds(db()), V({1, 2, 3, 4, 5}));
}

TEST_F(GoodsListTest, FuzzySearchesMatchSqlitesLikeAndBindEveryText)
{
    // Plain texts, letter case, "%" and "_", quotes and statements: the index gives what
    // LIKE with the escaped text gives, and nothing typed reaches the SQL.
    const QStringList texts = {
        QString(), QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("砖"), QStringLiteral("100%"), QStringLiteral("%"),
        QStringLiteral("_"), QStringLiteral("x_"), QStringLiteral("a_1"), QStringLiteral("d%z"), QStringLiteral("' or '1'='1"),
        QStringLiteral("\" or 1=1 --"), QStringLiteral("'); drop table t_goods_info; --"), QStringLiteral("gz\\"),
        QStringLiteral("\u00e9"), QStringLiteral("e\u0301")};
    for (const char* column : {"pym", "company", "tm", "zbtm"}) {
        for (const QString& t : texts) {
            // The texts include a null QString, wildcards, a trailing backslash and both the
            // precomposed and decomposed forms of é. Each column's index result must equal the
            // escaped LIKE result.
            EXPECT_EQ(GoodsLike(db(), QLatin1String(column), t), sqlLike(QLatin1String(column), t))
                << column << " " << t.toStdString();
        }
    }
    // Modes 0 to 4 are cast from int, and the Id mode is skipped because its non-digit texts throw
    // as shown above.
    for (int mode = 0; mode < 5; ++mode) {
        for (const QString& t : texts.mid(1)) {
            if (mode == int(GoodsSearch::Id))
                continue;  // digits only
            EXPECT_NO_THROW(SearchGoodsIds(db(), GoodsSearch(mode), false, t));
            EXPECT_NO_THROW(SearchGoodsIds(db(), GoodsSearch(mode), true, t));
        }
    }
    // Five rows remain after the statement-like texts, so none of them ran as SQL.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from t_goods_info")).toInt(), 5);
    // A column argument that is not a bare column name throws.
    EXPECT_THROW(GoodsLike(db(), QStringLiteral("pym; delete from t_goods_info"), QStringLiteral("a")), Error);
}

TEST_F(GoodsListTest, TheIndexFollowsChangesHereAndInAnotherProgram)
{
    // The first search builds the index. The build counter is read after it so that later rebuilds
    // would show.
    EXPECT_EQ(GoodsLike(db(), QStringLiteral("pym"), QStringLiteral("ddd")), QVector<int>{});
    const int builds = GoodsSearchIndexBuilds();
    EXPECT_EQ(GoodsLike(db(), QStringLiteral("pym"), QStringLiteral("dp")), QVector<int>{1});
    EXPECT_EQ(GoodsSearchIndexBuilds(), builds);  // nothing changed: the index stands

    db().exec(QStringLiteral("insert into t_goods_info(goodsid,company,pym) values(6,'大东鹏','dddp')"));
    // A row inserted on the same connection shows in the next search without any explicit reset.
    EXPECT_EQ(GoodsLike(db(), QStringLiteral("pym"), QStringLiteral("dp")), QVector<int>({1, 6}));
    db().exec(QStringLiteral("update t_goods_info set pym='xx' where goodsid=1"));
    EXPECT_EQ(GoodsLike(db(), QStringLiteral("pym"), QStringLiteral("dp")), QVector<int>{6});
    {
        Transaction t(db());
        db().exec(QStringLiteral("delete from t_goods_info where goodsid=6"));
        // Inside the open transaction the delete is already seen by the index.
        EXPECT_EQ(GoodsLike(db(), QStringLiteral("pym"), QStringLiteral("dp")), QVector<int>{});
    }  // rolled back
    EXPECT_EQ(GoodsLike(db(), QStringLiteral("pym"), QStringLiteral("dp")), QVector<int>{6});

    // Another program's commit.
    Db other(QStringLiteral("goodslist-other"));
    other.ConnectDatabase(shop->dbPath());
    other.exec(QStringLiteral("update t_goods_info set pym='dpdp' where goodsid=2"));
    EXPECT_EQ(GoodsLike(db(), QStringLiteral("pym"), QStringLiteral("dp")), QVector<int>({2, 6}));
    other.close();
}

TEST_F(GoodsListTest, ARestoredDatabaseIsSearchedAfresh)
{
    // The index of a file's connection after a restore of the file: on a file on both passes.
    const QString file = shop->file(QStringLiteral("file.db"));
    CopyFreshShop(file);
    db().ConnectDatabase(file);
    seed();
    const QString copy = shop->file(QStringLiteral("copy.db"));
    admin::BackupDatabase(db(), copy);
    // The index is built here on the file's content before the copy is changed.
    EXPECT_EQ(GoodsLike(db(), QStringLiteral("pym"), QStringLiteral("mkbl")), QVector<int>{2});
    // Changed in another program, so that only the restore tells.
    Db other(QStringLiteral("goodslist-copy"));
    other.ConnectDatabase(copy);
    // The copy is changed through its own connection, so the restore is the only way the first
    // connection can learn of it.
    other.exec(QStringLiteral("update t_goods_info set pym='mkbl' where goodsid=1"));
    other.close();
    // Edited after the backup, the copy no longer matches its record: restored as a copy
    // that has none, once asked.
    QFile::remove(admin::CopyRecordPath(copy));
    // The final callback returns true and so answers yes when the restore asks to go on with a
    // copy that has no record.
    admin::RestoreDatabase(db(), copy, shop->file(QStringLiteral("safety.db")), {}, [] { return true; });
    // Goods 1 now matches too, so the index was built afresh from the restored data rather than
    // kept from before.
    EXPECT_EQ(GoodsLike(db(), QStringLiteral("pym"), QStringLiteral("mkbl")), QVector<int>({1, 2}));
}

TEST_F(GoodsListTest, OpenerSearchesAtOpening)
{
    using V = QVector<int>;
    GoodsPickRequest r;
    r.mode = GoodsPickerMode::SaleTh;
    struct Case {
        int index;
        QString code;
        V expected;
    };
    // searchIndex 0 to 4 select barcode, pinyin, company, own code and goods id, and each code is
    // trimmed. The box argument stays a null QString whenever a search runs.
    for (const Case& c : {Case{0, QStringLiteral(" 6902 "), V{2}}, Case{1, QStringLiteral("GZ"), V{1, 4}},
                          Case{2, QStringLiteral("瓷"), V{2}}, Case{3, QStringLiteral("a-1"), V{1}},
                          Case{4, QStringLiteral("4"), V{4}}}) {
        r.searchIndex = c.index;
        r.code = c.code;
        QString box;
        EXPECT_EQ(*OpenerGoodsIds(db(), r, &box), c.expected) << c.index;
        EXPECT_TRUE(box.isNull());
    }
    r.searchIndex = 7;
    // An index outside 0 to 4 gives an empty optional rather than an empty list.
    EXPECT_FALSE(OpenerGoodsIds(db(), r));

    // A goods id search with an empty box lists nothing; most openers then read "0".
    r.searchIndex = 4;
    r.code = QStringLiteral("  ");
    for (GoodsPickerMode m : {GoodsPickerMode::BuyRk, GoodsPickerMode::BuyDd, GoodsPickerMode::SaleTh, GoodsPickerMode::CheckRk,
                              GoodsPickerMode::SaleLsTh, GoodsPickerMode::YdRk, GoodsPickerMode::SaleDd}) {
        r.mode = m;
        QString box;
        EXPECT_TRUE(OpenerGoodsIds(db(), r, &box)->isEmpty());
        // With a blank id box, BuyRk and BuyDd leave the box null, and the other modes set it to
        // "0".
        EXPECT_EQ(box, m == GoodsPickerMode::BuyRk || m == GoodsPickerMode::BuyDd ? QString() : QStringLiteral("0")) << int(m);
    }
    r.code = QStringLiteral("x");
    // A non-digit id still throws through the opener.
    EXPECT_THROW(OpenerGoodsIds(db(), r), Error);

    // Mode 7 lists the goods that have stock in the opener's warehouse only.
    r.mode = GoodsPickerMode::CheckRk;
    r.store = QStringLiteral(" 总仓 ");
    r.searchIndex = 1;
    r.code = QString();
    // The store is trimmed. In CheckRk an empty pinyin search lists only goods with a t_store row
    // in that warehouse: goods 1 and 3 in 总仓.
    EXPECT_EQ(*OpenerGoodsIds(db(), r), V({1, 3}));
    r.searchIndex = 0;
    r.code = QStringLiteral("6902");
    // 6902 is goods 2, which is stocked only in 门店, so CheckRk in 总仓 finds nothing.
    EXPECT_EQ(*OpenerGoodsIds(db(), r), V{});
    r.store = QStringLiteral("' or '1'='1");
    r.searchIndex = 1;
    // The quoted store text is matched as a store name and finds no rows.
    EXPECT_EQ(*OpenerGoodsIds(db(), r), V{});
}

TEST_F(GoodsListTest, ClassFilterAndStockList)
{
    // A class includes its child classes, so 砖 finds the goods of 抛光砖 and 仿古砖.
    EXPECT_EQ(GoodsIdsOfClass(db(), QStringLiteral("砖")), QVector<int>({1, 4}));
    // 全部 reaches only goods whose class is in the tree. Goods 3 (大理石) and goods 5 (empty class)
    // are left out.
    EXPECT_EQ(GoodsIdsOfClass(db(), QStringLiteral("全部")), QVector<int>({1, 2, 4}));
    db().exec(QStringLiteral("insert into t_goods_class(class,parentname,IsBase) values('a\" or class=\"瓷片','全部',0)"));
    // The quoted class name is looked up as one literal name, so the 瓷片 goods is not returned.
    EXPECT_EQ(GoodsIdsOfClass(db(), QStringLiteral("a\" or class=\"瓷片")), QVector<int>{});
    EXPECT_EQ(GoodsIdsInStock(db()), QVector<int>{1});
    // The quantity comes from t_stock with two decimals and the goods' unit. Goods 2 has a t_store
    // row but no t_stock row, so it gets the no-record line.
    EXPECT_EQ(GoodsStockLine(db(), 1, QStringLiteral("东鹏抛光砖")), QStringLiteral("\"东鹏抛光砖\"库存综合数量:5.00箱"));
    EXPECT_EQ(GoodsStockLine(db(), 2, QStringLiteral("马可波罗瓷片")), QStringLiteral("\"马可波罗瓷片\"无库存记录"));
}

TEST_F(GoodsListTest, RefusalsOfEachMode)
{
    // 3 is both 禁入 and 停用, 2 only 禁入, 4 only 停用.
    EXPECT_EQ(GoodsPickRefusal(db(), GoodsPickerMode::BuyRk, 3), QStringLiteral("商品:Marble 100%已禁入"));
    EXPECT_EQ(GoodsPickRefusal(db(), GoodsPickerMode::BuyRk, 2), QStringLiteral("商品:马可波罗瓷片已禁入"));
    EXPECT_EQ(GoodsPickRefusal(db(), GoodsPickerMode::BuyRk, 4), QStringLiteral("商品:冠珠仿古砖已停用"));
    for (GoodsPickerMode m : {GoodsPickerMode::SaleTh, GoodsPickerMode::CheckRk, GoodsPickerMode::SaleLsTh,
                              GoodsPickerMode::YdRk, GoodsPickerMode::BuyDd, GoodsPickerMode::SaleDd}) {
        // The other modes ignore 禁入 and refuse only 停用 goods.
        EXPECT_FALSE(GoodsPickRefusal(db(), m, 2)) << int(m);
        EXPECT_EQ(GoodsPickRefusal(db(), m, 3), QStringLiteral("商品:Marble 100%已停用")) << int(m);
    }
    EXPECT_FALSE(GoodsPickRefusal(db(), GoodsPickerMode::BuyRk, 1));
    // An id with no goods row gives its own refusal message.
    EXPECT_EQ(GoodsPickRefusal(db(), GoodsPickerMode::SaleTh, 99), QStringLiteral("该商品已不存在"));
}

TEST_F(GoodsListTest, WhatAPickHandsBack)
{
    // Goods 1 gets a member price and a pack cost here. It still has no retail row, so a SaleLsTh
    // pick falls back to "0".
    db().exec(QStringLiteral("insert into t_goods_price(goodsid,jgclid,jgcl,price) values(1,2,'会员价',12.5)"));
    db().exec(QStringLiteral("insert into t_packno(goodsid,packno,zjjj) values(1,1,9.125)"));
    struct Case {
        GoodsPickerMode mode;
        QString strategy;
        int costRule;
        QString store;
        QString progress;
        std::optional<QString> price;
    };
    // BuyRk, CheckRk, BuyDd and SaleDd hand back no price. SaleTh trims the strategy name before
    // lookup. YdRk with cost rule 0 takes the store's price rounded to two places (10.456 gives
    // "10.46") and "0" where the store has no row. Rule 1 takes the pack cost unrounded, and rule
    // -1 gives "0".
    const Case cases[] = {
        {GoodsPickerMode::BuyRk, {}, -1, {}, QStringLiteral("正在入库商品：[1]东鹏抛光砖..."), std::nullopt},
        {GoodsPickerMode::SaleTh, QStringLiteral(" 会员价 "), -1, {}, QStringLiteral("正在入库商品：[1]东鹏抛光砖..."), QStringLiteral("12.5")},
        {GoodsPickerMode::SaleLsTh, QStringLiteral("零售价"), -1, {}, QStringLiteral("正在入库商品：[1]东鹏抛光砖..."), QStringLiteral("0")},
        {GoodsPickerMode::CheckRk, {}, -1, {}, QStringLiteral("正在报溢商品：[1]东鹏抛光砖..."), std::nullopt},
        {GoodsPickerMode::YdRk, {}, 0, QStringLiteral("总仓"), QStringLiteral("正在处理入库商品：[1]东鹏抛光砖..."), QStringLiteral("10.46")},
        {GoodsPickerMode::YdRk, {}, 0, QStringLiteral("门店"), QStringLiteral("正在处理入库商品：[1]东鹏抛光砖..."), QStringLiteral("0")},
        {GoodsPickerMode::YdRk, {}, 1, {}, QStringLiteral("正在处理入库商品：[1]东鹏抛光砖..."), QStringLiteral("9.125")},
        {GoodsPickerMode::YdRk, {}, -1, QStringLiteral("总仓"), QStringLiteral("正在处理入库商品：[1]东鹏抛光砖..."), QStringLiteral("0")},
        {GoodsPickerMode::BuyDd, {}, -1, {}, QStringLiteral("正在处理订单商品：[1]东鹏抛光砖..."), std::nullopt},
        {GoodsPickerMode::SaleDd, {}, -1, {}, QStringLiteral("正在处理订单商品：[1]东鹏抛光砖..."), std::nullopt},
    };
    for (const Case& c : cases) {
        GoodsPickRequest r;
        r.mode = c.mode;
        r.priceStrategy = c.strategy;
        r.costRule = c.costRule;
        r.store = c.store;
        const GoodsChoice g = ResolveGoodsPick(db(), r, 1);
        EXPECT_EQ(g.goodsid, 1);
        EXPECT_EQ(g.progressText, c.progress) << int(c.mode);
        EXPECT_EQ(g.price, c.price) << int(c.mode) << c.costRule;
        EXPECT_EQ(g.quantity, QStringLiteral("1"));
    }
    GoodsPickRequest noMember;
    noMember.mode = GoodsPickerMode::YdRk;
    noMember.costRule = 1;
    // Goods 2 has no t_packno row, so cost rule 1 falls back to "0".
    EXPECT_EQ(ResolveGoodsPick(db(), noMember, 2).price, QStringLiteral("0"));
}

TEST_F(GoodsListTest, RowsComeInTheOrderAsked)
{
    // Rows come back in the order of the requested ids, including an id with no goods.
    const QVector<QVector<QVariant>> rows = GoodsRows(db(), {4, 99, 1});
    const int company = int(GoodsRowFields().indexOf(QStringLiteral("company")));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0][company].toString(), QStringLiteral("冠珠仿古砖"));
    // Column 0 holds the requested id even for a missing goods. Its other fields are NULL.
    EXPECT_EQ(rows[1][0].toInt(), 99);
    EXPECT_TRUE(rows[1][company].isNull());
    EXPECT_EQ(rows[2][company].toString(), QStringLiteral("东鹏抛光砖"));
    EXPECT_EQ(DeleteGoodsQuestion(QStringLiteral("东鹏")), QStringLiteral("确定删除商品\"东鹏\"信息吗?"));
}
