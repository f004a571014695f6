#!/usr/bin/env bash
# A player's save through three writes from the window, then back to the original with the
# command line: velstora-cli history lists three generations, the original among them, and
# restore --from original puts the player's first bytes back (the file it replaced kept too).
#
#   history_e2e.sh path/to/velstora [path/to/velstora-cli]
set -euo pipefail
binary=${1:?usage: history_e2e.sh path/to/velstora [path/to/velstora-cli]}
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
e2e_open_in_editor "$binary" "$save"
app=$E2E_APP_PID
main=$E2E_MAIN
# Three writes, each of another value; the success message is answered before the next.
for value in 11 22 33; do
  e2e_write_each "$main" "$save" "$value"
  cp "$save" "$E2E_TMP/written-$value"
done

# End velstora, as a player does before going back.
e2e_click "$main" quit
e2e_wait_window '^終了$'
e2e_answer "$E2E_WID"
e2e_wait_exit "$app"
e2e_assert_eq "$E2E_EXIT_CODE" 0 "exit code"

# The history lies in the data folder, the player's alone, and names the save it keeps.
folder=$(dirname "$(grep -lx "$(realpath "$save")" "$XDG_DATA_HOME"/velstora/*/path.txt)")
e2e_assert_eq "$(stat -c %a "$folder")" 700 "the history folder's mode"

# Three generations, newest first: what the file held before each write; the oldest is the
# original.
"$cli" history "$save" >"$E2E_TMP/history" 2>"$E2E_TMP/history.err" ||
  e2e_fail "velstora-cli history: $(cat "$E2E_TMP/history.err")"
generations=$(awk 'NR > 1 { print $1 ($NF == "original" ? " original" : "") }' "$E2E_TMP/history" |
  paste -sd,)
e2e_assert_eq "$generations" "3,2,1 original" "the generations listed"
"$cli" diff "$save@original" "$E2E_TMP/original" >/dev/null ||
  e2e_fail "the original generation is not the player's original"

# Back to the original: the player's first bytes, and the file as it was is a generation too.
"$cli" restore "$save" --from original 2>"$E2E_TMP/restore.err" ||
  e2e_fail "velstora-cli restore --from original: $(cat "$E2E_TMP/restore.err")"
cmp -s "$save" "$E2E_TMP/original" || e2e_fail "the save is not the original after the restore"
"$cli" history "$save" >"$E2E_TMP/history" 2>/dev/null
newest=$(awk 'NR == 2 { print $1 }' "$E2E_TMP/history")
e2e_assert_eq "$newest" 4 "the generation the restore kept"
"$cli" diff "$save@4" "$E2E_TMP/written-33" >/dev/null ||
  e2e_fail "generation 4 is not the save as the third write left it"
e2e_log "passed"
