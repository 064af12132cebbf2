#pragma once
// The schema of a new shop on a PostgreSQL server, made from schema.sql.

#include <QString>

namespace syt {

QString PostgresSchemaSql();

}  // namespace syt
