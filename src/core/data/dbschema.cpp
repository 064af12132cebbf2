// The schema's objects as either engine keeps them (db.h: tableNames, columnNames, hasTable,
// hasColumn, hasIndex, isView, StoredSql, RecordStoredSql): read from SQLite's catalogue or a
// server's, names compared without regard to letter case; a server's view, trigger or
// function carries the statement that made it in its comment, with a digest of what the
// server made of it, where a file keeps the statement itself.
#include "core/data/db.h"

#include "core/data/dbparts.h"

#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

namespace syt {

// Lists the base tables or the views, sorted by name: those of the current schema on a server, and
// those of the file otherwise. On a file the escaped underscore makes the LIKE a literal prefix
// test, so only SQLite's own sqlite_ tables are left out. The kind is written into the text rather
// than bound, and it is one of two fixed words chosen by views.
QStringList Db::objectNames(bool views)
{
    ensureLink();
    QStringList names;
    QSqlQuery q(handle());
    const QString sql =
        m_engine == Engine::Postgres
            ? QStringLiteral("select table_name from information_schema.tables where table_schema=current_schema() and table_type='%1' "
                             "order by table_name")
                  .arg(views ? QStringLiteral("VIEW") : QStringLiteral("BASE TABLE"))
            : QStringLiteral("select name from sqlite_master where type='%1' and name not like 'sqlite\\_%' escape '\\' order by name")
                  .arg(views ? QStringLiteral("view") : QStringLiteral("table"));
    // schemaFailed always throws, so rows are read only from a query that ran.
    if (!q.exec(sql))
        schemaFailed(q.lastError(), sql);
    while (q.next())
        names << q.value(0).toString();
    return names;
}

QStringList Db::tableNames()
{
    return objectNames(false);
}

QStringList Db::viewNames()
{
    return objectNames(true);
}

// On a file, holding nothing means no table and no view. On a server it counts the relations of
// every non-system schema: tables, partitioned tables, views, materialised views, sequences and
// foreign tables, leaving out temporary ones. A database that holds only a sequence is therefore
// not empty.
bool Db::holdsNothing()
{
    if (m_engine != Engine::Postgres)
        return tableNames().isEmpty() && viewNames().isEmpty();
    ensureLink();
    return scalar(QStringLiteral("select count(*) from pg_class c join pg_namespace n on n.oid=c.relnamespace "
                                 "where c.relkind in ('r','p','v','m','S','f') and c.relpersistence<>'t' "
                                 "and n.nspname not in ('pg_catalog','information_schema','pg_toast')"))
               .toLongLong() == 0;
}

// Gives the columns in their defined order. An unknown table gives an empty list, not an error. On
// a server the name is lower-cased to match how unquoted identifiers are stored.
QStringList Db::columnNames(const QString& table)
{
    ensureLink();
    QStringList cols;
    QSqlQuery q(handle());
    q.prepare(m_engine == Engine::Postgres
                  ? QStringLiteral("select column_name from information_schema.columns where table_schema=current_schema() "
                                   "and table_name=lower(?) order by ordinal_position")
                  : QStringLiteral("select name from pragma_table_info(?)"));
    q.addBindValue(table);
    if (!q.exec())
        schemaFailed(q.lastError(), q.lastQuery());
    while (q.next())
        cols << q.value(0).toString();
    return cols;
}

// Runs the engine's one-parameter lookup with name bound to its single placeholder; any row
// returned means the object exists.
bool Db::catalogHas(const QString& serverSql, const QString& fileSql, const QString& name)
{
    ensureLink();
    QSqlQuery q(handle());
    q.prepare(m_engine == Engine::Postgres ? serverSql : fileSql);
    q.addBindValue(name);
    if (!q.exec())
        schemaFailed(q.lastError(), q.lastQuery());
    return q.next();
}

// On both engines a view counts as a table too: sqlite_master is asked for both kinds, and
// information_schema.tables lists views as well. A file compares names with nocase; a server
// compares with lower(?), which finds only names stored in lower case.
bool Db::hasTable(const QString& name)
{
    return catalogHas(QStringLiteral("select 1 from information_schema.tables where table_schema=current_schema() and table_name=lower(?)"),
                      QStringLiteral("select 1 from sqlite_master where type in ('table','view') and name=? collate nocase"), name);
}

// Compared without regard to case; an unknown table has no columns, so the answer is false.
bool Db::hasColumn(const QString& table, const QString& column)
{
    return columnNames(table).contains(column, Qt::CaseInsensitive);
}

bool Db::hasIndex(const QString& name)
{
    return catalogHas(QStringLiteral("select 1 from pg_indexes where schemaname=current_schema() and indexname=lower(?)"),
                      QStringLiteral("select 1 from sqlite_master where type='index' and name=? collate nocase"), name);
}

bool Db::isView(const QString& name)
{
    return catalogHas(QStringLiteral("select 1 from information_schema.views where table_schema=current_schema() and table_name=lower(?)"),
                      QStringLiteral("select 1 from sqlite_master where type='view' and name=? collate nocase"), name);
}

// On a server, failed throws first, as DbLost, DbBusy or a DbError with the statement, so the
// throw below is reached only on a file, carrying SQLite's own code.
void Db::schemaFailed(const QSqlError& e, const QString& sql)
{
    if (m_engine == Engine::Postgres)
        failed(e, sql);
    throw DbError(dbparts::errorText(e), e.nativeErrorCode().toInt());
}

// Folds letters to lower case and each run of whitespace to one space, keeping quoted text and
// quoted names exactly. Trailing semicolons and spaces go. Example: "CREATE  VIEW v AS\n SELECT 'A
// b';" becomes "create view v as select 'A  b'". The result has no newline, so a second line can
// only be the digest RecordedSql adds.
QString NormalisedSql(const QString& sql)
{
    QString out;
    out.reserve(sql.size());
    const int n = int(sql.size());
    bool blank = false;
    for (int i = 0; i < n; ++i) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            blank = true;
            continue;
        }
        // A space is written only when a non-blank character follows one, so leading and trailing
        // blanks add nothing.
        if (blank && !out.isEmpty())
            out += u' ';
        blank = false;
        if (c == u'\'' || c == u'"') {
            // Quoted text as it stands, doubled quotes included.
            int j = i + 1;
            // Two equal quotes side by side are a doubled quote and are stepped over as a pair;
            // the scan stops at a lone closing quote. An unclosed quote keeps the rest of the text
            // as it is: 'it''s' is copied whole.
            while (j < n && !(sql[j] == c && !(j + 1 < n && sql[j + 1] == c)))
                j += sql[j] == c ? 2 : 1;
            out += QStringView(sql).mid(i, std::min(j + 1, n) - i);
            i = j;
            continue;
        }
        out += c.toLower();
    }
    while (out.endsWith(u';') || out.endsWith(u' '))
        out.chop(1);
    return out;
}

