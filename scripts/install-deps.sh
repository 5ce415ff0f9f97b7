#!/usr/bin/env bash
# The one list of Debian packages the project needs to build, run, test and benchmark.
# Idempotent: installs only what is missing.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build pkg-config git
  # Qt 5.15
  qtbase5-dev qtbase5-dev-tools qtdeclarative5-dev qtdeclarative5-dev-tools
  qtquickcontrols2-5-dev qtpositioning5-dev libqt5svg5-dev libqt5opengl5-dev
  # S-57 object class list, an outside check of the landmark codes
  gdal-data
  libqt5sql5-sqlite qttools5-dev-tools
  qml-module-qtquick2 qml-module-qtquick-window2 qml-module-qtquick-layouts
  qml-module-qtquick-controls qml-module-qtquick-controls2 qml-module-qtquick-dialogs
  qml-module-qtgraphicaleffects qml-module-qtpositioning qml-module-qtqml-models2
  qml-module-qtquick-templates2 qml-module-qt-labs-settings
  # other dependencies
  libarchive-dev libgeographiclib-dev libpolyclipping-dev nlohmann-json3-dev
  libboost-system-dev libx11-dev libxkbfile-dev libkf5networkmanagerqt-dev libssl-dev
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth libgl1-mesa-dri libglx-mesa0 mesa-utils fonts-dejavu-core
  libclang-rt-14-dev ccache lld clang gpsd-clients socat python3-dbusmock file geographiclib-tools libxml2-utils
  sqlite3 poppler-utils libarchive-tools openssl python3 gdal-bin zlib1g-dev
  # the private system bus of the network and remote-assistance tests and demonstration
  dbus-daemon python3-dbus
  # the X keyboard layouts of the on-screen keyboard tests, and real key and button presses
  x11-xkb-utils xdotool
  # load for the suite run on a busy machine (`stress-ng --cpu <n>` beside `make test`)
  stress-ng
  # the logbook stand-in's find_package(SQLite3)
  libsqlite3-dev
  # the routes database: PostgreSQL through Qt SQL, and outside checks of the RTZ and RTZP it writes
  postgresql libqt5sql5-psql unzip
  # help pages
  qtwebengine5-dev qml-module-qtwebengine
  # route print preview (Qt WebView over the web engine), and the print tests' PDF readers and
  # private print scheduler
  libqt5webview5-dev qml-module-qtwebview cups-daemon cups-client
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
