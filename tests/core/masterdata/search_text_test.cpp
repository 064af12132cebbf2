// What is typed is searched for as it stands ("%" and "_" too), and a search text longer
// than any shop uses is refused in words by every search, fuzzy or exact, before SQLite
// refuses its LIKE pattern in English.
#include "core/masterdata/employees.h"
#include "core/masterdata/goodslist.h"
#include "core/masterdata/partners.h"
#include "core/masterdata/stockview.h"
#include "core/pos/members.h"
#include "core/reportdef/search.h"
#include "core/reports/goods_reports.h"
#include "core/stock/stockstatus.h"
#include "core/util/search.h"
#include "support/fixtures.h"
#include "support/report_rows.h"

#include <functional>
#include <gtest/gtest.h>

using namespace syt;

namespace {

// Fixture with no members of its own: each test works on the shop database that test::ShopTest
// prepares, reached through db() or Db::main().
class SearchTextTest : public test::ShopTest {};

// Runs a list statement as the screens do; the values of one of its columns.
QStringList run(const ListSql& l, const QString& field = QString())
{
    // Prepares l.sql on the main connection and binds l.params before running it, as the list
    // screens do.
    Query q(Db::main(), l.sql);
    q.bind(l.params).exec();
    // One entry per row. With no field named, each entry is an empty string, so callers that only
    // need the search to run, or to throw, still step through every row.
    QStringList out;
    while (q.next())
        out << (field.isEmpty() ? QString() : q.value(field).toString());
    return out;
}

// The goods of stock rows.
QVector<int> goodsOfStockRows(const QVector<int>& rows)
{
    // Each stock row id is read back through StockRows. The goodsid column is found by its
    // position in StockRowFields, so the check follows the grid's column order rather than a fixed
    // index.
    QVector<int> out;
    for (const QVector<QVariant>& r : StockRows(Db::main(), rows))
        out << r[StockRowFields().indexOf(QStringLiteral("goodsid"))].toInt();
    return out;
}

// A list statement and the keys it finds.
struct ListCase {
    // Label printed when the case fails.
    const char* what;
    ListSql list;
    // Column that run reads back, compared with found in row order.
    const char* key;
    QStringList found;
};

// Builds a report request triggered as a query whose single search condition is (key, match mode,
// text). key picks which of the report's search columns filters.
reports::ReportRequest reportSearch(int key, reports::MatchMode match, const QString& text)
{
    reports::ReportRequest r;
    r.trigger = reports::Trigger::Query;
    r.search = {key, match, text};
    return r;
}

}  // namespace

