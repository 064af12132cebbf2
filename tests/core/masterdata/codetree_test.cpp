/*
 * Checks the code tree functions on every code table: adding, changing, deleting and checking the
 * use of nodes, loading a table as a tree and walking a subtree. Each test starts from a fresh
 * shop given by ShopTest. The helpers read a node's row straight from the table and name column
 * that CodeTableOf gives, so each outcome is checked against the stored rows and not only against
 * the returned result. Each edit returns a CodeEditResult; tests compare its status, message,
 * disarms() and changed(), and refusals must leave the rows as they were. Rename tests follow the
 * cascade to referring tables and check that a failure anywhere in it rolls back the whole edit.
 */
#include "core/masterdata/codetree.h"
#include "support/failing_writes.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

using namespace syt;
using namespace syt::test;

namespace {

// Helpers that build their query from CodeTableOf(t), so the same helper reads any code table; the
// node's name is always bound as a parameter, never pasted into the text.
class CodeTreeTest : public ShopTest {
protected:
    // A null parentname, as a root stores it, reads back as an empty QString through toString().
    QString parentOf(CodeTable t, const QString& name)
    {
        const CodeTableInfo& i = CodeTableOf(t);
        return db().scalar(QStringLiteral("select parentname from %1 where %2=:a").arg(i.table, i.column),
                           {{QStringLiteral(":a"), name}})
            .toString();
    }
    // The tests below expect 1 for a node stored as a root without a parent and 0 for a node
    // placed under one.
    int isBase(CodeTable t, const QString& name)
    {
        const CodeTableInfo& i = CodeTableOf(t);
        return db().scalar(QStringLiteral("select IsBase from %1 where %2=:a").arg(i.table, i.column),
                           {{QStringLiteral(":a"), name}})
            .toInt();
    }
    // Counts every row, the root 全部 included: after two adds under the root and one refused add,
    // the first test expects 3.
    int rows(CodeTable t)
    {
        return db().scalar(QStringLiteral("select count(*) from ") + CodeTableOf(t).table).toInt();
    }
    // 全部 > A > B > C, and D beside A.
    void buildChain(CodeTable t)
    {
        ASSERT_EQ(AddCodeNode(db(), t, QStringLiteral("A"), QStringLiteral("全部"), QString()).status, CodeEdit::Added);
        ASSERT_EQ(AddCodeNode(db(), t, QStringLiteral("B"), QStringLiteral("A"), QString()).status, CodeEdit::Added);
        ASSERT_EQ(AddCodeNode(db(), t, QStringLiteral("C"), QStringLiteral("B"), QString()).status, CodeEdit::Added);
        ASSERT_EQ(AddCodeNode(db(), t, QStringLiteral("D"), QStringLiteral("全部"), QString()).status, CodeEdit::Added);
    }
};

// Keeps the order the tree gives, so order checks compare siblings as LoadCodeTree returns them.
QStringList names(const QVector<CodeNode>& nodes)
{
    QStringList n;
    for (const CodeNode& c : nodes)
        n << c.name;
    return n;
}

}  // namespace

