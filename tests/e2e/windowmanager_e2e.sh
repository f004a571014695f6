#!/usr/bin/env bash
# Under a real window manager (openbox), which frames the window after it is mapped: a stored
# place that lies partly off the screen is moved just far enough to show the whole window, a
# place that fits is kept, and a window stored maximised opens maximised.
set -euo pipefail
binary=${1:?usage: windowmanager_e2e.sh path/to/velstora}
binary=$(realpath "$binary")
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init
command -v openbox >/dev/null 2>&1 || e2e_skip "openbox is not installed"
e2e_start_xvfb

mkdir -p "$XDG_CONFIG_HOME/openbox"
# No desktop margins and no animation: the screen is the whole of Xvfb's 1280 x 1024.
cat >"$XDG_CONFIG_HOME/openbox/rc.xml" <<'XML'
<?xml version="1.0"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <placement><policy>Smart</policy></placement>
  <margins><top>0</top><bottom>0</bottom><left>0</left><right>0</right></margins>
  <theme><animateIconify>no</animateIconify></theme>
</openbox_config>
XML
openbox --config-file "$XDG_CONFIG_HOME/openbox/rc.xml" >"$E2E_TMP/openbox.log" 2>&1 &
E2E_PIDS+=($!)
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
e2e_poll wm_running || e2e_fail "openbox did not start: $(cat "$E2E_TMP/openbox.log")"

store="$XDG_CONFIG_HOME/velstora/registry.reg"
mkdir -p "$(dirname "$store")"
# The stored outer bounds, as the window stores them.
write_store() { # left top maximized
  printf 'REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEB\\VELSTORA\\UNIT1]\n"Top"=dword:%08x\n"Left"=dword:%08x\n"Width"=dword:%08x\n"Height"=dword:%08x\n"Maximized"=dword:%08x\n\n' \
    "$2" "$1" 440 360 "$3" >"$store"
}

# The frame's outer corner and size, as the window manager has placed it: the client's place on
# the root (xwininfo's, which is exact) and the frame's extents around it.
outer() { # wid -> E2E_OUTER="x y w h", E2E_EXTENTS="left right top bottom"
  local x y w h
  local info
  info=$(xwininfo -id "$1")
  x=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info" | head -n 1)
  y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info" | head -n 1)
  w=$(sed -n 's/^ *Width: *//p' <<<"$info" | head -n 1)
  h=$(sed -n 's/^ *Height: *//p' <<<"$info" | head -n 1)
  E2E_EXTENTS=$(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
  read -r left right top bottom <<<"$E2E_EXTENTS"
  E2E_OUTER="$((x - left)) $((y - top)) $((w + left + right)) $((h + top + bottom))"
}
# On the 1280 x 1024 screen, its corner within the frame's own extents of the wanted one: Qt
# learns where the frame puts the client only after the first placement, and on a busy machine
# its idea of the frame may lag the window manager's by a few pixels, so the frame may stand
# that much (never more than its own extents) over an edge; the client stays on the screen.
settled__near() { # wid wanted-x wanted-y
  local x y w h left right top bottom
  outer "$1"
  read -r x y w h <<<"$E2E_OUTER"
  read -r left right top bottom <<<"$E2E_EXTENTS"
  [ $((x + left)) -ge 0 ] && [ $((y + top)) -ge 0 ] && [ $((x + w - right)) -le 1280 ] &&
    [ $((y + h - bottom)) -le 1024 ] &&
    [ $((x - $2)) -le "$left" ] && [ $(($2 - x)) -le $((left + right)) ] &&
    [ $((y - $3)) -le "$top" ] && [ $(($3 - y)) -le $((top + bottom)) ]
}
quit() { # pid wid: 作業終了, answered Yes
  e2e_click "$2" quit
  e2e_wait_window '^終了$'
  e2e_answer "$E2E_WID"
  e2e_wait_exit "$1"
}

# The program's own top-level window (not a frame the window manager made around it).
editor_of__found() { E2E_WID=$(xdotool search --all --onlyvisible --pid "$1" --name '^エディット画面$' 2>/dev/null | head -n 1) && [ -n "$E2E_WID" ]; }
wait_editor() { e2e_poll editor_of__found "$1" || e2e_fail "process $1 shows no editor"; }

# Partly off the right and bottom edges: moved in by just as much as lay out.
write_store 1100 900 0
e2e_start "$binary"
app=$E2E_APP_PID
wait_editor "$app"
editor=$E2E_WID
e2e_wait_painted "$editor"
# The stored outer size, kept: a frame reported while it is being made is no frame to go by.
settled__stored() { settled__near "$1" $((1280 - 440)) $((1024 - 360)) && [ "${E2E_OUTER#* * }" = "440 360" ]; }
e2e_poll settled__stored "$editor" ||
  e2e_fail "a window partly off the screen is at $E2E_OUTER, not moved just far enough at its stored size"
quit "$app" "$editor"

# A place that fits is kept.
write_store 200 150 0
e2e_start "$binary"
app=$E2E_APP_PID
wait_editor "$app"
editor=$E2E_WID
e2e_wait_painted "$editor"
e2e_poll settled__near "$editor" 200 150 || e2e_fail "a window that fits moved to $E2E_OUTER"
quit "$app" "$editor"
# Stored maximised: it opens maximised.
write_store 200 150 1
e2e_start "$binary"
app=$E2E_APP_PID
wait_editor "$app"
editor=$E2E_WID
maximised() { xprop -id "$1" _NET_WM_STATE | grep -q '_NET_WM_STATE_MAXIMIZED_VERT.*_NET_WM_STATE_MAXIMIZED_HORZ\|_NET_WM_STATE_MAXIMIZED_HORZ.*_NET_WM_STATE_MAXIMIZED_VERT'; }
e2e_poll maximised "$editor" || e2e_fail "a window stored maximised opens as $(xprop -id "$editor" _NET_WM_STATE)"
e2e_wait_painted "$editor"
quit "$app" "$editor"
grep -q '"Maximized"=dword:00000001' "$store" || e2e_fail "the maximised state was not kept: $(cat "$store")"
e2e_log "windowmanager: ok"
