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
  libhidapi-dev libcups2-dev libsqlite3-dev libcpp-httplib-dev libfontconfig-dev fonts-nanum fonts-dejavu-core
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

# A fresh machine runs its automatic updates at boot, which hold apt's locks
# for minutes: the set-up waits for them rather than stopping with "Could not
# get lock".
APT_LOCK_WAIT=600
APT_LOCKS=(/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock /var/cache/apt/archives/lock)

# The program holding one of apt's locks, as "name (process N)"; nothing when
# none is held. apt's locks are fcntl locks, which /proc/locks lists by device
# and inode; it is readable without root and needs no tool a fresh machine
# may lack.
apt_lock_holder() {
  local file id fields name
  for file in "${APT_LOCKS[@]}"; do
    id=$(stat -c '%Hd %Ld %i' "$file" 2>/dev/null) || continue
    read -r -a fields <<<"$id"
    id=$(printf '%02x:%02x:%s' "${fields[0]}" "${fields[1]}" "${fields[2]}")
    while read -r -a fields; do
      # A process waiting for a lock is listed with "->" before the lock's kind.
      if [ "${fields[1]:-}" = "->" ] || [ "${fields[5]:-}" != "$id" ]; then
        continue
      fi
      name=$(cat "/proc/${fields[4]}/comm" 2>/dev/null) || name="another program"
      echo "$name (process ${fields[4]})"
      return 0
    done </proc/locks
  done
}

# apt-get with its arguments, once no other program holds apt's locks. apt
# waits by itself only for dpkg's lock, not for those of the package lists and
# the downloaded packages, which the automatic updates take as well; another
# program may also take one between the look and apt's start.
apt_get() {
  local deadline=$((SECONDS + APT_LOCK_WAIT)) holder said=""
  while true; do
    holder=$(apt_lock_holder)
    if [ -n "$holder" ] && [ "$SECONDS" -lt "$deadline" ]; then
      if [ "$holder" != "$said" ]; then
        echo "kanoro.sh: $holder is installing or updating packages, as a fresh machine does after it" \
             "starts; waiting for it to finish before apt-get $1 (up to $((APT_LOCK_WAIT / 60)) minutes)..."
        said=$holder
      fi
      sleep 2
      continue
    fi
    local left=$((deadline > SECONDS ? deadline - SECONDS : 0)) status=0
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get -o DPkg::Lock::Timeout="$left" "$@" || status=$?
    [ "$status" -eq 0 ] && return 0
    if [ -n "$(apt_lock_holder)" ]; then
      [ "$SECONDS" -lt "$deadline" ] && continue
      echo "kanoro.sh: $(apt_lock_holder) still holds apt's lock after $((APT_LOCK_WAIT / 60)) minutes;" \
           "run the script again once it has finished." >&2
    fi
    return "$status"
  done
}

install_packages() {
  apt_get update
  apt_get install -y --no-install-recommends "${PACKAGES[@]}"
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
    # The import readers start from the golden export files, the diaries, and
    # the memos whose quotes do not close on their line.
    for target in fuzz_import_csv fuzz_import_xls fuzz_import_diary; do
      mkdir -p "build-fuzz/corpus/$target"
      cp tests/exchange/data/golden_* tests/exchange/data/diary_* tests/exchange/data/memo_* \
         "build-fuzz/corpus/$target/"
      "build-fuzz/bin/$target" -max_total_time=30 -timeout=10 -rss_limit_mb=2048 "build-fuzz/corpus/$target"
    done
    ;;
esac
