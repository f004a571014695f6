#!/usr/bin/env bash
# Installs with apt what velstora needs; does nothing when all is there already.
#   setup.sh run      what building and running the program need
#   setup.sh windows  what the Windows build, its tests under Wine and its packages need, and
#                     Debian's source lists (deb-src), from which scripts/windows-qt.sh fetches Qt
#   setup.sh test     all of the above, and what the tests, the sanitizers, fuzzing and the
#                     package need
set -euo pipefail

run_packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-translations-l10n libgl-dev fonts-ipafont-gothic
)
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xdotool x11-utils imagemagick libxcb1-dev dbus-daemon
  strace util-linux e2fsprogs valgrind
  clang-14 libclang-rt-14-dev
  dpkg-dev lintian python3 appstream desktop-file-utils
  clang-format shellcheck
  openbox python3-pyatspi at-spi2-core dbus
)
# The cross compiler with posix threads (Qt needs them), the host's moc, rcc and uic for the
# Qt build, Wine to run the programs, NSIS and zip for the packages.
windows_packages=(
  g++-mingw-w64-x86-64-posix qt6-base-dev qt6-base-dev-tools dpkg-dev cmake ninja-build perl
  wine64 libgtest-dev xvfb xdotool x11-utils imagemagick dbus-daemon fonts-ipafont-gothic nsis unzip
  python3
)

windows=false
case ${1:-test} in
  run) packages=("${run_packages[@]}") ;;
  windows) packages=("${windows_packages[@]}"); windows=true ;;
  test) packages=("${run_packages[@]}" "${test_packages[@]}" "${windows_packages[@]}"); windows=true ;;
  *) echo "usage: setup.sh [run|windows|test]" >&2; exit 2 ;;
esac

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)

# apt holds its lock while another install runs; wait for it rather than fail.
apt() {
  local i
  for i in 1 2 3; do
    if DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 "$@"; then
      return 0
    fi
    [ "$i" -lt 3 ] || return 1
    echo "setup.sh: apt-get $1 failed, trying again" >&2
    sleep 10
  done
}

updated=false
# The machine's own archive for bookworm main: the first URI of a deb822 stanza or a one-line
# entry whose suite is bookworm (never a host of our own choosing).
own_mirror() {
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk '
      /^[[:space:]]*$/ { if (deb && suite && main && uri != "") { print uri; done = 1; exit } deb = suite = main = 0; uri = "" }
      /^Types:/ && / deb( |$)/ { deb = 1 }
      /^Suites:/ && / bookworm( |$)/ { suite = 1 }
      /^Components:/ && / main( |$)/ { main = 1 }
      /^URIs:/ { uri = $2 }
      END { if (!done && deb && suite && main && uri != "") print uri }
    ' "$f"
  done
  if [ -f /etc/apt/sources.list ]; then
    awk '$1 == "deb" && $0 ~ / bookworm .*main/ { for (i = 2; i <= NF; i++) if ($i ~ /:\/\//) { print $i; break } }' \
      /etc/apt/sources.list
  fi
}
# Debian's sources of bookworm main, for `apt-get source qt6-base`: the machine's own mirror
# and keyring, source packages only.
src_list=/etc/apt/sources.list.d/velstora-src.sources
if $windows && ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ &&
  ! grep -qs '^deb-src ' /etc/apt/sources.list; then
  mirror=$(own_mirror | head -n 1)
  if [ -z "$mirror" ]; then
    echo "setup.sh: no apt source for bookworm main on this machine; add one, or a deb-src line" >&2
    exit 1
  fi
  echo "Adding Debian's source lists from $mirror: $src_list"
  printf '%s\n' 'Types: deb-src' "URIs: $mirror" 'Suites: bookworm' \
    'Components: main' 'Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg' |
    "${sudo[@]}" tee "$src_list" >/dev/null
fi
# The source lists are read once apt has fetched them.
if $windows && ! apt-cache showsrc qt6-base 2>/dev/null | grep -q '^Version:'; then
  apt update
  updated=true
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
# The package lists first: a fresh machine has none, or old ones.
$updated || apt update
apt install -y "${missing[@]}"
