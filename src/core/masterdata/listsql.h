#pragma once

#include "core/data/db.h"

namespace syt {

// Statements of the list screens; the grids load them as they are.
struct ListSql {
    QString sql;
    Params params;
};

}  // namespace syt
