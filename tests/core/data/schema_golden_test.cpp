// The schema this build makes is the one kept in the tree (tests/fixtures/schema/), and the
// one recorded for the build's generation: a change of schema.sql, schema_pg.sql, the table
// of kinds or the kept tables' rules fails here until its SQL is written into the tree
// (scripts/schema-sql.sh) with a generation of its own; a comment or blank space written
// otherwise needs none.
#include "core/data/kindsql.h"
#include "core/data/schemagolden.h"
#include "core/data/schemastate.h"
#include "core/util/scopedhook.h"

#include <QFile>
#include <vector>
#include <gtest/gtest.h>

using namespace syt;

namespace {

const QString kFolder = QStringLiteral(SYT_SOURCE_DIR "/tests/fixtures/schema/");

// Each generation's digest as it was first recorded: a line is added for each new generation
// (scripts/schema-sql.sh prints it) and never changed, so that no generation is recorded again
// for another schema, whatever becomes of generations.txt.
const std::pair<int, const char*> kRecordedGenerations[] = {
    {1, "sha256:7676441746c4746707d8d41e8773e86d5bf9447acd5065bac01a33e2b1e10b56"},
    {2, "sha256:286c4ab4ee046099ac2e3b17d6f1e02eab3bf3be9142bff7edc4a398358878d6"},
    {3, "sha256:fb611d36a477d0e6a96bc310d82a0b8a244cd6e95b6153b0b1d0f8487acbb2d7"},
};

QString Kept(const char* name)
{
    QFile f(kFolder + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// What holds a generation to its first schema: the record above, which the script never
// writes, taken as it is written (each generation once, from 1 on in their order: a second
// line for a generation, however it came, is refused, never read as its digest), against
// generations.txt, which the script writes (it records a generation whose line it does not
// find, so a line taken out and the script run again records the same number for another
// schema), and the digest of the schema this build makes. Empty when they agree.
QStringList GenerationRecordProblems(const std::vector<std::pair<int, QString>>& record, const QString& generationsTxt,
                                     int generation, const QString& digest)
{
    QStringList problems;
    QMap<int, QString> first;
    for (size_t i = 0; i < record.size(); ++i) {
        const auto& [g, d] = record[i];
        if (first.contains(g))
            problems << QStringLiteral("generation %1 is recorded twice in kRecordedGenerations: a recorded generation keeps its "
                                       "first digest; raise kSchemaGeneration instead")
                            .arg(g);
        else if (g != int(i) + 1)
            problems << QStringLiteral("kRecordedGenerations holds generation %1 where %2 goes: each generation once, in order")
                            .arg(g)
                            .arg(i + 1);
        else
            first.insert(g, d);
    }
    const QMap<int, QString> file = ReadSchemaGenerations(generationsTxt);
    for (auto it = file.cbegin(); it != file.cend(); ++it) {
        if (!first.contains(it.key()))
            problems << QStringLiteral("generation %1 is in generations.txt but not in kRecordedGenerations of this test: add the "
                                       "line scripts/schema-sql.sh printed")
                            .arg(it.key());
        else if (it.value() != first.value(it.key()))
            problems << QStringLiteral("generation %1 was first recorded for another schema: raise kSchemaGeneration instead").arg(it.key());
    }
    for (auto it = first.cbegin(); it != first.cend(); ++it)
        if (!file.contains(it.key()))
            problems << QStringLiteral("generation %1 is gone from generations.txt").arg(it.key());
    if (first.value(generation) != digest)
        problems << QStringLiteral("the schema differs from the one first recorded for generation %1").arg(generation);
    return problems;
}

std::vector<std::pair<int, QString>> Record(std::initializer_list<std::pair<int, const char*>> lines)
{
    std::vector<std::pair<int, QString>> out;
    for (const auto& [g, d] : lines)
        out.emplace_back(g, QLatin1String(d));
    return out;
}

}  // namespace

TEST(SchemaGolden, TheTreeKeepsTheSchemaThisBuildMakes)
{
    for (const auto& [name, engine] : {std::pair{"sqlite.sql", Engine::Sqlite}, std::pair{"postgres.sql", Engine::Postgres}}) {
        const QString kept = Kept(name);
        ASSERT_FALSE(kept.isEmpty()) << "tests/fixtures/schema/" << name << " is missing: run scripts/schema-sql.sh";
        EXPECT_EQ(FirstSchemaDifference(QLatin1String(name), kept, GeneratedSchema(engine)).toStdString(), "")
            << "run scripts/schema-sql.sh and commit tests/fixtures/schema/ with the change";
    }
}

TEST(SchemaGolden, TheBuildsGenerationIsRecordedWithThisSchema)
{
    const QMap<int, QString> recorded = ReadSchemaGenerations(Kept("generations.txt"));
    ASSERT_FALSE(recorded.isEmpty());
    EXPECT_EQ(recorded.lastKey(), kSchemaGeneration) << "generations.txt and kSchemaGeneration (src/core/data/schemastate.h) disagree";
    EXPECT_EQ(recorded.value(kSchemaGeneration).toStdString(), GeneratedSchemaDigest().toStdString())
        << "the schema differs from the one recorded for generation " << kSchemaGeneration << ": raise kSchemaGeneration and run "
        << "scripts/schema-sql.sh";
}

// The first difference is named by its line and the statement it is in.
TEST(SchemaGolden, TheFirstDifferenceNamesItsStatement)
{
    const QString kept = QStringLiteral("create table a(x integer);\n\ncreate view v as\n  select x\n  from a;\n");
    const QString made = QStringLiteral("create table a(x integer);\n\ncreate view v as\n  select x, 1\n  from a;\n");
    EXPECT_EQ(FirstSchemaDifference(QStringLiteral("s.sql"), kept, made),
              QStringLiteral("line 4 of s.sql, in the statement that begins \"create view v as\": kept \"  select x\", the build "
                             "makes \"  select x, 1\""));
    EXPECT_EQ(FirstSchemaDifference(QStringLiteral("s.sql"), kept, kept), QString());
    EXPECT_EQ(FirstSchemaDifference(QStringLiteral("s.sql"), kept, kept + QStringLiteral("drop view v;")),
              QStringLiteral("line 6 of s.sql, in the statement that begins \"drop view v;\": kept \"\", the build makes "
                             "\"drop view v;\""));
}

TEST(SchemaGolden, NoGenerationIsRecordedAgainForAnotherSchema)
{
    std::vector<std::pair<int, QString>> record;
    for (const auto& [generation, digest] : kRecordedGenerations)
        record.emplace_back(generation, QLatin1String(digest));
    EXPECT_EQ(GenerationRecordProblems(record, Kept("generations.txt"), kSchemaGeneration, GeneratedSchemaDigest()).join(u'\n').toStdString(),
              "");
}

// The record read as written: generations.txt edited (generation 2's line taken out, the
// schema changed, the script run again, which records 2 anew) and the line the script then
// printed added to the record, as it says, is refused; so is any record out of its order.
TEST(SchemaGolden, TheRecordKeepsEachGenerationsFirstDigest)
{
    const QString two = QStringLiteral("sha256:two"), other = QStringLiteral("sha256:other");
    const struct {
        const char* what;
        std::vector<std::pair<int, QString>> record;
        const char* generations;
        int generation;
        QString digest;
        const char* problem;  // the first one named; empty: none
    } cases[] = {
        {"as kept", Record({{1, "sha256:one"}, {2, "sha256:two"}}), "1 sha256:one\n2 sha256:two\n", 2, two, ""},
        {"a new generation recorded", Record({{1, "sha256:one"}, {2, "sha256:two"}, {3, "sha256:other"}}),
         "1 sha256:one\n2 sha256:two\n3 sha256:other\n", 3, other, ""},
        {"generation 2 recorded again for another schema",
         Record({{1, "sha256:one"}, {2, "sha256:two"}, {2, "sha256:other"}}), "1 sha256:one\n2 sha256:other\n", 2, other,
         "generation 2 is recorded twice in kRecordedGenerations"},
        {"generations.txt alone edited", Record({{1, "sha256:one"}, {2, "sha256:two"}}), "1 sha256:one\n2 sha256:other\n", 2, other,
         "generation 2 was first recorded for another schema"},
        {"a generation left out", Record({{1, "sha256:one"}, {3, "sha256:other"}}), "1 sha256:one\n3 sha256:other\n", 3, other,
         "kRecordedGenerations holds generation 3 where 2 goes"},
        {"the schema changed under its generation", Record({{1, "sha256:one"}, {2, "sha256:two"}}), "1 sha256:one\n2 sha256:two\n", 2,
         other, "the schema differs from the one first recorded for generation 2"},
        {"a line of the script not added to the record", Record({{1, "sha256:one"}}), "1 sha256:one\n2 sha256:two\n", 2, two,
         "generation 2 is in generations.txt but not in kRecordedGenerations"},
    };
    for (const auto& c : cases) {
        const QStringList problems = GenerationRecordProblems(c.record, QString::fromLatin1(c.generations), c.generation, c.digest);
        if (*c.problem == 0)
            EXPECT_TRUE(problems.isEmpty()) << c.what << ": " << problems.join(u'\n').toStdString();
        else
            EXPECT_TRUE(!problems.isEmpty() && problems.first().startsWith(QLatin1String(c.problem)))
                << c.what << ": " << problems.join(u'\n').toStdString();
    }
}

// A generation is of what the schema says: comments (between statements, inside a view, inside
// a server function's body) and blank space written otherwise keep its digest, and with it the
// generation; a default changed does not.
TEST(SchemaGolden, ACommentOrBlankSpaceKeepsTheGeneration)
{
    const QString built = GeneratedSchemaDigest();
    const auto edited = [](const QString& resource, QString& text) {
        const auto replace = [&text](const char* from, const char* to) {
            ASSERT_TRUE(text.contains(QString::fromUtf8(from))) << from;
            text.replace(QString::fromUtf8(from), QString::fromUtf8(to));
        };
        if (resource.endsWith(QLatin1String("schema.sql"))) {
            replace("-- Schema of a new shop database, version 235.", "-- The schema of a new shop's database (version 235).");
            replace("create view t_stock_detail as\n", "create view t_stock_detail as\n-- each goods' stock with its figures\n");
            replace("create table t_log(\n  ID integer primary key autoincrement,\n  czrq text, userid integer, czzy text\n);",
                    "create table t_log (\n    ID   integer primary key autoincrement ,\n\tczrq text,userid integer,   czzy text -- who, what\n) ;");
        } else {
            replace("-- A period's end as the SQLite function reads it", "-- The end of a period, read as the SQLite function reads it");
            replace("begin\n  if p is null then\n", "begin\n  -- not a time: none\n  if p is null then\n\n");
        }
    };
    {
        const ScopedHook source(&SetSchemaSourceHook, SchemaSourceHook(edited));
        // The scripts the build makes are written otherwise.
        ASSERT_TRUE(GeneratedSchema(Engine::Sqlite).contains(QStringLiteral("-- who, what")));
        ASSERT_TRUE(GeneratedSchema(Engine::Postgres).contains(QStringLiteral("-- not a time: none")));
        EXPECT_EQ(GeneratedSchemaDigest().toStdString(), built.toStdString());
    }
    {
        const ScopedHook source(&SetSchemaSourceHook, SchemaSourceHook([](const QString& resource, QString& text) {
                                    if (resource.endsWith(QLatin1String("schema.sql")))
                                        text.replace(QStringLiteral("BINGKOU integer default 0,"), QStringLiteral("BINGKOU integer default 1,"));
                                }));
        EXPECT_NE(GeneratedSchemaDigest().toStdString(), built.toStdString());
    }
    EXPECT_EQ(GeneratedSchemaDigest().toStdString(), built.toStdString());
}
