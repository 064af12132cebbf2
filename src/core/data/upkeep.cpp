#include "core/data/upkeep.h"

namespace syt {

namespace {

// True only for the SQLite engine; every function here treats any other engine as a server.
bool onFile(const Db& db)
{
    return db.engine() == Engine::Sqlite;
}

}  // namespace

void Checkpoint(Db& db)
{
    if (onFile(db))
        db.execScript(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
}

OverwrittenDeletes::OverwrittenDeletes(Db& db) : m_db(db)
{
    if (!onFile(db))
        return;
    // Kept as the number SQLite reports so the destructor can write the same value back; on a
    // server m_was stays -1 and the destructor does nothing.
    m_was = db.scalar(QStringLiteral("PRAGMA secure_delete")).toInt();
    db.execScript(QStringLiteral("PRAGMA secure_delete=ON"));
}

OverwrittenDeletes::~OverwrittenDeletes()
{
    if (m_was < 0)
        return;
    try {
        m_db.execScript(QStringLiteral("PRAGMA secure_delete=%1").arg(m_was));
    } catch (const DbError&) {
        // The setting lives with the connection only: its next open starts without it.
    }
}

QString IntegrityReport(Db& db)
{
    if (!onFile(db))
        return QStringLiteral("ok");
    Query q(db, QStringLiteral("PRAGMA integrity_check"));
    q.exec();
    if (!q.next())
        return QStringLiteral("integrity_check 没有结果");
    return q.value(0).toString();
}

qint64 HeaderToken(Db& db)
{
    return onFile(db) ? db.scalar(QStringLiteral("PRAGMA user_version")).toLongLong() : 0;
}

void SetHeaderToken(Db& db, qint64 token)
{
    if (onFile(db))
        db.execScript(QStringLiteral("PRAGMA user_version=%1").arg(token));
}

void CompactInPlace(Db& db)
{
    if (onFile(db)) {
        db.execScript(QStringLiteral("VACUUM"));
        // The compacted pages go back into the file now, so that it shrinks.
        Checkpoint(db);
        return;
    }
    // The shop's role may not vacuum the server's shared catalogues, which it says once for
    // each: not to the user.
    db.execScript(QStringLiteral("set client_min_messages = error"));
    db.execScript(QStringLiteral("VACUUM ANALYZE"));
    db.execScript(QStringLiteral("reset client_min_messages"));
}

void AnalyzeTables(Db& db, const QStringList& tables)
{
    if (tables.isEmpty())
        return;
    QStringList names;
    // Each name is quoted with its inner quotes doubled, so t_sale becomes "t_sale" and a"b
    // becomes "a""b".
    for (QString t : tables)
        names << u'"' + t.replace(u'"', QStringLiteral("\"\"")) + u'"';
    if (!onFile(db)) {
        db.execScript(QStringLiteral("analyze ") + names.join(QStringLiteral(", ")));
        return;
    }
    // ANALYZE creates sqlite_stat1 where it is missing, so a file without statistics is left
    // without them rather than given statistics for these tables alone.
    if (!db.scalar(QStringLiteral("select 1 from sqlite_master where type='table' and name='sqlite_stat1'")).isValid())
        return;
    for (const QString& n : std::as_const(names))
        db.execScript(QStringLiteral("analyze ") + n);
}

void RenameTable(Db& db, const QString& from, const QString& to)
{
    const QString rename = QStringLiteral("alter table %1 rename to %2").arg(from, to);
    if (!onFile(db)) {
        db.execScript(rename);
        return;
    }
    // With the legacy setting on, SQLite renames the table without rewriting the views and
    // triggers that name it. Both paths turn the setting off afterwards.
    db.execScript(QStringLiteral("PRAGMA legacy_alter_table=ON"));
    try {
        db.execScript(rename);
    } catch (...) {
        db.execScript(QStringLiteral("PRAGMA legacy_alter_table=OFF"));
        throw;
    }
    db.execScript(QStringLiteral("PRAGMA legacy_alter_table=OFF"));
}

qint64 DataVersion(Db& db)
{
    return onFile(db) ? db.scalar(QStringLiteral("pragma data_version")).toLongLong() : 0;
}

qint64 SchemaVersionStamp(Db& db)
{
    return onFile(db) ? db.scalar(QStringLiteral("pragma schema_version")).toLongLong() : 0;
}

}  // namespace syt
