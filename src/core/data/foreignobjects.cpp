#include "core/data/foreignobjects.h"

#include "core/data/failurelog.h"
#include "core/data/pgschema.h"
#include "core/data/schemaobjects.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <optional>

namespace syt {

namespace {

struct Stored {
    QString type, name;
    QString table;  // a trigger's, a rule's, a policy's
    QString drop;   // the statement that drops it
    QString note;   // what was done, in the shop's words, where the login says so
    QString out;    // why it cannot be dropped (another owner's, on a table of ours)
};

QString quotedName(QString name)
{
    return u'"' + name.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// The file's views and triggers this build does not know, in the order SQLite keeps them.
QVector<Stored> foreignOnFile(Db& db)
{
    QHash<QString, QString> known;  // "type name" -> the statement this build makes it with
    for (const SchemaObject& o : SchemaObjects(db))
        known.insert(o.type + u' ' + o.name.toLower(), NormalisedSql(o.create));
    QVector<Stored> out;
    Query q(db, QStringLiteral("select type, name, tbl_name, sql from sqlite_master where type in ('view', 'trigger') "
                               "and name not like 'sqlite\\_%' escape '\\' order by rowid"));
    q.exec();
    while (q.next()) {
        const QString type = q.str(QStringLiteral("type")), name = q.str(QStringLiteral("name"));
        const auto it = known.constFind(type + u' ' + name.toLower());
        if (it == known.cend() || (type == QLatin1String("trigger") && NormalisedSql(q.str(QStringLiteral("sql"))) != it.value()))
            out.append({type, name, q.str(QStringLiteral("tbl_name")), QStringLiteral("drop %1 if exists %2").arg(type, quotedName(name))});
    }
    return out;
}

// What the shop's role may drop: its own objects, not an extension's.
const QString kOwn = QStringLiteral("pg_has_role(current_user, %1, 'MEMBER') and not exists "
                                    "(select 1 from pg_depend e where e.objid=%2 and e.deptype='e')");

// A server's triggers and views this build does not make.
QVector<Stored> foreignTriggersAndViews(Db& db)
{
    QSet<QString> known;  // "trigger name on table", "view name"
    for (const SchemaObject& o : SchemaObjects(db))
        known.insert(o.type == QLatin1String("trigger") ? QStringLiteral("trigger %1 on %2").arg(o.name, o.table).toLower()
                                                        : o.type + u' ' + o.name.toLower());
    QVector<Stored> out;
    Query q(db, QStringLiteral("select 'trigger' as type, t.tgname as name, c.relname as tbl from pg_trigger t "
                               "join pg_class c on c.oid=t.tgrelid join pg_namespace n on n.oid=c.relnamespace "
                               "where n.nspname=current_schema() and not t.tgisinternal and ") +
                    kOwn.arg(QStringLiteral("c.relowner"), QStringLiteral("t.oid")) +
                    QStringLiteral(" union all select case c.relkind when 'm' then 'materialized view' else 'view' end, c.relname, '' "
                                   "from pg_class c join pg_namespace n on n.oid=c.relnamespace "
                                   "where n.nspname=current_schema() and c.relkind in ('v', 'm') and ") +
                    kOwn.arg(QStringLiteral("c.relowner"), QStringLiteral("c.oid")) + QStringLiteral(" order by 1, 2"));
    q.exec();
    while (q.next()) {
        const QString type = q.str(QStringLiteral("type")), name = q.str(QStringLiteral("name")), table = q.str(QStringLiteral("tbl"));
        if (type == QLatin1String("trigger")) {
            if (!known.contains(QStringLiteral("trigger %1 on %2").arg(name, table).toLower()))
                out.append({type, name, table, QStringLiteral("drop trigger if exists %1 on %2").arg(quotedName(name), quotedName(table))});
        } else if (!known.contains(QStringLiteral("view ") + name.toLower())) {
            // What is built on it is none of this build's either (this build's views are read
            // from its tables and its own views).
            out.append({type, name, {}, QStringLiteral("drop %1 if exists %2 cascade").arg(type, quotedName(name))});
        }
    }
    return out;
}

// A server's rules (create rule … do instead / do also) and row-level security (its policies,
// and the switch of a table) in the shop's schema: this build makes none. What the shop's role
// does not own is left, but on a table or view of ours: that one cannot be dropped, and says so.
QVector<Stored> foreignRules(Db& db)
{
    QSet<QString> ours;
    for (const QString& table : SchemaTables())
        ours.insert(table.toLower());
    for (const auto& [view, create] : SchemaViews())
        ours.insert(view.toLower());
    const QString owned = QStringLiteral("pg_has_role(current_user, c.relowner, 'MEMBER') as own");
    const QString inSchema = QStringLiteral(" join pg_namespace n on n.oid=c.relnamespace where n.nspname=current_schema()");
    Query q(db, QStringLiteral("select 'rule' as type, r.rulename as name, c.relname as tbl, ") + owned +
                    QStringLiteral(" from pg_rewrite r join pg_class c on c.oid=r.ev_class") + inSchema +
                    QStringLiteral(" and r.rulename<>'_RETURN' union all select 'policy', p.polname, c.relname, ") + owned +
                    QStringLiteral(" from pg_policy p join pg_class c on c.oid=p.polrelid") + inSchema +
                    QStringLiteral(" union all select 'row security', case when c.relforcerowsecurity then 'forced' else '' end, "
                                   "c.relname, ") +
                    owned + QStringLiteral(" from pg_class c") + inSchema +
                    QStringLiteral(" and (c.relrowsecurity or c.relforcerowsecurity) order by 3, 1, 2"));
    q.exec();
    QVector<Stored> out;
    while (q.next()) {
        const QString type = q.str(QStringLiteral("type")), name = q.str(QStringLiteral("name")), table = q.str(QStringLiteral("tbl"));
        const bool own = q.value(3).toBool();
        if (!own && !ours.contains(table.toLower()))
            continue;
        Stored s{type, name, table, {}, {}, {}};
        QString what, drop;
        if (type == QLatin1String("rule")) {
            what = QStringLiteral("本软件没有的规则 %1").arg(name);
            drop = QStringLiteral("drop rule %1 on %2").arg(name, table);
            s.drop = QStringLiteral("drop rule if exists %1 on %2").arg(quotedName(name), quotedName(table));
        } else if (type == QLatin1String("policy")) {
            what = QStringLiteral("行级安全策略 %1").arg(name);
            drop = QStringLiteral("drop policy %1 on %2").arg(name, table);
            s.drop = QStringLiteral("drop policy if exists %1 on %2").arg(quotedName(name), quotedName(table));
        } else {
            what = name.isEmpty() ? QStringLiteral("行级安全") : QStringLiteral("强制的行级安全");
            drop = QStringLiteral("alter table %1 no force row level security, disable row level security").arg(table);
            s.drop = QStringLiteral("alter table %1 no force row level security, disable row level security").arg(quotedName(table));
        }
        s.note = QStringLiteral("数据表 %1 上有%2，会改变或挡住本软件对该表的读写：已去掉").arg(table, what);
        if (!own)
            s.out = QStringLiteral("数据表 %1 上有%2，会改变或挡住本软件对该表的读写，登录所用的数据库角色不是该表的所有者，不能去掉："
                                   "请数据库管理员执行 %3")
                        .arg(table, what, drop);
        out.append(s);
    }
    return out;
}

// A server's functions this build does not make, and that nothing left in place uses: an
// earlier release's, and one of this build's names made otherwise (another signature).
QVector<Stored> foreignFunctions(Db& db)
{
    QHash<QString, QString> known;  // name -> the statement recorded with this build's
    for (const PostgresFunction& f : PostgresFunctions())
        known.insert(f.name.toLower(), NormalisedSql(f.create));
    QVector<Stored> out;
    Query q(db, QStringLiteral("select p.proname as name, cast(cast(p.oid as regprocedure) as text) as signature, "
                               "cast(p.prokind as text) as kind, split_part(coalesce(obj_description(p.oid, 'pg_proc'), ''), chr(10), 1) as made "
                               "from pg_proc p join pg_namespace n on n.oid=p.pronamespace where n.nspname=current_schema() and ") +
                    kOwn.arg(QStringLiteral("p.proowner"), QStringLiteral("p.oid")) +
                    QStringLiteral(" and not exists (select 1 from pg_depend d where d.refclassid=cast('pg_proc' as regclass) "
                                   "and d.refobjid=p.oid and d.deptype in ('n', 'a')) order by 1, 2"));
    q.exec();
    while (q.next()) {
        const QString name = q.str(QStringLiteral("name"));
        const auto it = known.constFind(name.toLower());
        if (it != known.cend() && q.str(QStringLiteral("made")) == it.value())
            continue;
        const QString signature = q.str(QStringLiteral("signature"));
        out.append({QStringLiteral("function"), signature, {},
                    QStringLiteral("drop %1 if exists %2").arg(q.str(QStringLiteral("kind")) == QLatin1String("a") ? QStringLiteral("aggregate")
                                                                                                                 : QStringLiteral("routine"),
                                                               signature)});
    }
    return out;
}

// What acts on a table's rows: a trigger, a rule, a policy, row security.
bool actsOnATable(const Stored& s)
{
    return s.type == QLatin1String("trigger") || s.type == QLatin1String("rule") || s.type == QLatin1String("policy") ||
           s.type == QLatin1String("row security");
}

QString described(const Stored& s)
{
    if (s.type == QLatin1String("row security"))
        return QStringLiteral("%1row security on %2").arg(s.name.isEmpty() ? QString() : s.name + u' ', s.table);
    return actsOnATable(s) ? QStringLiteral("%1 %2 on %3").arg(s.type, s.name, s.table) : s.type + u' ' + s.name;
}

// Drops them, noting what it dropped; what acted on a table (a trigger, a rule, a policy)
// may have moved the buckets kept from its rows, or hidden rows from their count: its kept
// tables are counted anew. One out of reach refuses before any is dropped.
void dropAll(Db& db, const QVector<Stored>& objects, QStringList& dropped, QStringList* notes)
{
    for (const Stored& s : objects)
        if (!s.out.isEmpty())
            throw DbError(s.out);
    for (const Stored& s : objects) {
        db.execScript(s.drop);
        if (actsOnATable(s))
            ClearKeptRecordsOf(db, s.table);
        dropped << described(s);
        if (notes && !s.note.isEmpty())
            *notes << s.note;
    }
}

}  // namespace

QStringList ForeignSchemaObjects(Db& db)
{
    QStringList out;
    if (db.engine() == Engine::Sqlite) {
        for (const Stored& s : foreignOnFile(db))
            out << described(s);
        return out;
    }
    for (const Stored& s : foreignTriggersAndViews(db) + foreignRules(db) + foreignFunctions(db))
        out << described(s);
    return out;
}

QStringList ForeignTriggerTables(Db& db)
{
    QStringList out;
    for (const Stored& s : db.engine() == Engine::Sqlite ? foreignOnFile(db) : foreignTriggersAndViews(db) + foreignRules(db))
        if ((s.type == QLatin1String("trigger") || s.type == QLatin1String("rule")) && !out.contains(s.table.toLower()))
            out << s.table.toLower();
    return out;
}

QStringList DropForeignSchemaObjects(Db& db, ForeignKinds kinds, QStringList* notes)
{
    const bool file = db.engine() == Engine::Sqlite;
    const bool all = kinds == ForeignKinds::All;
    if (file && !all)
        return {};
    // A function a foreign trigger uses is found once the trigger is gone: the trigger is found first.
    if (file ? foreignOnFile(db).isEmpty() : ForeignSchemaObjects(db).isEmpty())
        return {};
    std::optional<Transaction> t;
    if (!db.inTransaction())
        t.emplace(db);
    QStringList dropped;
    if (file) {
        dropAll(db, foreignOnFile(db), dropped, notes);
    } else {
        // The functions once what uses them is gone.
        QVector<Stored> first = foreignTriggersAndViews(db);
        if (all)
            first += foreignRules(db);
        else
            first.erase(std::remove_if(first.begin(), first.end(), [](const Stored& s) { return s.type != QLatin1String("trigger"); }),
                        first.end());
        dropAll(db, first, dropped, notes);
        dropAll(db, foreignFunctions(db), dropped, notes);
    }
    if (t)
        t->commit();
    if (!dropped.isEmpty())
        LogFailure(QStringLiteral("去掉了本软件没有的视图和触发器"),
                   DbError(QStringLiteral("%1: %2").arg(DatabaseDisplayName(db.path()), dropped.join(QStringLiteral(", ")))));
    return dropped;
}

}  // namespace syt
