// What differs between the engines lives in src/core/data: outside it no code asks which
// engine it runs on, calls SQLite's C API or libpq, runs a PRAGMA, or reads SQLite's or a
// PostgreSQL server's catalogue. A statement elsewhere is one text for both engines, taking
// the pieces that differ from core/data (enginesql.h, upkeep.h, schemaobjects.h...). The
// measured fast paths named below are the only exceptions, each for what it needs.
#include "source_text.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <vector>

using namespace syt::test;

namespace {

enum class Use { Engine, SqliteApi, Libpq, Pragma, SqliteCatalogue, ServerCatalogue };

const char* nameOf(Use u)
{
    switch (u) {
    case Use::Engine:
        return "the engine test";
    case Use::SqliteApi:
        return "SQLite's C API";
    case Use::Libpq:
        return "libpq";
    case Use::Pragma:
        return "a PRAGMA";
    case Use::SqliteCatalogue:
        return "SQLite's catalogue";
    case Use::ServerCatalogue:
        return "a PostgreSQL catalogue";
    }
    return "";
}

struct Rule {
    Use use;
    bool inLiterals;  // looked for in the string literals (SQL), else in the code
    QRegularExpression pattern;
};

const std::vector<Rule>& rules()
{
    constexpr auto ci = QRegularExpression::CaseInsensitiveOption;
    static const std::vector<Rule> r = {
        {Use::Engine, false, QRegularExpression(QStringLiteral(R"((\.|->)engine\s*\(\s*\)|\bEngine::(Sqlite|Postgres)\b)"))},
        {Use::SqliteApi, false, QRegularExpression(QStringLiteral(R"(\bsqlite3(_\w+)?\b|\bSQLITE_[A-Z0-9_]+\b)"))},
        {Use::Libpq, false, QRegularExpression(QStringLiteral(R"(\bPQ[a-z]\w*\b|\bPG(conn|result)\b|\bPGRES_\w+|\blibpq-fe\.h\b)"))},
        {Use::Pragma, true, QRegularExpression(QStringLiteral(R"(\bpragma\b)"), ci)},
        {Use::SqliteCatalogue, true, QRegularExpression(QStringLiteral(R"(\bsqlite_(master|schema|temp_master|sequence)\b)"), ci)},
        {Use::ServerCatalogue, true,
         QRegularExpression(QStringLiteral(R"(\binformation_schema\b|\bpg_catalog\.pg_\w+|\bpg_(class|trigger|namespace|proc|)"
                                           R"(attribute|index|indexes|views|tables|roles|database|db_role_setting|sequences?|)"
                                           R"(type|constraint|description|depend|extension|stat_\w+|locks|settings)\b|)"
                                           R"(\bpg_get_\w+|\bobj_description\b|\breg(class|procedure)\b)"),
                            ci)},
    };
    return r;
}

// The measured fast paths (bench/README.md): what each may use, and why.
struct FastPath {
    const char* file;  // under src/
    std::set<Use> uses;
    const char* why;
};

const std::vector<FastPath>& fastPaths()
{
    static const std::vector<FastPath> paths = {
        {"core/admin/backup.cpp",
         {Use::Engine, Use::SqliteApi, Use::Pragma},
         "a file's copy and restore go page by page through SQLite's online backup on connections of their own "
         "(their journal mode, page size and the restore's token set there); a server's through pg_dump"},
        {"core/masterdata/goodslist.cpp",
         {Use::Engine, Use::SqliteApi},
         "the goods search index reads every goods row once through SQLite's own calls (bench_goods); "
         "a server searches by SQL instead"},
        {"core/stock/stockstatus.cpp",
         {Use::Engine, Use::SqliteApi},
         "the stock status list reads 100,000 rows through SQLite's own calls, where a QVariant a value costs more "
         "than the statement (bench_stock); a server's go through Query"},
    };
    return paths;
}

struct Finding {
    Use use;
    int line;
    QString text;
};

std::vector<Finding> findingsIn(const QString& source)
{
    const SourceText s = ReadSource(source);
    std::vector<Finding> out;
    for (const Rule& r : rules()) {
        if (r.inLiterals) {
            for (const Literal& l : s.literals)
                if (r.pattern.match(l.text).hasMatch())
                    out.push_back({r.use, l.line, l.text.left(80)});
            continue;
        }
        for (int i = 0; i < s.code.size(); ++i) {
            const QString& code = s.code[i];
            if (r.pattern.match(code).hasMatch())
                out.push_back({r.use, i + 1, code.trimmed().left(80)});
        }
    }
    return out;
}

QString readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

}  // namespace

