#!/usr/bin/env bash
# One copy at a time: a second start is refused with its message and ends with 0 while the
# running copy goes on; once that copy has quit, or died, the next start runs; of 20 starts at
# the same instant exactly one runs. The command line: --help and --version answer on the
# terminal without a display, a window or the lock, and a command line it cannot follow ends with
# 2 (no display: 1) and a message, never Qt's abort; `velstora FILE` reads FILE as the read
# command's dialog would, even in a folder whose name is no UTF-8, and a second start with a file
# hands it to the running copy, which reads it the same way.
set -euo pipefail
binary=${1:?usage: startup_e2e.sh path/to/velstora}
binary=$(realpath "$binary")
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init

# Before any X server: --help and --version need no display.
help=$(env -u DISPLAY "$binary" --help) || e2e_fail "--help without a display ended with $?"
case $help in *'[FILE]'*--version*) ;; *) e2e_fail "--help says nothing of FILE and --version: $help" ;; esac
version=$(env -u DISPLAY "$binary" --version) || e2e_fail "--version without a display ended with $?"
[[ $version =~ ^velstora\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || e2e_fail "--version printed '$version'"
for call in "2 --bogus" "2 A.DAT B.DAT" "1 $E2E_TMP/KOUKAI2.DAT"; do
  read -r expected arguments <<<"$call"
  code=0
  # shellcheck disable=SC2086  # the words are the arguments
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$binary" $arguments 2>"$E2E_TMP/nodisplay.err" || code=$?
  e2e_assert_eq "$code" "$expected" "exit code without a display of velstora $arguments"
  [ -s "$E2E_TMP/nodisplay.err" ] || e2e_fail "velstora $arguments without a display said nothing"
done

e2e_start_xvfb

editor_title='^エディット画面$'
store="$XDG_CONFIG_HOME/velstora"

# Visible windows of one process whose title matches.
windows_of() { xdotool search --all --onlyvisible --pid "$1" --name "$2" 2>/dev/null || true; }
window_of__found() { E2E_WID=$(windows_of "$1" "$2" | head -n 1) && [ -n "$E2E_WID" ]; }
wait_window_of() {
  e2e_poll window_of__found "$1" "$2" || e2e_fail "process $1 shows no window /$2/"
}
running() { kill -0 "$1" 2>/dev/null; }
quit_editor() { # pid editor-window: 作業終了, answered Yes, ends with 0
  e2e_wait_painted "$2"
  e2e_click "$2" quit
  wait_window_of "$1" '^終了$'
  e2e_answer "$E2E_WID"
  e2e_wait_exit "$1"
  e2e_assert_eq "$E2E_EXIT_CODE" 0 "exit code after quitting"
}

e2e_start "$binary"
first=$E2E_APP_PID
wait_window_of "$first" "$editor_title"
editor=$E2E_WID
# The program's emblem as the window's icon, at its full size. The property is read whole before
# it is searched: a search that stops at the first match would cut xprop off in mid-write.
icon__full_size() {
  E2E_ICON=$(xprop -id "$1" _NET_WM_ICON 2>/dev/null) && grep -q 'Icon (128 x 128)' <<<"$E2E_ICON"
}
e2e_poll icon__full_size "$editor" ||
  e2e_fail "the window has no 128 x 128 icon: ${E2E_ICON:0:200}"

# The second copy shows the message box, captioned with the program's name, and nothing else.
e2e_start "$binary"
second=$E2E_APP_PID
wait_window_of "$second" '^velstora$'
box=$E2E_WID
# Drawn and waiting for its answer: whatever else the refused copy shows is shown by now.
e2e_wait_painted "$box"
e2e_assert_eq "$(windows_of "$second" '.' | wc -l)" 1 "windows of the refused copy"
e2e_answer "$box"
e2e_wait_exit "$second"
e2e_assert_eq "$E2E_EXIT_CODE" 0 "exit code of the refused copy"
running "$first" || e2e_fail "the first copy ended with the second"
[ ! -e "$store" ] || e2e_fail "the refused copy wrote the settings store"
e2e_assert_eq "$(windows_of "$first" "$editor_title")" "$editor" "the first copy's window"

# While a copy runs, --version still answers; a command line it cannot follow shows no window.
e2e_assert_eq "$("$binary" --version)" "$version" "--version while a copy runs"
code=0
"$binary" --no-such-option 2>"$E2E_TMP/usage.err" || code=$?
e2e_assert_eq "$code" 2 "exit code of an unknown option"
grep -q 'no-such-option' "$E2E_TMP/usage.err" || e2e_fail "an unknown option is not named: $(cat "$E2E_TMP/usage.err")"
code=0
"$binary" A.DAT B.DAT 2>"$E2E_TMP/usage.err" || code=$?
e2e_assert_eq "$code" 2 "exit code of two files"

# After 作業終了, answered Yes, the next start runs.
quit_editor "$first" "$editor"
e2e_start "$binary"
third=$E2E_APP_PID
wait_window_of "$third" "$editor_title"

# A copy that dies without a chance to clean up blocks nobody.
kill -KILL "$third"
e2e_wait_exit "$third"
e2e_start "$binary"
fourth=$E2E_APP_PID
wait_window_of "$fourth" "$editor_title"
quit_editor "$fourth" "$E2E_WID"

# velstora FILE, started in the save's folder with the name alone, as in a terminal: the file is
# read at start, so a slot shows its record at once and a write goes to that file. The folder is
# named in Shift-JIS ("セーブ"), as a Windows disk gives it.
sjis_name=$(printf '\x83\x5a\x81\x5b\x83\x75')
save_dir="$E2E_TMP/$sjis_name"
mkdir -p "$save_dir"
e2e_make_save "$save_dir/KOUKAI2.DAT"
cp "$save_dir/KOUKAI2.DAT" "$E2E_TMP/original"
status_region="401x14+0+297"
sheet_region="192x125+44+140"
(cd "$save_dir" && exec "$binary" KOUKAI2.DAT) >"$E2E_TMP/app-file.log" 2>&1 &
fifth=$!
E2E_PIDS+=("$fifth")
wait_window_of "$fifth" "$editor_title"
editor=$E2E_WID
# The status bar shows the name read (black text where it was empty).
e2e_wait_colour "$editor" "$status_region" '#000000' 20 "the status bar shows no file read at start"
e2e_wait_painted "$editor"
e2e_click_to_change "$editor" $((6 + 8 + 37 * 2 + 7)) 29 "$sheet_region" "" \
  "slot 3 shows no record of the file read at start"
e2e_enter_text "$editor" 60 151 "32x22+44+140" 99
e2e_click "$editor" 335 137 # Button3 "ファイル書き込み"
wait_window_of "$fifth" '^velstora$'
e2e_answer "$E2E_WID"
cmp -s "$save_dir/KOUKAI2.BAK" "$E2E_TMP/original" || e2e_fail "KOUKAI2.BAK is not the file as read"
e2e_record 3 1
at=$E2E_RECORD
e2e_assert_eq "$(od -An -tu1 -j "$at" -N1 "$save_dir/KOUKAI2.DAT" | tr -d ' ')" 99 \
  "the byte written into the file named at start"

# A second start with a file hands it over and ends: the running copy reads it, as its read
# command would, and a write goes to that file.
other_dir="$E2E_TMP/other-$sjis_name"
mkdir -p "$other_dir"
head -c 320000 /dev/urandom >"$other_dir/KOUKAI2.DAT"
cp "$other_dir/KOUKAI2.DAT" "$E2E_TMP/other-original"
cp "$save_dir/KOUKAI2.DAT" "$E2E_TMP/written"
before="$E2E_TMP/before-hand-over.png"
e2e_region_shot "$editor" "$sheet_region" "$before"
e2e_start "$binary" "$other_dir/KOUKAI2.DAT"
sixth=$E2E_APP_PID
e2e_wait_exit "$sixth"
e2e_assert_eq "$E2E_EXIT_CODE" 0 "exit code of the copy that handed its file over"
e2e_wait_region_change "$editor" "$sheet_region" "$before" "" "the handed-over file's record"
e2e_enter_text "$editor" 60 151 "32x22+44+140" 98
e2e_click "$editor" 335 137 # Button3 "ファイル書き込み"
wait_window_of "$fifth" '^velstora$'
e2e_answer "$E2E_WID"
cmp -s "$other_dir/KOUKAI2.BAK" "$E2E_TMP/other-original" || e2e_fail "the handed-over file's .BAK is not the file as read"
e2e_assert_eq "$(od -An -tu1 -j "$at" -N1 "$other_dir/KOUKAI2.DAT" | tr -d ' ')" 98 \
  "the byte written into the handed-over file"
cmp -s "$save_dir/KOUKAI2.DAT" "$E2E_TMP/written" || e2e_fail "the hand-over changed the first file"
quit_editor "$fifth" "$editor"

# A file that cannot be read: its message, over the editor, which then waits for a file.
e2e_start "$binary" "$save_dir/NONE.DAT"
seventh=$E2E_APP_PID
wait_window_of "$seventh" "$editor_title"
editor=$E2E_WID
wait_window_of "$seventh" '^velstora$'
e2e_answer "$E2E_WID"
running "$seventh" || e2e_fail "the program ended after a file it could not read"
quit_editor "$seventh" "$editor"

# 20 starts released at the same instant: every copy waits on the gate, a FIFO the script holds
# open, and all go when it writes one line for each.
gate="$E2E_TMP/gate"
mkfifo "$gate"
exec 4<>"$gate"
copies=()
for _ in $(seq 20); do
  (
    exec 4>&-
    read -r _ <"$gate"
    exec "$binary"
  ) >/dev/null 2>&1 &
  copies+=("$!")
  E2E_PIDS+=("$!")
done
all_waiting() {
  local p
  for p in "${copies[@]}"; do
    [ "$(readlink "/proc/$p/fd/0" 2>/dev/null)" = "$gate" ] || return 1
  done
}
e2e_poll all_waiting || e2e_fail "the copies did not reach the gate"
printf '\n%.0s' "${copies[@]}" >&4
exec 4>&-

# Every copy shows one window: the refusal or the editor.
boxes=() winners=()
count_windows() {
  mapfile -t boxes < <(for p in "${copies[@]}"; do windows_of "$p" '^velstora$'; done)
  winners=()
  for p in "${copies[@]}"; do
    if [ -n "$(windows_of "$p" "$editor_title")" ]; then winners+=("$p"); fi
  done
  [ $((${#boxes[@]} + ${#winners[@]})) -ge 20 ]
}
e2e_poll count_windows || true
e2e_assert_eq "${#winners[@]}" 1 "copies running the editor"
e2e_assert_eq "${#boxes[@]}" 19 "copies showing the refusal"

for b in "${boxes[@]}"; do e2e_answer "$b"; done
for p in "${copies[@]}"; do
  [ "$p" = "${winners[0]}" ] && continue
  e2e_wait_exit "$p"
  e2e_assert_eq "$E2E_EXIT_CODE" 0 "exit code of a refused copy"
done
running "${winners[0]}" || e2e_fail "the running copy ended"
e2e_log "startup: ok"