// Each entry wraps one search entry point as a function of the text alone. One loop can then feed
// every search the same oversized texts and the same 200-character text.
TEST_F(SearchTextTest, EverySearchRefusesATextLongerThanTwoHundredCharacters)
{
    const struct {
        const char* what;
        // For the wildcard entry the last character is replaced by '%', so each text keeps its
        // length. The 201 'a's become 200 'a's and a '%', still one over the limit, and longest
        // stays at 200 characters.
        std::function<void(const QString&)> search;
    } searches[] = {
        {"goods list", [](const QString& t) { SearchGoodsIds(Db::main(), GoodsSearch::Company, true, t); }},
        {"goods pinyin", [](const QString& t) { SearchGoodsIds(Db::main(), GoodsSearch::Pinyin, true, t); }},
        {"goods with a wildcard", [](const QString& t) { GoodsLike(Db::main(), QStringLiteral("company"), t.left(t.size() - 1) + u'%'); }},
        {"goods exact", [](const QString& t) { SearchGoodsIds(Db::main(), GoodsSearch::Barcode, false, t); }},
        {"goods of the opener",
         [](const QString& t) {
             GoodsPickRequest r;
             r.mode = GoodsPickerMode::CheckRk;
             // The opener takes its search column as an OpenerSearch value cast to the request's
             // int index, and its text in code.
             r.searchIndex = int(OpenerSearch::Barcode);
             r.code = t;
             OpenerGoodsIds(Db::main(), r);
         }},
        {"employees", [](const QString& t) { run(EmployeeListSearch(EmployeeSearch::Name, true, t)); }},
        {"employees pinyin exact", [](const QString& t) { run(EmployeeListSearch(EmployeeSearch::Pinyin, false, t)); }},
        {"partners", [](const QString& t) { run(PartnerListSearch(PartnerSearch::Name, true, t)); }},
        {"partners exact", [](const QString& t) { run(PartnerListSearch(PartnerSearch::Bank, false, t)); }},
        {"members", [](const QString& t) { run(pos::MemberSearch(0, true, t)); }},
        {"members exact", [](const QString& t) { run(pos::MemberSearch(1, false, t)); }},
        {"member picker", [](const QString& t) { run(pos::MemberPickerList(t)); }},
        {"stock view", [](const QString& t) { StoreStockSearch(Db::main(), StockSearch::Brand, true, t); }},
        {"stock view exact", [](const QString& t) { StoreStockSearch(Db::main(), StockSearch::OwnCode, false, t); }},
        {"stock status", [](const QString& t) { stock::StockStatusSearchList(Db::main(), stock::StockStatusSearch::Brand, true, t); }},
        {"stock status exact",
         [](const QString& t) { stock::StockStatusSearchList(Db::main(), stock::StockStatusSearch::Pinyin, false, t); }},
        {"reports",
         [](const QString& t) {
             // The condition is only built here, never run, so any refusal has to come from
             // building it.
             reports::SearchCondition(reports::SearchKey{QStringLiteral("按[品牌品名]"), QStringLiteral("company")},
                             reports::MatchMode::Fuzzy, t);
         }},
        {"reports exact",
         [](const QString& t) {
             reports::SearchCondition(reports::SearchKey{QStringLiteral("按[品牌品名]"), QStringLiteral("company")},
                                      reports::MatchMode::Exact, t);
         }},
        {"price query exact",
         [](const QString& t) { reports::GoodsPriceDetailDef().statement(reportSearch(0, reports::MatchMode::Exact, t)); }},
    };
    // 50,000 characters of Chinese are 150,000 bytes: SQLite's LIKE stops at 50,000.
    const QString huge = QString(50000, QChar(0x74F7));
    // Twice the length of huge and made only of wildcards, so the length check has to apply
    // however the text would be matched.
    const QString percents = QString(100000, u'%');
    // One character over, in ASCII: 201 bytes against huge's 150,000. This shows the limit counts
    // characters, not bytes.
    const QString over = QString(201, u'a');
    // Exactly 200 characters at three UTF-8 bytes each, 600 bytes. It has to pass, which puts the
    // limit at 200 characters inclusive.
    const QString longest = QString(199, QChar(0x74F7)) + u'砖';
    for (const auto& s : searches) {
        for (const QString& text : {huge, percents, over}) {
            try {
                s.search(text);
                // Reached only when the search returned. ADD_FAILURE records this without stopping
                // the loop, so every search and text is still tried.
                ADD_FAILURE() << s.what << ": a text of " << text.size() << " characters was searched";
            } catch (const Error& e) {
                // Not any error will do: every search must throw the same Error with the same
                // message.
                EXPECT_EQ(e.message(), QStringLiteral("查询内容太长（最多200个字），请缩短后再查询")) << s.what;
            }
        }
        EXPECT_NO_THROW(s.search(longest)) << s.what;
    }
}

