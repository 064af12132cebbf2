#!/bin/sh
# Makes a release's shops for the upgrade test (tests/fixtures/releases/README.md): checks
# the release's commit out in a worktree of its own beside this one, builds the shop writer
# there (tests/core/releases/release_shop_writer.cpp, copied in where the release lacks it),
# runs it, and removes the worktree again. The shops land in
# tests/fixtures/releases/stop-<stop>-<commit>/ (shop.sql, shop_pg.sql).
#   scripts/release-fixture.sh STOP [COMMIT]    COMMIT: main's last commit when left out
# JOBS sets the build's parallel jobs (4).
set -e
cd "$(dirname "$0")/.."
root=$(pwd)
case "$1" in
'' | *[!0-9]*)
  echo "usage: scripts/release-fixture.sh STOP [COMMIT]   (STOP: the stop's number)" >&2
  exit 2
  ;;
esac
stop=$1
commit=$(git rev-parse --short=7 --verify "${2:-main}^{commit}")
name=stop-$stop-$commit
dest=$root/tests/fixtures/releases/$name
tree=$(dirname "$root")/tmp-release-$commit
if [ -e "$dest" ]; then
  echo "$dest exists already" >&2
  exit 1
fi
if [ -e "$tree" ]; then
  echo "$tree is in the way: remove it (git worktree remove --force $tree)" >&2
  exit 1
fi

git worktree add --detach "$tree" "$commit" > /dev/null
cleanup() {
  git -C "$root" worktree remove --force "$tree"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

writer=tests/core/releases/release_shop_writer.cpp
if [ ! -f "$tree/$writer" ]; then
  mkdir -p "$tree/tests/core/releases"
  cp "$root/$writer" "$tree/$writer"
fi
# Sources compiled in batches where the release knows which must stay alone.
unity=OFF
if [ -f "$tree/cmake/unity_alone.cmake" ]; then
  unity=ON
fi
cmake -S "$tree" -B "$tree/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSYT_BUILD_TESTS=ON -DSYT_BUILD_BENCH=OFF \
  -DCMAKE_UNITY_BUILD=$unity > /dev/null
cmake --build "$tree/build" --target test_core_releases -j "${JOBS:-4}"

mkdir -p "$dest"
if ! (cd "$tree/build/tests" && QT_QPA_PLATFORM=offscreen LANG=C.UTF-8 SYT_RELEASE_FIXTURE="$dest" \
  ./test_core_releases --gtest_also_run_disabled_tests --gtest_filter='ReleaseShopWriter*'); then
  rm -rf "$dest"
  exit 1
fi
du -k "$dest"/*
echo "Made $name: say in tests/fixtures/releases/README.md what it is."
