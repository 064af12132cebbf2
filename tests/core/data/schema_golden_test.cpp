// The schema this build makes is the one kept in the tree (tests/fixtures/schema/), and the
// one recorded for the build's generation: a change of schema.sql, schema_pg.sql, the table
// of kinds or the kept tables' rules fails here until its SQL is written into the tree
// (scripts/schema-sql.sh) with a generation of its own.
#include "core/data/schemagolden.h"
#include "core/data/schemastate.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace syt;

namespace {

const QString kFolder = QStringLiteral(SYT_SOURCE_DIR "/tests/fixtures/schema/");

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
