#include "core/data/foreignobjects.h"

#include "core/data/failurelog.h"
#include "core/data/schemaobjects.h"

#include <QHash>
#include <optional>

namespace syt {

namespace {

struct Stored {
    QString type, name;
};

// The file's views and triggers this build does not know, in the order SQLite keeps them.
QVector<Stored> foreignObjects(Db& db)
{
    QHash<QString, QString> known;  // "type name" -> the statement this build makes it with
    for (const SchemaObject& o : SchemaObjects(db))
        known.insert(o.type + u' ' + o.name.toLower(), NormalisedSql(o.create));
    QVector<Stored> out;
    Query q(db, QStringLiteral("select type, name, sql from sqlite_master where type in ('view', 'trigger') "
                               "and name not like 'sqlite\\_%' escape '\\' order by rowid"));
    q.exec();
    while (q.next()) {
        const Stored s{q.str(QStringLiteral("type")), q.str(QStringLiteral("name"))};
        const auto it = known.constFind(s.type + u' ' + s.name.toLower());
        if (it == known.cend() || (s.type == QLatin1String("trigger") && NormalisedSql(q.str(QStringLiteral("sql"))) != it.value()))
            out.append(s);
    }
    return out;
}

QString quotedName(QString name)
{
    return u'"' + name.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

}  // namespace

QStringList DropForeignSchemaObjects(Db& db)
{
    if (db.engine() != Engine::Sqlite || foreignObjects(db).isEmpty())
        return {};
    std::optional<Transaction> t;
    if (!db.inTransaction())
        t.emplace(db);
    QStringList dropped;
    for (const Stored& s : foreignObjects(db)) {
        db.execScript(QStringLiteral("drop %1 if exists %2").arg(s.type, quotedName(s.name)));
        dropped << s.type + u' ' + s.name;
    }
    if (t)
        t->commit();
    if (!dropped.isEmpty())
        LogFailure(QStringLiteral("去掉了本软件没有的视图和触发器"),
                   DbError(QStringLiteral("%1: %2").arg(DatabaseDisplayName(db.path()), dropped.join(QStringLiteral(", ")))));
    return dropped;
}

}  // namespace syt
