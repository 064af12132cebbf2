#!/bin/sh
# Installs what is missing, builds, installs the program into its program folder and starts it
# there. The shop's files (data.db, config.ini, templates changed with 设计) live in that
# folder, never in build/: $SYT_PROGRAM_DIR, else ~/shiyuntong.
set -e
cd "$(dirname "$0")/.."
./scripts/build.sh
dir="${SYT_PROGRAM_DIR:-$HOME/shiyuntong}"
cmake --install build --prefix "$dir" > /dev/null
exec "$dir/shiyuntong" "$@"
