#!/usr/bin/env bash
# The About box opens from バージョン情報..., shows its picture with the credits moving over it,
# and OK closes it while the editor goes on.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

back="$(cd "$(dirname "$0")/../.." && pwd)/about/pictures/back.bmp"
shots="$XDG_RUNTIME_DIR/shots"
mkdir -p "$shots"

e2e_start
app=$E2E_LAST_PID
editor=$(e2e_wait_window "エディット画面" "$app")
e2e_click "$editor" 335 265
about=$(e2e_wait_window "About..." "$app")

# The credits area lies at (20, 56) of the box, 300 x 200. At 10 pixels a second the first
# title line is in sight after about two seconds and far below the top half for twenty.
area="300x200+20+56"
sleep 2.5
e2e_shot "$shots/one.png" "$about"
sleep 1
e2e_shot "$shots/two.png" "$about"

differing() {  # the number of pixels that differ between two images
  compare -metric AE "$1" "$2" null: 2>&1 >/dev/null | cut -d' ' -f1 || true
}
crop() { convert "$1" -crop "$2" +repage "$3"; }

# The top of the area is still the bare picture: the text starts below it.
crop "$shots/one.png" "300x100+20+56" "$shots/top.png"
crop "$back" "300x100+0+0" "$shots/back-top.png"
[ "$(differing "$shots/top.png" "$shots/back-top.png")" = 0 ] ||
  e2e_fail "the area does not show the background picture"

# Between the two shots the credits moved, and nothing else in the box changed.
crop "$shots/one.png" "$area" "$shots/area-one.png"
crop "$shots/two.png" "$area" "$shots/area-two.png"
[ "$(differing "$shots/area-one.png" "$shots/area-two.png")" -gt 100 ] ||
  e2e_fail "the credits did not move"
convert "$shots/one.png" -fill black -draw "rectangle 20,56 319,255" "$shots/rest-one.png"
convert "$shots/two.png" -fill black -draw "rectangle 20,56 319,255" "$shots/rest-two.png"
[ "$(differing "$shots/rest-one.png" "$shots/rest-two.png")" = 0 ] ||
  e2e_fail "the box changed outside the credits"

e2e_click "$about" 170 280
for _ in $(seq 100); do
  [ -z "$(e2e_windows "About..." "$app")" ] && break
  sleep 0.05
done
[ -z "$(e2e_windows "About..." "$app")" ] || e2e_fail "OK did not close the About box"
e2e_alive "$app" || e2e_fail "closing the About box ended the program"

e2e_click "$editor" 335 182
e2e_key "$(e2e_wait_window "終了" "$app")" Return
[ "$(e2e_wait_exit "$app")" = 0 ] || e2e_fail "quitting did not end with 0"
echo "about: ok"
