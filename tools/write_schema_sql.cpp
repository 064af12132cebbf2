// Writes the schema this build makes (core/data/schemagolden.h) into tests/fixtures/schema/:
// sqlite.sql, postgres.sql, and the generation's digest in generations.txt. Refuses, writing
// nothing, where the schema's meaning differs from the one recorded for the build's
// generation: a build that makes it otherwise needs a generation of its own
// (kSchemaGeneration, src/core/data/schemastate.h); a comment or blank space written
// otherwise needs none. A new generation is named with the line its test's record takes
// (tests/core/data/schema_golden_test.cpp), which this tool never writes. Run by
// scripts/schema-sql.sh.
//     write_schema_sql <source folder>
#include "core/data/schemagolden.h"
#include "core/data/schemastate.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <exception>

using namespace syt;

namespace {

QString readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

bool writeAll(const QString& path, const QString& text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text.toUtf8()) == text.toUtf8().size();
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr), out(stdout);
    if (argc != 2) {
        err << "usage: write_schema_sql <source folder>\n";
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/tests/fixtures/schema/");
    try {
        const QString digest = GeneratedSchemaDigest();
        const QString generationsPath = folder + QStringLiteral("generations.txt");
        QString generations = readAll(generationsPath);
        const QMap<int, QString> recorded = ReadSchemaGenerations(generations);
        if (!recorded.isEmpty() && recorded.lastKey() > kSchemaGeneration) {
            err << "generations.txt records generation " << recorded.lastKey() << ", above this build's " << kSchemaGeneration << "\n";
            return 1;
        }
        if (recorded.contains(kSchemaGeneration) && recorded.value(kSchemaGeneration) != digest) {
            err << "The schema differs from the one recorded for generation " << kSchemaGeneration
                << ": raise kSchemaGeneration in src/core/data/schemastate.h to " << kSchemaGeneration + 1
                << " and run this again. Nothing was written.\n";
            return 1;
        }
        const bool newGeneration = !recorded.contains(kSchemaGeneration);
        if (newGeneration) {
            if (!generations.isEmpty() && !generations.endsWith(u'\n'))
                generations += u'\n';
            generations += QStringLiteral("%1 %2\n").arg(kSchemaGeneration).arg(digest);
        }
        if (!writeAll(folder + QStringLiteral("sqlite.sql"), GeneratedSchema(Engine::Sqlite)) ||
            !writeAll(folder + QStringLiteral("postgres.sql"), GeneratedSchema(Engine::Postgres)) || !writeAll(generationsPath, generations)) {
            err << "cannot write into " << folder << "\n";
            return 1;
        }
        out << "wrote " << folder << " (generation " << kSchemaGeneration << ", " << digest << ")\n";
        // The record this tool never writes, which holds each generation to its first schema.
        if (newGeneration)
            out << "Generation " << kSchemaGeneration << " is new: add this line to kRecordedGenerations in "
                << "tests/core/data/schema_golden_test.cpp:\n    {" << kSchemaGeneration << ", \"" << digest << "\"},\n";
        return 0;
    } catch (const std::exception& e) {
        err << e.what() << "\n";
        return 1;
    }
}
