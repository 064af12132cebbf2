#pragma once
// Settings of the database connection kept in config.ini.

#include <QString>

namespace syt {

// [DATA] DATAONE: the database path chosen at login; the default database when unset.
QString DatabasePath();
void SetDatabasePath(const QString& path);

// [DATA] DBMIMA: the password files of the old store were opened with. SQLite files carry no
// password, so nothing uses it; it stays a setting so that it is never built into the program.
QString DatabasePassword();

}  // namespace syt
