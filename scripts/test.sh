#!/bin/sh
# Checks the docs' names, installs what is missing, builds and runs every test (build/).
set -e
cd "$(dirname "$0")/.."
if ! ./scripts/check-doc-names.sh; then
  echo "scripts/test.sh: the docs name code that does not exist (listed above); no tests were run." >&2
  exit 1
fi
./scripts/build.sh tests
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)" "$@"
