/*
 * Reads and writes the rows of t_schema_state, creating the table on the first write. The build's
 * generation and release are stored there and compared with it, so that a database a newer build
 * has upgraded is refused with a message. WithSchemaState fills a new database's script with its
 * starting rows: the generation and each kept table's rules digest.
 */
#include "core/data/schemastate.h"

#include "core/data/enginesql.h"
#include "core/data/keptsql.h"
#include "core/data/kindsql.h"
#include "core/data/release.h"

#include <QRegularExpression>

namespace syt {

QString SchemaStateTableSql()
{
    return QStringLiteral("create table t_schema_state(name varchar(100) primary key, value text)");
}

QString SchemaStateValue(Db& db, const QString& name)
{
    // A database of an earlier build has no such table, and a missing table reads the same as a
    // missing row: empty.
    if (!db.hasTable(QStringLiteral("t_schema_state")))
        return {};
    return db.scalar(QStringLiteral("select value from t_schema_state where name=:n"), {{QStringLiteral(":n"), name}}).toString();
}

void SetSchemaState(Db& db, const QString& name, const QString& value)
{
    RequireTransaction(db, QStringLiteral("记录数据库状态"));
    // The create statement is put into db's engine's form before it runs, so the same call works
    // on a file or on a server.
    if (!db.hasTable(QStringLiteral("t_schema_state")))
        db.execScript(SchemaStatementFor(db, SchemaStateTableSql()));
    // An upsert: writing a name that is already there replaces its value, so a key never holds two
    // rows.
    db.exec(QStringLiteral("insert into t_schema_state(name, value) values(:n, :v) on conflict(name) do update set value=excluded.value"),
            {{QStringLiteral(":n"), name}, {QStringLiteral(":v"), value}});
}

QString WithSchemaState(const QString& script)
{
    // Only a line that consists of the placeholder alone matches; MultilineOption lets ^ and $
    // match at each line of the script.
    static const QRegularExpression placeholder(QStringLiteral("^-- \\{schema state\\}$"), QRegularExpression::MultilineOption);
    return ScriptWith(script, placeholder, [](const QRegularExpressionMatch&) {
        // A new shop's kept tables are empty: counted by this build's rules.
        QStringList rows{QStringLiteral("('generation', '%1')").arg(kSchemaGeneration)};
        for (const KeptTable& t : KeptTables())
            rows << QStringLiteral("('%1', '%2')").arg(KeptStateName(t.table), KeptRulesDigest(t.table));
        return QStringLiteral("insert into t_schema_state(name, value) values") + rows.join(QStringLiteral(", ")) + u';';
    });
}

int SchemaGenerationOf(Db& db)
{
    // A missing row or table reads as an empty string, and toInt of that is 0, the "no generation"
    // value.
    return SchemaStateValue(db, QStringLiteral("generation")).toInt();
}

QString SchemaReleaseOf(Db& db)
{
    return SchemaStateValue(db, QStringLiteral("release"));
}

QString ReleaseStateSql()
{
    return QStringLiteral("insert into t_schema_state(name, value) values('release', :release) "
                          "on conflict(name) do update set value=excluded.value");
}

void WriteSchemaGeneration(Db& db)
{
    SetSchemaState(db, QStringLiteral("generation"), QString::number(kSchemaGeneration));
    // A build that cannot name itself leaves no name of an earlier one behind either.
    SetSchemaState(db, QStringLiteral("release"), BuildRelease());
}

QString NewerSchemaText(const QString& release)
{
    if (release.isEmpty())
        return QStringLiteral("此数据库已由较新版本的程序升级，请先升级本机程序");
    return QStringLiteral("此数据库已由较新版本的程序（%1）升级，请先把本机程序升级到这一版或更新的版本").arg(release);
}

QString NewerGenerationRefusal(int generation, const QString& release)
{
    // A generation equal to this build's, or older, is accepted: the empty string means no
    // refusal.
    if (generation <= kSchemaGeneration)
        return {};
    // Read from the database (a copy's may have been written by anyone): named only when it
    // looks like a release.
    static const QRegularExpression plain(QStringLiteral("^[0-9A-Za-z.-]{1,64}$"));
    return NewerSchemaText(plain.match(release).hasMatch() ? release : QString());
}

QString NewerGenerationRefusal(Db& db)
{
    const int generation = SchemaGenerationOf(db);
    // The release is read only when the generation is newer, because only then does the refusal
    // use it.
    return NewerGenerationRefusal(generation, generation > kSchemaGeneration ? SchemaReleaseOf(db) : QString());
}

}  // namespace syt
