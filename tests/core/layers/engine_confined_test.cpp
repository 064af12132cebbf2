// What differs between the engines lives in src/core/data: outside it no code asks which
// engine it runs on (engine(), a connection's address tested for a server's by any spelling
// of its path, KeepsDataInFile choosing a statement), reaches Qt's SQL classes or the driver
// under the connection (QSql*, driver(), driverName(), Query::sqlQuery()), takes the
// connection's SQLite handle (raw(), nullptr on a server), calls SQLite's C API or libpq, runs
// a PRAGMA, or reads SQLite's or a PostgreSQL server's catalogue. A path the user chose (a
// config value, a typed address) may still be parsed as an address: that asks no connection.
// KeepsDataInFile says what is done with the file (a copy, its size, its open marks), never
// which SQL runs. A statement elsewhere is one text for both engines, taking the pieces that
// differ from core/data (enginesql.h, upkeep.h, schemaobjects.h...). The measured fast paths
// and the one reader of a whole result named below are the only exceptions, each for what it
// needs.
#include "source_text.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <vector>

using namespace syt::test;

namespace {

enum class Use { Engine, Address, ChosenSql, QtSql, Handle, SqliteApi, Libpq, Pragma, SqliteCatalogue, ServerCatalogue };

const char* nameOf(Use u)
{
    switch (u) {
    case Use::Engine:
        return "the engine test";
    case Use::Address:
        return "a connection's address tested";
    case Use::ChosenSql:
        return "SQL chosen by KeepsDataInFile";
    case Use::QtSql:
        return "Qt's SQL classes or driver";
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
        {Use::Engine, Rule::Code, QRegularExpression(QStringLiteral(R"((\.|->)engine\s*\(\s*\)|\bEngine::(Sqlite|Postgres)\b)"))},
        // Qt's classes of the connection and its driver: Db::handle(), the driver's query
        // (Query::sqlQuery()), QSqlDatabase::database() and the like.
        {Use::QtSql, Rule::Code,
         QRegularExpression(QStringLiteral(R"(\bQSql\w+|\bdriver(Name)?\s*\(|\bsqlQuery\s*\(|\b(\w*[dD][bB]\w*|main)\s*(\(\s*\))?\s*(\.|->)\s*handle\s*\(\s*\))"))},
        // Db::raw(), SQLite's handle or nullptr: a test of it asks the engine.
        {Use::Handle, Rule::Code, QRegularExpression(QStringLiteral(R"(\braw\s*\(\s*\))"))},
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
        {"core/printing/data.cpp",
         {Use::QtSql},
         "a report's rows are taken whole from the driver's query with the names its result gives the columns, and "
         "from an SQL model's record (ReportData::fromSql, fromModel)"},
    };
    return paths;
}

struct Finding {
    Use use;
    int line;
    QString text;
};

// The code of a source as one text (comments and the insides of literals blanked, its lines
// joined by '\n'), so that a call or a statement is read whole over its lines.
struct Joined {
    QString text;
    QVector<qsizetype> starts;  // where each line starts in text
    int lineAt(qsizetype pos) const { return int(std::upper_bound(starts.begin(), starts.end(), pos) - starts.begin()); }
};

Joined joinedCode(const SourceText& s)
{
    Joined j;
    for (const QString& line : s.code) {
        j.starts << j.text.size();
        j.text += line + u'\n';
    }
    return j;
}

// "(?:a|b)" of the names, as they are; one that never matches when there are none.
QString alternation(const QStringList& names)
{
    if (names.isEmpty())
        return QStringLiteral("(?!)");
    QStringList escaped;
    for (const QString& n : names)
        escaped << QRegularExpression::escape(n);
    return QStringLiteral("(?:%1)").arg(escaped.join(u'|'));
}

// The names of what code declares or assigns from what pattern matches: "p" of
// "const QString p = db.path();", "QString p(db.path());" and "p = db.path();".
QStringList assignedFrom(const QString& code, const QString& pattern)
{
    const QRegularExpression re(QStringLiteral(R"(\b(\w+)\s*=(?!=)\s*%1|\b(?:QString|auto)\s*&?\s*(\w+)\s*[({]\s*%1)").arg(pattern));
    QStringList names;
    for (auto it = re.globalMatch(code); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString name = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
        if (!names.contains(name))
            names << name;
    }
    return names;
}

// A connection's path however it is spelled: db.path(), m_db->path(), db().path(),
// Db::main().path(), the path of any name the source gives a Db, or a variable holding one of
// them; and each test of it for a server's address: parsed as one, or its text looked at
// (a part of it, a search in it, a comparison with a literal).
std::vector<Finding> addressTests(const SourceText& s, const Joined& j)
{
    QStringList connections;
    static const QRegularExpression declared(QStringLiteral(R"(\bDb\s*(?:&|\*|\s)\s*(\w+))"));
    for (auto it = declared.globalMatch(j.text); it.hasNext();)
        connections << it.next().captured(1);
    const QString path = QStringLiteral(R"((?:\b(?:\w*[dD][bB]\w*|%1)\s*(?:\(\s*\))?|\bDb::main\s*\(\s*\))\s*(?:\.|->)\s*path\s*\(\s*\))")
                             .arg(alternation(connections));
    const QString held = QStringLiteral(R"((?:%1|\b%2\b))").arg(path, alternation(assignedFrom(j.text, path)));
    const QRegularExpression test(
        QStringLiteral(R"(\b(?:IsServerAddress|ServerAddress::parse|QUrl)\s*\([^;]*?%1|)"
                       R"(%1\s*(?:(?:\.|->)\s*(?:startsWith|endsWith|contains|indexOf|lastIndexOf|left|right|mid|sliced|first|last|)"
                       R"(at|front|back|section|split|count|compare|trimmed|toLower|toUpper|toCaseFolded|toUtf8|toLatin1|)"
                       R"(toLocal8Bit|toStdString|data|constData|chopped)\s*\(|\[|[=!]=\s*(?:QStringLiteral|QLatin1String|QString|u)?\s*\(?\s*"")|)"
                       R"(""\s*\)?\s*[=!]=\s*%1|\.match\s*\(\s*%1)")
            .arg(held));
    std::vector<Finding> out;
    int last = 0;
    for (auto it = test.globalMatch(j.text); it.hasNext();) {
        const int line = j.lineAt(it.next().capturedStart());
        if (line != last)
            out.push_back({Use::Address, line, s.plain[line - 1].trimmed().left(80)});
        last = line;
    }
    return out;
}

// The end of the group that opens at pos with ( [ or {: its closing bracket.
qsizetype closingOf(const QString& t, qsizetype pos)
{
    int depth = 0;
    for (qsizetype i = pos; i < t.size(); ++i) {
        if (t[i] == u'(' || t[i] == u'[' || t[i] == u'{')
            ++depth;
        else if ((t[i] == u')' || t[i] == u']' || t[i] == u'}') && --depth == 0)
            return i;
    }
    return t.size();
}

// The ';' that ends the statement going on at pos (at its depth or above it).
qsizetype statementEnd(const QString& t, qsizetype pos)
{
    int depth = 0;
    for (qsizetype i = pos; i < t.size(); ++i) {
        if (t[i] == u'(' || t[i] == u'[' || t[i] == u'{')
            ++depth;
        else if (t[i] == u')' || t[i] == u']' || t[i] == u'}')
            --depth;
        else if (t[i] == u';' && depth <= 0)
            return i;
    }
    return t.size();
}

// The '}' that closes the block pos is in.
qsizetype blockEnd(const QString& t, qsizetype pos)
{
    int depth = 0;
    for (qsizetype i = pos; i < t.size(); ++i) {
        if (t[i] == u'{')
            ++depth;
        else if (t[i] == u'}' && --depth < 0)
            return i;
    }
    return t.size();
}

qsizetype skipBlanks(const QString& t, qsizetype pos)
{
    while (pos < t.size() && t[pos].isSpace())
        ++pos;
    return pos;
}

qsizetype ifEnd(const QString& t, qsizetype at, bool* leaves);

// The end of the statement or block a condition governs, from pos; leaves: it ends in a
// return, throw, break or continue, so that what follows it runs only where it does not.
qsizetype bodyEnd(const QString& t, qsizetype pos, bool* leaves)
{
    static const QRegularExpression leaving(QStringLiteral(R"((?:^|[;{}]\s*)(?:return|throw|break|continue)\b[^;]*;\s*\}?\s*$)"));
    static const QRegularExpression nestedIf(QStringLiteral(R"(^if\s*\()"));
    pos = skipBlanks(t, pos);
    if (pos >= t.size())
        return t.size();
    if (nestedIf.match(t.mid(pos, 8)).hasMatch())
        return ifEnd(t, pos, leaves);
    const qsizetype end = t[pos] == u'{' ? closingOf(t, pos) : statementEnd(t, pos);
    *leaves = leaving.match(t.mid(pos, end - pos + 1)).hasMatch();
    return end;
}

// The end of the if statement at at, its else branches included.
qsizetype ifEnd(const QString& t, qsizetype at, bool* leaves)
{
    static const QRegularExpression elseWord(QStringLiteral(R"(^else\b)"));
    const qsizetype open = t.indexOf(u'(', at);
    if (open < 0)
        return t.size();
    qsizetype end = bodyEnd(t, closingOf(t, open) + 1, leaves);
    const qsizetype next = skipBlanks(t, end + 1);
    if (elseWord.match(t.mid(next, 5)).hasMatch()) {
        bool otherLeaves = false;
        end = bodyEnd(t, next + 4, &otherLeaves);
        *leaves = *leaves && otherLeaves;
    }
    return end;
}

// Whether a literal is SQL or a piece of it: a statement, a clause, a keyword of one.
bool isSqlPiece(const QString& literal)
{
    static const QRegularExpression piece(
        QStringLiteral(R"(\b(select|insert|update|delete|from|where|join|values|order\s+by|group\s+by|limit|offset|returning|)"
                       R"(on\s+conflict|indexed\s+by|not\s+indexed|rowid|collate|pragma|vacuum|analyze|create|drop|alter)\b)"),
        QRegularExpression::CaseInsensitiveOption);
    return IsSqlText(literal) || piece.match(literal).hasMatch();
}

// KeepsDataInFile (or a flag holding it) deciding which SQL runs: a literal of SQL in the
// statement it is asked in (a choice of texts), in what its condition governs (either branch)
// or, where the branch it governs leaves, in the rest of the block.
std::vector<Finding> chosenSql(const SourceText& s, const Joined& j)
{
    // A flag that holds the answer: "file" of "const bool file = KeepsDataInFile(db);".
    QStringList flags;
    static const QRegularExpression flag(QStringLiteral(R"(\bbool\s+(\w+)\s*(?:=|\{|\()\s*!?\s*KeepsDataInFile\s*\()"));
    for (auto it = flag.globalMatch(j.text); it.hasNext();)
        flags << it.next().captured(1);
    const QRegularExpression use(QStringLiteral(R"(\bKeepsDataInFile\s*\(|\b%1\b)").arg(alternation(flags)));
    static const QRegularExpression condition(QStringLiteral(R"(^\s*(?:else\s+)?(?:if|while)\s*\()"));
    std::vector<Finding> out;
    for (auto it = use.globalMatch(j.text); it.hasNext();) {
        const qsizetype at = it.next().capturedStart();
        qsizetype start = at;
        while (start > 0 && j.text[start - 1] != u';' && j.text[start - 1] != u'{' && j.text[start - 1] != u'}')
            --start;
        start = skipBlanks(j.text, start);
        qsizetype end = 0;
        if (condition.match(j.text.mid(start, at - start)).hasMatch()) {
            bool leaves = false;
            static const QRegularExpression word(QStringLiteral(R"(\b(if|while)\b)"));
            end = ifEnd(j.text, j.text.indexOf(word, start), &leaves);
            if (leaves)
                end = blockEnd(j.text, end + 1);
        } else {
            end = statementEnd(j.text, at);
        }
        const int from = j.lineAt(start), to = j.lineAt(std::min(end, j.text.size() - 1));
        const int line = j.lineAt(at);
        const bool chooses = std::any_of(s.literals.begin(), s.literals.end(), [&](const Literal& l) {
            return l.line >= from && l.line <= to && isSqlPiece(l.text);
        });
        if (chooses && (out.empty() || out.back().line != line))
            out.push_back({Use::ChosenSql, line, s.plain[line - 1].trimmed().left(80)});
    }
    return out;
}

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
        for (int i = 0; i < s.code.size(); ++i) {
            if (r.pattern.match(s.code[i]).hasMatch())
                out.push_back({r.use, i + 1, s.plain[i].trimmed().left(80)});
        }
    }
    const Joined j = joinedCode(s);
    for (const std::vector<Finding>& more : {addressTests(s, j), chosenSql(s, j)})
        out.insert(out.end(), more.begin(), more.end());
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
        {"a connection's address tested by other spellings, over statements and lines",
         "const QString p = db.path();\nif (p.contains(QStringLiteral(\"://\")))\n  x();\nbool s = m_db.path().contains(u\"://\");\n"
         "void f(Db& conn) {\n  const QString where(conn.path());\n  if (IsServerAddress(where) || where[0] == u'p')\n    y();\n}\n"
         "if (db()\n    .path()\n    .startsWith(QLatin1String(\"postgresql\")))\n  z();\n",
         {{Use::Address, 2}, {Use::Address, 4}, {Use::Address, 7}, {Use::Address, 10}}},
        {"a connection's path used, not tested",
         "show(DatabaseDisplayName(db.path()));\nif (db.connected() && db.path() == path)\n  x();\n"
         "const qint64 size = sizeOf(db.path()) + sizeOf(db.path() + QStringLiteral(\"-wal\"));\n"
         "const QString address = db.path();\ndb.ConnectDatabase(address);\n",
         {}},
        {"the connection's handle asked",
         "if (db.raw() == nullptr)\n  x();\nsqlite3_exec(Db::main().raw(), s, 0, 0, 0);\nraw_rows();\n",
         {{Use::Handle, 1}, {Use::Handle, 3}, {Use::SqliteApi, 3}}},
        {"Qt's SQL classes and driver",
         "#include <QSqlQuery>\nauto d = q.sqlQuery().driver();\nif (QSqlDatabase::database().driverName() == name)\n  x();\n"
         "QSqlRecord r = q.record();\nbool open = Db::main().handle().isOpen();\nconst int columns = q.record().count();\n",
         {{Use::QtSql, 1}, {Use::QtSql, 2}, {Use::QtSql, 3}, {Use::QtSql, 5}, {Use::QtSql, 6}}},
        {"KeepsDataInFile choosing SQL",
         "const QString sql = KeepsDataInFile(db) ? QStringLiteral(\"select a from t_x\")\n"
         "                                        : QStringLiteral(\"select b from t_x\");\n"
         "if (KeepsDataInFile(db)) {\n  backupFile(db.path(), target);\n} else {\n  db.exec(QStringLiteral(\"delete from t_y\"));\n}\n"
         "void g(Db& db) {\n  const bool file = KeepsDataInFile(db);\n  if (!file)\n    return;\n"
         "  db.exec(QStringLiteral(\"update t_z set a=1\"));\n}\n",
         {{Use::ChosenSql, 1}, {Use::ChosenSql, 3}, {Use::ChosenSql, 10}}},
        {"KeepsDataInFile for what is done with the file",
         "if (KeepsDataInFile(db))\n  backupFile(db.path(), target);\nelse\n  backupServer(db, target);\n"
         "m_values = {{QStringLiteral(\"folder\"), m_folder},\n"
         "  {QStringLiteral(\"engine\"), KeepsDataInFile(db) ? QStringLiteral(\"sqlite\") : QStringLiteral(\"postgresql\")}};\n"
         "if (KeepsDataInFile(db)) {\n  if (others > 0)\n    throw RestoreRefused(text);\n  return;\n}\n"
         "const int n = OtherProgramsOnServer(db);\nlabel(QStringLiteral(\"服务器\"));\n",
         {}},
        {"a path the user chose, parsed as an address",
         "if (IsServerAddress(configuredPath))\n  x();\nauto a = ServerAddress::parse(address);\n"
         "show(DatabaseDisplayName(db.path()));\nbool s = text.startsWith(\"postgresql://\");\n",
         {}},
        {"server words that are no catalogue",
         "run(\"pg_dump\");\nre(\"^SELECT pg_catalog\\\\.setval\\\\(\");\nhint(\"see pg_hba.conf\");\n", {}},
    };
    for (const auto& c : cases) {
        // "what:line", in the order of the uses and their lines.
        const auto words = [](std::vector<std::pair<Use, int>> found) {
            std::sort(found.begin(), found.end());
            QStringList out;
            for (const auto& [use, line] : found)
                out << QStringLiteral("%1:%2").arg(QLatin1String(nameOf(use))).arg(line);
            return out.join(QStringLiteral(", ")).toStdString();
        };
        std::vector<std::pair<Use, int>> got;
        for (const Finding& f : findingsIn(QString::fromUtf8(c.source)))
            got.push_back({f.use, f.line});
        EXPECT_EQ(words(got), words(c.found)) << c.name;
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
