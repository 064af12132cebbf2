#!/bin/sh
# Makes a release's shops for the upgrade test (tests/fixtures/releases/README.md): checks
# the release's commit out in a worktree of its own beside this one, builds the shop writer
# there (tests/core/releases/release_shop_writer.cpp, copied in where the release lacks it),
# runs it, and removes the worktree again. The shops land in
# tests/fixtures/releases/<date>-<commit>/ (shop.sql, shop_pg.sql): the release's name, the
# date of its commit and the commit.
#   scripts/release-fixture.sh [COMMIT]       COMMIT: main's last commit when left out
#   scripts/release-fixture.sh DATE-COMMIT    the release by its name (2026-12-16-031ed81)
# JOBS sets the build's parallel jobs (3).
set -e
cd "$(dirname "$0")/.."
root=$(pwd)
given=${1:-main}
case "$given" in
[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]-*)
  named_date=${given%-*}
  given=${given##*-}
  ;;
esac
if ! commit=$(git rev-parse --short=7 --verify --quiet "$given^{commit}"); then
  echo "usage: scripts/release-fixture.sh [COMMIT | DATE-COMMIT]   ($given is no commit)" >&2
  exit 2
fi
date=$(git log -1 --format=%cs "$commit")
if [ -n "$named_date" ] && [ "$named_date" != "$date" ]; then
  echo "$commit was committed on $date, not on $named_date: its release is $date-$commit" >&2
  exit 2
fi
name=$date-$commit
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
cmake --build "$tree/build" --target test_core_releases -j "${JOBS:-3}"

mkdir -p "$dest"
if ! (cd "$tree/build/tests" && QT_QPA_PLATFORM=offscreen LANG=C.UTF-8 SYT_RELEASE_FIXTURE="$dest" \
  ./test_core_releases --gtest_also_run_disabled_tests --gtest_filter='ReleaseShopWriter*'); then
  rm -rf "$dest"
  exit 1
fi
du -k "$dest"/*
echo "Made $name: say in tests/fixtures/releases/README.md what it brought to the shop's data."
