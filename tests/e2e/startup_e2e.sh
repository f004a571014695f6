#!/usr/bin/env bash
# One copy at a time: a second start is refused with its message and ends with 0 while the
# running copy goes on; once that copy has quit, or died, the next start runs; of 20 starts at
# the same instant exactly one runs.
set -euo pipefail
binary=${1:?usage: startup_e2e.sh path/to/velstora}
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init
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
