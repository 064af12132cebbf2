/*
 * Gives a benchmark's shop on an engine: the file itself on Sqlite, else one server copy per
 * database name, made once and reused; also suffixes names on Postgres.
 */
#include "gen/engineshop.h"

#include "gen/server.h"

#include <QHash>

namespace syt::bench {

QString ShopOn(Engine e, const QString& file, const QString& database)
{
    if (e == Engine::Sqlite)
        return file;
    static QHash<QString, QString> copies;
    auto it = copies.constFind(database);
    if (it == copies.constEnd())
        it = copies.insert(database, ServerCopyOfShop(file, database));
    return *it;
}

std::string OnEngine(const char* name, Engine e)
{
    return e == Engine::Postgres ? std::string(name) + "_OnPg" : std::string(name);
}

}  // namespace syt::bench
