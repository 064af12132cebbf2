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
    {3, "sha256:425693a1b6aaa5b0d1ecd8f8e6c6dc88e1b7fd7a186a874eed43dc360e0f6292"},
};

QString Kept(const char* name)
{
    QFile f(kFolder + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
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

// generations.txt is written by the script, which records a generation whose line it does
// not find: a line taken out and the script run again would record the same number for
// another schema. The record above, which the script never writes, holds each to its first.
TEST(SchemaGolden, NoGenerationIsRecordedAgainForAnotherSchema)
{
    const QMap<int, QString> file = ReadSchemaGenerations(Kept("generations.txt"));
    QMap<int, QString> first;
    for (const auto& [generation, digest] : kRecordedGenerations)
        first.insert(generation, QLatin1String(digest));
    for (auto it = file.cbegin(); it != file.cend(); ++it) {
        ASSERT_TRUE(first.contains(it.key())) << "generation " << it.key() << " is in generations.txt but not in kRecordedGenerations "
                                              << "of this test: add the line scripts/schema-sql.sh printed";
        EXPECT_EQ(it.value().toStdString(), first.value(it.key()).toStdString())
            << "generation " << it.key() << " was first recorded for another schema: raise kSchemaGeneration instead";
    }
    for (auto it = first.cbegin(); it != first.cend(); ++it)
        EXPECT_TRUE(file.contains(it.key())) << "generation " << it.key() << " is gone from generations.txt";
    EXPECT_EQ(first.value(kSchemaGeneration).toStdString(), GeneratedSchemaDigest().toStdString())
        << "the schema differs from the one first recorded for generation " << kSchemaGeneration;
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
