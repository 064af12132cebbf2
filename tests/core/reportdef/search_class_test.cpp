// Search modes, the remembered search key and the class trees with their filter.
#include "core/data/inifile.h"
#include "core/reportdef/classfilter.h"
#include "core/reportdef/search.h"
#include "support/fixtures.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace syt;
using namespace syt::reports;
using namespace syt::test;

namespace {

// Search by 拼音码: the cases below expect the column pym to be matched as text, with the typed text
// bound to :c.
const SearchKey kPym{"按[拼音码]", "pym"};
// The third field marks this key as special: the cases expect goodsid to be bound as an integer,
// blank fuzzy text to add no condition, and blank exact text to become goodsid=0.
const SearchKey kCode{"按[代号]", "goodsid", true};

// Collects the node names in order, so that one level of a tree compares as a single list.
QStringList names(const std::vector<ClassNode>& nodes)
{
    QStringList out;
    for (const ClassNode& n : nodes)
        out << n.name;
    return out;
}

}  // namespace

TEST(SearchCondition, FuzzyExactAndTheGoodsCode)
{
    struct Case {
        SearchKey key;
        MatchMode mode;
        QString text;
        QString sql;
        QVariant value;  // invalid: nothing bound
    };
    // The text is trimmed first, so " mk " becomes "mk" and a fuzzy search binds "%mk%". In
    // "50%_\", each %, _ and backslash gets a backslash in front, giving "%50\%\_\\%"; an exact
    // search binds the text unchanged.
    const Case cases[] = {
        {kPym, MatchMode::Fuzzy, " mk ", " and pym like :c escape '\\'", "%mk%"},
        {kPym, MatchMode::Exact, " mk ", " and pym=:c", "mk"},
        {kPym, MatchMode::Fuzzy, "", " and pym like :c escape '\\'", "%%"},
        // What is typed stands for itself.
        {kPym, MatchMode::Fuzzy, "50%_\\", " and pym like :c escape '\\'", "%50\\%\\_\\\\%"},
        {kPym, MatchMode::Exact, "50%", " and pym=:c", "50%"},
        {kPym, MatchMode::Exact, "  ", " and pym=:c", ""},
        {kCode, MatchMode::Fuzzy, " 15 ", " and cast(goodsid as text) like :c", 15},
        {kCode, MatchMode::Exact, "15", " and goodsid=:c", 15},
        {kCode, MatchMode::Fuzzy, " ", "", QVariant()},
        {kCode, MatchMode::Exact, "", " and goodsid=0", QVariant()},
    };
    for (const Case& c : cases) {
        const Condition cond = SearchCondition(c.key, c.mode, c.text);
        SCOPED_TRACE((c.key.column + "/" + c.text).toStdString());
        EXPECT_EQ(cond.sql, c.sql);
        if (c.value.isValid()) {
            ASSERT_EQ(cond.params.size(), 1);
            EXPECT_EQ(cond.params[0].first, ":c");
            EXPECT_EQ(cond.params[0].second, c.value);
            // Comparing type ids makes the goods code bind as the integer 15, not as the string
            // "15".
            EXPECT_EQ(cond.params[0].second.typeId(), c.value.typeId());
        } else {
            EXPECT_TRUE(cond.params.isEmpty());
        }
    }
}

TEST(SearchCondition, GoodsCodeThatIsNoIntegerIsRefused)
{
    // Refused texts: letters after digits, a number beyond 32-bit int range, and text holding a
    // quote.
    for (const QString& bad : {QStringLiteral("12a"), QStringLiteral("99999999999"), QStringLiteral("1' or 1=1")}) {
        try {
            SearchCondition(kCode, MatchMode::Exact, bad);
            // Reached only when SearchCondition returns instead of throwing.
            ADD_FAILURE() << bad.toStdString();
        } catch (const ReportInputError& e) {
            EXPECT_TRUE(e.message().contains("不是有效的整数")) << e.message().toStdString();
        }
    }
}

