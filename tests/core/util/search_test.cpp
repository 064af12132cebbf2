// The patterns of the searches, run through SQLite's own LIKE: every typed character stands
// for itself.
#include "core/util/search.h"

#include <QString>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace syt;

namespace {

// SQLite's answer to "value like pattern escape '\'".
bool like(const QString& value, const QString& pattern)
{
    // Each call opens a fresh in-memory database, so no case sees another's state.
    sqlite3* h = nullptr;
    sqlite3_open(":memory:", &h);
    sqlite3_stmt* st = nullptr;
    // The query selects the value only when LikeSql's condition holds, so a returned row means a
    // match.
    const QString sql = QStringLiteral("select :v where ") + LikeSql(QStringLiteral(":v"), QStringLiteral(":p"));
    // The SQL names :v twice, but SQLite gives a repeated name one index, so :v binds as 1 and :p
    // as 2.
    EXPECT_EQ(sqlite3_prepare_v2(h, sql.toUtf8().constData(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(h);
    const QByteArray v = value.toUtf8(), p = pattern.toUtf8();
    sqlite3_bind_text(st, 1, v.constData(), int(v.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, p.constData(), int(p.size()), SQLITE_TRANSIENT);
    // SQLITE_ROW means the condition held; SQLITE_DONE means no row, so no match.
    const bool found = sqlite3_step(st) == SQLITE_ROW;
    sqlite3_finalize(st);
    sqlite3_close(h);
    return found;
}

}  // namespace

TEST(SearchPatterns, TypedCharactersMatchOnlyThemselves)
{
    // '%' and '_' are LIKE's wildcards and '\' is its escape, so each case puts one where a
    // wildcard would match but the plain character would not, e.g. '_' against "AB1".
    const struct {
        const char* typed;
        const char* value;
        bool contains;  // value holds the text
        bool whole;     // value is the text (letter case aside)
    } cases[] = {
        {"%", "100%", true, false},         {"%", "100", false, false},         {"_", "A_1", true, false},
        {"_", "AB1", false, false},         {"50%", "抛光砖 50%", true, false}, {"50%", "抛光砖 500", false, false},
        {"a_1", "A_1", true, true},         {"a_1", "AB1", false, false},       {"\\", "A\\1", true, false},
        {"\\%", "\\%", true, true},         {"\\%", "%", false, false},         {"%_\\", "x%_\\y", true, false},
        {"%_\\", "x%a\\y", false, false},   {"砖", "仿古砖", true, false},      {"", "anything", true, false},
    };
    for (const auto& c : cases) {
        const QString typed = QString::fromUtf8(c.typed), value = QString::fromUtf8(c.value);
        EXPECT_EQ(like(value, ContainsPattern(typed)), c.contains) << c.typed << " in " << c.value;
        // LIKE ignores ASCII letter case, so "a_1" is the whole of "A_1".
        EXPECT_EQ(like(value, LiteralPattern(typed)), c.whole) << c.typed << " is " << c.value;
    }
}

TEST(SearchPatterns, TooLongATextIsRefusedInWords)
{
    const QString refused = QStringLiteral("查询内容太长（最多200个字），请缩短后再查询");
    for (const auto& check : {&ContainsPattern, &LiteralPattern, &ExactSearchText}) {
        // Exactly 200 characters is still accepted, even when every one is '%'.
        EXPECT_NO_THROW(check(QString(200, u'%')));
        try {
            check(QString(100000, u'%'));
            ADD_FAILURE() << "a text of 100,000 characters passed";
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), refused);
        }
    }
}
