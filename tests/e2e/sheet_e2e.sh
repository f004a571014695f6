#!/usr/bin/env bash
# The character sheet as a player uses it who trips over things: the up/down buttons and the
# arrow keys step from the number a box shows; a move to another tab with a box that is no number
# stores nothing and leaves the keyboard in that box with its text selected; full-width input from
# a Japanese input method counts as what it means; Return on a question that would lose something
# answers いいえ, and on the plain quit question はい.
set -euo pipefail
binary=${1:?usage: sheet_e2e.sh path/to/velstora}
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init
command -v xkbcomp >/dev/null 2>&1 || e2e_skip "xkbcomp is not installed"
e2e_start_xvfb
# What the input method would type: full-width －, ５, １, ２, ＄, Ｆ.
e2e_bind_characters FF0D FF15 FF11 FF12 FF04 FF26

put_byte() { # file position value
  printf '%b' "\\$(printf '%03o' "$3")" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}

# The save, with the nine attributes of slot 1's first character set (attribute 7 has no box).
save_dir="$E2E_TMP/save"
mkdir -p "$save_dir"
save="$save_dir/KOUKAI2.DAT"
e2e_make_save "$save"
e2e_record 1 1
record=$E2E_RECORD
for pair in 0:174 1:120 2:50 3:10 4:11 5:12 6:13 8:14 9:15; do # 174 shows as -82
  put_byte "$save" $((record + ${pair%%:*})) "${pair##*:}"
done
cp "$save" "$E2E_TMP/original"

focused_box=

enter_value() { # box (Edit1 ... Edit9), text
  focused_box=${E2E_REGION[$1]}
  e2e_enter_text "$main" "$1" "$2"
}

e2e_open_in_editor "$binary" "$save"
app=$E2E_APP_PID
main=$E2E_MAIN

# A refused move: the report, then the keyboard is in the bad box with its text selected.
enter_value Edit2 55
enter_value Edit7 abc
edit7_region=$focused_box
e2e_click "$main" tab3
e2e_wait_window '^velstora$'
e2e_answer "$E2E_WID"
e2e_focus "$main"
e2e_wait_colour "$main" "$edit7_region" "$E2E_SELECTION_COLOUR" 30 \
  "the box that is no number is not selected after the report"
e2e_type 7
e2e_wait_colour_gone "$main" "$edit7_region" "$E2E_SELECTION_COLOUR" 5 \
  "typing after the report did not reach the box that is no number"
# Nothing was stored: clear input shows the record as read, without the 55 typed before.
e2e_click_to_change "$main" clear sheet "$edit7_region" \
  "clear input did not show the record again"

# Up from -82 gives 0, Down from 120 gives 100, Up on a typed $1F gives 32.
e2e_click_to_change "$main" updown1_up Edit1 "" "Up did not step the box at -82"
e2e_click_to_change "$main" updown2_down Edit2 "" "Down did not step the box at 120"
enter_value Edit3 "\$1F"
e2e_key Up

# What an input method types: full-width minus, digits, dollar sign and letters.
enter_value Edit4 "－５"
enter_value Edit5 "１２"
enter_value Edit6 "＄１Ｆ"
e2e_screenshot "$E2E_TMP/sheet.png" "$main"
cp "$E2E_TMP/sheet.png" "${E2E_ARTIFACTS:-$E2E_TMP}/sheet_e2e-editing.png" 2>/dev/null || true

# Reading again over the edits: Return keeps them (no file dialog follows).
e2e_click "$main" read
e2e_wait_window '^ファイル読み込み$'
e2e_answer "$E2E_WID"

# Another program writes the save meanwhile: Return on the question writes nothing.
cp "$save" "$E2E_TMP/theirs"
put_byte "$E2E_TMP/theirs" 100 85
cp "$E2E_TMP/theirs" "$save_dir/.theirs" && mv "$save_dir/.theirs" "$save"
e2e_click "$main" write
e2e_wait_window '^ファイル書き込み$'
e2e_answer "$E2E_WID"
# Asked again on the next write: the first wrote nothing and touched no backup.
e2e_click "$main" write
e2e_wait_window '^ファイル書き込み$'
cmp -s "$save" "$E2E_TMP/theirs" || e2e_fail "Return on the question overwrote the other program's save"
[ ! -e "$save_dir/KOUKAI2.BAK" ] || e2e_fail "Return on the question made a backup"
e2e_answer "$E2E_WID" y # はい(Y)
e2e_wait_window '^velstora$'
e2e_answer "$E2E_WID"

cmp -s "$save_dir/KOUKAI2.BAK" "$E2E_TMP/theirs" || e2e_fail "KOUKAI2.BAK is not the save as it was"
expected=$(printf '%d %d\n' $((record)) 0 $((record + 1)) 100 $((record + 2)) 32 \
  $((record + 3)) 251 $((record + 4)) 12 $((record + 5)) 31)
actual=$(cmp -l "$E2E_TMP/original" "$save" | while read -r pos old new; do
  [ "$old" -eq "$old" ] 2>/dev/null || continue
  printf '%d %d\n' "$((pos - 1))" "$((8#$new))"
done || true)
e2e_assert_eq "$actual" "$expected" "changed bytes (position value)"

# Nothing left unwritten: Return on the plain quit question is はい, as nothing can be lost.
e2e_click "$main" quit
e2e_wait_window '^終了$'
e2e_answer "$E2E_WID"
e2e_wait_exit "$app"
e2e_assert_eq "$E2E_EXIT_CODE" 0 "exit code"
e2e_log "passed"
