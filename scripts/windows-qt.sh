#!/usr/bin/env bash
# Builds Qt for 64-bit Windows as DLLs, from Debian's own qt6-base source (the version of the
# Linux build), with the MinGW-w64 cross compiler and the host's moc, rcc and uic; prints the
# folder it is installed in. Only what velstora needs: Core, Gui, Widgets, the windows platform
# plugin and the native style (and the offscreen platform for the tests). The DLLs ship beside
# the programs, where a player may replace them with a Qt of his own build; each carries the
# compiler's runtime in itself, so nothing else needs to be beside them.
#
# The same build keeps what it was built from: Debian's source package as fetched, this script,
# the toolchain file and the recipe, in <prefix>/source/qt6-base-<version>-source.tar, which
# ships beside the Windows packages.
#
# The result is cached outside the tree, in ${VELSTORA_CACHE:-~/.cache/velstora}, under a name
# that holds a hash of the recipe (the options below, the toolchain file's settings, the source's
# version, the compiler's), so a second run reuses it and a changed recipe builds anew. It is
# built and installed in a scratch folder beside the cache and renamed into place only when
# complete.
# Needs scripts/setup.sh windows (the packages, and Debian's source lists).
#
# Usage: scripts/windows-qt.sh [--jobs N]      (default: the number of processors)
set -euo pipefail
# shellcheck source=scripts/lib.sh
source "$(dirname "$0")/lib.sh"

jobs=$VELSTORA_JOBS
case ${1:-} in
  '') ;;
  --jobs) jobs=${2:?--jobs needs a number} ;;
  *) echo "usage: windows-qt.sh [--jobs N]" >&2; exit 2 ;;
esac

die() { echo "windows-qt.sh: $*" >&2; exit 1; }

qt_version=6.4.2
toolchain=$VELSTORA_ROOT/cmake/mingw-w64-x86_64.cmake
# Off, to keep the build short: the modules velstora does not use, the widgets and dialogs it
# does not show (QInputDialog stays: the native style includes it whatever the features say), the
# image formats beside PNG and BMP, HarfBuzz (Japanese and Latin text need no shaping), the
# libraries Windows has no use for; tabletevent (Debian's source drops wintab.h), direct2d and
# directwrite3 (the DirectWrite font database does not link with MinGW). OpenGL stays, loaded
# at run time: the windows platform plugin does not compile without it.
options=(
  -DBUILD_SHARED_LIBS=ON
  "-DCMAKE_SHARED_LINKER_FLAGS=-static"
  "-DCMAKE_MODULE_LINKER_FLAGS=-static"
  -DCMAKE_BUILD_TYPE=Release
  -DFEATURE_optimize_size=ON
  -DQT_BUILD_EXAMPLES=OFF
  -DQT_BUILD_TESTS=OFF
  -DQT_BUILD_BENCHMARKS=OFF
  -DQT_BUILD_MANUAL_TESTS=OFF
  -DINPUT_opengl=dynamic
  -DFEATURE_sql=OFF
  -DFEATURE_network=OFF
  -DFEATURE_testlib=OFF
  -DFEATURE_dbus=OFF
  -DFEATURE_printsupport=OFF
  -DFEATURE_concurrent=OFF
  -DFEATURE_xml=OFF
  -DFEATURE_vulkan=OFF
  -DFEATURE_icu=OFF
  -DFEATURE_glib=OFF
  -DFEATURE_zstd=OFF
  -DFEATURE_freetype=OFF
  -DFEATURE_fontconfig=OFF
  -DFEATURE_gif=OFF
  -DFEATURE_ico=OFF
  -DFEATURE_jpeg=OFF
  -DFEATURE_pdf=OFF
  -DFEATURE_textmarkdownreader=OFF
  -DFEATURE_textmarkdownwriter=OFF
  -DFEATURE_textodfwriter=OFF
  -DFEATURE_sessionmanager=OFF
  -DFEATURE_movie=OFF
  -DFEATURE_undocommand=OFF
  -DFEATURE_harfbuzz=OFF
  -DFEATURE_graphicsview=OFF
  -DFEATURE_mdiarea=OFF
  -DFEATURE_calendarwidget=OFF
  -DFEATURE_datetimeedit=OFF
  -DFEATURE_lcdnumber=OFF
  -DFEATURE_dial=OFF
  -DFEATURE_keysequenceedit=OFF
  -DFEATURE_syntaxhighlighter=OFF
  -DFEATURE_colordialog=OFF
  -DFEATURE_fontdialog=OFF
  -DFEATURE_wizard=OFF
  -DFEATURE_columnview=OFF
  -DFEATURE_splashscreen=OFF
  -DFEATURE_fontcombobox=OFF
  -DFEATURE_errormessage=OFF
  -DFEATURE_datawidgetmapper=OFF
  -DFEATURE_system_zlib=OFF
  -DFEATURE_system_png=OFF
  -DFEATURE_system_pcre2=OFF
  -DFEATURE_tabletevent=OFF
  -DFEATURE_direct2d=OFF
  -DFEATURE_directwrite3=OFF
)

