/*
 * Builds the statement fragments that differ between the engines. Each one asks the connection
 * whether it runs on a PostgreSQL server and returns either the server's text or SQLite's, so that
 * a statement keeps one text for both engines. SchemaIndexSql alone reads no connection: it finds
 * an index's statement inside Db::schemaSql().
 */
#include "core/data/enginesql.h"

#include "core/data/pgschema.h"

#include <QRegularExpression>

namespace syt {

namespace {

bool onServer(const Db& db)
{
    return db.engine() == Engine::Postgres;
}

}  // namespace

QString IdsSelect(const Db& db, const QString& param)
{
    if (onServer(db))
        return QStringLiteral("(select cast(value as bigint) from json_array_elements_text(cast(%1 as json)) as ids)").arg(param);
    return QStringLiteral("(select value from json_each(%1))").arg(param);
}

QString KeyOrder(const Db& db, const QString& key)
{
    return QStringLiteral(" order by ") + key + (onServer(db) ? QStringLiteral(" nulls last") : QString());
}

QString RowKey(const Db& db, const QString& key)
{
    return onServer(db) ? key : QStringLiteral("rowid");
}

QString NotIndexed(const Db& db)
{
    return onServer(db) ? QString() : QStringLiteral(" not indexed");
}

bool StatementsCostARoundTrip(const Db& db)
{
    return onServer(db);
}

QString OrderedJoin(const Db& db)
{
    return onServer(db) ? QStringLiteral(" join ") : QStringLiteral(" cross join ");
}

QString SchemaStatementFor(const Db& db, const QString& sqliteStatement)
{
    return onServer(db) ? PostgresTableSql(sqliteStatement) : sqliteStatement;
}

QString SchemaIndexSql(const QString& name)
{
    // The match runs from "create index name" at the start of a line up to the first semicolon,
    // which it leaves out. The \b stops name "idx_a" from matching "idx_ab".
    const QRegularExpression create(QStringLiteral("^create index ") + name + QStringLiteral("\\b[^;]*"),
                                    QRegularExpression::MultilineOption);
    const QString sql = create.match(Db::schemaSql()).captured(0);
    if (sql.isEmpty())
        throw DbError(QStringLiteral("schema.sql has no index %1").arg(name));
    return sql;
}

}  // namespace syt
