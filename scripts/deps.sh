#!/bin/sh
# Installs the Debian 12 packages that are missing: `deps.sh program` what building and
# running the program needs (a workstation: no test kit, no benchmark library, no database
# server; postgresql-client's pg_dump and pg_restore back up and restore a server's shop);
# `deps.sh tests` (the default) that and what the tests and benchmarks need besides.
# Runs as root (or through sudo); does nothing when everything is present.
set -e
PROGRAM="build-essential cmake ninja-build pkg-config
qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql libpq-dev postgresql-client qt6-translations-l10n
qt6-multimedia-dev qt6-serialport-dev gstreamer1.0-plugins-base gstreamer1.0-plugins-good
libsqlite3-dev libjpeg-dev libfreexl-dev libzip-dev libxlsxwriter-dev libsodium-dev
espeak-ng sox fonts-wqy-microhei"
TESTS="ccache postgresql postgresql-contrib libgtest-dev googletest libbenchmark-dev poppler-utils unzip xvfb xauth iproute2"
case "${1:-tests}" in
program) PKGS=$PROGRAM ;;
tests) PKGS="$PROGRAM $TESTS" ;;
*)
  echo "usage: scripts/deps.sh [program|tests]" >&2
  exit 2
  ;;
esac
missing=""
for p in $PKGS; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends $missing
