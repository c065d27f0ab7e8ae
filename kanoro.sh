#!/usr/bin/env bash
# Sets up a Debian 12 machine for Kanoro, builds it, and then either starts the
# application or runs the test suite.
#   ./kanoro.sh run    install, build, start the application
#   ./kanoro.sh test   install, build from scratch, run all tests
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qtbase5-dev qtbase5-dev-tools qttools5-dev qttools5-dev-tools
  libqt5serialport5-dev libqt5charts5-dev libqt5webkit5-dev libqt5svg5-dev libqt5sql5-sqlite
  libhidapi-dev libsqlite3-dev libcpp-httplib-dev fonts-nanum fonts-dejavu-core
  clang libclang-rt-14-dev xvfb xauth imagemagick poppler-utils
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

install_packages() {
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${PACKAGES[@]}"
}

JOBS=$(nproc)

build() { # build DIR [cmake options...]
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@"
  cmake --build "$dir" -j "$JOBS"
}

case "${1:-}" in
  run)
    install_packages
    build build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKANORO_BUILD_TESTS=OFF
    exec build/bin/kanoro
    ;;
  test)
    install_packages
    rm -rf build-test build-asan
    build build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo
    (cd build-test && ctest --output-on-failure -j "$JOBS")
    # The tests that guard memory safety run again under AddressSanitizer.
    build build-asan -DCMAKE_BUILD_TYPE=Debug -DKANORO_SANITIZE=address
    (cd build-asan && ctest --output-on-failure -j "$JOBS")
    ;;
  *)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
