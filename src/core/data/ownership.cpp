/*
 * Checks, on a PostgreSQL server only, whether the login's role owns this build's tables, views
 * and functions, and words the refusal when it does not. ObjectsNotOwned gathers the build's
 * object names from the schema helpers and binds them as three IN lists. It then reads the
 * catalogue once, getting one example object, its owner and the total of those not owned.
 * NotOwnedText turns that result into the message shown at login.
 */
#include "core/data/ownership.h"

#include "core/data/pgschema.h"
#include "core/data/schemaobjects.h"

namespace syt {

std::optional<NotOwned> ObjectsNotOwned(Db& db)
{
    // A SQLite file has no owners, so the check applies only on a server.
    if (db.engine() != Engine::Postgres)
        return std::nullopt;
    // This build's own objects, by name and kind: an object of another's (a sequence where a
    // table goes, say) the owner of the schema may drop, and the login does.
    QStringList views;
    // Names are lowered because the server keeps unquoted identifiers in lower case, and relname
    // and proname are compared exactly.
    for (const auto& [view, create] : SchemaViews())
        views << view.toLower();
    QStringList tables, functions;
    for (const QString& t : SchemaTables())
        tables << t.toLower();
    for (const PostgresFunction& f : PostgresFunctions())
        functions << f.name.toLower();
    Params p;
    // The three lists share one Params under distinct prefixes, so a single bind at exec carries
    // every name.
    const QString tableList = InList(QStringLiteral(":t"), tables, p);
    const QString viewList = InList(QStringLiteral(":v"), views, p);
    const QString functionList = InList(QStringLiteral(":f"), functions, p);
    NotOwned out;
    {
        // Tables and views carry o=0 and functions o=1, so a table or view is named before any
        // function, alphabetically within each. count(*) over () is worked out before limit 1, so
        // n is the total of all rows not owned. Relkinds 'r' and 'p' are plain and partitioned
        // tables. A function with an extension dependency (deptype 'e') is left out.
        Query q(db, QStringLiteral("select kind, name, owner, count(*) over () as n from ("
                                   "select case c.relkind when 'v' then '视图' else '数据表' end as kind, c.relname as name, "
                                   "pg_get_userbyid(c.relowner) as owner, 0 as o from pg_class c "
                                   "join pg_namespace n on n.oid=c.relnamespace where n.nspname=current_schema() "
                                   "and ((c.relkind in ('r', 'p') and c.relname in %1) or (c.relkind='v' and c.relname in %2)) "
                                   "and c.relowner <> (select oid from pg_roles where rolname=current_user) "
                                   "union all "
                                   "select '函数', p.proname, pg_get_userbyid(p.proowner), 1 from pg_proc p "
                                   "join pg_namespace n on n.oid=p.pronamespace where n.nspname=current_schema() "
                                   "and p.prokind='f' and p.proname in %3 "
                                   "and p.proowner <> (select oid from pg_roles where rolname=current_user) "
                                   "and not exists (select 1 from pg_depend e where e.objid=p.oid and e.deptype='e')) s "
                                   "order by o, name limit 1")
                        .arg(tableList, viewList, functionList));
        q.bind(p).exec();
        // No row means the role owns every one of them.
        if (!q.next())
            return std::nullopt;
        out.object = q.str(QStringLiteral("kind")) + u' ' + q.str(QStringLiteral("name"));
        out.owner = q.str(QStringLiteral("owner"));
        out.count = q.toInt(QStringLiteral("n"));
    }
    // current_user is the role the session acts as, named in the message as the one to receive the
    // objects.
    out.role = db.scalar(QStringLiteral("select current_user")).toString();
    return out;
}

QString NotOwnedText(const NotOwned& n)
{
    // arg(n.count) fills %1, the lowest placeholder. The three-string arg then fills %2, %3 and %4
    // in order, every occurrence of each, so the owner and the role can each appear twice.
    return QStringLiteral("数据库中有%1个对象（如%2）属于数据库角色 %3，不属于登录用的角色 %4，本软件不能把它们整理成这一版的"
                          "（多半是管理员以 %3 恢复了数据库）。请在数据库服务器上以管理员身份再运行一次 scripts/server.sh"
                          "（用当初的 --user 和 --database），它会把这些对象交给 %4，然后再登录；此前原来版本的程序照常可用")
        .arg(n.count)
        .arg(n.object, n.owner, n.role);
}

}  // namespace syt