namespace {

// A server's object of a kind StoredSql names, as the catalogue of comments knows it: its
// oid and catalogue, or none.
std::optional<std::pair<qint64, QString>> serverObject(Db& db, const QString& type, const QString& name)
{
    // A trigger is looked up by name across all tables, internal ones left out. A function with
    // overloads takes the lowest oid. Any other type is matched in pg_class with the kind bound
    // below: v for a view, i for an index, r otherwise.
    Query q(db, type == QLatin1String("trigger")
                    ? QStringLiteral("select cast(oid as bigint) as o, 'pg_trigger' as c from pg_trigger "
                                     "where tgname=lower(:n) and not tgisinternal")
                : type == QLatin1String("function")
                    ? QStringLiteral("select cast(p.oid as bigint) as o, 'pg_proc' as c from pg_proc p join pg_namespace s "
                                     "on s.oid=p.pronamespace where s.nspname=current_schema() and p.proname=lower(:n) "
                                     "order by p.oid limit 1")
                    : QStringLiteral("select cast(c.oid as bigint) as o, 'pg_class' as c from pg_class c join pg_namespace s "
                                     "on s.oid=c.relnamespace where s.nspname=current_schema() and c.relname=lower(:n) "
                                     "and c.relkind=:k"));
    q.bind(QStringLiteral(":n"), name);
    if (type != QLatin1String("trigger") && type != QLatin1String("function"))
        q.bind(QStringLiteral(":k"), type == QLatin1String("view")    ? QStringLiteral("v")
                                     : type == QLatin1String("index") ? QStringLiteral("i")
                                                                      : QStringLiteral("r"));
    q.exec();
    if (!q.next())
        return std::nullopt;
    return std::pair{q.toInt64(QStringLiteral("o")), q.str(QStringLiteral("c"))};
}

}  // namespace