// "%", "_" and "\\" are looked for as typed: a goods named "抛光砖 50%" is the one "50%" finds,
// not every goods with "50" in it, and "_" is not any one character.
TEST_F(SearchTextTest, TypedWildcardsAreLiteralInEverySearch)
{
    // Rows come in near-miss pairs. Goods 1 and 2 differ by '%' against '0', goods 3 and 4 by '_'.
    // The own codes A_1, AB1, A\1 and A1 let '_' and '\' each match one row alone. Each goods sits
    // once in 总仓, so stock rows map one to one onto goods.
    db().execScript(QStringLiteral(
        "insert into t_goods_info(goodsid,company,pym,tm,zbtm) values"
        "(1,'抛光砖 50%','pgz50%','6901','A_1'),(2,'抛光砖 500','pgz500','6902','AB1'),"
        "(3,'仿古_砖','fg_z','6903','A\\1'),(4,'仿古砖','fgz','6904','A1');"
        "insert into t_store(store,goodsid,total,price) values('总仓',1,1,1),('总仓',2,1,1),('总仓',3,1,1),('总仓',4,1,1);"
        "insert into t_goods_price(goodsid,jgclid,jgcl,price) values(1,1,'零售价',10),(2,1,'零售价',10),"
        "(3,1,'零售价',10),(4,1,'零售价',10);"
        "insert into t_user_info(userid,userbh,name,pym) values(11,'011','张_三','z_s'),(12,'012','张小三','zxs'),"
        "(13,'013','李四%','ls%'),(14,'014','李四','ls');"
        "insert into t_company_info(companyid,companyinfo,khmc,pym) values(21,'利润50%公司','全部','lr50%gs'),"
        "(22,'利润500公司','全部','lr500gs'),(23,'甲_乙','全部','j_y'),(24,'甲乙丙','全部','jyb');"
        "insert into t_member(memberid,card,member,pym) values(31,'C50%','王五','ww'),(32,'C500','赵六','zl');"));
    using V = QVector<int>;
    // "G_Z" finding only fg_z shows a fuzzy pinyin search ignores letter case yet keeps '_'
    // literal. "a_" finds A_1 but not AB1. "50" is the control: plain text still matches both 50%
    // and 500.
    const struct {
        GoodsSearch mode;
        const char* text;
        V found;
    } goods[] = {
        {GoodsSearch::Company, "%", V{1}},     {GoodsSearch::Company, "_", V{3}},   {GoodsSearch::Company, "50%", V{1}},
        {GoodsSearch::Pinyin, "G_Z", V{3}},    {GoodsSearch::OwnCode, "\\", V{3}}, {GoodsSearch::OwnCode, "a_", V{1}},
        {GoodsSearch::Company, "50", V{1, 2}},
    };
    for (const auto& g : goods) {
        EXPECT_EQ(SearchGoodsIds(db(), g.mode, true, QString::fromUtf8(g.text)), g.found) << g.text;
        // The same mode is cast to StockSearch, so each case also runs through the stock view.
        // This expects the two enums to number these modes alike.
        EXPECT_EQ(goodsOfStockRows(StoreStockSearch(db(), StockSearch(int(g.mode)), true, QString::fromUtf8(g.text)).ids), g.found)
            << "stock view " << g.text;
    }
    // The opener's search in one warehouse runs in SQLite itself.
    GoodsPickRequest opener;
    opener.mode = GoodsPickerMode::CheckRk;
    opener.searchIndex = int(OpenerSearch::Company);
    // Setting a store sends the opener down its single-warehouse path.
    opener.store = QStringLiteral("总仓");
    for (const auto& [text, found] : {std::pair{"%", V{1}}, std::pair{"_", V{3}}, std::pair{"50%", V{1}}}) {
        opener.code = QString::fromUtf8(text);
        EXPECT_EQ(OpenerGoodsIds(db(), opener), found) << "opener " << text;
    }

    // '%' finds 李四% only, not 李四, and '_' finds 张_三 only, not 张小三. Each pair differs only by the
    // wildcard.
    const ListCase lists[] = {
        {"employee name", EmployeeListSearch(EmployeeSearch::Name, true, QStringLiteral("_")), "userid", {"11"}},
        {"employee pinyin", EmployeeListSearch(EmployeeSearch::Pinyin, true, QStringLiteral("%")), "userid", {"13"}},
        // Exact pinyin goes through LIKE for its letter case: "Z_S" is z_s, never zxs.
        {"employee pinyin exact", EmployeeListSearch(EmployeeSearch::Pinyin, false, QStringLiteral("Z_S")), "userid", {"11"}},
        {"employee pinyin exact %", EmployeeListSearch(EmployeeSearch::Pinyin, false, QStringLiteral("LS%")), "userid", {"13"}},
        {"partner name", PartnerListSearch(PartnerSearch::Name, true, QStringLiteral("50%")), "companyid", {"21"}},
        {"partner name _", PartnerListSearch(PartnerSearch::Name, true, QStringLiteral("_")), "companyid", {"23"}},
        {"partner pinyin", PartnerListSearch(PartnerSearch::Pinyin, true, QStringLiteral("%")), "companyid", {"21"}},
        {"member card", pos::MemberSearch(0, true, QStringLiteral("50%")), "memberid", {"31"}},
        {"member picker", pos::MemberPickerList(QStringLiteral("%")), "memberid", {"31"}},
    };
    // run returns the key column as strings, so the expected ids are written as text.
    for (const auto& l : lists)
        EXPECT_EQ(run(l.list, QLatin1String(l.key)), l.found) << l.what;

    // Reports: the shared search condition (purchase-sales-stock summary) and the price
    // query's own.
    const int jxcBrand = 2, priceBrand = 2;
    // Each text and its expected goodsid are shared by both reports, which run over the same
    // goods.
    for (const auto& [text, found] : {std::pair{"%", QStringList{"1"}}, std::pair{"_", QStringList{"3"}},
                                      std::pair{"50%", QStringList{"1"}}}) {
        EXPECT_EQ(test::ReportRows(Db::main(),
                                   reports::JxcDef().statement(reportSearch(jxcBrand, reports::MatchMode::Fuzzy, QString::fromUtf8(text))),
                                   {QStringLiteral("goodsid")}),
                  found)
            << "jxc " << text;
        EXPECT_EQ(test::ReportRows(Db::main(),
                                   reports::GoodsPriceDetailDef().statement(
                                       reportSearch(priceBrand, reports::MatchMode::Fuzzy, QString::fromUtf8(text))),
                                   {QStringLiteral("goodsid")}),
                  found)
            << "price query " << text;
    }
}