TEST_F(CodeTreeTest, AddUnderRootAndUnderANodeInEveryTable)
{
    // All tables share one shop, but each table is separate, so the same names 一层 and 二层 are new
    // in every iteration.
    for (CodeTable t : AllCodeTables()) {
        SCOPED_TRACE(CodeTableOf(t).table.toStdString());
        const CodeTableInfo& i = CodeTableOf(t);
        // Spaces around the name and the remark are trimmed: " 一层 " is stored as 一层 and " 注 " as
        // 注, which the next three checks read back.
        EXPECT_EQ(AddCodeNode(db(), t, QStringLiteral(" 一层 "), QStringLiteral("全部"), QStringLiteral(" 注 ")).status,
                  CodeEdit::Added);
        EXPECT_EQ(parentOf(t, QStringLiteral("一层")), QStringLiteral("全部"));
        EXPECT_EQ(isBase(t, QStringLiteral("一层")), 0);
        EXPECT_EQ(CodeRemark(db(), t, QStringLiteral("一层")), QStringLiteral("注"));
        EXPECT_EQ(AddCodeNode(db(), t, QStringLiteral("二层"), QStringLiteral("一层"), QString()).status, CodeEdit::Added);
        EXPECT_EQ(parentOf(t, QStringLiteral("二层")), QStringLiteral("一层"));

        // Taken names, as child and as root; names ignore letter case.
        CodeEditResult r = AddCodeNode(db(), t, QStringLiteral("二层"), QStringLiteral("全部"), QString());
        // The same taken name gives a different refusal depending on whether a parent is given:
        // with a parent it disarms and clears the parent box, without one it does neither.
        EXPECT_EQ(r.status, CodeEdit::ChildNameTaken);
        EXPECT_EQ(r.message, i.childTaken);
        EXPECT_TRUE(r.disarms());
        EXPECT_TRUE(r.clearsParent());
        r = AddCodeNode(db(), t, QStringLiteral("二层"), QString(), QString());
        EXPECT_EQ(r.status, CodeEdit::RootNameTaken);
        EXPECT_EQ(r.message, i.rootTaken);
        EXPECT_FALSE(r.disarms());
        // A name of spaces only counts as empty; the count of 3 that follows shows none of the
        // three refusals wrote a row.
        r = AddCodeNode(db(), t, QStringLiteral("  "), QString(), QString());
        EXPECT_EQ(r.status, CodeEdit::EmptyName);
        EXPECT_EQ(r.message, i.emptyName);
        EXPECT_EQ(rows(t), 3);

        // 一层 was added under 全部, so 全部 is the only root and the levels nest as root, 一层, 二层.
        const QVector<CodeNode> tree = LoadCodeTree(db(), t);
        ASSERT_EQ(names(tree), QStringList{QStringLiteral("全部")});
        ASSERT_EQ(names(tree[0].children), QStringList{QStringLiteral("一层")});
        EXPECT_EQ(names(tree[0].children[0].children), QStringList{QStringLiteral("二层")});
    }
    EXPECT_EQ(CodeTableOf(CodeTable::Grades).remarkLabel, QStringLiteral("等级代码"));
    // The table's texts are compared as stored, including a leading carriage return.
    EXPECT_EQ(CodeTableOf(CodeTable::Departments).emptyName, QStringLiteral("\r请输入类别名称！"));
}

TEST_F(CodeTreeTest, ParentBoxMeaningsOnAdd)
{
    // An empty box, a box of spaces and the exact text 无 all mean no parent: each node is stored
    // as a root with IsBase 1.
    const CodeTable t = CodeTable::Warehouses;
    const CodeEditResult none = AddCodeNode(db(), t, QStringLiteral("R1"), QString(), QString());
    EXPECT_EQ(none.status, CodeEdit::Added);
    EXPECT_EQ(AddCodeNode(db(), t, QStringLiteral("R2"), QStringLiteral("   "), QString()).status, CodeEdit::Added);
    EXPECT_EQ(AddCodeNode(db(), t, QStringLiteral("R3"), QStringLiteral("无"), QString()).status, CodeEdit::Added);
    for (const char* n : {"R1", "R2", "R3"})
        EXPECT_EQ(isBase(t, QString::fromUtf8(n)), 1) << n;
    // Only the bare 无 means no parent; with a leading space it is looked up as a parent's name,
    // found missing, and nothing is written.
    const CodeEditResult missing = AddCodeNode(db(), t, QStringLiteral("X"), QStringLiteral(" 无"), QString());
    EXPECT_EQ(missing.status, CodeEdit::ParentMissing);
    EXPECT_EQ(missing.message, QStringLiteral("该上级不存在！！请查阅后重新输入"));
    EXPECT_FALSE(CodeExists(db(), t, QStringLiteral("X")));
    // Roots in table order, siblings newest first.
    EXPECT_EQ(AddCodeNode(db(), t, QStringLiteral("k1"), QStringLiteral("R1"), QString()).status, CodeEdit::Added);
    // The parent r1 finds R1, so the parent lookup ignores letter case.
    EXPECT_EQ(AddCodeNode(db(), t, QStringLiteral("k2"), QStringLiteral("r1"), QString()).status, CodeEdit::Added);
    const QVector<CodeNode> tree = LoadCodeTree(db(), t);
    // Roots come in table order, so 全部, present from the start, leads, followed by R1, R2 and R3
    // in the order they were added.
    EXPECT_EQ(names(tree), (QStringList{QStringLiteral("全部"), QStringLiteral("R1"), QStringLiteral("R2"),
                                        QStringLiteral("R3")}));
    // k2, the later add, comes before k1: siblings are listed newest first.
    EXPECT_EQ(names(tree[1].children), (QStringList{QStringLiteral("k2"), QStringLiteral("k1")}));
}

