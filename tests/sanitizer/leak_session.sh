#!/usr/bin/env bash
# A short session with the real program, for a checker that wraps it (valgrind, a sanitized
# build): read a save through the file dialog, open and close the About box, change two
# values, write, answer the message, quit. Ends with the program's own exit code.
#
#   leak_session.sh [wrapper ...] path/to/velstora
#
# Waits are long: under valgrind the program runs tens of times slower.
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: leak_session.sh [wrapper ...] path/to/velstora" >&2; exit 2; }
E2E_TIMEOUT=${E2E_TIMEOUT:-180}
E2E_TOTAL=${E2E_TOTAL:-1200}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/e2e/lib.sh
source "$here/../e2e/lib.sh"
e2e_init
e2e_start_xvfb

save_dir="$E2E_TMP/save"
mkdir -p "$save_dir"
e2e_make_save "$save_dir/KOUKAI2.DAT"
cp "$save_dir/KOUKAI2.DAT" "$E2E_TMP/original"

# Under valgrind a closed dialog is gone from the screen long before its modal loop has ended,
# and a click that comes in meanwhile is dropped. So each step waits until the program has
# used no more than a tick of processor time in half a second.
# shellcheck disable=SC2317  # called through e2e_poll
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null; }
# shellcheck disable=SC2317  # called through e2e_poll
session__idle() {
  local before after
  before=$(cpu_ticks "$app") || return 1
  sleep 0.5
  after=$(cpu_ticks "$app") || return 1
  [ $((after - before)) -le 1 ]
}
session_idle() { e2e_poll session__idle || e2e_fail "the program stays busy"; }

e2e_start "$@"
app=$E2E_APP_PID
e2e_wait_window '^エディット画面$'
main=$E2E_WID
session_idle

e2e_read_through_dialog "$main" "$save_dir/KOUKAI2.DAT"
session_idle

e2e_click "$main" about
e2e_wait_window '^About\.\.\.$'
about=$E2E_WID
# A few frames of the credits: the area changes.
e2e_region_shot "$about" credits "$E2E_TMP/credits.png"
e2e_wait_region_moved "$about" credits "$E2E_TMP/credits.png" "$E2E_TMP/credits-moved.png" \
  "the credits do not move"
e2e_click "$about" about_ok
e2e_wait_window_gone "$about"
session_idle

e2e_click_to_change "$main" slot4 sheet "" "no record shown for slot 4"
e2e_enter_text "$main" Edit1 77
e2e_enter_text "$main" Edit9 77
session_idle

e2e_click "$main" write
e2e_wait_window '^velstora$'
e2e_answer "$E2E_WID"
session_idle
cmp -s "$save_dir/KOUKAI2.DAT" "$E2E_TMP/original" && e2e_fail "the write changed nothing"
cmp -s "$save_dir/KOUKAI2.BAK" "$E2E_TMP/original" || e2e_fail "KOUKAI2.BAK is not the original"

e2e_click "$main" quit
e2e_wait_window '^終了$'
e2e_answer "$E2E_WID"
e2e_wait_exit "$app"
e2e_log "session done, exit code $E2E_EXIT_CODE"
exit "$E2E_EXIT_CODE"
