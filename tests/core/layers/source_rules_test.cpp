// Rules of docs/conventions.md that a reading of the sources can hold:
// - the clock: what the shop's business reads as a time reads Now(); the wall clock only
//   where the real moment matters, in the places named below;
// - no kind literals: a business type is the registry's (core/posting/kinds.h), never a text
//   of its own compared in SQL or in code;
// - all SQL in core: the screens, the devices and main() run statements core builds.
#include "source_text.h"

#include "core/posting/kinds.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>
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
