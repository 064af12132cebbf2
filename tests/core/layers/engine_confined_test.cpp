// What differs between the engines lives in src/core/data: outside it no code asks which
// engine it runs on (engine(), the driver's name, a connection's address tested for a
// server's), takes the connection's SQLite handle (raw(), nullptr on a server), calls SQLite's
// C API or libpq, runs a PRAGMA, or reads SQLite's or a PostgreSQL server's catalogue. A path the user chose (a config value, a typed address) may still be parsed as
// an address: that asks no connection. A statement elsewhere is one text for both engines, taking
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

enum class Use { Engine, Address, Handle, SqliteApi, Libpq, Pragma, SqliteCatalogue, ServerCatalogue };

const char* nameOf(Use u)
{
    switch (u) {
    case Use::Engine:
        return "the engine test";
    case Use::Address:
        return "a connection's address tested";
    case Use::Handle:
        return "the connection's SQLite handle";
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
    enum Where {
        Code,      // the code, literals blanked
        Plain,     // the code with its literals
        Literals,  // the string literals (SQL)
    };
    Use use;
    Where where;
    QRegularExpression pattern;
};

const std::vector<Rule>& rules()
{
    constexpr auto ci = QRegularExpression::CaseInsensitiveOption;
    static const std::vector<Rule> r = {
        {Use::Engine, Rule::Code,
         QRegularExpression(QStringLiteral(R"((\.|->)engine\s*\(\s*\)|\bEngine::(Sqlite|Postgres)\b|\bhandle\s*\(\s*\)\s*\.\s*driver(Name)?\s*\()"))},
        // Db::raw(), SQLite's handle or nullptr: a test of it asks the engine (Query's is sqlQuery()).
        {Use::Handle, Rule::Code, QRegularExpression(QStringLiteral(R"(\braw\s*\(\s*\))"))},
        // A connection's path (db.path(), Db::main().path()) parsed as an address, or its text
        // looked at for a server's.
        {Use::Address, Rule::Code,
         QRegularExpression(QStringLiteral(R"(\b(IsServerAddress|ServerAddress::parse)\s*\([^;]*\bpath\s*\(\s*\))"))},
        {Use::Address, Rule::Plain,
         QRegularExpression(QStringLiteral(R"(\bpath\s*\(\s*\)\s*\.\s*(startsWith|contains|indexOf)\s*\([^;]*"postgres)"), ci)},
        {Use::SqliteApi, Rule::Code, QRegularExpression(QStringLiteral(R"(\bsqlite3(_\w+)?\b|\bSQLITE_[A-Z0-9_]+\b)"))},
        {Use::Libpq, Rule::Code, QRegularExpression(QStringLiteral(R"(\bPQ[a-z]\w*\b|\bPG(conn|result)\b|\bPGRES_\w+|\blibpq-fe\.h\b)"))},
        {Use::Pragma, Rule::Literals, QRegularExpression(QStringLiteral(R"(\bpragma\b)"), ci)},
        {Use::SqliteCatalogue, Rule::Literals, QRegularExpression(QStringLiteral(R"(\bsqlite_(master|schema|temp_master|sequence)\b)"), ci)},
        {Use::ServerCatalogue, Rule::Literals,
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
        {"core/masterdata/goodslist.cpp",
         {Use::Engine, Use::Handle, Use::SqliteApi},
         "the goods search index reads every goods row once through SQLite's own calls (bench_goods); "
         "a server searches by SQL instead"},
        {"core/stock/stockstatus.cpp",
         {Use::Engine, Use::Handle, Use::SqliteApi},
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
        if (r.where == Rule::Literals) {
            for (const Literal& l : s.literals)
                if (r.pattern.match(l.text).hasMatch())
                    out.push_back({r.use, l.line, l.text.left(80)});
            continue;
        }
        const QStringList& lines = r.where == Rule::Code ? s.code : s.plain;
        for (int i = 0; i < lines.size(); ++i) {
            if (r.pattern.match(lines[i]).hasMatch())
                out.push_back({r.use, i + 1, s.plain[i].trimmed().left(80)});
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
        {"a connection's address tested",
         "if (IsServerAddress(db.path()))\n  x();\nconst auto a = ServerAddress::parse(Db::main().path());\n"
         "bool s = m_db.path().startsWith(QStringLiteral(\"postgresql://\"));\n",
         {{Use::Address, 1}, {Use::Address, 3}, {Use::Address, 4}}},
        {"the connection's handle or driver asked",
         "if (db.raw() == nullptr)\n  x();\nsqlite3_exec(Db::main().raw(), s, 0, 0, 0);\nif (db.handle().driverName() == d)\n"
         "  y();\nauto rows = q.sqlQuery();\nraw_rows();\n",
         {{Use::Engine, 4}, {Use::Handle, 1}, {Use::Handle, 3}, {Use::SqliteApi, 3}}},
        {"a path the user chose, parsed as an address",
         "if (IsServerAddress(configuredPath))\n  x();\nauto a = ServerAddress::parse(address);\n"
         "show(DatabaseDisplayName(db.path()));\nbool s = text.startsWith(\"postgresql://\");\n",
         {}},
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
