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
  libhidapi-dev libcups2-dev libsqlite3-dev libcpp-httplib-dev fonts-nanum fonts-dejavu-core
  # Qt's own texts (file dialog, standard buttons) in the chosen language.
  qttranslations5-l10n
  clang libclang-rt-14-dev xvfb xauth imagemagick poppler-utils xdg-utils
  # The print test runs a print system of its own: the scheduler, lpadmin and
  # lpstat, and the filter that passes a PDF job on to its queue's file.
  cups-daemon cups-client cups-filters-core-drivers
)

case "${1:-}" in
  run|test) ;;
  *)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac

# Setting up installs packages, which takes root: said before anything is
# done, rather than left to a "command not found" half-way.
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "kanoro.sh: setting up Kanoro installs Debian packages, which needs root." >&2
    echo "Run it as root, or install sudo and let this account ($(id -un)) use it." >&2
    exit 1
  fi
  SUDO="sudo"
fi

install_packages() {
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${PACKAGES[@]}"
}

JOBS=$(nproc)
# Qt and fontconfig leak on purpose; the sanitizer builds look for memory errors.
export ASAN_OPTIONS=detect_leaks=0

build() { # build DIR [cmake options...] [--target targets...]
  local dir=$1; shift
  local options=() targets=()
  while [ $# -gt 0 ]; do
    if [ "$1" = "--target" ]; then shift; targets=("$@"); break; fi
    options+=("$1"); shift
  done
  cmake -S . -B "$dir" -G Ninja "${options[@]}"
  if [ ${#targets[@]} -gt 0 ]; then
    cmake --build "$dir" -j "$JOBS" --target "${targets[@]}"
  else
    cmake --build "$dir" -j "$JOBS"
  fi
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
    # The meter frame reader, the protocols' reply handling and the import
    # readers under libFuzzer, bounded in time.
    rm -rf build-fuzz
    build build-fuzz -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
          -DKANORO_SANITIZE=address -DKANORO_FUZZ=ON --target fuzz_meter_frames fuzz_meter_protocols \
          fuzz_import_csv fuzz_import_xls fuzz_import_diary
    for target in fuzz_meter_frames fuzz_meter_protocols; do
      mkdir -p "build-fuzz/corpus/$target"
      "build-fuzz/bin/$target" -max_total_time=60 -timeout=10 -rss_limit_mb=2048 "build-fuzz/corpus/$target"
    done
    # The import readers start from the golden export files.
    for target in fuzz_import_csv fuzz_import_xls fuzz_import_diary; do
      mkdir -p "build-fuzz/corpus/$target"
      cp tests/exchange/data/golden_* "build-fuzz/corpus/$target/"
      "build-fuzz/bin/$target" -max_total_time=30 -timeout=10 -rss_limit_mb=2048 "build-fuzz/corpus/$target"
    done
    ;;
esac
