/*
 * Reads and writes the database path under [DATA] DATAONE in the program's config file, trimmed on
 * both ways, so a blank value falls back to the default database.
 */
#include "core/data/dbsettings.h"

#include "core/data/apppaths.h"
#include "core/data/inifile.h"

namespace syt {

QString DatabasePath()
{
    const IniFile ini = Config();
    const QString p = ini.ReadString(QStringLiteral("DATA"), QStringLiteral("DATAONE")).trimmed();
    return p.isEmpty() ? AppPaths::defaultDatabase() : p;
}

void SetDatabasePath(const QString& path)
{
    Config().WriteString(QStringLiteral("DATA"), QStringLiteral("DATAONE"), path.trimmed());
}

}  // namespace syt
