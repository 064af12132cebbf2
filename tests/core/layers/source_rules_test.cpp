// Rules of docs/conventions.md that a reading of the sources can hold:
// - the clock: what the shop's business reads as a time reads Now(); the wall clock only
//   where the real moment matters, in the places named below;
// - no kind literals: a business type is the registry's (core/posting/kinds.h), never a text
//   of its own compared in SQL or in code;
// - all SQL in core: the screens, the devices and main() run statements core builds;
// - one writer of stock and one of money: the stock tables are written by core/posting/stock.cpp
//   (which holds the rule of the warehouse groups) and the money tables by
//   core/posting/money.cpp (which keeps them in whole cents), but for the files named below
//   with why.
#include "source_text.h"

#include "core/posting/kinds.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <algorithm>
#include <map>
#include <set>
#include <vector>

using namespace syt;
using namespace syt::test;

namespace {

const QString& srcDir()
{
    static const QString dir = QStringLiteral(SYT_SOURCE_DIR "/src/");
    return dir;
}

// Every source under src/ (relative path, text), in order.
std::vector<std::pair<QString, QString>> sources()
{
    std::vector<std::pair<QString, QString>> out;
    QDirIterator it(srcDir(), {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.cc")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            out.emplace_back(path.mid(srcDir().size()), QString::fromUtf8(f.readAll()));
    }
    std::sort(out.begin(), out.end());
    return out;
}

// "file:line: text" of each line of code (comments left out) that pattern matches.
QStringList codeMatches(const QString& file, const QString& text, const QRegularExpression& pattern)
{
    QStringList out;
    const SourceText s = ReadSource(text);
    for (int i = 0; i < s.plain.size(); ++i)
        if (pattern.match(s.plain[i]).hasMatch())
            out << QStringLiteral("%1:%2: %3").arg(file).arg(i + 1).arg(s.plain[i].trimmed().left(100));
    return out;
}

// Files allowed what a rule forbids, with why; each must still need it.
struct Allowed {
    const char* file;
    const char* why;
};

void expectOnlyAllowed(const QStringList& found, const std::vector<Allowed>& allowed, const char* rule)
{
    QStringList outside;
    std::set<QString> used;
    for (const QString& f : found) {
        const QString file = f.section(u':', 0, 0);
        const bool ok = std::any_of(allowed.begin(), allowed.end(), [&file](const Allowed& a) { return file == QLatin1String(a.file); });
        if (ok)
            used.insert(file);
        else
            outside << f;
    }
    EXPECT_TRUE(outside.isEmpty()) << rule << ":\n" << outside.join(u'\n').toStdString();
    for (const Allowed& a : allowed)
        EXPECT_TRUE(used.count(QLatin1String(a.file))) << a.file << " no longer needs its place in " << rule;
}

const QRegularExpression& wallClock()
{
    static const QRegularExpression re(
        QStringLiteral(R"(\bQDateTime::currentDateTime(UTC)?\b|\bQDate::currentDate\b|\bQTime::currentTime\b|\bcurrent(M)?SecsSinceEpoch\b)"));
    return re;
}

// A kind's name compared or assigned in code, or compared with ywlx in SQL text.
QStringList kindLiterals(const QString& file, const QString& text, const QStringList& kinds)
{
    QStringList out;
    const QString names = kinds.join(u'|');
    const QRegularExpression inSql(QStringLiteral(R"(\bywlx\s*(=|<>|!=)\s*'(%1)'|\bywlx\s+(not\s+)?in\s*\(\s*'(%1)')").arg(names),
                                   QRegularExpression::CaseInsensitiveOption);
    const QRegularExpression inCode(QStringLiteral(R"re((==|!=)\s*(QStringLiteral|QLatin1String|QString)?\(?\s*"(%1)"|"(%1)"\s*\)?\s*(==|!=)|)re"
                                                   R"re(\b\w*(ywlx|kind|Kind)\s*=\s*(QStringLiteral|QLatin1String|QString)?\(?\s*"(%1)")re")
                                        .arg(names));
    const SourceText s = ReadSource(text);
    for (const Literal& l : s.literals)
        if (inSql.match(l.text).hasMatch())
            out << QStringLiteral("%1:%2: %3").arg(file).arg(l.line).arg(l.text.left(100));
    out << codeMatches(file, text, inCode);
    return out;
}

// The tables of stock (core/posting/stock.h) and of money (core/posting/money.h). A partner's
// row is money where a statement writes its totals; its name and address are not.
const QStringList& stockTables()
{
    static const QStringList t = {QStringLiteral("t_stock"), QStringLiteral("t_store"), QStringLiteral("t_jxc"), QStringLiteral("t_packno"),
                                  QStringLiteral("t_packthno")};
    return t;
}

const QStringList& moneyTables()
{
    static const QStringList t = {QStringLiteral("t_js_detail"),   QStringLiteral("t_sz_detail"),   QStringLiteral("t_yh_detail"),
                                  QStringLiteral("t_yfjs_detail"), QStringLiteral("t_ysjs_detail"), QStringLiteral("t_company_info")};
    return t;
}

// The statements among the file's literals that write one of the tables (insert, replace,
// update, delete), as "file:line: table: statement". A statement whose table is named at run
// time ("update %1 set") is not seen: name the table in the text.
QStringList tableWrites(const QString& file, const QString& text, const QStringList& tables)
{
    static const QRegularExpression partnerTotals(QStringLiteral(R"(\b(amountyf|yfyjs|yfwjs|amountys|ysyjs|yswjs)\b)"),
                                                  QRegularExpression::CaseInsensitiveOption);
    const QRegularExpression write(
        QStringLiteral(R"(\b(?:(?:insert|replace)(?:\s+or\s+\w+)?\s+into|update(?:\s+or\s+\w+)?|delete\s+from)\s+(%1)\b)")
            .arg(tables.join(u'|')),
        QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    for (const Literal& l : ReadSource(text).literals) {
        for (auto it = write.globalMatch(l.text); it.hasNext();) {
            const QString table = it.next().captured(1).toLower();
            if (table == QLatin1String("t_company_info") && !partnerTotals.match(l.text).hasMatch())
                continue;
            out << QStringLiteral("%1:%2: %3: %4").arg(file).arg(l.line).arg(table, l.text.simplified().left(100));
        }
    }
    return out;
}

// A file allowed to write some of the tables besides their one writer, with why.
struct Writer {
    const char* file;
    QStringList tables;
    const char* why;
};

// The writes found are the one writer's (of any of the tables) or an exception's; each
// exception must still write each table it names.
void expectOnlyWriters(const QStringList& found, const char* oneWriter, const std::vector<Writer>& exceptions, const char* rule)
{
    QStringList outside;
    std::set<QString> used;
    for (const QString& f : found) {
        const QString file = f.section(u':', 0, 0), table = f.section(u':', 2, 2).trimmed();
        if (file == QLatin1String(oneWriter))
            continue;
        const auto w = std::find_if(exceptions.begin(), exceptions.end(),
                                    [&](const Writer& x) { return file == QLatin1String(x.file) && x.tables.contains(table); });
        if (w == exceptions.end())
            outside << f;
        else
            used.insert(file + u':' + table);
    }
    EXPECT_TRUE(outside.isEmpty()) << rule << ":\n" << outside.join(u'\n').toStdString();
    for (const Writer& w : exceptions)
        for (const QString& table : w.tables)
            EXPECT_TRUE(used.count(QLatin1String(w.file) + u':' + table)) << w.file << " no longer writes " << table.toStdString()
                                                                          << ": take it off the writers of " << rule;
}

QStringList kindNames()
{
    QStringList names;
    for (const posting::KindEntry& k : posting::AllKinds())
        names << QRegularExpression::escape(k.ywlx);
    return names;
}

}  // namespace

TEST(SourceRules, EachRuleFindsWhatItForbidsAndNoMore)
{
    const QStringList kinds = {QStringLiteral("零售出库"), QStringLiteral("期初入库")};
    const struct {
        const char* name;
        const char* source;
        int clock, kindsFound, sql;
    } cases[] = {
        {"the program's clock", "auto t = Now();\n// QDateTime::currentDateTime() in a comment\n", 0, 0, 0},
        {"the wall clock", "auto t = QDateTime::currentDateTime();\nauto d = QDate::currentDate();\n", 2, 0, 0},
        {"a kind compared in SQL", "q(\"select 1 from t_bill_header where ywlx='期初入库'\");\nq(\"... ywlx in ('零售出库','x')\");\n", 0, 2, 1},
        {"a kind compared in code", "if (kind == QStringLiteral(\"零售出库\"))\n  ;\nbool b = \"期初入库\" == k;\n", 0, 2, 0},
        {"a caption or a right that reads like a kind",
         "entry(\"零售出库\", right);\nc.title = QStringLiteral(\"期初入库\");\nc.title = tr(\"期初入库单\");\n", 0, 0, 0},
        {"a kind assigned", "k.ywlx = QStringLiteral(\"零售出库\");\nconst QString kind = \"期初入库\";\n", 0, 2, 0},
        {"the registry's kind bound", "q(\"select 1 from t_x where ywlx=:k\").bind(\":k\", ywlx::OpeningStock());\n", 0, 0, 1},
        {"SQL split over lines", "Query q(db, \"select userbh \"\n  \"from t_user_info\");\n", 0, 0, 1},
        {"words that are no SQL", "label(\"Select a file\");\nmsg(\"请选择 from 列表\");\n", 0, 0, 0},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.source);
        EXPECT_EQ(codeMatches(QStringLiteral("f"), text, wallClock()).size(), c.clock) << c.name;
        EXPECT_EQ(kindLiterals(QStringLiteral("f"), text, kinds).size(), c.kindsFound) << c.name;
        int sql = 0;
        for (const Literal& l : ReadSource(text).literals)
            sql += IsSqlText(l.text) ? 1 : 0;
        EXPECT_EQ(sql, c.sql) << c.name;
    }
}

TEST(SourceRules, TheWallClockOnlyWhereTheRealMomentMatters)
{
    QStringList found;
    for (const auto& [file, text] : sources())
        found << codeMatches(file, text, wallClock());
    expectOnlyAllowed(found,
                      {
                          {"core/util/clock.cpp", "the program's clock itself, when no test fixed it"},
                          {"core/data/failurelog.cpp", "the error log says when a failure really happened"},
                          {"core/admin/backup.h", "a copy's file name says when it was made"},
                          {"ui/shell/f_main.cpp", "the status bar's clock"},
                          {"ui/shell/f_login.cpp", "the login window's clock"},
                          {"devices/voice.h", "the spoken time of day"},
                      },
                      "the wall clock outside the places that show or log the real moment (read Now())");
}

TEST(SourceRules, NoKindIsWrittenAsALiteral)
{
    const QStringList kinds = kindNames();
    ASSERT_GE(kinds.size(), 16);
    QStringList found;
    for (const auto& [file, text] : sources())
        found << kindLiterals(file, text, kinds);
    expectOnlyAllowed(found,
                      {
                          {"core/data/kindsql.cpp",
                           "the table of kinds, from which the registry (core/posting/kinds.h) and the schema's SQL take them"},
                      },
                      "a business type written as a literal (ask core/posting/kinds.h)");
}

// The writers' rule sees a write of a table in whatever form a statement takes, and nothing
// else: no read, no table whose name begins alike, no partner's name.
TEST(SourceRules, TheWritersRuleFindsEveryWriteAndNoMore)
{
    const struct {
        const char* name;
        const char* source;
        int writes;
    } cases[] = {
        {"an update", "db.exec(\"update t_store set total=:t where store=:s\");\n", 1},
        {"an insert split over lines", "Query q(db, \"insert into \"\n  \"t_stock(goodsid,total) values(:g,:t)\");\n", 1},
        {"an upsert and a delete", "q(\"insert or replace into t_jxc(goodsid) values(1)\");\nq(\"delete from t_packno where goodsid=1\");\n", 2},
        {"a partner's totals", "q(\"update t_company_info set yfwjs=yfwjs+:a where companyid=:id\");\n", 1},
        {"reads", "q(\"select total from t_store where store=:s\");\nq(\"update t_bill_header set qxjb=1 where bseqid in (select bseqid from t_js_detail)\");\n", 0},
        {"tables named alike", "q(\"insert into t_stock_rule(version) values(1)\");\nq(\"update t_store_info set store=:a\");\n", 0},
        {"a partner's name", "q(\"update t_company_info set companyinfo=:n where companyid=:id\");\n", 0},
        {"a comment", "// update t_store set total=0\n", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tableWrites(QStringLiteral("f"), QString::fromUtf8(c.source), stockTables() + moneyTables()).size(), c.writes) << c.name;
}

// Stock moves through core/posting/stock.cpp alone: it keeps a goods' row the sum of its
// warehouses' rows and no stock in a group of warehouses, whatever door a posting came by. A
// till's sale writing t_store with a statement of its own fails here.
TEST(SourceRules, OneWriterOfStock)
{
    QStringList found;
    for (const auto& [file, text] : sources())
        found << tableWrites(file, text, stockTables());
    const QStringList counters = {QStringLiteral("t_packno"), QStringLiteral("t_packthno")};
    expectOnlyWriters(found, "core/posting/stock.cpp",
                      {
                          {"core/shell/keys.cpp", counters, "a goods' running numbers stored as keys are drawn, not stock"},
                          {"core/documents/price_adjustment.cpp", {QStringLiteral("t_packno")},
                           "an adjustment's cost record keeps the record's number and moves no stock"},
                          {"core/masterdata/stockview.cpp", {QStringLiteral("t_store")},
                           "a warehouse row of no stock deleted from the list (删除零库存), checked in the statement"},
                          {"core/stock/stockstatus.cpp", {QStringLiteral("t_stock")},
                           "a goods row of no stock and no warehouse row deleted from 库存状况, checked in the statement"},
                          {"core/stock/transfer.cpp", {QStringLiteral("t_store")},
                           "a group's row that a transfer emptied goes, so that the group lists no stock of its own"},
                          {"core/stock/stockrebuild.cpp", {QStringLiteral("t_stock"), QStringLiteral("t_store")},
                           "the named migration that makes each goods row the sum of its warehouse rows"},
                          {"core/stock/stockgrain.cpp", {QStringLiteral("t_jxc")}, "the named migration that rounds quantities to the grain"},
                          {"core/documents/stored_repairs.cpp", {QStringLiteral("t_jxc")},
                           "the named migration that mends margin rates earlier builds stored"},
                      },
                      "the stock tables written outside core/posting/stock.cpp (call its updates)");
    // A group's way out is a transfer's alone: any other move flagged so would take stock out
    // of a group that every other document refuses to take it from.
    QStringList flagged;
    static const QRegularExpression wayOut(QStringLiteral(R"(\bleavesGroup\s*=(?!=)(?!\s*false\b))"));
    for (const auto& [file, text] : sources())
        flagged << codeMatches(file, text, wayOut);
    expectOnlyAllowed(flagged, {{"core/stock/transfer.cpp", "a transfer's source, the way out of a group"}},
                      "a move flagged as a group's way out (StockMove::leavesGroup) outside a transfer");
}

// Money moves through core/posting/money.cpp alone, in whole cents: the ledger, the cash book,
// the accounts, the open bills and the partners' totals.
TEST(SourceRules, OneWriterOfMoney)
{
    QStringList found;
    for (const auto& [file, text] : sources())
        found << tableWrites(file, text, moneyTables());
    expectOnlyWriters(found, "core/posting/money.cpp",
                      {
                          {"core/finance/accounts.cpp", {QStringLiteral("t_yh_detail"), QStringLiteral("t_sz_detail")},
                           "账户管理: an account added, its opening amount changed (whole cents, as money.cpp keeps them), "
                           "renamed (with its cash-book rows) or deleted unused"},
                          {"core/finance/partner_totals.cpp", {QStringLiteral("t_company_info")},
                           "the partners' totals counted anew from their documents"},
                          {"core/masterdata/partners.cpp", {QStringLiteral("t_yfjs_detail"), QStringLiteral("t_ysjs_detail")},
                           "a partner's new name carried to its open bills"},
                          {"core/admin/initialise.cpp", {QStringLiteral("t_yh_detail")},
                           "the data initialisation's cash account, made anew at 0.00"},
                          {"core/finance/wholecents.cpp",
                           {QStringLiteral("t_js_detail"), QStringLiteral("t_sz_detail"), QStringLiteral("t_yh_detail")},
                           "documents an earlier release left off the cent, with their ledger rows, brought to whole cents; a "
                           "day's opening stock's payment, which the cash account's opening balance took in and paid out at once, "
                           "to what this build posts for its entries"},
                      },
                      "the money tables written outside core/posting/money.cpp (call its records)");
}

TEST(SourceRules, AllSqlIsInCore)
{
    QStringList found;
    for (const auto& [file, text] : sources()) {
        if (file.startsWith(QLatin1String("core/")))
            continue;
        for (const Literal& l : ReadSource(text).literals)
            if (IsSqlText(l.text))
                found << QStringLiteral("%1:%2: %3").arg(file).arg(l.line).arg(l.text.left(100));
    }
    EXPECT_TRUE(found.isEmpty()) << "SQL outside src/core (a core function builds it):\n" << found.join(u'\n').toStdString();
}
