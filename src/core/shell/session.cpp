/*
 * Holds the single process-wide Session that current() returns, made on the first call.
 */
#include "core/shell/session.h"

namespace syt {

Session& Session::current()
{
    static Session s;
    return s;
}

}  // namespace syt
