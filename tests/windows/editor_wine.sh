#!/usr/bin/env bash
# velstora.exe as a player uses it on Windows, under Wine: it starts, a second start is refused
# with its message, a second start with a file hands it to the running window, which comes to
# the front and reads it, a save is read through the file dialog, boxes are edited and the save
# is written with the file as it was in KOUKAI2.BAK (checked on the bytes), the About box opens
# and closes, and the window's placement, kept in the registry, comes back at the next start.
# In the Japanese locale, after a second write the history window lists the generations and the
# About box rolls its Qt line, both kept as screenshots in E2E_ARTIFACTS.
set -euo pipefail
exe=${1:?usage: editor_wine.sh path/to/velstora.exe}
# shellcheck source=tests/windows/lib.sh
source "$(dirname "$0")/lib.sh"
wine_init
e2e_start_xvfb
wine_prefix
wine_text_setup

# --help, --version and a usage error, redirected: in the locale's code page, as velstora-cli
# writes (UTF-8 where the tests ask for it), with the exit codes of Linux.
terminal() { # expected exit code, arguments...
  local want=$1 rc=0
  shift
  wine "$exe" "$@" >"$E2E_TMP/term.out" 2>"$E2E_TMP/term.err" || rc=$?
  e2e_assert_eq "$rc" "$want" "exit code of velstora.exe $*"
  wine_text "$E2E_TMP/term.out" "$E2E_TMP/term.err" || e2e_fail "the output of velstora.exe $*"
  sed -i 's/\r$//' "$E2E_TMP/term.out" "$E2E_TMP/term.err"
}
terminal 0 --help
grep -q 'セーブデータ KOUKAI2.DAT のキャラクターの能力値を編集します。' "$E2E_TMP/term.out" ||
  e2e_fail "--help: $(cat "$E2E_TMP/term.out")"
terminal 0 --version
grep -Eq '^velstora [0-9]+\.[0-9]+\.[0-9]+$' "$E2E_TMP/term.out" ||
  e2e_fail "--version: $(cat "$E2E_TMP/term.out")"
terminal 2 one.dat two.dat
grep -qx 'ファイルは一つだけ指定できます。' "$E2E_TMP/term.err" ||
  e2e_fail "two files: $(cat "$E2E_TMP/term.err")"

