#include "core/data/objectkinds.h"

#include "core/data/failurelog.h"
#include "core/data/keptsql.h"
#include "core/data/pgschema.h"
#include "core/data/schemaobjects.h"
#include "core/data/serverdirect.h"
#include "core/data/tabledefinitions.h"
#include "core/data/upkeep.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <optional>

namespace syt {

namespace {

bool heldOnServer(const Db& db)
{
    return db.engine() == Engine::Postgres;
}

// A name of this build's as the database knows it: a server's are in lower case.
QString sqlNameOf(const Db& db, QString name)
{
    if (heldOnServer(db))
        name = name.toLower();
    return u'"' + name.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// A server's kind of relation in words, and the statement that drops or renames one.
struct ServerKind {
    char relkind;
    const char* words;
    const char* sql;  // "drop view" ...
};

const ServerKind kServerKinds[] = {
    {'r', "table", "table"},          {'p', "table", "table"},
    {'v', "view", "view"},            {'m', "materialized view", "materialized view"},
    {'f', "foreign table", "foreign table"}, {'S', "sequence", "sequence"},
    {'i', "index", "index"},          {'I', "index", "index"},
    {'c', "type", "type"},
};

const ServerKind* serverKind(const QString& relkind)
{
    for (const ServerKind& k : kServerKinds)
        if (relkind == QLatin1Char(k.relkind))
            return &k;
    return nullptr;
}

// The kind under each name the database holds among tables, views and the like, and on a
// server the routines of another kind than a function: lower-case name -> kind.
struct Held {
    QHash<QString, QString> relations;  // "table", "view", "index", "materialized view"...
    QHash<QString, QString> routines;   // "procedure", "aggregate", "window"
};

Held heldKinds(Db& db)
{
    Held h;
    if (!heldOnServer(db)) {
        Query q(db, QStringLiteral("select lower(name) as name, type from sqlite_master where type in ('table', 'view', 'index')"));
        q.exec();
        while (q.next())
            h.relations.insert(q.str(QStringLiteral("name")), q.str(QStringLiteral("type")));
        return h;
    }
    Query q(db, QStringLiteral("select c.relname as name, cast(c.relkind as text) as kind from pg_class c "
                               "join pg_namespace n on n.oid=c.relnamespace where n.nspname=current_schema()"));
    q.exec();
    while (q.next())
        if (const ServerKind* k = serverKind(q.str(QStringLiteral("kind"))))
            h.relations.insert(q.str(QStringLiteral("name")), QString::fromLatin1(k->words));
    // A type of its own (a domain, an enum, a range...) takes the name a table's or view's row
    // type needs; the row types of relations are theirs already.
    Query t(db, QStringLiteral("select t.typname as name, cast(t.typtype as text) as kind from pg_type t "
                               "join pg_namespace n on n.oid=t.typnamespace where n.nspname=current_schema() and t.typrelid=0 "
                               "and t.typtype in ('b', 'd', 'e', 'r', 'm') "
                               "and not exists (select 1 from pg_depend e where e.objid=t.oid and e.deptype='e')"));
    t.exec();
    while (t.next()) {
        const QString kind = t.str(QStringLiteral("kind"));
        if (!h.relations.contains(t.str(QStringLiteral("name"))))
            h.relations.insert(t.str(QStringLiteral("name")), kind == QLatin1String("d")   ? QStringLiteral("domain")
                                                             : kind == QLatin1String("e") ? QStringLiteral("enum")
                                                                                           : QStringLiteral("base type"));
    }
    Query r(db, QStringLiteral("select p.proname as name, cast(p.prokind as text) as kind from pg_proc p "
                               "join pg_namespace n on n.oid=p.pronamespace where n.nspname=current_schema() and p.prokind<>'f' "
                               "and not exists (select 1 from pg_depend e where e.objid=p.oid and e.deptype='e')"));
    r.exec();
    while (r.next()) {
        const QString kind = r.str(QStringLiteral("kind"));
        h.routines.insert(r.str(QStringLiteral("name")),
                          kind == QLatin1String("p")   ? QStringLiteral("procedure")
                          : kind == QLatin1String("a") ? QStringLiteral("aggregate")
                                                       : QStringLiteral("window"));
    }
    return h;
}

QString wordsOf(const QString& kind)
{
    static const QHash<QString, QString> words = {
        {QStringLiteral("table"), QStringLiteral("数据表")},      {QStringLiteral("view"), QStringLiteral("视图")},
        {QStringLiteral("index"), QStringLiteral("索引")},        {QStringLiteral("materialized view"), QStringLiteral("物化视图")},
        {QStringLiteral("foreign table"), QStringLiteral("外部表")}, {QStringLiteral("sequence"), QStringLiteral("序列")},
        {QStringLiteral("type"), QStringLiteral("类型")},         {QStringLiteral("function"), QStringLiteral("函数")},
        {QStringLiteral("procedure"), QStringLiteral("存储过程")}, {QStringLiteral("aggregate"), QStringLiteral("聚合函数")},
        {QStringLiteral("window"), QStringLiteral("窗口函数")},    {QStringLiteral("domain"), QStringLiteral("域")},
        {QStringLiteral("enum"), QStringLiteral("枚举类型")},      {QStringLiteral("base type"), QStringLiteral("类型")},
    };
    return words.value(kind, kind);
}

bool holdsRows(const QString& kind)
{
    return kind == QLatin1String("table") || kind == QLatin1String("view") || kind == QLatin1String("materialized view") ||
           kind == QLatin1String("foreign table");
}

// The statement that drops an object of the kind (a server's with what is built on it: this
// build's views are made again by the login, and what is not this build's goes).
QString dropSql(const Db& db, const QString& kind, const QString& name)
{
    if (kind == QLatin1String("procedure") || kind == QLatin1String("window"))
        return QStringLiteral("drop routine %1").arg(name);  // name: its signature
    if (kind == QLatin1String("aggregate"))
        return QStringLiteral("drop aggregate %1").arg(name);
    // Not with what uses it: a column of another table of that type would go with it.
    if (kind == QLatin1String("domain"))
        return QStringLiteral("drop domain %1").arg(sqlNameOf(db, name));
    if (kind == QLatin1String("enum") || kind == QLatin1String("base type"))
        return QStringLiteral("drop type %1").arg(sqlNameOf(db, name));
    return QStringLiteral("drop %1 %2%3").arg(kind, sqlNameOf(db, name), heldOnServer(db) ? QStringLiteral(" cascade") : QString());
}

// A name free among the database's tables, views and indexes: base, base2, base3...
QString freeName(Db& db, const QString& base)
{
    const Held h = heldKinds(db);
    QString name = base;
    for (int n = 2; h.relations.contains(name.toLower()); ++n)
        name = base + QString::number(n);
    return name;
}

// The columns a row of table is written to (no generated one), as the table has them, in its order.
QStringList writtenColumns(Db& db, const QString& table)
{
    QStringList out;
    Query q(db, heldOnServer(db) ? QStringLiteral("select column_name as name from information_schema.columns where table_schema=current_schema() "
                                              "and table_name=lower(:t) and is_generated='NEVER' order by ordinal_position")
                             : QStringLiteral("select name from pragma_table_xinfo(:t) where hidden=0 order by cid"));
    q.bind(QStringLiteral(":t"), table).exec();
    while (q.next())
        out << q.str(QStringLiteral("name"));
    return out;
}

// Whether the table's rows are counted anew from the documents: a kept table's.
bool countedFromDocuments(const QString& table)
{
    const QVector<KeptTable>& kept = KeptTables();
    return std::any_of(kept.begin(), kept.end(), [&table](const KeptTable& k) { return k.table.compare(table, Qt::CaseInsensitive) == 0; });
}

const QString kCarried = QStringLiteral("syt_misplaced_rows");

// The table made as this build makes it where rows of another kind of object were, with every
// row it read (the rule in the header); returns how many.
qint64 makeTableWithItsRows(Db& db, const MisplacedObject& o)
{
    using Why = MisplacedRowsNotCarried::Why;
    db.execScript(QStringLiteral("drop table if exists %1%2").arg(heldOnServer(db) ? QStringLiteral("pg_temp.") : QStringLiteral("temp."), kCarried));
    try {
        db.execScript(QStringLiteral("create temp table %1 as select * from %2").arg(kCarried, sqlNameOf(db, o.name)));
    } catch (const DbError& e) {
        // The database's words for whoever mends it; the shop's in the refusal.
        LogFailure(QStringLiteral("读不出数据"), e);
        throw MisplacedRowsNotCarried(o, Why::Unreadable);
    }
    const qint64 read = db.scalar(QStringLiteral("select count(*) from %1").arg(kCarried)).toLongLong();
    if (read == 0 && !countedFromDocuments(o.name))
        throw MisplacedRowsNotCarried(o, Why::NoRows);
    db.execScript(dropSql(db, o.held, o.name));
    // The table's indexes are its own: one of their names left on another table (the one a
    // view read, renamed) goes first.
    static const QRegularExpression index(QStringLiteral("^\\s*create\\s+(?:unique\\s+)?index\\s+(?:if\\s+not\\s+exists\\s+)?(\\w+)"),
                                          QRegularExpression::CaseInsensitiveOption);
    for (const QString& sql : BuiltTableSql(db, o.name)) {
        if (const QRegularExpressionMatch m = index.match(sql); m.hasMatch())
            db.execScript(QStringLiteral("drop index if exists %1").arg(sqlNameOf(db, m.captured(1))));
        db.execScript(sql);
    }
    QStringList columns, missing;
    {
        Query probe(db, QStringLiteral("select * from %1 limit 0").arg(kCarried));
        probe.exec();
        QSet<QString> held;
        for (const QString& c : probe.fieldNames())
            held.insert(c.toLower());
        for (const QString& c : writtenColumns(db, o.name))
            (held.contains(c.toLower()) ? columns : missing) << c;
    }
    // A column the object lacks: the values of its rows are under another name, left behind.
    if (!missing.isEmpty() && read > 0)
        throw MisplacedRowsNotCarried(o, Why::ColumnsMissing, missing);
    QStringList names;
    for (const QString& c : columns)
        names << sqlNameOf(db, c);
    try {
        if (read > 0)
            db.execScript(QStringLiteral("insert into %1(%2) select %2 from %3").arg(sqlNameOf(db, o.name), names.join(QStringLiteral(", ")), kCarried));
    } catch (const DbError& e) {
        throw TableRowsRefused(o.name, e);
    }
    if (const qint64 carried = db.scalar(QStringLiteral("select count(*) from %1").arg(sqlNameOf(db, o.name))).toLongLong(); carried != read)
        throw MisplacedRowsNotCarried(o, Why::RowsLost, {}, read, carried);
    db.execScript(QStringLiteral("drop table %1").arg(kCarried));
    if (heldOnServer(db)) {
        QVector<ServerTable> table;
        for (const ServerTable& t : ServerTables(db))
            if (t.name.compare(o.name, Qt::CaseInsensitive) == 0)
                table << t;
        ContinueIdentities(db, table);
    }
    // Rows other than those counted: what keeps them or counts them is counted anew.
    ClearKeptRecordsOf(db, o.name);
    return read;
}

// The signatures of a server's routines of another kind than a function under the name.
QStringList routinesNamed(Db& db, const QString& name)
{
    QStringList out;
    Query q(db, QStringLiteral("select cast(cast(p.oid as regprocedure) as text) as s from pg_proc p join pg_namespace n "
                               "on n.oid=p.pronamespace where n.nspname=current_schema() and p.proname=lower(:n) and p.prokind<>'f'"));
    q.bind(QStringLiteral(":n"), name).exec();
    while (q.next())
        out << q.str(QStringLiteral("s"));
    return out;
}

// What was done, in the shop's words.
QString noteOf(const MisplacedObject& o, const QString& aside = QString())
{
    if (!aside.isEmpty())
        return QStringLiteral("数据表 %1 与本软件的视图同名，已改名为 %2（数据都在），好让本软件的视图在它的位置").arg(o.name, aside);
    return QStringLiteral("%1 应是%2，原为%3：已删去该%3").arg(o.name, wordsOf(o.wanted), wordsOf(o.held));
}

// A table made where rows were: with them, or empty to be counted from the documents.
QString carriedNote(const MisplacedObject& o, qint64 rows)
{
    if (rows == 0)
        return QStringLiteral("%1 应是数据表，原为%2：已按本版建立数据表；它没有数据，将按单据重新统计").arg(o.name, wordsOf(o.held));
    return QStringLiteral("%1 应是数据表，原为%2：已按本版建立数据表，并带入了它的数据（%3 行）").arg(o.name, wordsOf(o.held)).arg(rows);
}

QString reasonOf(MisplacedRowsNotCarried::Why why, const QStringList& missing, qint64 read, qint64 carried)
{
    using Why = MisplacedRowsNotCarried::Why;
    switch (why) {
    case Why::Unreadable:
        break;
    case Why::ColumnsMissing: {
        constexpr int named = 5;
        QString list = QStringList(missing.mid(0, named)).join(QStringLiteral("、"));
        if (missing.size() > named)
            list += QStringLiteral(" 等 %1 列").arg(missing.size());
        return QStringLiteral("没有数据表的列 %1，它的数据带不过来").arg(list);
    }
    case Why::NoRows:
        return QStringLiteral("读不出一行数据");
    case Why::RowsLost:
        return QStringLiteral("读出 %1 行，只带入了 %2 行").arg(read).arg(carried);
    }
    return QStringLiteral("读不出它的数据");
}

}  // namespace

MisplacedRowsNotCarried::MisplacedRowsNotCarried(const MisplacedObject& o, Why why, const QStringList& missing, qint64 read, qint64 carried)
    : DbError(QStringLiteral("%1 应是数据表，却是%2，%3").arg(o.name, wordsOf(o.held), reasonOf(why, missing, read, carried))),
      m_object(o),
      m_why(why),
      m_reason(reasonOf(why, missing, read, carried))
{
}

QVector<MisplacedObject> MisplacedObjects(Db& db)
{
    const Held h = heldKinds(db);
    QVector<MisplacedObject> out;
    const auto look = [&](const QString& name, const QString& wanted) {
        const QString kind = h.relations.value(name.toLower());
        if (!kind.isEmpty() && kind != wanted)
            out.append({name, wanted, kind});
    };
    for (const QString& table : SchemaTables())
        look(table, QStringLiteral("table"));
    for (const auto& [view, create] : SchemaViews())
        look(view, QStringLiteral("view"));
    if (heldOnServer(db))
        for (const PostgresFunction& f : PostgresFunctions())
            if (const QString kind = h.routines.value(f.name.toLower()); !kind.isEmpty())
                out.append({f.name, QStringLiteral("function"), kind});
    return out;
}

QStringList PutObjectsInTheirPlaces(Db& db)
{
    if (MisplacedObjects(db).isEmpty())
        return {};
    std::optional<Transaction> t;
    if (!db.inTransaction())
        t.emplace(db);
    QStringList notes;
    // Read again under the write lock: another program's login may have put them in place.
    for (const MisplacedObject& o : MisplacedObjects(db)) {
        if (o.wanted == QLatin1String("function")) {
            for (const QString& signature : routinesNamed(db, o.name))
                db.execScript(dropSql(db, o.held, signature));
            notes << noteOf(o);
        } else if (o.wanted == QLatin1String("view") && holdsRows(o.held)) {
            // Rows of someone's: kept under another name, out of the view's way.
            const QString aside = freeName(db, o.name + QStringLiteral("_was"));
            if (o.held == QLatin1String("table"))
                RenameTable(db, sqlNameOf(db, o.name), sqlNameOf(db, aside));
            else
                db.execScript(QStringLiteral("alter %1 %2 rename to %3").arg(o.held, sqlNameOf(db, o.name), sqlNameOf(db, aside)));
            notes << noteOf(o, aside);
        } else if (o.wanted == QLatin1String("table") && holdsRows(o.held)) {
            notes << carriedNote(o, makeTableWithItsRows(db, o));
        } else {
            try {
                db.execScript(dropSql(db, o.held, o.name));
            } catch (const DbError& e) {
                // Another object's column of the type, a constraint's index: not the shop's to lose.
                LogFailure(QStringLiteral("不能删去"), e);
                throw DbError(QStringLiteral("%1 应是%2，原为%3，另有对象用着该%3，不能删去").arg(o.name, wordsOf(o.wanted), wordsOf(o.held)));
            }
            notes << noteOf(o);
        }
    }
    if (t)
        t->commit();
    if (!notes.isEmpty())
        LogFailure(QStringLiteral("按本软件的对象类型整理了数据库"),
               DbError(QStringLiteral("%1: %2").arg(DatabaseDisplayName(db.path()), notes.join(QStringLiteral("; ")))));
    return notes;
}

QStringList MissingTables(Db& db)
{
    const Held h = heldKinds(db);
    QStringList out;
    for (const QString& table : SchemaTables())
        if (!holdsRows(h.relations.value(table.toLower())))
            out << table;
    return out;
}

MissingTableRefused::MissingTableRefused(const QString& table, const QString& held)
    : DbError(QStringLiteral("数据库中没有数据表 %1%2：本店的数据原在其中，不能另建空表接着记账，请从备份恢复")
                  .arg(table, held.isEmpty() ? QString() : QStringLiteral("（原处是%1）").arg(wordsOf(held)))),
      m_table(table)
{
}

QString MakeMissingTable(Db& db, const QString& table)
{
    RequireTransaction(db, QStringLiteral("建立数据表"));
    // An index of its name may be left on the table it was renamed away as.
    static const QRegularExpression index(QStringLiteral("^\\s*create\\s+(?:unique\\s+)?index\\s+(?:if\\s+not\\s+exists\\s+)?(\\w+)"),
                                          QRegularExpression::CaseInsensitiveOption);
    for (const QString& sql : BuiltTableSql(db, table)) {
        if (const QRegularExpressionMatch m = index.match(sql); m.hasMatch())
            db.execScript(QStringLiteral("drop index if exists %1").arg(sqlNameOf(db, m.captured(1))));
        db.execScript(sql);
    }
    // What keeps its rows, or counts them, is counted anew.
    ClearKeptRecordsOf(db, table);
    return QStringLiteral("数据库中没有数据表 %1：已按本版建立空表").arg(table);
}

QString MisplacedCopyText(const MisplacedRowsNotCarried& e)
{
    return QStringLiteral("所选文件中的 %1 是%2，不是本软件的数据表，%3，不能用来恢复").arg(e.object().name, wordsOf(e.object().held), e.reason());
}

}  // namespace syt