// A NUL (U+0000) typed or pasted into a text is nothing anyone sees: every search answers as the
// text reads without it, a file and a server alike (a server's driver would end the statement at
// it), and a name typed with one is kept without it.
TEST_F(SearchTextTest, ANulInATypedTextIsDroppedOnBothEngines)
{
    // Two rows per table, so a search that dropped its text and returned everything would show as
    // a second id.
    db().execScript(QStringLiteral(
        "insert into t_goods_info(goodsid,company,pym,tm,zbtm) values(1,'抛光砖','pgz','6901','A1'),(2,'仿古砖','fgz','6902','B2');"
        "insert into t_user_info(userid,userbh,name,pym) values(11,'011','张三','zs'),(12,'012','李四','ls');"
        "insert into t_company_info(companyid,companyinfo,khmc,pym) values(21,'华南陶瓷厂','全部','hntcc'),"
        "(22,'东鹏建材','全部','dpjc');"
        "insert into t_member(memberid,card,member,pym) values(31,'VIP001','王芳','wf'),(32,'VIP002','赵六','zl')"));
    // A literal NUL inside a char string would end it at QString::fromUtf8, so '|' is written
    // instead and swapped afterwards.
    const auto nul = [](const char* text) { return QString::fromUtf8(text).replace(u'|', QChar(0)); };  // '|' marks a NUL
    using V = QVector<int>;
    // Traced cases: "|" reads as empty, and an empty fuzzy search finds both goods. "砖||" reads 砖,
    // which both names end with. "%|" reads a literal '%', found in no name. "|' or '1'='1" reads
    // as a plain text, which no name contains.
    const struct {
        GoodsSearch mode;
        bool fuzzy;
        const char* text;
        V found;
    } goods[] = {
        {GoodsSearch::Company, true, "抛|光", V{1}},
        {GoodsSearch::Company, true, "|", V{1, 2}},
        {GoodsSearch::Company, true, "砖||", V{1, 2}},
        {GoodsSearch::Company, true, "%|", V{}},
        {GoodsSearch::Company, true, "|' or '1'='1", V{}},
        {GoodsSearch::Pinyin, true, "p|gz", V{1}},
        {GoodsSearch::Barcode, false, "6901|", V{1}},
        {GoodsSearch::OwnCode, false, "|B2", V{2}},
    };
    // The fuzzy flag varies per case, so exact barcode and own-code searches are covered as well
    // as fuzzy ones.
    for (const auto& g : goods)
        EXPECT_EQ(SearchGoodsIds(db(), g.mode, g.fuzzy, nul(g.text)), g.found) << g.text;
    GoodsPickRequest opener;
    opener.mode = GoodsPickerMode::BuyRk;
    opener.searchIndex = int(OpenerSearch::Barcode);
    // Read as 6902, this finds goods 2 alone.
    opener.code = nul("69|02");
    EXPECT_EQ(OpenerGoodsIds(db(), opener), V{2});

    // One list of each kind, with fuzzy and exact pinyin both present, and NULs in leading, middle
    // and trailing positions.
    const ListCase lists[] = {
        {"partner name", PartnerListSearch(PartnerSearch::Name, true, nul("华南|")), "companyid", {"21"}},
        {"partner pinyin exact", PartnerListSearch(PartnerSearch::Pinyin, false, nul("dp|jc")), "companyid", {"22"}},
        {"employee name", EmployeeListSearch(EmployeeSearch::Name, true, nul("张|三")), "userid", {"11"}},
        {"member card", pos::MemberSearch(0, true, nul("VIP|002")), "memberid", {"32"}},
    };
    for (const auto& l : lists)
        EXPECT_EQ(run(l.list, QLatin1String(l.key)), l.found) << l.what;
    // Key 2 is the same search column the jxcBrand constant names in the wildcard test. "仿|古" must
    // read as 仿古.
    EXPECT_EQ(test::ReportRows(Db::main(), reports::JxcDef().statement(reportSearch(2, reports::MatchMode::Fuzzy, nul("仿|古"))),
                               {QStringLiteral("goodsid")}),
              QStringList{"2"});

    // Kept without it, and found by what it reads.
    db().exec(QStringLiteral("insert into t_goods_info(goodsid,company,bz) values(3,:c,:b)"),
              {{QStringLiteral(":c"), nul("釉|面砖")}, {QStringLiteral(":b"), nul("|备注|")}});
    // The stored values themselves are checked. NULs bound as parameters are kept out of both
    // columns, including bz's leading and trailing ones.
    EXPECT_EQ(db().scalar(QStringLiteral("select company || '/' || bz from t_goods_info where goodsid=3")).toString(),
              QStringLiteral("釉面砖/备注"));
    // An exact search for the plain text finds the row, so the stored name equals 釉面砖 character
    // for character.
    EXPECT_EQ(SearchGoodsIds(db(), GoodsSearch::Company, false, QStringLiteral("釉面砖")), V{3});
}