# Selected text as Qt's Windows style draws it with the colours of a new Wine prefix.
E2E_SELECTION_COLOUR=${WINE_SELECTION_COLOUR:-#3096FA}
placement_key='HKCU\Software\ZEB\VELSTORA\UNIT1'
editor_title='^エディット画面$'

save_dir="$E2E_TMP/save"
mkdir -p "$save_dir"
e2e_make_save "$save_dir/KOUKAI2.DAT"
cp "$save_dir/KOUKAI2.DAT" "$E2E_TMP/original"

# The controls at their designed places in the window's client area, as on Linux.
sheet_x=18 sheet_y=70
sheet_region="192x125+$((sheet_x + 26))+$((sheet_y + 70))"
status_region="401x14+0+297"
read_x=335 read_y=86    # ファイル読み込み
write_x=335 write_y=137 # ファイル書き込み
quit_x=335 quit_y=182   # 作業終了
about_x=335 about_y=265 # バージョン情報...
slot_xy() { echo "$((6 + 8 + 37 * ($1 - 1) + 7)) 29"; }

start_editor() { # sets app and main
  e2e_start wine "$exe"
  app=$E2E_APP_PID
  wine_wait_window "$app" "$editor_title"
  main=$E2E_WID
  e2e_wait_painted "$main"
}
quit_editor() {
  e2e_click "$main" "$quit_x" "$quit_y"
  wine_wait_window "$app" '^終了$'
  e2e_answer "$E2E_WID"
  e2e_wait_exit "$app"
  e2e_assert_eq "$E2E_EXIT_CODE" 0 "exit code after quitting"
  # The registry is written to the prefix's files once nothing of Wine runs.
  wineserver -w
}

start_editor
e2e_screenshot "$E2E_TMP/started.png" "$main"
e2e_assert_not_blank "$E2E_TMP/started.png"
cp "$E2E_TMP/started.png" "${E2E_ARTIFACTS:-$E2E_TMP}/editor_wine-${WINE_LOCALE:-C}-started.png" \
  2>/dev/null || true

# A second copy shows the refusal, captioned with the program's name, and ends with 0.
e2e_start wine "$exe"
second=$E2E_APP_PID
wine_wait_window "$second" '^velstora$'
e2e_answer "$E2E_WID"
e2e_wait_exit "$second"
e2e_assert_eq "$E2E_EXIT_CODE" 0 "exit code of the refused copy"
kill -0 "$app" 2>/dev/null || e2e_fail "the first copy ended with the second"

# A second start with a file hands it over through the pipe and ends with 0, showing nothing of
# its own: the running window comes to the front over another program's window that hid it and
# shows the file read, by its Windows name, in a folder with a Japanese name.
handed_dir="$E2E_TMP/渡したセーブ"
mkdir -p "$handed_dir"
e2e_make_save "$handed_dir/KOUKAI2.DAT"
cp "$handed_dir/KOUKAI2.DAT" "$E2E_TMP/handed-original"
e2e_region_shot "$main" "$status_region" "$E2E_TMP/uncovered.png"
read -r main_x main_y main_w main_h < <(e2e_geometry "$main")
e2e_start xmessage -geometry "${main_w}x${main_h}+${main_x}+${main_y}" -buttons '' ' '
cover=$E2E_APP_PID
e2e_wait_region_change "$main" "$status_region" "$E2E_TMP/uncovered.png" "" \
  "the other window does not hide the editor"
e2e_region_shot "$main" "$status_region" "$E2E_TMP/covered.png"
e2e_start wine "$exe" "$(wine_path "$handed_dir/KOUKAI2.DAT")"
handing=$E2E_APP_PID
e2e_wait_exit "$handing"
e2e_assert_eq "$E2E_EXIT_CODE" 0 "exit code of the copy that handed its file over"
# The window asks to come to the front; Wine, with no window manager here, grants it only when
# it sees fit, and on a busy machine may leave the other window on top: said, not failed. The
# file read is checked with the other window gone.
rm -f "$E2E_TMP/region-last.png"
e2e_poll e2e__region_changed "$main" "$status_region" "$E2E_TMP/covered.png" "" ||
  e2e_log "note: the window stayed under the other one after the hand-over"
kill "$cover" 2>/dev/null || true
wait "$cover" 2>/dev/null || true
e2e_wait_region_change "$main" "$status_region" "$E2E_TMP/uncovered.png" "" \
  "the window does not show the handed-over file"
kill -0 "$app" 2>/dev/null || e2e_fail "the first copy ended with the hand-over"

# Read the save through Windows' own file dialog, by its Windows name.
wine_read_through_dialog "$app" "$main" "$read_x" "$read_y" "$(wine_path "$save_dir/KOUKAI2.DAT")" \
  "$status_region"
e2e_screenshot "$E2E_TMP/read.png" "$main"
cp "$E2E_TMP/read.png" "${E2E_ARTIFACTS:-$E2E_TMP}/editor_wine-${WINE_LOCALE:-C}-read.png" \
  2>/dev/null || true

# As e2e_enter_text, with the Windows style's focus frame in the selection's colour: about 75
# pixels of a box are that blue once it has the focus, some 200 more while its text is selected.
enter_value() { # designed x y of the box on the sheet, text
  local region="32x22+$((sheet_x + $1))+$((sheet_y + $2))"
  e2e_click "$main" "$((sheet_x + $1 + 16))" "$((sheet_y + $2 + 11))"
  e2e_key ctrl+a
  e2e_wait_colour "$main" "$region" "$E2E_SELECTION_COLOUR" 150 \
    "the box at $region shows no selected text: it did not take the focus"
  e2e_type "$3"
  e2e_wait_colour_gone "$main" "$region" "$E2E_SELECTION_COLOUR" 100 \
    "the box at $region still shows its old text selected: the typing did not reach it"
}
read -r x y < <(slot_xy 3)
e2e_click_to_change "$main" "$x" "$y" "$sheet_region" "" "the sheet does not show slot 3"
enter_value 26 70 99
enter_value 186 173 300

# Write: the 300 still in its box is asked about first (its default いいえ would write nothing),
# then the success message.
e2e_click "$main" "$write_x" "$write_y"
wine_wait_window "$app" '^ファイル書き込み$'
e2e_answer "$E2E_WID" y # はい(Y)
wine_wait_window "$app" '^velstora$'
e2e_answer "$E2E_WID"

cmp -s "$save_dir/KOUKAI2.BAK" "$E2E_TMP/original" || e2e_fail "KOUKAI2.BAK differs from the original"
e2e_record 3 1
expected=$(printf '%d %d\n' "$E2E_RECORD" 99 $((E2E_RECORD + 9)) 44)
actual=$(cmp -l "$E2E_TMP/original" "$save_dir/KOUKAI2.DAT" | while read -r pos _ new; do
  printf '%d %d\n' "$((pos - 1))" "$((8#$new))"
done || true)
e2e_assert_eq "$actual" "$expected" "changed bytes (position value)"
e2e_assert_eq "$(stat -c %s "$save_dir/KOUKAI2.DAT")" 320000 "size of the written save"
cmp -s "$handed_dir/KOUKAI2.DAT" "$E2E_TMP/handed-original" || e2e_fail "the handed-over file changed"
[ ! -e "$handed_dir/KOUKAI2.BAK" ] || e2e_fail "the handed-over file got a backup"

# The lines of text in a region of a picture: bands of rows with dark ink, one for each line.
text_lines() { # picture region
  local h
  IFS='x+' read -r _ h _ _ <<<"$2"
  convert "$1" -crop "$2" +repage -colorspace Gray -threshold 60% -negate -scale "1x$h!" txt:- |
    awk -F'[ ,:()]+' 'NR > 1 { ink = $4 > 0; if (ink && !prev) n++; prev = ink } END { print n + 0 }'
}

if wine_locale_ja; then
  # A second write, and the history window (Ctrl+H) lists the save's generations: the heading
  # and a row for each, the newest chosen.
  enter_value 26 70 77
  enter_value 186 173 44
  e2e_click "$main" "$write_x" "$write_y"
  wine_wait_window "$app" '^velstora$'
  e2e_answer "$E2E_WID"
  e2e_focus "$main"
  e2e_key ctrl+h
  wine_wait_window "$app" '^セーブデータの履歴$'
  history=$E2E_WID
  e2e_wait_painted "$history"
  e2e_screenshot "$E2E_TMP/history.png" "$history"
  e2e_assert_eq "$(text_lines "$E2E_TMP/history.png" 150x180+12+30)" 3 \
    "lines of text in the history window's list (its heading and two generations)"
  cp "$E2E_TMP/history.png" "${E2E_ARTIFACTS:-$E2E_TMP}/editor_wine-ja-history.png" 2>/dev/null || true
  e2e_answer "$history" Escape
fi

# The About box opens over the editor and OK (the focused button) closes it.
e2e_click "$main" "$about_x" "$about_y"
wine_wait_window "$app" '^About\.\.\.$'
about=$E2E_WID
if wine_locale_ja; then
  # The credits roll over the bare picture at 20,56 of the box; of their lines only the last, Qt's
  # with the place of its licence, is long enough to reach the picture's last 40 columns. Text
  # there differs from the picture in some pixels; a box not drawn yet differs in all 8000. The
  # line is whole once the picture's last 24 rows there are bare again.
  back="$(cd "$(dirname "$0")/../.." && pwd)/about/pictures/back.bmp"
  convert "$back" -crop 40x200+260+0 +repage "$E2E_TMP/back-strip.png"
  convert "$back" -crop 40x24+260+176 +repage "$E2E_TMP/back-foot.png"
  qt_line_in_view() {
    local ink
    e2e_screenshot "$E2E_TMP/about.png" "$about"
    convert "$E2E_TMP/about.png" -crop 40x200+280+56 +repage "$E2E_TMP/about-strip.png"
    convert "$E2E_TMP/about.png" -crop 40x24+280+232 +repage "$E2E_TMP/about-foot.png"
    ink=$(e2e_differing "$E2E_TMP/about-strip.png" "$E2E_TMP/back-strip.png")
    [ "$ink" -gt 40 ] && [ "$ink" -lt 2000 ] &&
      [ "$(e2e_differing "$E2E_TMP/about-foot.png" "$E2E_TMP/back-foot.png")" = 0 ]
  }
  # A whole turn of the roll takes about 45 s.
  E2E_TIMEOUT=90 e2e_poll qt_line_in_view || e2e_fail "the About box's credits show no Qt line"
  cp "$E2E_TMP/about.png" "${E2E_ARTIFACTS:-$E2E_TMP}/editor_wine-ja-about.png" 2>/dev/null || true
fi
e2e_answer "$about"
kill -0 "$app" 2>/dev/null || e2e_fail "the program ended with the About box"

read -r x1 y1 _ < <(e2e_geometry "$main")
quit_editor

# The folder of the save read, as Windows writes it.
e2e_assert_eq "$(wine_reg "$placement_key" LastFolder)" "$(wine_path "$save_dir")" "LastFolder"

# The placement is in the registry; moved there, the window opens where it says.
top=$(wine_reg "$placement_key" Top)
left=$(wine_reg "$placement_key" Left)
if [ -z "$top" ] || [ -z "$left" ]; then e2e_fail "no placement under $placement_key"; fi
e2e_log "placement Left=$left Top=$top, window at $x1,$y1"
new_left=$((left + 60)) new_top=$((top + 40))
wine reg add "$placement_key" /v Left /t REG_DWORD /d "$new_left" /f >/dev/null 2>&1 ||
  e2e_fail "reg add Left"
wine reg add "$placement_key" /v Top /t REG_DWORD /d "$new_top" /f >/dev/null 2>&1 ||
  e2e_fail "reg add Top"
wineserver -w
start_editor
read -r x2 y2 _ < <(e2e_geometry "$main")
e2e_assert_eq "$x2,$y2" "$((x1 + 60)),$((y1 + 40))" "window position after the placement moved"
quit_editor
e2e_log "passed"
