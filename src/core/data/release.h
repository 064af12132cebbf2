#pragma once
// The release this build is, as its build found it: the date of its commit and the commit
// ("2026-12-16-031ed81"), written by cmake/release.cmake at every build. A build made outside
// git is told it by -DSYT_RELEASE=...; without that it has none (empty), and a database it
// upgrades records no release.

#include <QString>

namespace syt {

QString BuildRelease();

}  // namespace syt
