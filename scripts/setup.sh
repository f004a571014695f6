#!/usr/bin/env bash
# Installs with apt what velstora needs; does nothing when all is there already.
#   setup.sh run      what building and running the program need
#   setup.sh windows  what the Windows build and its tests under Wine need
#   setup.sh test     all of the above, and what the tests, the sanitizers, fuzzing and the
#                     package need
set -euo pipefail

run_packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-translations-l10n libgl-dev fonts-ipafont-gothic
)
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xdotool x11-utils imagemagick libxcb1-dev
  strace util-linux e2fsprogs valgrind
  clang-14 libclang-rt-14-dev
  dpkg-dev lintian python3 appstream desktop-file-utils
)
# The cross compiler with posix threads, and Wine to run what it builds.
windows_packages=(
  g++-mingw-w64-x86-64-posix wine64 libgtest-dev cmake ninja-build python3
)

case ${1:-test} in
  run) packages=("${run_packages[@]}") ;;
  windows) packages=("${windows_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${test_packages[@]}" "${windows_packages[@]}") ;;
  *) echo "usage: setup.sh [run|windows|test]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
# The package lists first: a fresh machine has none, or old ones.
"${sudo[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y "${missing[@]}"
