# shellcheck shell=bash
# shellcheck disable=SC2034  # E2E_WID and E2E_EXIT_CODE are read by the scripts
# Helpers for driving the real program under a private X server, sourced by every *_e2e.sh.
#
#   source lib.sh; e2e_init; e2e_start_xvfb; e2e_start "$binary"; e2e_wait_window '^title$'
#   wid=$E2E_WID
#
# Everything started here is killed by its own process id when the script ends, whatever way.
# Waits are bounded polls: xdotool's own --sync waits forever when the window never comes.
# Helpers that find something leave it in a variable (E2E_WID, E2E_EXIT_CODE), never on stdout,
# so that they run in the script's own shell and a failure ends the script itself.

E2E_SKIP=77
E2E_TIMEOUT=${E2E_TIMEOUT:-20}
# The whole script's limit, below ctest's, so that the cleanup still runs when a test hangs.
E2E_TOTAL=${E2E_TOTAL:-240}
E2E_PIDS=()
E2E_TMP=
E2E_APP_PID=
E2E_WID=
E2E_EXIT_CODE=

e2e_log() { printf 'e2e: %s\n' "$*" >&2; }

# Ends the test as failed, leaving a picture of the screen and the program's output to look at.
e2e_fail() {
  e2e_log "FAIL: $*"
  if [ -n "${DISPLAY:-}" ] && [ -n "$E2E_TMP" ]; then
    import -window root "$E2E_TMP/failure.png" 2>/dev/null &&
      cp "$E2E_TMP/failure.png" "${E2E_ARTIFACTS:-/tmp}/$(basename "$0" .sh)-failure-$$.png" 2>/dev/null
  fi
  for f in "$E2E_TMP"/app-*.log; do
    [ -s "$f" ] && { e2e_log "--- $f"; tail -n 40 "$f" >&2; }
  done
  exit 1
}

e2e_skip() {
  e2e_log "SKIP: $*"
  exit "$E2E_SKIP"
}

