#!/bin/sh
# Installs what is missing and builds (Ninja, ccache when present).
#   build.sh program   the program only, into build-program/ (tests and benchmarks off)
#   build.sh tests     the program, every test and benchmark, into build/ (the default)
# Each folder is configured for its own kind on every run, so neither is ever left built
# the other way.
set -e
cd "$(dirname "$0")/.."
kind=${1:-tests}
case "$kind" in
program) dir=build-program on=OFF ;;
tests) dir=build on=ON ;;
*)
  echo "usage: scripts/build.sh [program|tests]" >&2
  exit 2
  ;;
esac
./scripts/deps.sh "$kind"
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSYT_BUILD_TESTS=$on -DSYT_BUILD_BENCH=$on > /dev/null
cmake --build "$dir" -j "$(nproc)"
