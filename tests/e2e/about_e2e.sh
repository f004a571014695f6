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

crop() { convert "$1" -crop "$2" +repage "$3"; }
about_shown() { [ -n "$(e2e_windows '^About\.\.\.$')" ]; }

# The credits area lies at (20, 56) of the box, 300 x 200; the credits come in from below it.
area=300x200+20+56
top=300x100+20+56
crop "$back" 300x200+0+0 "$shots/back-area.png"
crop "$back" 300x100+0+0 "$shots/back-top.png"

e2e_start "$binary"
app=$E2E_APP_PID
e2e_wait_window '^エディット画面$'
editor=$E2E_WID
e2e_wait_painted "$editor"
e2e_click "$editor" 335 265 # Button5 "バージョン情報..."
e2e_wait_window '^About\.\.\.$'
about=$E2E_WID

# The first credits in sight: the area is no longer the bare background, while its top half,
# which the credits take many seconds to reach, still is.
credits__in_sight() {
  e2e_screenshot "$shots/one.png" "$about"
  crop "$shots/one.png" "$top" "$shots/top.png"
  crop "$shots/one.png" "$area" "$shots/area-one.png"
  [ "$(e2e_differing "$shots/top.png" "$shots/back-top.png")" = 0 ] &&
    [ "$(e2e_differing "$shots/area-one.png" "$shots/back-area.png")" -gt 100 ]
}
e2e_poll credits__in_sight ||
  e2e_fail "no credits below a bare top half of the area (top half: $(e2e_differing \
    "$shots/top.png" "$shots/back-top.png") pixels not the background)"
e2e_assert_not_blank "$shots/one.png"

# The credits move on, and nothing else in the box changes.
e2e_wait_region_moved "$about" "$area" "$shots/area-one.png" "$shots/area-two.png" \
  "the credits did not move"
e2e_screenshot "$shots/two.png" "$about"
for n in one two; do
  convert "$shots/$n.png" -fill black -draw "rectangle 20,56 319,255" "$shots/rest-$n.png"
done
e2e_assert_eq "$(e2e_differing "$shots/rest-one.png" "$shots/rest-two.png")" 0 \
  "pixels changed outside the credits"
cp "$shots/two.png" "${E2E_ARTIFACTS:-$E2E_TMP}/about-box.png" 2>/dev/null || true

e2e_click "$about" 170 280 # Button1 "OK"
e2e_wait_window_gone "$about"
about_shown && e2e_fail "OK did not close the About box"
kill -0 "$app" 2>/dev/null || e2e_fail "closing the About box ended the program"

e2e_click "$editor" 335 182 # Button6 "作業終了"
e2e_wait_window '^終了$'
e2e_answer "$E2E_WID"
e2e_wait_exit "$app"
e2e_assert_eq "$E2E_EXIT_CODE" 0 "exit code after quitting"
e2e_log "about: ok"
