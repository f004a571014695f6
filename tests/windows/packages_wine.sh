#!/usr/bin/env bash
# The Windows packages under Wine. The zip, unpacked into a folder with a Japanese name, holds
# what it should (Qt's DLLs and plugins, the player's texts) and its programs run from there (Qt
# and the help file found beside the program). The installer, run silently, installs the same
# files per user with a Start-menu entry, the desktop shortcut asked for, velstora in .DAT's
# "Open with" list and an uninstaller in the user's list of programs; neither runs while the
# program does, and the uninstaller checks again when it removes, after its confirm page. The
# silent uninstall as the list of programs gives it removes exactly what was installed before it
# ends, with exit code 0, and leaves the player's settings and a save in the folder alone.
set -euo pipefail
zip=${1:?usage: packages_wine.sh velstora-VERSION-win64.zip velstora-VERSION-win64-setup.exe VERSION}
setup=${2:?usage: packages_wine.sh ZIP SETUP VERSION}
version=${3:?usage: packages_wine.sh ZIP SETUP VERSION}
# shellcheck source=tests/windows/lib.sh
source "$(dirname "$0")/lib.sh"
command -v unzip >/dev/null || e2e_skip "unzip is not installed"
wine_init
e2e_start_xvfb
wine_prefix

settings_key='HKCU\Software\ZEB\VELSTORA\UNIT1'
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\velstora'
top="velstora-$version-win64"
expected_files="LICENSE.txt
Qt6Core.dll
Qt6Gui.dll
Qt6Widgets.dll
README.txt
licenses
platforms/qwindows.dll
styles/qwindowsvistastyle.dll
translations/qtbase_ja.qm
velstora-cli.exe
velstora.exe
velstora.hlp"
open_with_key='HKCU\Software\Classes\Applications\velstora.exe'
dat_key='HKCU\Software\Classes\.DAT'

# The files of a folder, one a line, sorted; the licences folder as one entry.
listing() {
  (cd "$1" && find . -type f | sed 's|^\./||; s|^licenses/.*|licenses|' | sort -u)
}
cli_version() { # folder
  local out
  out=$(wine "$1/velstora-cli.exe" --version 2>&1 | tr -d '\r') || e2e_fail "velstora-cli.exe --version in $1: $out"
  e2e_assert_eq "$out" "velstora-cli $version" "velstora-cli.exe --version in $1"
}

# The zip: one folder of the version's name, the programs, the help file, README and licences.
unpacked="$E2E_TMP/ダウンロード"
mkdir -p "$unpacked"
unzip -q "$zip" -d "$unpacked" || e2e_fail "unzip $zip"
e2e_assert_eq "$(ls "$unpacked")" "$top" "the zip's top folder"
e2e_assert_eq "$(listing "$unpacked/$top")" "$expected_files" "files of the zip"
for f in LGPL-3.0-only.txt GPL-3.0-only.txt mingw-w64.txt; do
  [ -s "$unpacked/$top/licenses/$f" ] || e2e_fail "the zip has no licences/$f"
done
# The player's texts: Japanese, with Windows line ends; the licences name Qt and its source.
grep -q 'ゲームを終了して下さい' "$unpacked/$top/README.txt" || e2e_fail "README.txt is not the player's"
for text in LGPL-3.0-only.txt "$top-qt-source.tar"; do
  grep -q "$text" "$unpacked/$top/LICENSE.txt" || e2e_fail "LICENSE.txt does not name $text"
done
! grep -q -v $'\r$' "$unpacked/$top/README.txt" || e2e_fail "README.txt has lines without a Windows line end"
cli_version "$unpacked/$top"

# Started from there, the program shows its window, with Qt's plugins from beside it (without
# the style plugin, Qt would fall back on its older style), and finds its help file beside it.
log="$E2E_TMP/app-${#E2E_PIDS[@]}.log"
WINEDEBUG=+loaddll e2e_start wine "$unpacked/$top/velstora.exe"
app=$E2E_APP_PID
wine_wait_window "$app" '^エディット画面$'
main=$E2E_WID
e2e_wait_painted "$main"
for plugin in 'platforms\\qwindows.dll' 'styles\\qwindowsvistastyle.dll'; do
  grep -q -F "velstora-$version-win64\\\\$plugin\"" "$log" || e2e_fail "velstora.exe did not load $plugin beside it"