TEST_F(CodeTreeTest, FirstAddIntoAnEmptyTableStoresOnlyTheRoot)
{
    // Empties the table so that the add meets a table without even the root.
    db().exec(QStringLiteral("delete from t_pp"));
    const CodeEditResult r = AddCodeNode(db(), CodeTable::Brands, QStringLiteral("马可"), QString(), QString());
    // The add creates only the root 全部 as a stored row with IsBase 1. The name given is not
    // stored, yet changed() still reports a change.
    EXPECT_EQ(r.status, CodeEdit::RootAllCreated);
    EXPECT_TRUE(r.changed());
    EXPECT_EQ(rows(CodeTable::Brands), 1);
    EXPECT_EQ(isBase(CodeTable::Brands, QStringLiteral("全部")), 1);
}

TEST_F(CodeTreeTest, RenameCarriesToDirectChildrenAndMovesTheNode)
{
    const CodeTable t = CodeTable::GoodsClasses;
    buildChain(t);
    // The new name " A2 " is trimmed to A2 and the remark " 新注 " to 新注.
    const CodeEditResult r = ModifyCodeNode(db(), t, QStringLiteral("A"), QStringLiteral(" A2 "), QStringLiteral("全部"),
                                            QStringLiteral(" 新注 "));
    EXPECT_EQ(r.status, CodeEdit::Modified);
    EXPECT_TRUE(r.disarms());
    EXPECT_FALSE(CodeExists(db(), t, QStringLiteral("A")));
    EXPECT_EQ(parentOf(t, QStringLiteral("A2")), QStringLiteral("全部"));
    EXPECT_EQ(CodeRemark(db(), t, QStringLiteral("A2")), QStringLiteral("新注"));
    // B, a direct child, now names A2 as parent; C, one level further down, still names B, so the
    // rename reaches only the next level.
    EXPECT_EQ(parentOf(t, QStringLiteral("B")), QStringLiteral("A2"));
    EXPECT_EQ(parentOf(t, QStringLiteral("C")), QStringLiteral("B"));

    // To a root: parent null, IsBase 1; "无" counts as no parent.
    EXPECT_EQ(ModifyCodeNode(db(), t, QStringLiteral("B"), QStringLiteral("B"), QStringLiteral("无"), QString()).status,
              CodeEdit::Modified);
    EXPECT_EQ(isBase(t, QStringLiteral("B")), 1);
    // Moving to a root stores a null parent, not an empty string.
    EXPECT_TRUE(db().scalar(QStringLiteral("select parentname from t_goods_class where class='B'")).isNull());
    // Back below another node.
    EXPECT_EQ(ModifyCodeNode(db(), t, QStringLiteral("B"), QStringLiteral("B"), QStringLiteral("D"), QString()).status,
              CodeEdit::Modified);
    EXPECT_EQ(isBase(t, QStringLiteral("B")), 0);
    EXPECT_EQ(parentOf(t, QStringLiteral("B")), QStringLiteral("D"));
}

