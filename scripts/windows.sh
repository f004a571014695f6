#!/usr/bin/env bash
# Builds velstora for 64-bit Windows and its two packages, in build-windows/:
#   velstora.exe, velstora-cli.exe     the windows preset, against Qt's DLLs from
#                                      scripts/windows-qt.sh (built once, then taken from its cache)
#   velstora-<version>-win64.zip       both programs, Qt, the help file, the player's README and
#                                      the licences, in one folder that runs wherever it is unpacked
#   velstora-<version>-win64-setup.exe the installer (per user, no administrator rights)
#   velstora-<version>-win64-qt-source.tar
#                                      the source of that Qt: Debian's source package and our recipe
# The packages are CPack's, made from the install rules (cmake/VelstoraWindows.cmake).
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
for tool in makensis cpack x86_64-w64-mingw32-strip; do
  command -v "$tool" >/dev/null || { echo "windows.sh: $tool not found: run scripts/setup.sh windows" >&2; exit 1; }
done

# The time that the linker and strip write into the programs and DLLs: the commit's, so that two
# builds of one commit, and the zip and the installer, carry the same files.
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null || date +%s)
export SOURCE_DATE_EPOCH

start=$SECONDS
qt=$(bash scripts/windows-qt.sh)
export VELSTORA_QT_WINDOWS=$qt
qt_done=$SECONDS
# A tree configured against another Qt keeps that Qt's package folders in its cache: start it anew.
if [ -f build-windows/CMakeCache.txt ] &&
  ! grep -qx "Qt6_DIR:PATH=$qt/lib/cmake/Qt6" build-windows/CMakeCache.txt; then
  rm -rf build-windows/CMakeCache.txt build-windows/CMakeFiles
fi
cmake --preset windows >/dev/null
cmake --build --preset windows
built=$SECONDS

out=build-windows
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$out/CMakeCache.txt")
name=velstora-$version-win64
# The packages from the installed tree, as the install rules say (cmake/VelstoraWindows.cmake);
# beside them the source of the Qt in them, as the Qt build archived it.
rm -rf "$out/_CPack_Packages" "$out/$name".zip "$out/$name"-setup.exe "$out/$name"-qt-source.tar
for generator in ZIP NSIS; do
  cpack --config "$out/CPackConfig.cmake" -G "$generator" -B "$out" >"$out/cpack-$generator.log" 2>&1 ||
    { cat "$out/cpack-$generator.log" >&2; echo "windows.sh: cpack -G $generator failed" >&2; exit 1; }
done
zip_file=$out/$name.zip
setup=$out/$name-setup.exe
qt_source=("$qt"/source/qt6-base-*-source.tar)
[ -f "${qt_source[0]}" ] || { echo "windows.sh: no Qt source archive in $qt/source" >&2; exit 1; }
cp "${qt_source[0]}" "$out/$name-qt-source.tar"
packed=$SECONDS
times="Qt $((qt_done - start)) s, programs $((built - qt_done)) s, packages $((packed - built)) s"
echo "$zip_file"
echo "$setup"
echo "$out/$name-qt-source.tar"
if ! $check; then
  velstora_log "windows.sh: $times"
  exit 0
fi

velstora_log "The Windows tests under Wine (label windows)"
ctest --preset windows -j "$VELSTORA_JOBS"
tested=$SECONDS
velstora_log "The Windows packages under Wine"
E2E_ARTIFACTS=$PWD/$out bash tests/windows/packages_wine.sh "$zip_file" "$setup" "$version"
velstora_log "windows.sh: $times, tests $((tested - packed)) s, packages' test $((SECONDS - tested)) s"