for tool in x86_64-w64-mingw32-g++-posix cmake ninja perl dpkg-source apt-cache; do
  command -v "$tool" >/dev/null || die "$tool not found: run scripts/setup.sh windows"
done
if [ ! -x /usr/lib/qt6/libexec/moc ] || [ ! -d /usr/lib/x86_64-linux-gnu/cmake/Qt6CoreTools ]; then
  die "the host's Qt tools are missing: run scripts/setup.sh windows"
fi
# The source of the Linux build's Qt, as the machine's source lists have it.
source_version=$(apt-cache showsrc qt6-base 2>/dev/null |
  sed -n 's/^Version: //p' | grep "^$qt_version+" | sort -V | tail -n 1 || true)
[ -n "$source_version" ] ||
  die "no source of qt6-base $qt_version in the source lists: run scripts/setup.sh windows"

recipe=$(
  printf '%s\n' "qt6-base $source_version" "$(x86_64-w64-mingw32-g++-posix -dumpfullversion)" \
    "${options[@]}"
  # The toolchain's settings, not its comments.
  grep -v -E '^[[:space:]]*(#|$)' "$toolchain"
)
hash=$(printf '%s' "$recipe" | sha256sum | cut -c1-12)
cache=${VELSTORA_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/velstora}
prefix=$cache/qt-$qt_version-mingw-$hash
mkdir -p "$cache"

# One build at a time per cache: a second run waits, then finds the first one's result.
exec 9>"$cache/.qt-$hash.lock"
flock 9
if [ -f "$prefix/lib/cmake/Qt6/Qt6Config.cmake" ]; then
  echo "$prefix"
  exit 0
fi

# What a run that was killed or lost its power left behind; the lock says no run uses it now.
rm -rf "$cache/.qt-$hash-build".*
work=$(mktemp -d "$cache/.qt-$hash-build.XXXXXX")
trap 'exit 1' INT TERM
# shellcheck disable=SC2016  # expands when the script ends
velstora_on_exit 'rm -rf "$work"'
velstora_log "Qt $qt_version for Windows (qt6-base $source_version) into $prefix"
start=$SECONDS
(
  cd "$work"
  apt-get source --download-only "qt6-base=$source_version" >fetch.log 2>&1 ||
    { cat fetch.log >&2; die "apt-get source qt6-base=$source_version failed"; }
  dpkg-source -x qt6-base_*.dsc src >unpack.log 2>&1 ||
    { cat unpack.log >&2; die "unpacking the source failed"; }
) || exit 1

log=$work/build.log
# The paths in Qt's CMake files are relative; the prefix is the final one all the same, so that
# nothing ever points into the scratch folder.
if ! {
  cmake -S "$work/src" -B "$work/build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    "${options[@]}" &&
    cmake --build "$work/build" --parallel "$jobs" &&
    DESTDIR=$work/stage cmake --install "$work/build"
} >"$log" 2>&1; then
  cp "$log" "$cache/qt-$hash.log"
  tail -n 40 "$log" >&2
  die "the Qt build failed: the end of its log is above, the whole of it in $cache/qt-$hash.log"
fi
[ -f "$work/stage$prefix/lib/cmake/Qt6/Qt6Config.cmake" ] || die "the install left no Qt6Config.cmake"
# What a program linked with this Qt ships beside it: Qt's licences and those of the libraries
# it bundles.
licences=$work/stage$prefix/licenses
mkdir -p "$licences"
cp "$work"/src/LICENSES/*.txt "$licences/"
for lib in pcre2 zlib libpng; do
  for f in "$work/src/src/3rdparty/$lib"/{LICENCE,LICENSE,COPYING}*; do
    if [ -f "$f" ]; then cp "$f" "$licences/$lib-$(basename "$f")"; fi
  done
done
printf '%s\n' "$recipe" >"$work/stage$prefix/velstora-recipe.txt"
# The corresponding source: Debian's files as fetched, and the recipe that built them.
(
  cd "$work"
  # The recipe as it stands in velstora's tree, so that "bash recipe/scripts/windows-qt.sh" runs.
  mkdir -p recipe/scripts recipe/cmake
  cp "$VELSTORA_ROOT/scripts/windows-qt.sh" "$VELSTORA_ROOT/scripts/lib.sh" recipe/scripts/
  cp "$toolchain" recipe/cmake/
  cp "$work/stage$prefix/velstora-recipe.txt" recipe/
  mkdir -p "$work/stage$prefix/source"
  find qt6-base_* recipe -type f -print | LC_ALL=C sort |
    tar -cf "$work/stage$prefix/source/qt6-base-$source_version-source.tar" \
      --owner=0 --group=0 --numeric-owner --mtime=@0 --transform "s|^|qt6-base-$source_version/|" -T -
) || die "archiving the source failed"
# An incomplete folder of that name is no one's: a complete one is never left half-written.
rm -rf "$prefix"
mv -T "$work/stage$prefix" "$prefix"
velstora_log "Qt built in $((SECONDS - start)) s, $(du -sh "$prefix" | cut -f1) installed"
echo "$prefix"
