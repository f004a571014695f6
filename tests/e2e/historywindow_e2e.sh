#!/usr/bin/env bash
# A player's save through three writes from the window, then back to the original from the
# history window (Ctrl+H, the oldest row, この世代に戻す): the player's first bytes are on disk,
# the file as the third write left it is the newest generation, and nothing is left unwritten.
#
#   historywindow_e2e.sh path/to/velstora [path/to/velstora-cli]
set -euo pipefail
binary=${1:?usage: historywindow_e2e.sh path/to/velstora [path/to/velstora-cli]}
cli=${2:-$(dirname "$binary")/velstora-cli}
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init
[ -x "$cli" ] || e2e_fail "no velstora-cli at $cli"
e2e_start_xvfb

save_dir="$E2E_TMP/save"
mkdir -p "$save_dir"
save="$save_dir/KOUKAI2.DAT"
e2e_make_save "$save"
cp "$save" "$E2E_TMP/original"
is_original() { cmp -s "$save" "$E2E_TMP/original"; }

e2e_open_in_editor "$binary" "$save"
app=$E2E_APP_PID
main=$E2E_MAIN
e2e_write_each "$main" "$save" 11 22 33
cp "$save" "$E2E_TMP/written-33"

# The history window: the oldest row is the original; Alt+R restores it.
e2e_focus "$main"
e2e_key ctrl+h
e2e_wait_window '^セーブデータの履歴$'
history=$E2E_WID
e2e_wait_painted "$history"
e2e_focus "$history"
e2e_key End alt+r
e2e_poll is_original || e2e_fail "the save is not the original after the restore from the window"
e2e_key Escape
e2e_wait_window_gone "$history"

"$cli" history "$save" >"$E2E_TMP/history" 2>/dev/null
newest=$(awk 'NR == 2 { print $1 }' "$E2E_TMP/history")
e2e_assert_eq "$newest" 4 "the generation the restore kept (history: $(tr '\n' '|' <"$E2E_TMP/history"))"
"$cli" diff "$save@4" "$E2E_TMP/written-33" >/dev/null ||
  e2e_fail "generation 4 is not the save as the third write left it"

# The window holds the restored save with nothing unwritten: quitting asks only the usual
# question.
e2e_click "$main" quit
e2e_wait_window '^終了$'
e2e_answer "$E2E_WID"
e2e_wait_exit "$app"
e2e_assert_eq "$E2E_EXIT_CODE" 0 "exit code"
is_original || e2e_fail "the save changed after the restore"
e2e_log "passed"
