#pragma once
// Settings of the database connection kept in config.ini.

#include <QString>

namespace syt {

// [DATA] DATAONE: the database path chosen at login; the default database when unset.
QString DatabasePath();
void SetDatabasePath(const QString& path);

}  // namespace syt