namespace {

// One row in every table that refers to nodes of t, carrying value (and a goods id 1 where
// the table has one).
void referEverywhere(Db& db, CodeTable t, const QString& value)
{
    // Master tables get one row with key 7, inserted with on conflict do nothing so that later
    // calls for other code tables reuse the same row, then only the referring column is set.
    // t_bill_header gets its own insert with bseqid 99; every other table gets a single-column
    // insert.
    for (const CodeReference& r : CodeReferencesOf(t)) {
        if (r.table == QLatin1String("t_goods_info") || r.table == QLatin1String("t_company_info")
            || r.table == QLatin1String("t_user_info")) {
            const QString key = r.table == QLatin1String("t_goods_info")     ? QStringLiteral("goodsid")
                                : r.table == QLatin1String("t_company_info") ? QStringLiteral("companyid")
                                                                              : QStringLiteral("userid");
            db.exec(QStringLiteral("insert into %1(%2) values(7) on conflict do nothing").arg(r.table, key));
            db.exec(QStringLiteral("update %1 set %2=:v where %3=7").arg(r.table, r.column, key),
                    {{QStringLiteral(":v"), value}});
            continue;
        }
        if (r.table == QLatin1String("t_bill_header")) {
            db.exec(QStringLiteral("insert into t_bill_header(bseqid,store) values(99,:v)"), {{QStringLiteral(":v"), value}});
            continue;
        }
        db.exec(QStringLiteral("insert into %1(%2) values(:v)").arg(r.table, r.column), {{QStringLiteral(":v"), value}});
    }
}

// Counts rows whose column holds exactly this value; the tests use it for both the old and the new
// name.
int carrying(Db& db, const CodeReference& r, const QString& value)
{
    return db.scalar(QStringLiteral("select count(*) from %1 where %2=:v").arg(r.table, r.column),
                     {{QStringLiteral(":v"), value}})
        .toInt();
}

}  // namespace

TEST_F(CodeTreeTest, RenameCarriesToEveryRowThatNamesTheNodeButPostedOnes)
{
    for (CodeTable t : AllCodeTables()) {
        SCOPED_TRACE(CodeTableOf(t).table.toStdString());
        ASSERT_FALSE(CodeReferencesOf(t).isEmpty());
        ASSERT_EQ(AddCodeNode(db(), t, QStringLiteral("旧名"), QStringLiteral("全部"), QString()).status, CodeEdit::Added);
        referEverywhere(db(), t, QStringLiteral("旧名"));
        // Rows of another node stay as they are.
        ASSERT_EQ(AddCodeNode(db(), t, QStringLiteral("别的"), QStringLiteral("全部"), QString()).status, CodeEdit::Added);
        // A row naming a different node, to show the cascade changes only rows that name the
        // renamed node.
        db().exec(QStringLiteral("insert into t_store(store,goodsid) values('别的',5)"));

        ASSERT_EQ(ModifyCodeNode(db(), t, QStringLiteral("旧名"), QStringLiteral("新名称"), QStringLiteral("全部"), QString())
                      .status,
                  CodeEdit::Modified);
        for (const CodeReference& r : CodeReferencesOf(t)) {
            SCOPED_TRACE((r.table + QLatin1Char('.') + r.column).toStdString());
            // Posted references keep the old name, so the expected counts flip: old 1 and new 0
            // for posted rows, old 0 and new 1 for all others.
            const bool posted = r.kind == CodeReference::Posted;
            EXPECT_EQ(carrying(db(), r, QStringLiteral("旧名")), posted ? 1 : 0);
            EXPECT_EQ(carrying(db(), r, QStringLiteral("新名称")), posted ? 0 : 1);
            if (!r.pinyin.isEmpty()) {
                // Where the reference has a pinyin column, it is refilled from the new name: for
                // 新名称 it reads xmc.
                EXPECT_EQ(db().scalar(QStringLiteral("select %1 from %2 where %3='新名称'").arg(r.pinyin, r.table, r.column))
                              .toString(),
                          QStringLiteral("xmc"));
            }
        }
        EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from t_store where store='别的'")).toInt(), 1);
        // Removed so that the next table's check again finds exactly one 别的 row in t_store, not
        // two.
        db().exec(QStringLiteral("delete from t_store where store='别的'"));
    }
    // The goods' display name follows its brand.
    EXPECT_EQ(db().scalar(QStringLiteral("select goods from t_goods_info where goodsid=7")).toString(),
              QStringLiteral("新名称"));
}

