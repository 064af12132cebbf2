#!/bin/sh
# Installs what is missing, builds the program (no tests, no benchmarks: build-program/),
# installs it into its program folder and starts it there. The shop's files (data.db,
# config.ini, templates changed with 设计) live in that folder, never in a build folder:
# $SYT_PROGRAM_DIR, else ~/shiyuntong.
set -e
cd "$(dirname "$0")/.."
./scripts/build.sh program
dir="${SYT_PROGRAM_DIR:-$HOME/shiyuntong}"
cmake --install build-program --prefix "$dir" > /dev/null
exec "$dir/shiyuntong" "$@"