e2e_cleanup() {
  local i pid
  for ((i = ${#E2E_PIDS[@]} - 1; i >= 0; i--)); do
    pid=${E2E_PIDS[i]}
    kill -TERM "$pid" 2>/dev/null || true
  done
  for pid in "${E2E_PIDS[@]}"; do
    # A program that ignores TERM gets KILL after a second.
    for _ in 1 2 3 4 5 6 7 8 9 10; do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  [ -n "$E2E_TMP" ] && rm -rf "$E2E_TMP"
}

# Private folders for this test and the cleanup trap; skips when the tools are missing.
e2e_init() {
  local tool
  for tool in Xvfb xdotool import identify cmp od; do
    command -v "$tool" >/dev/null 2>&1 || e2e_skip "$tool is not installed"
  done
  # An ASCII path, so typed file names need no input method.
  E2E_TMP=$(mktemp -d /tmp/velstora-e2e.XXXXXX) || e2e_fail "mktemp"
  trap e2e_cleanup EXIT
  trap 'exit 1' INT TERM
  export HOME="$E2E_TMP/home" XDG_CONFIG_HOME="$E2E_TMP/config" XDG_RUNTIME_DIR="$E2E_TMP/runtime"
  export XDG_DATA_HOME="$E2E_TMP/data" XDG_CACHE_HOME="$E2E_TMP/cache"
  mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
  chmod 700 "$XDG_RUNTIME_DIR"
  # Watchdog: a read on a fifo nobody writes is a timer without a child process of its own.
  mkfifo "$E2E_TMP/watchdog"
  (
    read -r -t "$E2E_TOTAL" _ <>"$E2E_TMP/watchdog" || true
    e2e_log "FAIL: the test ran longer than ${E2E_TOTAL}s"
    kill -TERM $$
  ) &
  E2E_PIDS+=($!)
  export LANG=C.UTF-8 LC_ALL=C.UTF-8
  export QT_QPA_PLATFORM=xcb NO_AT_BRIDGE=1
  unset QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_AUTO_SCREEN_SCALE_FACTOR QT_ENABLE_HIGHDPI_SCALING
  unset DBUS_SESSION_BUS_ADDRESS SESSION_MANAGER WAYLAND_DISPLAY
}

# Polls "$@" every 0.1 s until it succeeds or E2E_TIMEOUT seconds have passed.
e2e_poll() {
  local deadline=$((SECONDS + E2E_TIMEOUT))
  until "$@"; do
    [ "$SECONDS" -ge "$deadline" ] && return 1
    sleep 0.1
  done
}

# Starts a private X server on a display it picks itself and exports DISPLAY.
e2e_start_xvfb() {
  local fd_file="$E2E_TMP/display"
  : >"$fd_file"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$fd_file" \
    >"$E2E_TMP/xvfb.log" 2>&1 &
  E2E_PIDS+=($!)
  e2e_poll grep -q '[0-9]' "$fd_file" || e2e_fail "Xvfb did not start: $(cat "$E2E_TMP/xvfb.log")"
  DISPLAY=":$(tr -dc 0-9 <"$fd_file")"
  export DISPLAY
  e2e_poll xdotool getmouselocation >/dev/null 2>&1 || e2e_fail "X server $DISPLAY does not answer"
  e2e_log "X server on $DISPLAY"
}

# Starts a program in the background; its output goes to app-N.log. Sets E2E_APP_PID.
e2e_start() {
  local log="$E2E_TMP/app-${#E2E_PIDS[@]}.log"
  "$@" >"$log" 2>&1 &
  E2E_APP_PID=$!
  E2E_PIDS+=("$E2E_APP_PID")
}

# Waits for the process to end and sets E2E_EXIT_CODE; fails after the timeout.
e2e_wait_exit() {
  local pid=$1
  e2e_poll e2e__gone "$pid" || e2e_fail "process $pid still runs after ${E2E_TIMEOUT}s"
  E2E_EXIT_CODE=0
  wait "$pid" || E2E_EXIT_CODE=$?
}
e2e__gone() { ! kill -0 "$1" 2>/dev/null; }

# Visible windows whose title matches the extended regular expression.
e2e_windows() { xdotool search --onlyvisible --name "$1" 2>/dev/null; }

e2e__first_window() {
  E2E_WID=$(e2e_windows "$1" | head -n 1)
  [ -n "$E2E_WID" ]
}

# Sets E2E_WID to the first visible window whose title matches; fails after the timeout.
e2e_wait_window() {
  e2e_poll e2e__first_window "$1" || e2e_fail "no window titled /$1/ after ${E2E_TIMEOUT}s"
}

e2e__unmapped() { ! xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }

# Waits until the window is gone or hidden.
e2e_wait_window_gone() {
  e2e_poll e2e__unmapped "$1" || e2e_fail "window $1 is still shown after ${E2E_TIMEOUT}s"
}

e2e__focused() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }

# Gives the window the keyboard focus (no window manager runs, so X's own focus is set).
e2e_focus() {
  e2e__focused "$1" && return 0
  xdotool windowfocus "$1" 2>/dev/null
  e2e_poll e2e__focused "$1" || e2e_fail "window $1 does not take the focus"
}

# Types text into the focused window, a key at a time, as a user does.
e2e_type() { xdotool type --delay 30 -- "$1"; sleep 0.2; }

# Presses keys by their X names: e2e_key Return, e2e_key ctrl+a.
e2e_key() { xdotool key --delay 50 -- "$@"; sleep 0.2; }

# Clicks with the left button at x, y inside the window.
e2e_click() {
  xdotool mousemove --window "$1" "$2" "$3" && sleep 0.1 && xdotool click 1
  sleep 0.3
}

# Prints "x y width height" of the window on the screen.
e2e_geometry() {
  local X Y WIDTH HEIGHT
  eval "$(xdotool getwindowgeometry --shell "$1" | grep -E '^(X|Y|WIDTH|HEIGHT)=[0-9-]+$')"
  printf '%s %s %s %s\n' "$X" "$Y" "$WIDTH" "$HEIGHT"
}

# Saves a picture of the window (or of the whole screen when no window is given).
e2e_screenshot() {
  local file=$1 wid=${2:-root}
  import -window "$wid" "$file" 2>>"$E2E_TMP/import.log" || e2e_fail "no screenshot of $wid"
}

# Fails unless the picture shows something: more than a handful of colours and some contrast.
e2e_assert_not_blank() {
  local colours spread
  colours=$(identify -format '%k' "$1") || e2e_fail "cannot read $1"
  spread=$(identify -format '%[fx:int(1000*standard_deviation)]' "$1")
  if [ "$colours" -lt 8 ] || [ "$spread" -lt 20 ]; then
    e2e_fail "picture $1 looks blank ($colours colours, spread $spread/1000)"
  fi
}

# Fails with the message unless the two values are equal.
e2e_assert_eq() {
  [ "$1" = "$2" ] || e2e_fail "$3: expected '$2', got '$1'"
}

e2e__new_window() {
  local wid known
  for wid in $(e2e_windows '.'); do
    for known in "$@"; do
      [ "$wid" = "$known" ] && continue 2
    done
    E2E_WID=$wid
    return 0
  done
  return 1
}

# Sets E2E_WID to a visible, titled window that is none of the given ones (a dialog just opened).
e2e_wait_new_window() {
  e2e_poll e2e__new_window "$@" || e2e_fail "no new window after ${E2E_TIMEOUT}s"
}

# Reads a save as a player does: clicks the read button at X Y of WINDOW, types the full PATH into
# the file dialog's name field, presses Enter and waits for the dialog to go.
e2e_read_through_dialog() {
  local window=$1 x=$2 y=$3 path=$4 dialog
  e2e_click "$window" "$x" "$y"
  e2e_wait_new_window "$window"
  dialog=$E2E_WID
  e2e_focus "$dialog"
  e2e_type "$path"
  e2e_key Return
  e2e_wait_window_gone "$dialog"
}