TEST_F(CodeTreeTest, RenameOfAWarehouseWithStockIsOneTransaction)
{
    const CodeTable t = CodeTable::Warehouses;
    ASSERT_EQ(AddCodeNode(db(), t, QStringLiteral("主仓"), QStringLiteral("全部"), QString()).status, CodeEdit::Added);
    db().exec(QStringLiteral("insert into t_store(store,goodsid,total) values('主仓',1,5)"));
    db().exec(QStringLiteral("insert into t_sale_ck(store,goodsid) values('主仓',1)"));
    // The last step of the cascade fails: nothing of the rename may stay.
    FailWrites(db(), QStringLiteral("stop_cascade"), QStringLiteral("update of store"), QStringLiteral("t_sale_ck"));
    EXPECT_THROW(ModifyCodeNode(db(), t, QStringLiteral("主仓"), QStringLiteral("一号仓"), QStringLiteral("全部"), QString()),
                 DbError);
    EXPECT_TRUE(CodeExists(db(), t, QStringLiteral("主仓")));
    EXPECT_EQ(db().scalar(QStringLiteral("select store from t_store")).toString(), QStringLiteral("主仓"));
    // No transaction is left open after the exception, so later work on the connection does not
    // run inside the failed edit.
    EXPECT_FALSE(db().inTransaction());
}

TEST_F(CodeTreeTest, TheRootKeepsItsName)
{
    for (CodeTable t : AllCodeTables()) {
        SCOPED_TRACE(CodeTableOf(t).table.toStdString());
        // A new remark is passed as well, and the refusal rejects the remark together with the
        // name.
        const CodeEditResult r =
            ModifyCodeNode(db(), t, QStringLiteral("全部"), QStringLiteral("所有"), QString(), QStringLiteral("x"));
        EXPECT_EQ(r.status, CodeEdit::RenameRoot);
        EXPECT_EQ(r.message, QStringLiteral("对不起! 不能修改[全部]的名称！"));
        EXPECT_FALSE(r.disarms());
        EXPECT_TRUE(CodeExists(db(), t, QStringLiteral("全部")));
        EXPECT_FALSE(CodeExists(db(), t, QStringLiteral("所有")));
    }
    // Its remark may change.
    EXPECT_EQ(ModifyCodeNode(db(), CodeTable::Brands, QStringLiteral("全部"), QStringLiteral("全部"), QString(),
                             QStringLiteral("所有品牌"))
                  .status,
              CodeEdit::Modified);
    EXPECT_EQ(CodeRemark(db(), CodeTable::Brands, QStringLiteral("全部")), QStringLiteral("所有品牌"));
}