// Gives an empty string for an unknown object or one without a comment. On a file the stored text
// is normalised, so both engines give the statement in the form RecordedSql writes it, ready to
// compare with a normalised statement of the program's.
QString StoredSql(Db& db, const QString& type, const QString& name)
{
    if (db.engine() == Engine::Postgres) {
        const auto object = serverObject(db, type, name);
        if (!object)
            return {};
        // The statement's line, without the digest RecordedSql puts under it.
        return db.scalar(QStringLiteral("select coalesce(obj_description(cast(:o as oid), :c), '')"),
                         {{QStringLiteral(":o"), object->first}, {QStringLiteral(":c"), object->second}})
            .toString()
            .section(u'\n', 0, 0);
    }
    return NormalisedSql(db.scalar(QStringLiteral("select sql from sqlite_master where type=:t and name=:n"),
                                   {{QStringLiteral(":t"), type}, {QStringLiteral(":n"), name}})
                             .toString());
}

// The normalised statement, with the digest on a second line only when there is one.
QString RecordedSql(const QString& create, const QString& digest)
{
    const QString statement = NormalisedSql(create);
    return digest.isEmpty() ? statement : statement + u'\n' + digest;
}

// The md5 of the server's own rendering of a view, trigger or function. Any other type gives an
// empty text, so its comment carries no digest.
QString ServerDigestSql(const QString& type, const QString& oid)
{
    if (type == QLatin1String("view"))
        return QStringLiteral("md5(pg_get_viewdef(%1))").arg(oid);
    if (type == QLatin1String("trigger"))
        return QStringLiteral("md5(pg_get_triggerdef(%1))").arg(oid);
    if (type == QLatin1String("function"))
        return QStringLiteral("md5(pg_get_functiondef(%1))").arg(oid);
    return {};
}

// Does nothing on a file, where sqlite_master keeps the statement itself. On a server it throws
// when the object is missing, and otherwise builds the COMMENT ON target from the type and name.
void RecordStoredSql(Db& db, const QString& type, const QString& name, const QString& create)
{
    if (db.engine() != Engine::Postgres)
        return;
    const auto object = serverObject(db, type, name);
    if (!object)
        throw DbError(QStringLiteral("没有%1 %2")
                          .arg(type == QLatin1String("trigger")    ? QStringLiteral("触发器")
                               : type == QLatin1String("function") ? QStringLiteral("函数")
                               : type == QLatin1String("view")     ? QStringLiteral("视图")
                                                                   : QStringLiteral("对象"),
                               name));
    QString target = type + u' ' + name;
    // A trigger's comment must name its table; the regclass text gives that table as the server
    // would write it.
    if (type == QLatin1String("trigger")) {
        const QVariant table = db.scalar(QStringLiteral("select cast(cast(tgrelid as regclass) as text) from pg_trigger where oid=cast(:o as oid)"),
                                         {{QStringLiteral(":o"), object->first}});
        target += QStringLiteral(" on ") + table.toString();
    } else if (type == QLatin1String("function")) {
        // A function is named with its argument types.
        target = QStringLiteral("function ") +
                 db.scalar(QStringLiteral("select cast(cast(cast(:o as oid) as regprocedure) as text)"),
                           {{QStringLiteral(":o"), object->first}})
                     .toString();
    }
    // What the server made of the statement, read back now.
    const QString digestSql = ServerDigestSql(type, QStringLiteral("cast(:o as oid)"));
    // Read after the object exists, so the digest is of what the server stored; it is empty for
    // tables and indexes.
    const QString digest =
        digestSql.isEmpty() ? QString()
                            : db.scalar(QStringLiteral("select ") + digestSql, {{QStringLiteral(":o"), object->first}}).toString();
    // A comment takes no parameter: the program's own text, its quotes doubled.
    QString text = RecordedSql(create, digest);
    text.replace(u'\'', QStringLiteral("''"));
    // execScript splits a script at semicolons outside quotes only, so semicolons in the recorded
    // statement stay inside this one COMMENT statement.
    db.execScript(QStringLiteral("comment on %1 is '%2'").arg(target, text));
}

}  // namespace syt