TEST(SearchCondition, GoodsCodeBoxTakesDigitsBackspaceAndEnter)
{
    // Each entry is one keystroke: a digit, backspace or enter. The refused list also has the
    // empty string and "12", so exactly one character is accepted.
    for (const char* ok : {"0", "7", "9", "\b", "\r"})
        EXPECT_TRUE(GoodsCodeAccepts(QString::fromLatin1(ok))) << ok;
    for (const char* no : {"a", "-", " ", ".", "", "12", "\t"})
        EXPECT_FALSE(GoodsCodeAccepts(QString::fromLatin1(no))) << no;
    EXPECT_FALSE(GoodsCodeAccepts(QStringLiteral("８")));  // full-width digit
}

class SearchKeyMemory : public ShopTest {};

TEST_F(SearchKeyMemory, RestoresTheRememberedEntry)
{
    const QVector<SearchKey> keys = {kPym, kCode, {"按[品牌品名]", "company"}};
    // The fixture starts without config.ini, so nothing is remembered and restoring falls back to
    // entry 0.
    ASSERT_FALSE(QFile::exists(shop->file("config.ini")));
    EXPECT_EQ(RememberedSearchKey("BUYDETAILCHAXUN"), "");
    EXPECT_EQ(RestoredSearchEntry(keys, ""), 0);

    RememberSearchKey("BUYDETAILCHAXUN", "按[代号]");  // creates config.ini
    EXPECT_TRUE(QFile::exists(shop->file("config.ini")));
    // The key is stored in section chaxun under the lower-cased report name, and it is read back
    // per report.
    EXPECT_EQ(Config().ReadString("chaxun", "buydetailchaxun"), "按[代号]");
    EXPECT_EQ(RestoredSearchEntry(keys, RememberedSearchKey("BUYDETAILCHAXUN")), 1);
    EXPECT_EQ(RememberedSearchKey("SALEDETAILCHAXUN"), "");

    RememberSearchKey("BUYDETAILCHAXUN", "按[颜色]");  // typed into the combo
    // A caption that matches none of the keys restores as -1.
    EXPECT_EQ(RestoredSearchEntry(keys, RememberedSearchKey("BUYDETAILCHAXUN")), -1);
}

// Goods classes 全部 > 瓷砖 > 抛光砖 > 800抛光 and 全部 > 石材; partner classes with quotes in
// their names.
class ClassTreeTest : public ShopTest {
protected:
    void SetUp() override
    {
        ShopTest::SetUp();
        // The script adds awkward rows. 外地 names a parent that does not exist. One partner class
        // name holds a double quote and a doubled single quote, which SQL stores as one single
        // quote.
        db().execScript(R"(
insert into t_goods_class(class,parentname,IsBase) values('瓷砖','全部',0),('石材','全部',0),
  ('抛光砖','瓷砖',0),('仿古砖','瓷砖',0),('800抛光','抛光砖',0),('600抛光','抛光砖',0),('外地','不存在',0);
insert into t_kh_class(khmc,parentname,IsBase) values('厂家','全部',0),('老"王''家','厂家',0),('经销商','全部',0);
insert into t_goods_info(goodsid,company,class) values(1,'a','800抛光'),(2,'b','抛光砖'),(3,'c','瓷砖'),
  (4,'d','石材'),(5,'e','600抛光'),(6,'f','外地'),(7,'g','仿古砖'),(8,'h','800抛光');
)");
    }

    QList<int> goodsOf(const QString& cls)
    {
        // The filter text names only the column; the class is bound through :cls, and the goods
        // ids come back in ascending order.
        Query q(db(), "select goodsid from t_goods_info where " + ClassCondition(ClassTreeKind::Goods, "class") +
                          " order by goodsid");
        q.bind(":cls", cls).exec();
        QList<int> out;
        while (q.next())
            out << q.toInt("goodsid");
        return out;
    }
};