TEST_F(CodeTreeTest, ANodeInUseIsNotDeleted)
{
    struct Case {
        CodeTable table;
        const char* setup;  // gives the node "X" its uses
        const char* message;
    };
    // Each setup gives X its uses, and the message counts them per kind of use. In the first case
    // the t_store rows 'x' and 'X' count as 2, so the use check ignores letter case.
    const Case cases[] = {
        {CodeTable::Warehouses,
         "insert into t_store(store,goodsid) values('x',1),('X',2);"
         "insert into t_bill_detail(bseqid,store) values(1,'X');"
         "insert into t_sale(store) values('X')",
         "对不起! 仓库[X]还在使用，不能删除：库存记录2条、未过账的单据明细1条、已过账的单据明细1条。"},
        {CodeTable::Warehouses, "insert into t_bill_header(bseqid,store) values(1,'X')",
         "对不起! 仓库[X]还在使用，不能删除：已过账的单据1条。"},
        {CodeTable::GoodsClasses, "insert into t_goods_info(goodsid,class) values(1,'X')",
         "对不起! 分类[X]还在使用，不能删除：商品1条。"},
        {CodeTable::Brands, "insert into t_goods_info(goodsid,company) values(1,'X');insert into t_buy_rk(company) values('X')",
         "对不起! 品牌[X]还在使用，不能删除：商品1条、未过账的单据明细1条。"},
        {CodeTable::Sizes, "insert into t_sale_gdqd(cc) values('X')", "对不起! 规格[X]还在使用，不能删除：未过账的单据明细1条。"},
        {CodeTable::Grades, "insert into t_goods_dr(color) values('X')", "对不起! 等级[X]还在使用，不能删除：待导入的商品1条。"},
        {CodeTable::PartnerClasses, "insert into t_company_info(companyid,khmc) values(1,'X')",
         "对不起! 客户分类[X]还在使用，不能删除：往来单位1条。"},
        {CodeTable::Departments,
         "insert into t_user_info(userid,bm) values(5,'X');insert into t_company_fz(companyid,bm) values(1,'X')",
         "对不起! 部门[X]还在使用，不能删除：员工1条、往来单位联系人1条。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Each case gets a new shop, so uses from one case do not add to the counts of the next;
        // the old shop is released before the new one is made.
        shop.reset();
        shop = std::make_unique<TempShop>();
        ASSERT_EQ(AddCodeNode(db(), c.table, QStringLiteral("X"), QStringLiteral("全部"), QString()).status, CodeEdit::Added);
        db().execScript(QString::fromUtf8(c.setup));
        const CodeEditResult r = DeleteCodeNode(db(), c.table, QStringLiteral("X"));
        EXPECT_EQ(r.status, CodeEdit::InUse);
        EXPECT_EQ(r.message, QString::fromUtf8(c.message));
        EXPECT_FALSE(r.changed());
        EXPECT_TRUE(CodeExists(db(), c.table, QStringLiteral("X")));
    }
    // Once nothing uses it, it goes.
    db().exec(QStringLiteral("delete from t_user_info where userid=5"));
    db().exec(QStringLiteral("delete from t_company_fz"));
    EXPECT_TRUE(CodeUses(db(), CodeTable::Departments, QStringLiteral("X")).isEmpty());
    EXPECT_EQ(DeleteCodeNode(db(), CodeTable::Departments, QStringLiteral("X")).status, CodeEdit::Deleted);
}

TEST_F(CodeTreeTest, AnAddWithoutParentGoesUnderTheRootWhenAsked)
{
    const CodeTable t = CodeTable::PartnerClasses;
    for (const char* parent : {"", "  ", "无"}) {
        // With only the root in the table, rows(t) gives 1, 2 and 3, so the names are 类1, 类2 and
        // 类3; this is why 类1 is taken below.
        const QString name = QStringLiteral("类") + QString::number(rows(t));
        // NoParent::UnderAll changes what an empty box, a blank box and 无 mean: the node goes
        // under 全部 with IsBase 0 instead of becoming a root.
        ASSERT_EQ(AddCodeNode(db(), t, name, QString::fromUtf8(parent), QString(), NoParent::UnderAll).status,
                  CodeEdit::Added);
        EXPECT_EQ(parentOf(t, name), QStringLiteral("全部"));
        EXPECT_EQ(isBase(t, name), 0);
    }
    // A taken name without a parent is the root-name refusal, as in the category editor.
    const CodeEditResult r = AddCodeNode(db(), t, QStringLiteral("类1"), QString(), QString(), NoParent::UnderAll);
    EXPECT_EQ(r.status, CodeEdit::RootNameTaken);
    EXPECT_EQ(r.message, QStringLiteral("\r该类型已经存在！"));
}

TEST_F(CodeTreeTest, RenameAndCascadeAreOneTransaction)
{
    const CodeTable t = CodeTable::Departments;
    buildChain(t);
    // The cascade to the children fails: the rename of the node must not stay.
    FailWrites(db(), QStringLiteral("stop_cascade"), QStringLiteral("update of parentname"), QStringLiteral("t_bmfl"),
              QStringLiteral("new.parentname='A2'"));
    EXPECT_THROW(ModifyCodeNode(db(), t, QStringLiteral("A"), QStringLiteral("A2"), QStringLiteral("全部"), QString()),
                 DbError);
    EXPECT_TRUE(CodeExists(db(), t, QStringLiteral("A")));
    EXPECT_FALSE(CodeExists(db(), t, QStringLiteral("A2")));
    EXPECT_EQ(parentOf(t, QStringLiteral("B")), QStringLiteral("A"));
    EXPECT_FALSE(db().inTransaction());
}

TEST_F(CodeTreeTest, ModifyRefusals)
{
    const CodeTable t = CodeTable::Sizes;
    buildChain(t);
    struct Case {
        const char* old;
        const char* name;
        const char* parent;
        CodeEdit status;
        const char* message;
        bool disarms;
    };
    // Each case is refused with changed() false. Only a taken name disarms. " A " trims to A
    // itself, so it is OwnParent. The parents b and c are matched ignoring letter case, b as a
    // descendant and c as a taken name.
    const Case cases[] = {
        {"A", " ", "全部", CodeEdit::NothingToModify, "请选择将要修改的分类!谢谢!!", false},
        {"", "A", "全部", CodeEdit::NothingToModify, "请选择将要修改的分类!谢谢!!", false},
        {"gone", "gone2", "全部", CodeEdit::NothingToModify, "请选择将要修改的分类!谢谢!!", false},
        {"A", "A", " A ", CodeEdit::OwnParent, "不能修改自身为自身的子类！！", false},
        {"A", "A", "C", CodeEdit::UnderDescendant, "不能把分类移到它自己的下级分类之下！！", false},
        {"A", "A", "b", CodeEdit::UnderDescendant, "不能把分类移到它自己的下级分类之下！！", false},
        {"A", "D", "全部", CodeEdit::ModifyNameTaken, "所修改的尺寸已经存在！", true},
        {"A", "c", "无", CodeEdit::ModifyNameTaken, "所修改的尺寸已经存在！", true},
        {"A", "A", "nowhere", CodeEdit::ModifyParentMissing, "所修改的上级不存在！！请查阅后重新输入", false},
    };
    const QVector<CodeNode> before = LoadCodeTree(db(), t);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const CodeEditResult r = ModifyCodeNode(db(), t, QString::fromUtf8(c.old), QString::fromUtf8(c.name),
                                                QString::fromUtf8(c.parent), QStringLiteral("x"));
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.message, QString::fromUtf8(c.message));
        EXPECT_EQ(r.disarms(), c.disarms);
        EXPECT_FALSE(r.changed());
    }
    // The refused edits all passed the remark x; A still has no remark and still sits under 全部.
    EXPECT_EQ(parentOf(t, QStringLiteral("A")), QStringLiteral("全部"));
    EXPECT_EQ(CodeRemark(db(), t, QStringLiteral("A")), QString());
    EXPECT_EQ(LoadCodeTree(db(), t)[0].children.size(), before[0].children.size());
    // Keeping the name, or changing only its letter case, is no clash.
    EXPECT_EQ(ModifyCodeNode(db(), t, QStringLiteral("D"), QStringLiteral("d"), QStringLiteral("全部"), QString()).status,
              CodeEdit::Modified);
}

