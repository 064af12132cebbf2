/*
 * A process-wide revision counter that invalidates every SchemaTextCache when bumped.
 */
#include "core/data/schematext.h"

namespace syt {

namespace {
std::atomic<int> g_revision{0};
}  // namespace

int SchemaTextRevision()
{
    return g_revision.load();
}

void SchemaTextsChanged()
{
    ++g_revision;
}

}  // namespace syt
