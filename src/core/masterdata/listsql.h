#pragma once
// A list screen's statement: core builds it, the grid runs it as it is.

#include "core/data/db.h"

#include <QString>

namespace syt {

struct ListSql {
    QString sql;
    Params params;
};

}  // namespace syt