TEST_F(CodeTreeTest, DeleteRules)
{
    const CodeTable t = CodeTable::PartnerClasses;
    buildChain(t);
    // B still has its child C, so B cannot be deleted; 全部 with its children is refused the same
    // way.
    CodeEditResult r = DeleteCodeNode(db(), t, QStringLiteral("B"));
    EXPECT_EQ(r.status, CodeEdit::HasChildren);
    EXPECT_EQ(r.message, QStringLiteral("对不起! 不能删除含有子类的分类！"));
    EXPECT_EQ(DeleteCodeNode(db(), t, QStringLiteral("全部")).status, CodeEdit::HasChildren);
    EXPECT_EQ(DeleteCodeNode(db(), t, QString()).message, QStringLiteral("\r请选择将要删除的分类！"));

    r = DeleteCodeNode(db(), t, QStringLiteral("C"));
    EXPECT_EQ(r.status, CodeEdit::Deleted);
    EXPECT_EQ(r.message, QStringLiteral("\r删除成功"));
    EXPECT_FALSE(CodeExists(db(), t, QStringLiteral("C")));
    EXPECT_TRUE(CodeExists(db(), t, QStringLiteral("B")));
    // A second delete of the same name reports Gone rather than an error.
    EXPECT_EQ(DeleteCodeNode(db(), t, QStringLiteral("C")).status, CodeEdit::Gone);

    // "全部" stays even without children.
    const CodeTable empty = CodeTable::Grades;
    r = DeleteCodeNode(db(), empty, QStringLiteral("全部"));
    EXPECT_EQ(r.status, CodeEdit::DeleteRoot);
    EXPECT_EQ(r.message, QStringLiteral("对不起! 不能删除[全部]！"));
    EXPECT_TRUE(CodeExists(db(), empty, QStringLiteral("全部")));
}

