#!/usr/bin/env bash
# Builds velstora for 64-bit Windows and its two packages, in build-windows/:
#   velstora.exe, velstora-cli.exe     the windows preset, against Qt from scripts/windows-qt.sh
#                                      (built once, then taken from its cache)
#   velstora-<version>-win64.zip       both programs, the help file, README and the licences,
#                                      in one folder that runs wherever it is unpacked
#   velstora-<version>-win64-setup.exe the installer (per user, no administrator rights)
# With --check, runs the tests of label windows (the programs and the core tests under Wine)
# and then the packages' own test: the zip unpacked and run, the installer and its uninstaller
# run silently under Wine.
# Needs scripts/setup.sh windows.
set -euo pipefail
# shellcheck source=scripts/lib.sh
source "$(dirname "$0")/lib.sh"
check=false
case ${1:-} in
  '') ;;
  --check) check=true ;;
  *) echo "usage: windows.sh [--check]" >&2; exit 2 ;;
esac
for tool in makensis zip x86_64-w64-mingw32-strip; do
  command -v "$tool" >/dev/null || { echo "windows.sh: $tool not found: run scripts/setup.sh windows" >&2; exit 1; }
done

start=$SECONDS
qt=$(bash scripts/windows-qt.sh)
export VELSTORA_QT_WINDOWS=$qt
qt_done=$SECONDS
cmake --preset windows >/dev/null
cmake --build --preset windows
built=$SECONDS

out=build-windows
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$out/CMakeCache.txt")
name=velstora-$version-win64
packages=$out/packages
stage=$packages/$name
rm -rf "$packages"
mkdir -p "$stage/translations" "$stage/licenses"

# What the player gets: the programs without their symbols, the texts with Windows line ends.
for exe in velstora.exe velstora-cli.exe; do
  x86_64-w64-mingw32-strip -o "$stage/$exe" "$out/$exe"
done
cp "$out/velstora.hlp" "$stage/"
cp "$out/translations/qtbase_ja.qm" "$stage/translations/"
crlf() { sed 's/\r$//; s/$/\r/' "$1" >"$2"; }
crlf README.md "$stage/README.txt"
crlf packaging/copyright "$stage/LICENSE.txt"
# Linked in: Qt (LGPL-3.0) and the libraries it bundles, the MinGW-w64 runtime.
for f in "$qt"/licenses/*; do crlf "$f" "$stage/licenses/$(basename "$f")"; done
crlf /usr/share/doc/mingw-w64-common/copyright "$stage/licenses/mingw-w64.txt"
qt_source=$(sed -n 's/^qt6-base //p' "$qt/velstora-recipe.txt" 2>/dev/null || true)
crlf <(printf '%s\n' \
  "velstora.exe contains Qt $qt_source (Debian's source package qt6-base), under the GNU Lesser" \
  "General Public License 3.0 (LGPL-3.0-only.txt), with the libraries that Qt bundles (pcre2," \
  "zlib, libpng); both programs contain the MinGW-w64 runtime (mingw-w64.txt).") \
  "$stage/licenses/README.txt"

# The same time on every file, so that two builds of one commit give the same zip.
stamp=$(git log -1 --format=%ct 2>/dev/null || date +%s)
find "$stage" -exec touch -h -d "@$stamp" {} +
zip_file=$out/$name.zip
rm -f "$zip_file"
(cd "$packages" && find "$name" -print | LC_ALL=C sort | zip -q -X -9 -@ "../$name.zip")

# The installer's file list from the staged folder: what it installs, the uninstaller removes.
files=$packages/files.nsh
# shellcheck disable=SC2016  # $INSTDIR is NSIS's
{
  echo '!macro FILES_INSTALL'
  (cd "$stage" && find . -type d | LC_ALL=C sort) | while read -r d; do
    d=${d#.}
    printf '  SetOutPath "$INSTDIR%s"\n' "${d//\//\\}"
    (cd "$stage/$d" && find . -maxdepth 1 -type f | LC_ALL=C sort) | while read -r f; do
      printf '  File "%s"\n' "$PWD/$stage$d/${f#./}"
    done
  done
  echo '!macroend'
  echo '!macro FILES_UNINSTALL'
  (cd "$stage" && find . -type f | LC_ALL=C sort) | while read -r f; do
    f=${f#./}
    printf '  Delete "$INSTDIR\\%s"\n' "${f//\//\\}"
  done
  (cd "$stage" && find . -mindepth 1 -type d | LC_ALL=C sort -r) | while read -r d; do
    d=${d#./}
    printf '  RMDir "$INSTDIR\\%s"\n' "${d//\//\\}"
  done
  echo '!macroend'
} >"$files"
setup=$out/$name-setup.exe
size_kb=$(du -sk "$stage" | cut -f1)
makensis -V2 -INPUTCHARSET UTF8 "-DVERSION=$version" "-DFILES=$PWD/$files" \
  "-DICON=$PWD/$out/packaging/velstora.ico" "-DSIZE_KB=$size_kb" "-DOUTFILE=$PWD/$setup" \
  packaging/windows/velstora.nsi >"$packages/makensis.log" ||
  { cat "$packages/makensis.log" >&2; echo "windows.sh: makensis failed" >&2; exit 1; }
packed=$SECONDS
times="Qt $((qt_done - start)) s, programs $((built - qt_done)) s, packages $((packed - built)) s"
echo "$zip_file"
echo "$setup"
if ! $check; then
  velstora_log "windows.sh: $times"
  exit 0
fi

velstora_log "The Windows tests under Wine (label windows)"
ctest --preset windows -j "$VELSTORA_JOBS"
tested=$SECONDS
velstora_log "The Windows packages under Wine"
E2E_ARTIFACTS=$PWD/$packages bash tests/windows/packages_wine.sh "$zip_file" "$setup" "$version"
velstora_log "windows.sh: $times, tests $((tested - packed)) s, packages' test $((SECONDS - tested)) s"
