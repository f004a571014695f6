#!/usr/bin/env bash
# The Debian package as a user gets it: its control fields, its files, and the program unpacked
# from it into a scratch folder, whose Help opens the packaged help file. Then the same build tree
# installed with DESTDIR: the same files, with the same modes.
#
#   package_e2e.sh path/to/velstora_<version>_<arch>.deb path/to/build-tree
set -euo pipefail
deb=${1:?usage: package_e2e.sh package.deb build-tree}
tree=${2:?usage: package_e2e.sh package.deb build-tree}
deb=$(realpath "$deb")
tree=$(realpath "$tree")
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init
for tool in dpkg-deb strace appstreamcli desktop-file-validate; do
  command -v "$tool" >/dev/null 2>&1 || e2e_skip "$tool is not installed"
done

field() { dpkg-deb -f "$deb" "$1"; }
e2e_assert_eq "$(field Package)" velstora "Package"
e2e_assert_eq "$(field Architecture)" "$(dpkg --print-architecture)" "Architecture"
e2e_assert_eq "$(field Section)" utils "Section"
[ -n "$(field Version)" ] || e2e_fail "the package has no version"
case $(field Maintainer) in *'<'*@*'>') ;; *) e2e_fail "Maintainer is not a name and an address" ;; esac
# Computed from the program: the Qt libraries it links, with their versions.
case $(field Depends) in
  *'libqt6widgets6 (>='*) ;;
  *) e2e_fail "Depends lacks the computed Qt dependency: $(field Depends)" ;;
esac
description=$(field Description)
case $description in *KOUKAI2.BAK*) ;; *) e2e_fail "the description says nothing of the backup" ;; esac
case $description in *キャラクター*) ;; *) e2e_fail "the description has no Japanese part" ;; esac

# The files a user needs, where the desktop and the help viewer look for them.
expected=(
  usr/bin/velstora
  usr/share/velstora/velstora.hlp
  usr/share/applications/velstora.desktop
  usr/share/metainfo/org.example.velstora.metainfo.xml
  usr/share/icons/hicolor/32x32/apps/velstora.png
  usr/share/icons/hicolor/128x128/apps/velstora.png
  usr/share/man/man1/velstora.1.gz
  usr/share/doc/velstora/copyright
  usr/share/doc/velstora/changelog.gz
)
[ -d "$source_dir/cli" ] && expected+=(usr/bin/velstora-cli usr/share/man/man1/velstora-cli.1.gz)

packaged=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' | sort)
for f in "${expected[@]}"; do
  grep -qx "$f" <<<"$packaged" || e2e_fail "the package lacks $f"
done
# Programs 0755, everything else 0644, all of it root's.
bad=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ && $2 != "root/root" { print $6 }')
[ -z "$bad" ] || e2e_fail "files not owned by root: $bad"
bad=$(dpkg-deb -c "$deb" | awk '
  $1 ~ /^d/ { if ($1 != "drwxr-xr-x") print $6; next }
  $6 ~ /^\.\/usr\/bin\// { if ($1 != "-rwxr-xr-x") print $6; next }
  $1 != "-rw-r--r--" { print $6 }')
[ -z "$bad" ] || e2e_fail "files with unusual modes: $bad"
while read -r f; do
  dpkg-deb --fsys-tarfile "$deb" | tar -xO "./$f" | gzip -t || e2e_fail "$f is not gzip"
done < <(grep '\.gz$' <<<"$packaged")

# Unpacked into a scratch folder, the program finds the help file packaged beside it.
root="$E2E_TMP/unpacked"
dpkg-deb -x "$deb" "$root"
case $(file -b --mime-type "$root/usr/bin/velstora") in
  application/x-*executable) ;;
  *) e2e_fail "the packaged program is no executable" ;;
esac
# The desktop entry and the software centres' description as the desktop reads them.
desktop-file-validate "$root/usr/share/applications/velstora.desktop" >"$E2E_TMP/desktop.log" 2>&1 ||
  e2e_fail "desktop-file-validate: $(cat "$E2E_TMP/desktop.log")"
[ ! -s "$E2E_TMP/desktop.log" ] || e2e_fail "desktop-file-validate: $(cat "$E2E_TMP/desktop.log")"
appstreamcli validate --no-net --pedantic "$root/usr/share/metainfo/org.example.velstora.metainfo.xml" \
  >"$E2E_TMP/appstream.log" 2>&1 || e2e_fail "appstreamcli validate: $(cat "$E2E_TMP/appstream.log")"
grep -q '<launchable type="desktop-id">velstora.desktop</launchable>' \
  "$root/usr/share/metainfo/org.example.velstora.metainfo.xml" ||
  e2e_fail "the metainfo does not name the packaged desktop entry"

e2e_start_xvfb
cd "$E2E_TMP"
trace="$E2E_TMP/opened.log"
e2e_start strace -f -qq -e trace=openat -o "$trace" "$root/usr/bin/velstora"
app=$E2E_APP_PID
e2e_wait_window '^エディット画面$'
main=$E2E_WID
e2e_wait_painted "$main"
e2e_click "$main" help
# The viewer, or the message box that reports the help file missing.
help__answered() { [ -n "$(e2e_windows '^velstora ヘルプ$')$(e2e_windows '^velstora$')" ]; }
e2e_poll help__answered || e2e_fail "Help showed nothing"
[ -z "$(e2e_windows '^velstora$')" ] || e2e_fail "Help reported the packaged help file missing"
e2e_wait_window '^velstora ヘルプ$'
e2e_wait_painted "$E2E_WID"
grep -q "\"$root/usr/share/velstora/velstora.hlp\"" "$trace" ||
  e2e_fail "Help did not open the packaged help file ($(grep -o '"[^"]*velstora.hlp"' "$trace" | head -n 3 | tr '\n' ' '))"

e2e_click "$main" quit
e2e_wait_window '^終了$'
e2e_focus "$E2E_WID"
e2e_key Return
e2e_wait_exit "$app"
e2e_assert_eq "$E2E_EXIT_CODE" 0 "exit code of the packaged program"

# The build tree installed with DESTDIR holds what the package holds, with the same modes.
dest="$E2E_TMP/destdir"
DESTDIR="$dest" cmake --install "$tree" >"$E2E_TMP/install.log" 2>&1 ||
  e2e_fail "cmake --install failed: $(tail -n 5 "$E2E_TMP/install.log")"
prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$tree/CMakeCache.txt")
prefix=${prefix#/}
installed=$(cd "$dest" && find . -type f -o -type l | sed 's|^\./||' | sort)
# shellcheck disable=SC2001  # the prefix of every line, not of the whole text
e2e_assert_eq "$installed" "$(sed "s|^usr/|$prefix/|" <<<"$packaged")" "installed files"
for f in "${expected[@]}"; do
  f=$prefix/${f#usr/}
  case $f in
    */bin/*) mode=755 ;;
    *) mode=644 ;;
  esac
  e2e_assert_eq "$(stat -c %a "$dest/$f")" "$mode" "mode of installed $f"
done
cmp -s "$dest/$prefix/share/velstora/velstora.hlp" "$tree/velstora.hlp" ||
  e2e_fail "the installed help file differs from the build's velstora.hlp"
# This system's texts only, without the markers that choose them.
if grep -q -e '<!--/\?posix-->' -e '<!--/\?win32-->' -e '%LOCALAPPDATA%' "$tree/velstora.hlp"; then
  e2e_fail "the help file holds another system's texts or the markers of them"
fi
grep -q '.local/share/velstora' "$tree/velstora.hlp" || e2e_fail "the help file does not say where the history is"
e2e_log "package: ok"
