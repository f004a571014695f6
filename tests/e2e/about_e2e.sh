#!/usr/bin/env bash
# The About box opens from バージョン情報..., shows its picture with the credits moving over it,
# and OK closes it while the editor goes on.
set -euo pipefail
binary=${1:?usage: about_e2e.sh path/to/velstora}
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init
e2e_start_xvfb

back="$(cd "$(dirname "$0")/../.." && pwd)/about/pictures/back.bmp"
shots="$E2E_TMP/shots"
mkdir -p "$shots"

differing() { # the number of pixels in which two pictures differ
  compare -metric AE "$1" "$2" null: 2>&1 >/dev/null | cut -d' ' -f1 || true
}
crop() { convert "$1" -crop "$2" +repage "$3"; }
about_shown() { [ -n "$(e2e_windows '^About\.\.\.$')" ]; }

e2e_start "$binary"
app=$E2E_APP_PID
e2e_wait_window '^エディット画面$'
editor=$E2E_WID
e2e_click "$editor" 335 265 # Button5 "バージョン情報..."
e2e_wait_window '^About\.\.\.$'
about=$E2E_WID

# The credits area lies at (20, 56) of the box, 300 x 200. At 10 pixels a second the first title
# line is in sight after about two seconds and stays below the area's top half for twenty.
sleep 2.5
e2e_screenshot "$shots/one.png" "$about"
sleep 1
e2e_screenshot "$shots/two.png" "$about"
e2e_assert_not_blank "$shots/one.png"

# The top of the area is the bare background picture.
crop "$shots/one.png" 300x100+20+56 "$shots/top.png"
crop "$back" 300x100+0+0 "$shots/back-top.png"
e2e_assert_eq "$(differing "$shots/top.png" "$shots/back-top.png")" 0 \
  "pixels of the area's top half that are not the background"

# Between the two shots the credits moved, and nothing else in the box changed.
crop "$shots/one.png" 300x200+20+56 "$shots/area-one.png"
crop "$shots/two.png" 300x200+20+56 "$shots/area-two.png"
moved=$(differing "$shots/area-one.png" "$shots/area-two.png")
[ "$moved" -gt 100 ] || e2e_fail "the credits did not move ($moved pixels changed)"
for n in one two; do
  convert "$shots/$n.png" -fill black -draw "rectangle 20,56 319,255" "$shots/rest-$n.png"
done
e2e_assert_eq "$(differing "$shots/rest-one.png" "$shots/rest-two.png")" 0 \
  "pixels changed outside the credits"
cp "$shots/two.png" "${E2E_ARTIFACTS:-$E2E_TMP}/about-box.png" 2>/dev/null || true

e2e_click "$about" 170 280 # Button1 "OK"
e2e_wait_window_gone "$about"
about_shown && e2e_fail "OK did not close the About box"
kill -0 "$app" 2>/dev/null || e2e_fail "closing the About box ended the program"

e2e_click "$editor" 335 182 # Button6 "作業終了"
e2e_wait_window '^終了$'
e2e_focus "$E2E_WID"
e2e_key Return
e2e_wait_exit "$app"
e2e_assert_eq "$E2E_EXIT_CODE" 0 "exit code after quitting"
e2e_log "about: ok"
