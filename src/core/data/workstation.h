#pragma once
// The workstation a program works at. The till's cart, the lines a held bill is recalled
// into and the retail return's lines carry its key, so that tills on one data.db each see
// and post only their own lines. The key is made once per program folder and kept in its
// config.ini ([WORKSTATION] ID): every program started from the folder is the same till.

#include <QString>

namespace syt {

// The key of the program folder's workstation, made and written to config.ini when it has
// none. A folder that cannot be written gets a key of its host and path instead, the same
// at every start.
QString WorkstationKey();

}  // namespace syt
