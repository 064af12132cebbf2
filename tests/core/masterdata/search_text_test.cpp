// A search text longer than any shop uses is refused in words by every search, before SQLite
// refuses its LIKE pattern in English.
#include "core/masterdata/employees.h"
#include "core/masterdata/goodslist.h"
#include "core/masterdata/partners.h"
#include "core/masterdata/stockview.h"
#include "core/pos/members.h"
#include "core/reportdef/search.h"
#include "core/stock/stockstatus.h"
#include "core/util/search.h"
#include "support/fixtures.h"

#include <functional>
#include <gtest/gtest.h>

using namespace syt;

namespace {

class SearchTextTest : public test::ShopTest {};

// Runs a list statement as the screens do.
void run(const ListSql& l)
{
    Query q(Db::main(), l.sql);
    q.bind(l.params).exec();
    while (q.next()) {
    }
}

}  // namespace

TEST_F(SearchTextTest, EverySearchRefusesATextLongerThanTwoHundredCharacters)
{
    const struct {
        const char* what;
        std::function<void(const QString&)> search;
    } searches[] = {
        {"goods list", [](const QString& t) { SearchGoodsIds(Db::main(), GoodsSearch::Company, true, t); }},
        {"goods pinyin", [](const QString& t) { SearchGoodsIds(Db::main(), GoodsSearch::Pinyin, true, t); }},
        {"goods with a wildcard", [](const QString& t) { GoodsLike(Db::main(), QStringLiteral("company"), t.left(t.size() - 1) + u'%'); }},
        {"employees", [](const QString& t) { run(EmployeeListSearch(EmployeeSearch::Name, true, t)); }},
        {"partners", [](const QString& t) { run(PartnerListSearch(PartnerSearch::Name, true, t)); }},
        {"members", [](const QString& t) { run(pos::MemberSearch(0, true, t)); }},
        {"member picker", [](const QString& t) { run(pos::MemberPickerList(t)); }},
        {"stock view", [](const QString& t) { StoreStockSearch(Db::main(), StockSearch::Brand, true, t); }},
        {"stock status", [](const QString& t) { stock::StockStatusSearchList(Db::main(), stock::StockStatusSearch::Brand, true, t); }},
        {"reports",
         [](const QString& t) {
             reports::SearchCondition(reports::SearchKey{QStringLiteral("按[品牌品名]"), QStringLiteral("company")},
                             reports::MatchMode::Fuzzy, t);
         }},
    };
    // 50,000 characters of Chinese are 150,000 bytes: SQLite's LIKE stops at 50,000.
    const QString huge = QString(50000, QChar(0x74F7));
    const QString over = QString(201, u'a');
    const QString longest = QString(199, QChar(0x74F7)) + u'砖';
    for (const auto& s : searches) {
        for (const QString& text : {huge, over}) {
            try {
                s.search(text);
                ADD_FAILURE() << s.what << ": a text of " << text.size() << " characters was searched";
            } catch (const Error& e) {
                EXPECT_EQ(e.message(), QStringLiteral("查询内容太长（最多200个字），请缩短后再查询")) << s.what;
            }
        }
        EXPECT_NO_THROW(s.search(longest)) << s.what;
    }
}
