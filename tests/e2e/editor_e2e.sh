#!/usr/bin/env bash
# A player's session with the real program: read a save through the file dialog, choose a slot
# and characters, type values, move between records, write; then only the edited bytes differ
# from the original on disk and KOUKAI2.BAK holds the original.
set -euo pipefail
binary=${1:?usage: editor_e2e.sh path/to/velstora}
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init
e2e_start_xvfb

save_dir="$E2E_TMP/save"
mkdir -p "$save_dir"
e2e_make_save "$save_dir/KOUKAI2.DAT"
cp "$save_dir/KOUKAI2.DAT" "$E2E_TMP/original"

# The box last typed into: its text cursor blinks, so record changes are judged without it.
focused_box=

enter_value() { # box text
  e2e_enter_text "$main" "$1" "$2"
  focused_box=$1
}
# Clicks on the named point and waits until the sheet shows another record.
click_to_record() { # point what
  e2e_click_to_change "$main" "$1" sheet "$focused_box" "the sheet does not show the record of $2"
}
choose_slot() { click_to_record "slot$1" "slot $1"; }

e2e_start "$binary"
app=$E2E_APP_PID
e2e_wait_window '^エディット画面$'
main=$E2E_WID
e2e_wait_painted "$main"

# Opened at its designed place, with its designed client area (no window manager frames it).
read -r x y w h < <(e2e_geometry "$main")
e2e_assert_eq "$x,$y" "438,321" "window position"
e2e_assert_eq "${w}x$h" "401x311" "window client size"

# Read the save through the file dialog: type the full path into its name field. The read is
# done once the status bar shows the file's name.
e2e_read_through_dialog "$main" "$save_dir/KOUKAI2.DAT" status

# Slot 3, first character: two values, one of them past a byte.
choose_slot 3
enter_value Edit1 99
enter_value Edit9 300

# Third character of the same slot: storing the first character's record on the way.
click_to_record tab3 "the third character"
enter_value Edit5 -1
enter_value Edit2 "\$1F"

# Slot 7, the same character: storing the record just edited.
choose_slot 7
enter_value Edit3 0x10

e2e_screenshot "$E2E_TMP/editing.png" "$main"
e2e_assert_not_blank "$E2E_TMP/editing.png"
cp "$E2E_TMP/editing.png" "${E2E_ARTIFACTS:-$E2E_TMP}/editor_e2e-editing.png" 2>/dev/null || true

# Write, and answer the success message.
e2e_click "$main" write
e2e_wait_window '^velstora$'
e2e_answer "$E2E_WID"

# What is on disk: exactly the edited bytes changed, and the backup is the original.
cmp -s "$save_dir/KOUKAI2.BAK" "$E2E_TMP/original" || e2e_fail "KOUKAI2.BAK differs from the original"
e2e_record 3 1
first=$E2E_RECORD
e2e_record 3 3
third=$E2E_RECORD
e2e_record 7 3
seventh=$E2E_RECORD
expected=$(
  printf '%d %d\n' "$first" 99 $((first + 9)) 44 $((third + 1)) 31 $((third + 4)) 255 \
    $((seventh + 2)) 16 | sort -n
)
actual=$(cmp -l "$E2E_TMP/original" "$save_dir/KOUKAI2.DAT" | while read -r pos old new; do
  [ "$old" -eq "$old" ] 2>/dev/null || continue
  printf '%d %d\n' "$((pos - 1))" "$((8#$new))"
done || true)
e2e_assert_eq "$actual" "$expected" "changed bytes (position value)"
e2e_assert_eq "$(stat -c %s "$save_dir/KOUKAI2.DAT")" 320000 "size of the written save"

# Help opens the help file that lies beside the program; left open, it does not keep the
# program running after the quit.
e2e_click "$main" help
e2e_wait_window '^velstora ヘルプ$'
e2e_wait_painted "$E2E_WID"
xdotool windowraise "$main"

# Quit with the quit command, answering Yes (the default button).
e2e_click "$main" quit
e2e_wait_window '^終了$'
e2e_answer "$E2E_WID"
e2e_wait_exit "$app"
e2e_assert_eq "$E2E_EXIT_CODE" 0 "exit code"
e2e_log "passed"
