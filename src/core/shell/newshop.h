#pragma once
// A new shop database: the schema, the administrator with the default password and every
// right of the rights tree.

#include <QString>

namespace syt {

void CreateShopDatabase(const QString& path);

// The login's default database (program folder + data.db) is created when missing; any
// other missing path is left for the connection to report.
void EnsureDefaultDatabase(const QString& path);

}  // namespace syt