done
e2e_click "$main" 335 238 # Help...
wine_wait_window "$app" '^velstora ヘルプ$'
e2e_wait_painted "$E2E_WID"
e2e_screenshot "$E2E_TMP/help.png" "$E2E_WID"
cp "$E2E_TMP/help.png" "${E2E_ARTIFACTS:-$E2E_TMP}/packages_wine-help.png" 2>/dev/null || true
e2e_click "$main" 335 182 # 作業終了
wine_wait_window "$app" '^終了$'
e2e_answer "$E2E_WID"
e2e_wait_exit "$app"
wineserver -w

# The installer, silently, for this user.
wine reg add "$settings_key" /v Top /t REG_DWORD /d 5 /f >/dev/null 2>&1 || e2e_fail "reg add"
wine "$setup" /S /DESKTOP || e2e_fail "the installer ended with $?"
wineserver -w
localappdata=$(wine cmd /c echo '%LOCALAPPDATA%' 2>/dev/null | tr -d '\r')
appdata=$(wine cmd /c echo '%APPDATA%' 2>/dev/null | tr -d '\r')
installed=$(winepath -u "$localappdata\\Programs\\velstora" 2>/dev/null)
link=$(winepath -u "$appdata\\Microsoft\\Windows\\Start Menu\\Programs\\velstora.lnk" 2>/dev/null)
[ -d "$installed" ] || e2e_fail "nothing installed in $localappdata\\Programs\\velstora"
e2e_assert_eq "$(listing "$installed")" "$(printf '%s\nuninstall.exe' "$expected_files" | sort)" \
  "files installed"
diff -r -x uninstall.exe "$unpacked/$top" "$installed" >/dev/null ||
  e2e_fail "the installed files differ from the zip's"
[ -f "$link" ] || e2e_fail "no Start-menu entry $link"
desktop=$(winepath -u "$(wine cmd /c echo '%USERPROFILE%' 2>/dev/null | tr -d '\r')\\Desktop\\velstora.lnk" 2>/dev/null)
[ -f "$desktop" ] || e2e_fail "no desktop shortcut $desktop, though /DESKTOP asked for one"
# Offered for .DAT files, without taking them: .DAT's own default stays unset.
e2e_assert_eq "$(wine reg query "$open_with_key\\shell\\open\\command" /ve 2>/dev/null | tr -d '\r' |
  sed -n 's/.*REG_SZ *//p')" "\"$localappdata\\Programs\\velstora\\velstora.exe\" \"%1\"" "the Open-with command"
wine reg query "$dat_key\\OpenWithList\\velstora.exe" >/dev/null 2>&1 || e2e_fail "velstora is not in .DAT's Open-with list"
case $(wine reg query "$dat_key" /ve 2>/dev/null | tr -d '\r' | sed -n 's/.*REG_SZ *//p') in
  '' | '(value not set)') ;;
  *) e2e_fail "the installer took the .DAT association" ;;
esac
e2e_assert_eq "$(wine_reg "$uninstall_key" DisplayVersion)" "$version" "listed version"
e2e_assert_eq "$(wine_reg "$uninstall_key" InstallLocation)" "$localappdata\\Programs\\velstora" \
  "listed folder"
cli_version "$installed"

# While the installed program runs, neither the installer nor the uninstaller touches its files.
# The uninstaller runs in place (_?=), so that wine waits for it.
e2e_start wine "$installed/velstora.exe"
app=$E2E_APP_PID
wine_wait_window "$app" '^エディット画面$'
main=$E2E_WID
rc=0
wine "$setup" /S || rc=$?
e2e_assert_eq "$rc" 2 "exit code of the installer while velstora runs"
rc=0
wine "$installed/uninstall.exe" /S "_?=$localappdata\Programs\velstora" || rc=$?
e2e_assert_eq "$rc" 2 "exit code of the uninstaller while velstora runs"
e2e_assert_eq "$(listing "$installed")" "$(printf '%s\nuninstall.exe' "$expected_files" | sort)" \
  "files installed, after both were refused"