TEST(EngineConfined, FindsEachUseInCodeOrSqlButNotInComments)
{
    const struct {
        const char* name;
        const char* source;
        std::vector<std::pair<Use, int>> found;  // use, line
    } cases[] = {
        {"a header's pragma and comments", "#pragma once\n// db.engine() and sqlite3_open in a comment\n/* PRAGMA x */\n", {}},
        {"the engine asked", "if (db.engine() == Engine::Postgres)\n  x();\nauto e = Engine::Sqlite;\n",
         {{Use::Engine, 1}, {Use::Engine, 3}}},
        {"SQLite's calls and codes", "#include <sqlite3.h>\nint f(sqlite3* h) { return sqlite3_exec(h, \"\", 0, 0, 0) == SQLITE_OK; }\n",
         {{Use::SqliteApi, 1}, {Use::SqliteApi, 2}}},
        {"a name that only contains sqlite3", "QString my_sqlite3_notes;\nint mysqlite3 = 1;\n", {}},
        {"libpq", "#include <libpq-fe.h>\nPGresult* r = PQexec(c, \"select 1\");\n", {{Use::Libpq, 1}, {Use::Libpq, 2}}},
        {"SQL in literals, joined across lines",
         "q(\"select name from \"\n  \"sqlite_master\");\ndb.scalar(QStringLiteral(\"pragma data_version\"));\n"
         "x(\"select * from information_schema.columns\");\ny(\"select relname from pg_class\");\n",
         {{Use::Pragma, 3}, {Use::SqliteCatalogue, 1}, {Use::ServerCatalogue, 4}, {Use::ServerCatalogue, 5}}},
        {"server words that are no catalogue",
         "run(\"pg_dump\");\nre(\"^SELECT pg_catalog\\\\.setval\\\\(\");\nhint(\"see pg_hba.conf\");\n", {}},
    };
    for (const auto& c : cases) {
        std::vector<std::pair<Use, int>> got;
        for (const Finding& f : findingsIn(QString::fromUtf8(c.source)))
            got.push_back({f.use, f.line});
        EXPECT_EQ(got, c.found) << c.name;
    }
}

// Every file of src but core/data: a use outside a fast path, or of a kind its entry does
// not name, fails with its place; a fast path that no longer needs its entry fails too.
TEST(EngineConfined, OnlyCoreDataAndTheNamedFastPathsReachTheEngine)
{
    const QString src = QStringLiteral(SYT_SOURCE_DIR "/src/");
    std::map<QString, std::set<Use>> used;  // fast path -> what it uses
    QStringList outside;
    int files = 0;
    QDirIterator it(src, {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.cc")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = path.mid(src.size());
        if (rel.startsWith(QLatin1String("core/data/")))
            continue;
        ++files;
        const auto path_ = std::find_if(fastPaths().begin(), fastPaths().end(),
                                        [&rel](const FastPath& p) { return rel == QLatin1String(p.file); });
        for (const Finding& f : findingsIn(readFile(path))) {
            if (path_ != fastPaths().end() && path_->uses.count(f.use)) {
                used[rel].insert(f.use);
                continue;
            }
            outside << QStringLiteral("%1:%2: %3: %4").arg(rel).arg(f.line).arg(QLatin1String(nameOf(f.use)), f.text);
        }
    }
    ASSERT_GT(files, 100) << "the source tree was not found under " << src.toStdString();
    EXPECT_TRUE(outside.isEmpty()) << "outside core/data (move it into a core/data helper, or name a measured fast path "
                                      "with why):\n"
                                   << outside.join(u'\n').toStdString();
    for (const FastPath& p : fastPaths())
        for (const Use u : p.uses)
            EXPECT_TRUE(used[QLatin1String(p.file)].count(u)) << p.file << " no longer uses " << nameOf(u) << ": take it off its entry";
}
