#!/bin/sh
# Installs what is missing, builds and starts the program.
set -e
cd "$(dirname "$0")/.."
./scripts/build.sh
exec ./build/bin/shiyuntong "$@"