TEST_F(CodeTreeTest, SubtreeOverThreeLevelsWithBoundNames)
{
    const CodeTable t = CodeTable::Departments;
    // A name full of quotes and comment marks is stored and matched literally, because every query
    // binds it as a parameter.
    const QString odd = QStringLiteral("x' or 1=1 --\"");
    ASSERT_EQ(AddCodeNode(db(), t, odd, QStringLiteral("全部"), QString()).status, CodeEdit::Added);
    ASSERT_EQ(AddCodeNode(db(), t, QStringLiteral("B"), odd, QString()).status, CodeEdit::Added);
    ASSERT_EQ(AddCodeNode(db(), t, QStringLiteral("C"), QStringLiteral("B"), QString()).status, CodeEdit::Added);
    ASSERT_EQ(AddCodeNode(db(), t, QStringLiteral("D"), QStringLiteral("全部"), QString()).status, CodeEdit::Added);

    QStringList sub = CodeSubtree(db(), t, odd);
    // The subtree starts with the node itself and follows its descendants down through three
    // levels.
    EXPECT_EQ(sub, (QStringList{odd, QStringLiteral("B"), QStringLiteral("C")}));
    sub = CodeSubtree(db(), t, QStringLiteral("全部"));
    // From the root the order across sibling branches is not fixed by the test, so the list is
    // sorted before it is compared.
    sub.sort();
    EXPECT_EQ(sub, (QStringList{QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"), odd, QStringLiteral("全部")}));
    EXPECT_EQ(CodeSubtree(db(), t, QStringLiteral("C")), QStringList{QStringLiteral("C")});
}

TEST_F(CodeTreeTest, ParentLoopInOldDataNeitherHangsNorRepeats)
{
    // L1 and L2 name each other as parents; R, flagged IsBase 1, names L1.
    db().exec(QStringLiteral("insert into t_cc(cc,parentname,IsBase) values('L1','L2',0),('L2','L1',0),('R','L1',1)"));
    const QVector<CodeNode> tree = LoadCodeTree(db(), CodeTable::Sizes);
    // R shows as a root beside 全部, while L1 and L2, which never reach a root, are left out of the
    // tree.
    EXPECT_EQ(names(tree), (QStringList{QStringLiteral("全部"), QStringLiteral("R")}));
    QStringList sub = CodeSubtree(db(), CodeTable::Sizes, QStringLiteral("L1"));
    sub.sort();
    // The walk from L1 reaches L2 and R once each and stops, rather than circling through the
    // loop.
    EXPECT_EQ(sub, (QStringList{QStringLiteral("L1"), QStringLiteral("L2"), QStringLiteral("R")}));
}

TEST_F(CodeTreeTest, OpenModesChooseTheirTable)
{
    // Modes 1 to 6 and 17 to 21 choose a table, several modes sharing one; 0 and 22 choose none.
    const std::pair<int, std::optional<CodeTable>> cases[] = {
        {1, CodeTable::Departments}, {2, CodeTable::Warehouses},    {3, CodeTable::PartnerClasses},
        {4, CodeTable::Departments}, {5, CodeTable::GoodsClasses},  {6, CodeTable::Warehouses},
        {17, CodeTable::Warehouses}, {18, CodeTable::Grades},       {19, CodeTable::Sizes},
        {20, CodeTable::Brands},     {21, CodeTable::Warehouses},   {0, std::nullopt},
        {22, std::nullopt},
    };
    for (const auto& [mode, table] : cases)
        EXPECT_EQ(CodeTableOfMode(mode), table) << mode;
    // Of the modes tried, only 8 picks the category.
    EXPECT_FALSE(CategoryModePicks(2));
    EXPECT_TRUE(CategoryModePicks(8));
    EXPECT_FALSE(CategoryModePicks(99));
}

// Stock held by a group is told as the grids show money: a value a half cent up in decimal
// (370 + 3 × 1.215) rounds up, where its binary "%.2f" would give .64.
TEST(HeldStockTextTest, TellsTheValueAsTheGridsShowIt)
{
    // Each case gives a group name, a number of goods, a quantity and a value; quantity and value
    // are shown with two decimals.
    const struct {
        HeldStock stock;
        const char* text;
    } cases[] = {
        {{QStringLiteral("全部"), 2, 14, 373.645}, "2种商品，数量14.00，金额373.65"},
        {{QStringLiteral("全部"), 1, 10, 200}, "1种商品，数量10.00，金额200.00"},
        {{QStringLiteral("全部"), 1, 2.5, 0.005}, "1种商品，数量2.50，金额0.01"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HeldStockText(c.stock), QString::fromUtf8(c.text));
}
