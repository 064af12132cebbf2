/*
 * Derives the views, triggers and server functions this build expects from schema.sql and
 * schema_pg.sql, compares them with what a database holds, and drops, remakes or switches them.
 * SchemaObjects is cached per engine and feeds StaleSchemaObjects, SchemaTrigger and
 * KeptTablesCarriedBy. Callers act on the stale list with DropSchemaObject and MakeSchemaObject.
 * PageIndexes, MissingPageIndexes and EnsurePageIndexes compare the ix_page_ indexes in the
 * catalogue with the scripts' and build what is absent or different, concurrently on a server.
 * TriggersNotAlwaysFiring, KeepSchemaTriggersFiring and SwitchSchemaTriggers manage the server
 * triggers' enabled state.
 */
#include "core/data/schemaobjects.h"

#include "core/data/keptsql.h"
#include "core/data/openmarks.h"
#include "core/data/pgschema.h"
#include "core/data/schemastate.h"
#include "core/data/schematext.h"
#include "core/data/writerguard.h"

#include <sqlite3.h>

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <optional>
#include <utility>

namespace syt {

namespace {

// With MultilineOption, ^ and $ match at each line break. With DotMatchesEverything, a lazy .*?
// crosses lines, so a statement spanning lines ends at the first line that ends in ';'.
constexpr auto kMultiline = QRegularExpression::MultilineOption | QRegularExpression::DotMatchesEverythingOption;

// The statements of script that pattern matches, as (name, statement) in order.
QVector<std::pair<QString, QString>> statementsIn(const QString& script, const QRegularExpression& pattern)
{
    QVector<std::pair<QString, QString>> out;
    for (auto it = pattern.globalMatch(script); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Capture 1 is the object's name and capture 0 the whole statement as written, ';'
        // included.
        out.append({m.captured(1), m.captured(0)});
    }
    return out;
}

const QRegularExpression& viewPattern()
{
    // Only a statement beginning a line in lower case as "create view <name> as" counts.
    static const QRegularExpression view(QStringLiteral("^create view (\\w+) as\\b.*?;$"), kMultiline);
    return view;
}

bool onServer(const Db& db)
{
    return db.engine() == Engine::Postgres;
}

QString withoutEnd(QString statement)
{
    // Trimming first lets a statement ending in ";\n" lose its ';' too.
    statement = statement.trimmed();
    if (statement.endsWith(u';'))
        statement.chop(1);
    return statement;
}

}  // namespace

QVector<std::pair<QString, QString>> SchemaViews()
{
    return statementsIn(Db::schemaSql(), viewPattern());
}

QVector<std::pair<QString, QString>> SchemaTriggers()
{
    // Trigger bodies hold ';' inside begin … end, so the match runs on to a line that is exactly
    // "end;".
    static const QRegularExpression trigger(QStringLiteral("^create trigger (\\w+) .*?^end;$"), kMultiline);
    return statementsIn(Db::schemaSql(), trigger);
}

namespace {

QVector<SchemaObject> objectsFor(bool server)
{
    QVector<SchemaObject> out;
    // A function's statement fills both text members, and it has no table.
    if (server)
        for (const PostgresFunction& f : PostgresFunctions())
            out.append({QStringLiteral("function"), f.name, f.create, f.create, {}});
    // A view schema_pg.sql writes for the server in place of schema.sql's.
    QVector<std::pair<QString, QString>> ownViews;
    // schema_pg.sql is scanned only when it overrides some view.
    if (server && !PostgresOwnViews().isEmpty())
        ownViews = statementsIn(PostgresOwnSql(), viewPattern());
    for (const auto& [name, create] : SchemaViews()) {
        QString made = create;
        // Names are matched without regard to case, so a view whose name is cased differently in
        // the two scripts is still replaced.
        if (server && PostgresOwnViews().contains(name, Qt::CaseInsensitive))
            for (const auto& [own, statement] : ownViews)
                if (own.compare(name, Qt::CaseInsensitive) == 0)
                    made = statement;
        // The fourth member keeps schema.sql's text even where the server gets a hand-written
        // view, so each view keeps one schema.sql statement on both engines.
        out.append({QStringLiteral("view"), name, withoutEnd(made), withoutEnd(create), {}});
    }
    const QVector<PostgresTrigger> serverTriggers = server ? PostgresTriggers() : QVector<PostgresTrigger>();
    // A SQLite trigger's table is the first word after "on". For example, "create trigger tr after
    // insert on t_bill begin …" gives t_bill.
    static const QRegularExpression on(QStringLiteral("\\bon\\s+(\\w+)"), QRegularExpression::CaseInsensitiveOption);
    for (const auto& [name, create] : SchemaTriggers()) {
        SchemaObject o{QStringLiteral("trigger"), name, withoutEnd(create), withoutEnd(create), on.match(create).captured(1)};
        if (server) {
            const auto it = std::find_if(serverTriggers.begin(), serverTriggers.end(),
                                         [&name](const PostgresTrigger& t) { return t.name.compare(name, Qt::CaseInsensitive) == 0; });
            // Every schema.sql trigger must have a schema_pg.sql twin. A missing one fails the
            // whole list with DbError instead of leaving the trigger out.
            if (it == serverTriggers.end())
                throw DbError(QStringLiteral("schema_pg.sql 缺少触发器 %1").arg(name));
            // On a server the create statement and the table are the twin's, not the SQLite
            // trigger's.
            o.create = withoutEnd(it->create);
            o.table = it->table;
        }
        out.append(o);
    }
    return out;
}

}  // namespace

QVector<SchemaObject> SchemaObjects(const Db& db)
{
    // schema.sql and schema_pg.sql are the build's own: read once.
    static SchemaTextCache<QVector<SchemaObject>> server, file;
    // The server and file lists differ, so each engine has its own cache.
    return onServer(db) ? server.get([] { return objectsFor(true); }) : file.get([] { return objectsFor(false); });
}

std::optional<SchemaObject> SchemaTrigger(const Db& db, const QString& name)
{
    // Scans the cached list and returns the first trigger whose name matches without regard to
    // case.
    for (const SchemaObject& o : SchemaObjects(db))
        if (o.type == QLatin1String("trigger") && o.name.compare(name, Qt::CaseInsensitive) == 0)
            return o;
    return std::nullopt;
}

QVector<SchemaObject> StaleSchemaObjects(Db& db)
{
    // "type name" -> the statement kept with it (a server's first function of a name).
    QHash<QString, QString> kept;
    // On SQLite, made is always '' and o always 0, and kept is the statement as typed. On a
    // server, kept is the object's comment and made is the digest of what the server holds now.
    Query q(db, onServer(db)
                    // And the digest of each object as the server holds it now, to compare with the
                    // one recorded when it was made (RecordedSql); only the functions of this build
                    // are written out, not those of the extensions.
                    ? QStringLiteral("select 'view' as type, c.relname as name, coalesce(obj_description(c.oid, 'pg_class'), '') as kept, "
                                     "%1 as made, cast(c.oid as bigint) as o from pg_class c join pg_namespace n on n.oid=c.relnamespace "
                                     "where n.nspname=current_schema() and c.relkind='v' "
                                     "union all select 'trigger', t.tgname, coalesce(obj_description(t.oid, 'pg_trigger'), ''), %2, "
                                     "cast(t.oid as bigint) from pg_trigger t join pg_class c on c.oid=t.tgrelid "
                                     "join pg_namespace n on n.oid=c.relnamespace where n.nspname=current_schema() and not t.tgisinternal "
                                     "union all select 'function', p.proname, coalesce(obj_description(p.oid, 'pg_proc'), ''), %3, "
                                     "cast(p.oid as bigint) from pg_proc p join pg_namespace n on n.oid=p.pronamespace "
                                     "where n.nspname=current_schema() and p.proname in (select unnest(string_to_array(:functions, ',')))")
                          .arg(ServerDigestSql(QStringLiteral("view"), QStringLiteral("c.oid")),
                               ServerDigestSql(QStringLiteral("trigger"), QStringLiteral("t.oid")),
                               ServerDigestSql(QStringLiteral("function"), QStringLiteral("p.oid")))
                    : QStringLiteral("select type, name, sql as kept, '' as made, 0 as o from sqlite_master where type in ('view', 'trigger')"));
    if (onServer(db)) {
        QStringList functions;
        for (const PostgresFunction& f : PostgresFunctions())
            functions << f.name.toLower();
        // One parameter carries the whole name list, comma-joined, and string_to_array splits it
        // back inside the query.
        q.bind(QStringLiteral(":functions"), functions.join(u','));
    }
    q.exec();
    QHash<QString, QString> built;  // "type name" -> this build's statement
    for (const SchemaObject& o : SchemaObjects(db))
        built.insert(o.type + u' ' + o.name.toLower(), NormalisedSql(o.create));
    QHash<QString, qint64> first;
    while (q.next()) {
        const QString key = q.str(QStringLiteral("type")) + u' ' + q.str(QStringLiteral("name")).toLower();
        const qint64 oid = q.toInt64(QStringLiteral("o"));
        // SQLite keeps the statement as typed; a server the normalised one recorded with it,
        // which is current while the object is still what the server made of it then.
        const QString made = q.str(QStringLiteral("made"));
        const QString recorded = q.str(QStringLiteral("kept"));
        // A server comment's first line is the statement and the rest is the digest recorded with
        // it. Only when that digest equals today's does the first line count. Otherwise statement
        // is empty, so it matches no build statement and the object is found stale.
        const QString statement = onServer(db) ? (recorded.section(u'\n', 1) == made ? recorded.section(u'\n', 0, 0) : QString())
                                               : NormalisedSql(recorded);
        // Of a server's functions of one name (an earlier release's of another signature
        // beside this build's) the one this build made, else the first.
        if (kept.contains(key) && (kept.value(key) == built.value(key) || (statement != built.value(key) && first.value(key) <= oid)))
            continue;
        // Remembers the oid of the row now kept for the key, for the comparison above.
        first.insert(key, oid);
        kept.insert(key, statement);
    }
    QVector<SchemaObject> stale;
    for (const SchemaObject& o : SchemaObjects(db))
        if (kept.value(o.type + u' ' + o.name.toLower()) != built.value(o.type + u' ' + o.name.toLower()))
            stale.append(o);
    return stale;
}

void DropSchemaObject(Db& db, const SchemaObject& o)
{
    // On a server, cascade also drops objects that depend on the view. SQLite names are
    // double-quoted. A function has no branch here, since MakeSchemaObject replaces it in place.
    if (o.type == QLatin1String("view"))
        db.execScript(onServer(db) ? QStringLiteral("drop view if exists %1 cascade").arg(o.name)
                                   : QStringLiteral("drop view if exists \"%1\"").arg(o.name));
    else if (o.type == QLatin1String("trigger"))
        db.execScript(onServer(db) ? QStringLiteral("drop trigger if exists %1 on %2").arg(o.name, o.table)
                                   : QStringLiteral("drop trigger if exists \"%1\"").arg(o.name));
}

void MakeSchemaObject(Db& db, const SchemaObject& o)
{
    QString create = o.create;
    if (o.type == QLatin1String("function")) {
        // "create or replace" lets an existing function of the same signature be replaced in
        // place, which a plain create would refuse.
        static const QRegularExpression head(QStringLiteral("^create\\s+function\\b"), QRegularExpression::CaseInsensitiveOption);
        create.replace(head, QStringLiteral("create or replace function"));
    }
    db.execScript(create);
    // A server trigger is made always-firing at once, so no session_replication_role setting can
    // skip it.
    if (o.type == QLatin1String("trigger") && onServer(db))
        db.execScript(AlwaysFiringSql(o.table, o.name));
    // Records o.create, the build's statement, as the object's stored text once it exists.
    RecordStoredSql(db, o.type, o.name, o.create);
}

QStringList KeptTablesCarriedBy(const Db& db, const SchemaObject& o)
{
    if (o.type == QLatin1String("trigger")) {
        const QString kept = KeptTableOfTrigger(o.name);
        // A trigger carries at most one kept table: the one KeptTableOfTrigger names, else none.
        return kept.isEmpty() ? QStringList() : QStringList{kept};
    }
    if (o.type != QLatin1String("function"))
        return {};
    // A trigger function is named as the triggers that call it on insert and delete.
    if (const QString kept = KeptTableOfTrigger(o.name); !kept.isEmpty())
        return {kept};
    // For each trigger function (one with a kept table), works through a growing list of bodies.
    // Every helper named as "name(" in a body gets that kept table once, and its own body joins
    // the list, so helpers of helpers are found. For example, f_k for table K calls g() and g
    // calls h(): both g and h map to [K]. The contains check stops endless loops between functions
    // that call each other.
    static SchemaTextCache<QHash<QString, QStringList>> carried;
    return carried.get([&db] {
        // The functions each trigger function names, and those these name, for their kept table.
        QHash<QString, QStringList> out;
        const QVector<SchemaObject> all = SchemaObjects(db);
        for (const SchemaObject& f : all) {
            const QString kept = f.type == QLatin1String("function") ? KeptTableOfTrigger(f.name) : QString();
            if (kept.isEmpty())
                continue;
            QStringList bodies{f.create};
            for (qsizetype i = 0; i < bodies.size(); ++i)
                for (const SchemaObject& g : all) {
                    if (g.type != QLatin1String("function") || !KeptTableOfTrigger(g.name).isEmpty())
                        continue;
                    const QRegularExpression call(QStringLiteral("\\b%1\\s*\\(").arg(g.name), QRegularExpression::CaseInsensitiveOption);
                    QStringList& tables = out[g.name.toLower()];
                    if (!bodies[i].contains(call) || tables.contains(kept))
                        continue;
                    tables << kept;
                    bodies << g.create;
                }
        }
        return out;
    }).value(o.name.toLower());
}

void ClearKeptRecordsOf(Db& db, const QString& table)
{
    // A table's kept records are cleared whether it is the kept table itself or the source that
    // table summarises.
    for (const KeptTable& t : KeptTables())
        if (t.table.compare(table, Qt::CaseInsensitive) == 0 || t.source.compare(table, Qt::CaseInsensitive) == 0)
            SetSchemaState(db, KeptStateName(t.table), QString());
}

sqlite3* SchemaInMemory()
{
    // Returns an open in-memory database with all of schema.sql run, or nullptr on failure; the
    // caller closes it. The shop functions are registered before the script runs.
    sqlite3* h = nullptr;
    if (sqlite3_open(":memory:", &h) == SQLITE_OK) {
        RegisterShopFunctions(h);
        if (sqlite3_exec(h, Db::schemaSql().toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK)
            return h;
    }
    // sqlite3_open may hand back a handle even when it fails, so it is closed here as well.
    // sqlite3_close(nullptr) does nothing.
    sqlite3_close(h);
    return nullptr;
}

QStringList SchemaTables()
{
    static SchemaTextCache<QStringList> tables;
    return tables.get([] {
        QStringList names;
        if (sqlite3* h = SchemaInMemory()) {
            sqlite3_stmt* st = nullptr;
            // sqlite3_-prefixed internal tables are excluded, with the escape making '_' literal
            // instead of a wildcard. Names come back sorted.
            sqlite3_prepare_v2(h, "select name from sqlite_master where type='table' and name not like 'sqlite\\_%' escape '\\' order by name",
                               -1, &st, nullptr);
            while (st && sqlite3_step(st) == SQLITE_ROW)
                names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            sqlite3_finalize(st);
            sqlite3_close(h);
        }
        // An empty list means the script could not be run, so this throws instead of caching
        // nothing.
        if (names.isEmpty())
            throw DbError(QStringLiteral("缺少数据库结构脚本"));
        return names;
    });
}

QString ColumnType(Db& db, const QString& table, const QString& column)
{
    // A server answers with udt_name, such as int8 or citext, and matches lowered names because it
    // stores unquoted names in lower case. SQLite answers with the declared type, matching the
    // column without regard to case. Either way the result is lowered.
    const QString sql = onServer(db) ? QStringLiteral("select udt_name from information_schema.columns where "
                                                      "table_schema=current_schema() and table_name=lower(:t) and column_name=lower(:c)")
                                     : QStringLiteral("select type from pragma_table_info(:t) where name=:c collate nocase");
    return db.scalar(sql, {{QStringLiteral(":t"), table}, {QStringLiteral(":c"), column}}).toString().toLower();
}

namespace {
PageIndexHook g_pageIndexHook;
}  // namespace

PageIndexHook SetPageIndexHook(PageIndexHook hook)
{
    // Swaps in the hook and returns the previous one so a caller can put it back. The schema texts
    // are marked changed because the cached page-index lists pass through the hook.
    PageIndexHook previous = std::exchange(g_pageIndexHook, std::move(hook));
    SchemaTextsChanged();
    return previous;
}

QVector<PageIndex> PageIndexes(const Db& db)
{
    // Page indexes are the lines starting "create index ix_page_…". [^;]* stops before ';', so
    // "create index ix_page_bill on t_bill (time, id);" gives name ix_page_bill, table t_bill and
    // the statement without ';'.
    static const auto read = [](const QString& script) {
        static const QRegularExpression index(QStringLiteral("^create index (ix_page_\\w+) on (\\w+)[^;]*"),
                                              QRegularExpression::MultilineOption);
        QVector<PageIndex> out;
        for (auto it = index.globalMatch(script); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            out.append({m.captured(1), m.captured(2), m.captured(0)});
        }
        return out;
    };
    static SchemaTextCache<QVector<PageIndex>> server, file;
    const bool onServer = syt::onServer(db);
    // The hook runs inside the builder, so what it adds or changes is cached with the list for
    // that engine.
    return (onServer ? server : file).get([onServer] {
        QVector<PageIndex> out = read(onServer ? PostgresOwnSql() : Db::schemaSql());
        if (g_pageIndexHook)
            g_pageIndexHook(out, onServer ? Engine::Postgres : Engine::Sqlite);
        return out;
    });
}

namespace {

// An index's definition as either engine keeps it, made comparable with the statement that
// made it: a server gives it back with its schema, "using btree", casts and brackets of its own.
QString comparableIndex(QString sql)
{
    // The server's "CREATE INDEX ix_page_x ON public.t USING btree (a, b)" and the build's "create
    // index ix_page_x on t (a, b)" both reduce to "createindexix_page_xontab", so they compare
    // equal.
    static const QRegularExpression noise(QStringLiteral("\\bpublic\\.|\\busing\\s+btree\\b|::[a-z_]+( varying)?|[()\"\\s]"));
    return sql.toLower().remove(noise);
}

struct HeldIndex {
    bool done = false;  // finished, or being built by another program
    QString sql;
};

// The page indexes db holds, by name in lower case: one read of the catalogue.
QHash<QString, HeldIndex> heldPageIndexes(Db& db)
{
    QHash<QString, HeldIndex> held;
    // On a server, an index counts as done when it is valid or is being built now, per
    // pg_stat_progress_create_index, so another program's running build is not started over. On
    // SQLite every index listed is done.
    Query q(db, onServer(db) ? QStringLiteral("select c.relname as name, i.indisvalid or exists (select 1 from pg_stat_progress_create_index p "
                                              "where p.index_relid=c.oid) as done, pg_get_indexdef(c.oid) as sql from pg_index i "
                                              "join pg_class c on c.oid=i.indexrelid "
                                              "join pg_namespace n on n.oid=c.relnamespace where n.nspname=current_schema() "
                                              "and c.relname like 'ix_page_%'")
                             : QStringLiteral("select name, 1 as done, sql from sqlite_master where type='index' and name like 'ix_page_%'"));
    q.exec();
    while (q.next())
        held.insert(q.str(QStringLiteral("name")).toLower(), {q.value(1).toBool(), q.str(QStringLiteral("sql"))});
    return held;
}

bool sameIndex(const HeldIndex& held, const PageIndex& i)
{
    return comparableIndex(held.sql) == comparableIndex(i.create);
}

}  // namespace

QVector<PageIndex> MissingPageIndexes(Db& db)
{
    const QHash<QString, HeldIndex> held = heldPageIndexes(db);
    QVector<PageIndex> missing;
    for (const PageIndex& i : PageIndexes(db)) {
        const auto h = held.constFind(i.name.toLower());
        // An index is missing when it is absent, invalid with no build running, or defined
        // differently from the script's.
        if (h == held.cend() || !h->done || !sameIndex(*h, i))
            missing.append(i);
    }
    return missing;
}

namespace {

int g_indexAtOnceRows = 100000;

}  // namespace

int SetIndexAtOnceRows(int rows)
{
    // A negative limit counts as 0. The previous limit is returned so a caller can restore it.
    return std::exchange(g_indexAtOnceRows, std::max(rows, 0));
}

bool FileMayBuildIndex(Db& db, const QString& table)
{
    if (onServer(db))
        return true;
    // The highest key counts every row ever written: never fewer than the table holds.
    const qint64 rows = db.scalar(QStringLiteral("select coalesce(max(rowid), 0) from %1").arg(table)).toLongLong();
    // The index is built inside a write transaction, so on a large table it waits until no other
    // program would be held up by it.
    return rows <= g_indexAtOnceRows || OtherProgramsUsing(db.path()) == 0;
}

IndexBuild EnsurePageIndexes(Db& db)
{
    // Server indexes are built concurrently, which PostgreSQL refuses inside a transaction block,
    // so this branch opens none.
    if (onServer(db)) {
        const QHash<QString, HeldIndex> held = heldPageIndexes(db);
        bool built = false;
        for (const PageIndex& i : MissingPageIndexes(db)) {
            const auto h = held.constFind(i.name.toLower());
            // Rewrites "create index <name> " as "create index concurrently if not exists <as> ".
            // For ix_page_a built under ix_page_a_new, only the new name appears in the statement.
            const auto concurrently = [](QString create, const QString& name, const QString& as) {
                return create.replace(QStringLiteral("create index ") + name + u' ',
                                      QStringLiteral("create index concurrently if not exists ") + as + u' ');
            };
            if (h != held.cend() && h->done) {
                // Another definition: the new one is built beside it, so that the lists keep
                // an index to read by, and takes its name once the old one is gone.
                const QString fresh = i.name + QStringLiteral("_new");
                // A leftover _new from an interrupted run is dropped first, so "if not exists"
                // cannot keep a stale one.
                db.exec(QStringLiteral("drop index concurrently if exists %1").arg(fresh));
                db.exec(concurrently(i.create, i.name, fresh));
                // The old index is dropped before the rename, because two indexes in a schema
                // cannot share a name.
                db.exec(QStringLiteral("drop index concurrently if exists %1").arg(i.name));
                db.exec(QStringLiteral("alter index %1 rename to %2").arg(fresh, i.name));
            } else {
                // A concurrent build that failed left its index behind, invalid: it goes first,
                // and so does a new definition's that lost its old one before it took the name.
                db.exec(QStringLiteral("drop index concurrently if exists %1").arg(i.name));
                db.exec(QStringLiteral("drop index concurrently if exists %1_new").arg(i.name));
                db.exec(concurrently(i.create, i.name, i.name));
            }
            built = true;
        }
        // Reports Built when any index was built and Current when none was missing.
        return built ? IndexBuild::Built : IndexBuild::Current;
    }
    if (MissingPageIndexes(db).isEmpty())
        return IndexBuild::Current;
    std::optional<Transaction> t;
    if (!db.inTransaction())
        t.emplace(db);
    bool built = false, putOff = false;
    // Read again under the write lock: another program's login may have built them meanwhile.
    for (const PageIndex& i : MissingPageIndexes(db)) {
        if (!FileMayBuildIndex(db, i.table)) {
            // An index put off leaves the others to be built this time.
            putOff = true;
            continue;
        }
        // One of another definition is made anew under its name.
        db.exec(QStringLiteral("drop index if exists %1").arg(i.name));
        db.exec(i.create);
        // A file with the planner's statistics of its other indexes (a generated shop) needs
        // this one's too: without them SQLite takes an index for more selective than it is.
        if (db.hasTable(QStringLiteral("sqlite_stat1")))
            db.exec(QStringLiteral("analyze %1").arg(i.name));
        built = true;
    }
    if (t)
        t->commit();
    // PutOff wins over Built: when some indexes were built and others put off, the caller still
    // hears that work remains.
    return putOff ? IndexBuild::PutOff : built ? IndexBuild::Built : IndexBuild::Current;
}

QVector<TriggerNotAlwaysFiring> TriggersNotAlwaysFiring(Db& db)
{
    if (!onServer(db))
        return {};
    QSet<QString> ours;  // "trigger on table"
    for (const PostgresTrigger& t : PostgresTriggers())
        ours.insert(QStringLiteral("%1 on %2").arg(t.name, t.table).toLower());
    QVector<TriggerNotAlwaysFiring> out;
    // tgenabled is 'A' for always, 'O' for origin (the default), 'R' for replica only and 'D' for
    // disabled. owned is true when the login is a member of the table owner's role.
    Query q(db, QStringLiteral("select t.tgname as name, c.relname as tbl, cast(t.tgenabled as text) as mode, "
                               "pg_has_role(current_user, c.relowner, 'MEMBER') as owned from pg_trigger t "
                               "join pg_class c on c.oid=t.tgrelid join pg_namespace n on n.oid=c.relnamespace "
                               "where n.nspname=current_schema() and not t.tgisinternal and t.tgenabled<>'A' order by 2, 1"));
    q.exec();
    while (q.next()) {
        const QString name = q.str(QStringLiteral("name")), table = q.str(QStringLiteral("tbl"));
        // Only this build's triggers are reported. Any other trigger on the same tables is passed
        // over.
        if (ours.contains(QStringLiteral("%1 on %2").arg(name, table).toLower()))
            out.append({name, table, q.str(QStringLiteral("mode")).at(0), q.value(3).toBool()});
    }
    return out;
}

QStringList KeepSchemaTriggersFiring(Db& db)
{
    const QVector<TriggerNotAlwaysFiring> found = TriggersNotAlwaysFiring(db);
    if (found.isEmpty())
        return {};
    RequireTransaction(db, QStringLiteral("启用触发器"));
    // Whether some session may run as replica: this one, or one the database's or a role's
    // setting starts so (on this database or on every one).
    const bool replica =
        db.scalar(QStringLiteral("select current_setting('session_replication_role')='replica' or exists (select 1 from "
                                 "pg_db_role_setting s where s.setdatabase in (0, (select oid from pg_database where "
                                 "datname=current_database())) and 'session_replication_role=replica'=any(s.setconfig))"))
            .toBool();
    // A trigger misses postings when it is disabled or fires only under replica ('D', 'R'). An 'O'
    // trigger misses them only if some session can run as replica.
    const auto missed = [replica](const TriggerNotAlwaysFiring& t) { return t.mode != u'O' || replica; };
    // Every refusal is thrown before the loop below changes anything, so a trigger the login
    // cannot fix leaves all the others as they were.
    for (const TriggerNotAlwaysFiring& t : found) {
        if (t.owned || !missed(t))
            continue;
        throw DbError(t.mode == u'O'
                          ? QStringLiteral("数据库设置了 session_replication_role = replica，本软件的触发器 %1（数据表 %2）在这样的会话中"
                                           "不执行，登录所用的数据库角色不是该表的所有者，不能改：请数据库管理员执行 alter table %2 "
                                           "enable always trigger %1，或去掉这一设置")
                                .arg(t.name, t.table)
                          : QStringLiteral("数据表 %2 上本软件的触发器 %1 被停用了，登录所用的数据库角色不是该表的所有者，不能重新启用："
                                           "请数据库管理员执行 alter table %2 enable always trigger %1")
                                .arg(t.name, t.table));
    }
    QStringList notes;
    QHash<QString, int> offOn;  // table -> its triggers that were off (or fired only under replica)
    QStringList tables;
    bool skippedUnderReplica = false;
    for (const TriggerNotAlwaysFiring& t : found) {
        if (!t.owned)
            continue;
        // Every owned trigger found becomes always-firing, even one not missing postings now, so a
        // later replica setting cannot skip it.
        db.execScript(AlwaysFiringSql(t.table, t.name));
        if (!missed(t))
            continue;
        // Postings may have gone unrecorded while the trigger did not fire, so its kept table's
        // state is emptied.
        if (const QString kept = KeptTableOfTrigger(t.name); !kept.isEmpty())
            SetSchemaState(db, KeptStateName(kept), QString());
        if (t.mode == u'O') {
            skippedUnderReplica = true;
        } else {
            // tables keeps the order in which tables were first met, for the notes. offOn counts
            // the triggers turned back on per table.
            if (!offOn.contains(t.table))
                tables << t.table;
            ++offOn[t.table];
        }
    }
    for (const QString& table : tables)
        notes << QStringLiteral("数据表 %1 上本软件的 %2 个触发器没有在执行：已重新启用").arg(table).arg(offOn.value(table));
    if (skippedUnderReplica)
        notes << QStringLiteral("数据库设置了 session_replication_role = replica，本软件的触发器在这样的会话中原不执行：已让它们在任何会话中都执行");
    return notes;
}

void SwitchSchemaTriggers(Db& db, bool on)
{
    if (!onServer(db))
        return;
    QSet<QString> existing;
    {
        Query q(db, QStringLiteral("select c.relname, t.tgname from pg_trigger t join pg_class c on c.oid=t.tgrelid "
                                   "join pg_namespace n on n.oid=c.relnamespace "
                                   "where n.nspname=current_schema() and not t.tgisinternal"));
        q.exec();
        while (q.next())
            existing.insert(q.value(0).toString() + u'.' + q.value(1).toString());
    }
    // Wraps a name in double quotes, doubling any quote inside it.
    const auto quoted = [](QString name) { return u'"' + name.replace(u'"', QStringLiteral("\"\"")) + u'"'; };
    for (const PostgresTrigger& tr : PostgresTriggers()) {
        const QString table = tr.table.toLower();
        // Triggers not in the database are skipped, so switching a schema that lacks some of them
        // does not fail.
        if (!existing.contains(table + u'.' + tr.name.toLower()))
            continue;
        // Switching on makes a trigger always-firing, and switching off disables it. Names are
        // lowered to match how the server stores unquoted names.
        db.execScript(on ? AlwaysFiringSql(table, tr.name)
                         : QStringLiteral("alter table %1 disable trigger %2").arg(quoted(table), quoted(tr.name.toLower())));
    }
}

}  // namespace syt
