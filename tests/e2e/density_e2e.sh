#!/usr/bin/env bash
# The windows on a 1600 x 1200 screen at 200 %, once asked for with QT_SCALE_FACTOR=2 and once as
# a desktop does it, with a 192-dpi X screen and Xft.dpi: every window lies wholly on the screen
# (the editor's designed place would put its right and bottom part off it), and the About box's
# picture is drawn at twice its pixels, nothing smoothed.
set -euo pipefail
binary=${1:?usage: density_e2e.sh path/to/velstora}
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init
for tool in xwininfo xprop compare convert; do
  command -v "$tool" >/dev/null 2>&1 || e2e_skip "$tool is not installed"
done
back="$(cd "$(dirname "$0")/../.." && pwd)/about/pictures/back.bmp"
convert "$back" -filter point -resize 200% -crop 600x200+0+0 +repage "$E2E_TMP/back-top.png"

# Fails unless the window lies wholly on the 1600 x 1200 screen.
assert_on_screen() { # window what
  local x y w h
  read -r x y w h < <(e2e_geometry "$1")
  if [ "$x" -lt 0 ] || [ "$y" -lt 0 ] || [ $((x + w)) -gt 1600 ] || [ $((y + h)) -gt 1200 ]; then
    e2e_fail "$2 at $x,$y ${w}x$h does not lie wholly on the screen"
  fi
}
bare_top() { # about window: the credits area's top half is the picture at twice its pixels
  e2e_screenshot "$E2E_TMP/about.png" "$1"
  convert "$E2E_TMP/about.png" -crop 600x200+40+112 +repage "$E2E_TMP/area-top.png"
  [ "$(e2e_differing "$E2E_TMP/area-top.png" "$E2E_TMP/back-top.png")" = 0 ]
}

# A point of the table at twice its designed pixels.
doubled() { # NAME
  local x y
  read -r x y <<<"${E2E_AT[$1]}"
  echo "$((2 * x)) $((2 * y))"
}

run() { # name
  local app main about x y w h
  e2e_start "$binary"
  app=$E2E_APP_PID
  e2e_wait_window '^エディット画面$'
  main=$E2E_WID
  e2e_wait_painted "$main"
  read -r x y w h < <(e2e_geometry "$main")
  e2e_assert_eq "${w}x$h" "802x622" "$1: the editor's size in pixels"
  assert_on_screen "$main" "$1: the editor"
  e2e_screenshot "$E2E_TMP/$1-editor.png" "$main"
  cp "$E2E_TMP/$1-editor.png" "${E2E_ARTIFACTS:-$E2E_TMP}/density_e2e-$1-editor.png" 2>/dev/null || true

  # shellcheck disable=SC2046  # the point is two words
  e2e_click "$main" $(doubled about)
  e2e_wait_window '^About\.\.\.$'
  about=$E2E_WID
  assert_on_screen "$about" "$1: the About box"
  e2e_poll bare_top "$about" || e2e_fail "$1: the About box's picture is not drawn at twice its pixels"
  cp "$E2E_TMP/about.png" "${E2E_ARTIFACTS:-$E2E_TMP}/density_e2e-$1-about.png" 2>/dev/null || true
  e2e_focus "$about"
  e2e_key Escape
  e2e_wait_window_gone "$about"

  # shellcheck disable=SC2046
  e2e_click "$main" $(doubled help)
  e2e_wait_window 'ヘルプ$'
  e2e_wait_painted "$E2E_WID"
  assert_on_screen "$E2E_WID" "$1: the help viewer"

  # shellcheck disable=SC2046
  e2e_click "$main" $(doubled quit)
  e2e_wait_window '^終了$'
  assert_on_screen "$E2E_WID" "$1: the quit question"
  e2e_answer "$E2E_WID"
  e2e_wait_exit "$app"
  e2e_assert_eq "$E2E_EXIT_CODE" 0 "$1: exit code"
}

E2E_SCREEN=1600x1200 E2E_XVFB_ARGS="-dpi 192" e2e_start_xvfb
QT_SCALE_FACTOR=2 run scale-factor

# What a desktop set to 192 dpi tells its programs; each run starts at the designed place.
rm -rf "$XDG_CONFIG_HOME/velstora"
xprop -root -format RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "Xft.dpi:	192"
run xft-dpi
e2e_log "passed"
