/*
 * Returns the release text that syt_release.h's SYT_RELEASE macro fixes at build time.
 */
#include "core/data/release.h"

#include "syt_release.h"

namespace syt {

QString BuildRelease()
{
    return QStringLiteral(SYT_RELEASE);
}

}  // namespace syt