e2e_assert_eq "$(wine_reg "$uninstall_key" DisplayVersion)" "$version" "listed version, after both were refused"
e2e_wait_painted "$main"
e2e_click "$main" 335 182 # 作業終了
wine_wait_window "$app" '^終了$'
e2e_answer "$E2E_WID"
e2e_wait_exit "$app"

# velstora started while the uninstaller's confirm page is open: the uninstaller asks again when
# it removes, and given up on, leaves the install whole.
e2e_start wine "$installed/uninstall.exe" "_?=$localappdata\Programs\velstora"
uninstaller=$E2E_APP_PID
wine_wait_window "$uninstaller" 'アンインストール'
confirm=$E2E_WID
e2e_wait_painted "$confirm"
e2e_start wine "$installed/velstora.exe"
app=$E2E_APP_PID
wine_wait_window "$app" '^エディット画面$'
main=$E2E_WID
xdotool windowraise "$confirm"
e2e_wait_painted "$confirm"
e2e_click "$confirm" 421 364 # アンインストール
e2e_wait_new_window "$confirm" "$main"
e2e_answer "$E2E_WID" Escape # キャンセル
# The given-up page is closed by its last button, enabled once the page is done.
uninstaller__closed() {
  e2e__gone "$uninstaller" || { e2e_click "$confirm" 521 364 2>/dev/null || true; false; }
}
e2e_poll uninstaller__closed || e2e_fail "the uninstaller does not close"
e2e_wait_exit "$uninstaller"
e2e_assert_eq "$E2E_EXIT_CODE" 2 "exit code of the uninstaller given up on"
e2e_assert_eq "$(listing "$installed")" "$(printf '%s\nuninstall.exe' "$expected_files" | sort)" \
  "files installed, after velstora started behind the confirm page"
e2e_assert_eq "$(wine_reg "$uninstall_key" DisplayVersion)" "$version" \
  "listed version, after velstora started behind the confirm page"
e2e_wait_painted "$main"
e2e_click "$main" 335 182 # 作業終了
wine_wait_window "$app" '^終了$'
e2e_answer "$E2E_WID"
e2e_wait_exit "$app"
wineserver -w

# The silent uninstall as listed: done when it ends, the player's save and settings left alone.
printf 'save' >"$installed/KOUKAI2.DAT"
quiet=$(wine reg query "$uninstall_key" /v QuietUninstallString 2>/dev/null | tr -d '\r' |
  sed -n 's/.*QuietUninstallString *REG_SZ *//p')
e2e_assert_eq "$quiet" "\"$localappdata\\Programs\\velstora\\uninstall.exe\" /S _?=$localappdata\\Programs\\velstora" \
  "the silent uninstall command"
wine "$installed/uninstall.exe" /S "_?=$localappdata\Programs\velstora" || e2e_fail "the uninstaller ended with $?"
e2e_assert_eq "$(listing "$installed" | grep -v -x uninstall.exe)" "KOUKAI2.DAT" \
  "files left when the uninstaller ended"
# Its own file goes once it has ended, removed by its copy in the temporary folder.
e2e_poll test ! -e "$installed/uninstall.exe" || e2e_fail "uninstall.exe is still there"
e2e_assert_eq "$(listing "$installed")" "KOUKAI2.DAT" "files left after the uninstall"
wineserver -w
[ ! -e "$link" ] || e2e_fail "the Start-menu entry is still there"
[ ! -e "$desktop" ] || e2e_fail "the desktop shortcut is still there"
[ -z "$(wine_reg "$uninstall_key" DisplayName)" ] || e2e_fail "still listed under $uninstall_key"
! wine reg query "$open_with_key" >/dev/null 2>&1 || e2e_fail "still offered under $open_with_key"
! wine reg query "$dat_key" >/dev/null 2>&1 || e2e_fail "$dat_key left behind"
e2e_assert_eq "$(wine_reg "$settings_key" Top)" 5 "the player's settings"
e2e_log "passed"
