#!/usr/bin/env bash
# A player who would lose work with the real program: a box that is no number stops the write
# before the backup is touched, and quitting with edits not yet written asks first; No keeps the
# program and its edits (and so does Return: いいえ is the default), Yes quits and leaves the save
# as it was.
set -euo pipefail
binary=${1:?usage: unsaved_e2e.sh path/to/velstora}
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init
e2e_start_xvfb

save_dir="$E2E_TMP/save"
mkdir -p "$save_dir"
e2e_make_save "$save_dir/KOUKAI2.DAT"
cp "$save_dir/KOUKAI2.DAT" "$E2E_TMP/original"
printf 'the previous backup' >"$save_dir/KOUKAI2.BAK"
cp "$save_dir/KOUKAI2.BAK" "$E2E_TMP/old-backup"

e2e_open_in_editor "$binary" "$save_dir/KOUKAI2.DAT"
app=$E2E_APP_PID
main=$E2E_MAIN
e2e_enter_text "$main" Edit4 "abc"

# The write reports the box and touches nothing on disk.
e2e_click "$main" write
e2e_wait_window '^velstora$'
e2e_answer "$E2E_WID"
cmp -s "$save_dir/KOUKAI2.BAK" "$E2E_TMP/old-backup" || e2e_fail "the backup was replaced"
cmp -s "$save_dir/KOUKAI2.DAT" "$E2E_TMP/original" || e2e_fail "the save was written"

# Quit: the question about unwritten edits; No (Escape) keeps the program running.
e2e_click "$main" quit
e2e_wait_window '^終了$'
e2e_answer "$E2E_WID" Escape
kill -0 "$app" 2>/dev/null || e2e_fail "the program ended on No"

# Yes would lose the edits, so No is the default button: Return keeps the program running too.
e2e_click "$main" quit
e2e_wait_window '^終了$'
e2e_answer "$E2E_WID"
kill -0 "$app" 2>/dev/null || e2e_fail "the program ended on Return, the default No"

# Asked again, Yes (its key, y) quits without writing.
e2e_click "$main" quit
e2e_wait_window '^終了$'
e2e_answer "$E2E_WID" y
e2e_wait_exit "$app"
e2e_assert_eq "$E2E_EXIT_CODE" 0 "exit code"
cmp -s "$save_dir/KOUKAI2.DAT" "$E2E_TMP/original" || e2e_fail "the save changed on quit"
cmp -s "$save_dir/KOUKAI2.BAK" "$E2E_TMP/old-backup" || e2e_fail "the backup changed on quit"
e2e_log "passed"
