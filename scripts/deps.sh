#!/bin/sh
# Installs the Debian 12 packages the build, the program and the tests need.
# Runs as root (or through sudo); does nothing when everything is present.
set -e
PKGS="build-essential cmake ninja-build ccache pkg-config
qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql postgresql postgresql-contrib libpq-dev qt6-translations-l10n qt6-multimedia-dev qt6-serialport-dev
gstreamer1.0-plugins-base gstreamer1.0-plugins-good
libsqlite3-dev libjpeg-dev libfreexl-dev libzip-dev libxlsxwriter-dev libsodium-dev
libgtest-dev googletest libbenchmark-dev
espeak-ng sox fonts-wqy-microhei poppler-utils unzip xvfb xauth"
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
