#!/usr/bin/env bash
# The About box opens from バージョン情報..., shows its picture with the credits moving over it,
# cannot be resized, and OK closes it while the editor goes on; Enter on a focused button does
# what a click does, in the editor and in the box.
set -euo pipefail
binary=${1:?usage: about_e2e.sh path/to/velstora}
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init
for tool in xprop compare convert; do
  command -v "$tool" >/dev/null 2>&1 || e2e_skip "$tool is not installed"
done
e2e_start_xvfb

back="$(cd "$(dirname "$0")/../.." && pwd)/about/pictures/back.bmp"
shots="$E2E_TMP/shots"
mkdir -p "$shots"

differing() { # the number of pixels in which two pictures differ
  compare -metric AE "$1" "$2" null: 2>&1 >/dev/null | cut -d' ' -f1 || true
}
crop() { convert "$1" -crop "$2" +repage "$3"; }
about_shown() { [ -n "$(e2e_windows '^About\.\.\.$')" ]; }
# The credits area and its top half.
IFS='x+' read -r area_w area_h area_x area_y <<<"${E2E_REGION[credits]}"
top_half="${area_w}x$((area_h / 2))+$area_x+$area_y"
area_shot() { # window name
  e2e_screenshot "$shots/$2.png" "$1"
  crop "$shots/$2.png" "${E2E_REGION[credits]}" "$shots/area-$2.png"
}
# Text has come in over the background picture, below a top half that is still the bare
# picture: a box not drawn yet differs from the picture everywhere, the top half included.
credits_in_sight() { # window name
  area_shot "$1" "$2"
  crop "$shots/$2.png" "$top_half" "$shots/top.png"
  [ "$(differing "$shots/top.png" "$shots/back-top.png")" = 0 ] &&
    [ "$(differing "$shots/area-$2.png" "$back")" -gt 100 ]
}
# The credits have moved since the picture named since was taken.
credits_moved() { # window name since
  area_shot "$1" "$2"
  [ "$(differing "$shots/area-$2.png" "$shots/area-$3.png")" -gt 100 ]
}
# The window manager hints: the smallest and the largest size are the same.
size_hints() { # window -> "min max"
  xprop -id "$1" WM_NORMAL_HINTS |
    awk '/minimum size/ { min = $(NF-2) "x" $NF } /maximum size/ { max = $(NF-2) "x" $NF }
         END { print min, max }'
}

crop "$back" "${area_w}x$((area_h / 2))+0+0" "$shots/back-top.png"

e2e_start "$binary"
app=$E2E_APP_PID
e2e_wait_window '^エディット画面$'
editor=$E2E_WID
e2e_wait_painted "$editor"
e2e_click "$editor" about
e2e_wait_window '^About\.\.\.$'
about=$E2E_WID

# At 10 pixels a second the first title line is in sight after about a second and stays below
# the area's top half for ten more.
e2e_poll credits_in_sight "$about" one || e2e_fail "no credits came in over the picture"
e2e_assert_not_blank "$shots/one.png"

# The top of the area is the bare background picture.
e2e_assert_eq "$(differing "$shots/top.png" "$shots/back-top.png")" 0 \
  "pixels of the area's top half that are not the background"

# The credits move on, and nothing else in the box changes.
e2e_poll credits_moved "$about" two one || e2e_fail "the credits did not move"
for n in one two; do
  convert "$shots/$n.png" -fill black \
    -draw "rectangle $area_x,$area_y $((area_x + area_w - 1)),$((area_y + area_h - 1))" \
    "$shots/rest-$n.png"
done
e2e_assert_eq "$(differing "$shots/rest-one.png" "$shots/rest-two.png")" 0 \
  "pixels changed outside the credits"
cp "$shots/two.png" "${E2E_ARTIFACTS:-$E2E_TMP}/about-box.png" 2>/dev/null || true

# A dialog's frame: the window manager is told the box has one size only.
e2e_assert_eq "$(size_hints "$about")" "344x302 344x302" "the box's smallest and largest size"

e2e_click "$about" about_ok
e2e_wait_window_gone "$about"
about_shown && e2e_fail "OK did not close the About box"
kill -0 "$app" 2>/dev/null || e2e_fail "closing the About box ended the program"

# Button5 kept the focus from its click: Enter presses it, and Enter on the box's OK closes it.
e2e_focus "$editor"
e2e_key Return
e2e_wait_window '^About\.\.\.$'
about=$E2E_WID
e2e_focus "$about"
e2e_key Return
e2e_wait_window_gone "$about"
kill -0 "$app" 2>/dev/null || e2e_fail "closing the About box with Enter ended the program"

e2e_click "$editor" quit
e2e_wait_window '^終了$'
e2e_answer "$E2E_WID"
e2e_wait_exit "$app"
e2e_assert_eq "$E2E_EXIT_CODE" 0 "exit code after quitting"
e2e_log "about: ok"