TEST_F(ClassTreeTest, TreeShowsChildrenInReverseTableOrder)
{
    const std::vector<ClassNode> roots = LoadClassTree(db(), ClassTreeKind::Goods);
    ASSERT_EQ(names(roots), QStringList{"全部"});
    // 瓷砖 was inserted before 石材, yet it is listed second.
    EXPECT_EQ(names(roots[0].children), (QStringList{"石材", "瓷砖"}));
    const ClassNode& tiles = roots[0].children[1];
    EXPECT_EQ(names(tiles.children), (QStringList{"仿古砖", "抛光砖"}));
    // The subtree lists a class and then each child followed by its own descendants.
    EXPECT_EQ(ClassSubtree(tiles), (QStringList{"瓷砖", "仿古砖", "抛光砖", "600抛光", "800抛光"}));
    // A class whose parent does not exist hangs nowhere.
    EXPECT_FALSE(ClassSubtree(roots[0]).contains("外地"));

    const std::vector<ClassNode> partners = LoadClassTree(db(), ClassTreeKind::Partner);
    ASSERT_EQ(names(partners), QStringList{"全部"});
    EXPECT_EQ(ClassSubtree(partners[0]), (QStringList{"全部", "经销商", "厂家", "老\"王'家"}));
    // The None kind has no table behind it and yields no roots.
    EXPECT_TRUE(LoadClassTree(db(), ClassTreeKind::None).empty());
}

TEST_F(ClassTreeTest, FilterCoversTheClassAndEveryLevelBelow)
{
    // Goods 3 sits in 瓷砖 itself, 7 in 仿古砖 and 2 in 抛光砖, while 1, 5 and 8 are one level lower.
    // Goods 4 (石材) and 6 (orphan 外地) stay out.
    EXPECT_EQ(goodsOf("瓷砖"), (QList<int>{1, 2, 3, 5, 7, 8}));  // three levels
    EXPECT_EQ(goodsOf("抛光砖"), (QList<int>{1, 2, 5, 8}));
    EXPECT_EQ(goodsOf("800抛光"), (QList<int>{1, 8}));          // a leaf: its own goods
    EXPECT_EQ(goodsOf("石材"), (QList<int>{4}));
    EXPECT_EQ(goodsOf("没有"), QList<int>{});
}

TEST_F(ClassTreeTest, NamesAreBoundNotPasted)
{
    db().exec("insert into t_company_info(companyid,companyinfo,khmc) values(1,'x','老\"王''家'),(2,'y','经销商')");
    const QString cond = ClassCondition(ClassTreeKind::Partner, "khmc");
    // The class name never appears in the SQL, so quotes in names cannot break the statement.
    EXPECT_FALSE(cond.contains("王"));
    Query q(db(), "select companyid from t_company_info where " + cond);
    q.bind(":cls", "厂家").exec();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.toInt("companyid"), 1);
    EXPECT_FALSE(q.next());
}

TEST_F(ClassTreeTest, LoopingParentChainEnds)
{
    // A damaged table: the root 甲 names its own child 乙 as parent.
    db().execScript("insert into t_goods_class(class,parentname,IsBase) values('甲','乙',1),('乙','甲',0);"
                    "insert into t_goods_info(goodsid,company,class) values(20,'z','乙'),(21,'y','甲')");
    const std::vector<ClassNode> roots = LoadClassTree(db(), ClassTreeKind::Goods);
    // 甲, marked IsBase 1, becomes a root beside 全部.
    ASSERT_EQ(names(roots), (QStringList{"全部", "甲"}));
    // The walk stops on reaching 甲 again, so 乙 is listed once.
    EXPECT_EQ(ClassSubtree(roots[1]), (QStringList{"甲", "乙"}));
    EXPECT_EQ(goodsOf("甲"), (QList<int>{20, 21}));
    // Each class lies below the other, so either filter returns the goods of both.
    EXPECT_EQ(goodsOf("乙"), (QList<int>{20, 21}));
}
