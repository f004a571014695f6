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

# Where the program's controls are, from the designed layouts, in pixels of their window's client
# area (no window manager frames the windows here): E2E_AT holds the point a click goes to ("x y"),
# E2E_REGION the regions that are looked at (WxH+X+Y). The helpers below take these names wherever
# they take a point or a region; no script carries coordinates of its own.
declare -gA E2E_AT=(
  # The editor window "エディット画面". Its buttons are 96 wide at x 287; Button6 lies on GroupBox1.
  [read]="335 86"   # Button1 "ファイル読み込み"
  [clear]="335 112" # Button2 "入力クリアー"
  [write]="335 137" # Button3 "ファイル書き込み"
  [quit]="335 182"  # Button6 "作業終了"
  [help]="335 238"  # Button4 "Help..."
  [about]="335 265" # Button5 "バージョン情報..."
  # The six tabs wrap into two rows; "ジョアン", "カタリーナ", "オットー" form the row next to the
  # sheet while one of them is selected, so the third tab lies at the right of that row.
  [tab3]="228 104"
  [updown1_up]="83 145"    # the upper half of UpDown1, beside Edit1 "統制率"
  [updown2_down]="154 157" # the lower half of UpDown2, beside Edit2 "航海術"
  # The About box "About...".
  [about_ok]="170 280" # Button1 "OK"
)
declare -gA E2E_REGION=(
  [status]=401x14+0+297     # the status bar
  [sheet]=192x125+44+140    # the nine boxes and their labels
  [credits]=300x200+20+56   # the About box's drawing area, pbxView
)
# The radio buttons of the slots "1" to "10": RadioGroup1 at (6, 6), ten columns of 37 pixels.
for e2e__n in 1 2 3 4 5 6 7 8 9 10; do
  E2E_AT[slot$e2e__n]="$((6 + 8 + 37 * (e2e__n - 1) + 7)) 29"
done
# The boxes Edit1 to Edit9 of the character sheet, which lies on the tab control at (18, 70):
# each box's left and top on the sheet; a click goes to its middle.
e2e__n=1
for e2e__place in "26 70" "96 70" "186 70" "26 122" "96 122" "186 122" "26 173" "96 173" "186 173"; do
  read -r e2e__x e2e__y <<<"$e2e__place"
  E2E_AT[Edit$e2e__n]="$((18 + e2e__x + 16)) $((70 + e2e__y + 11))"
  E2E_REGION[Edit$e2e__n]="32x22+$((18 + e2e__x))+$((70 + e2e__y))"
  e2e__n=$((e2e__n + 1))
done
unset e2e__n e2e__place e2e__x e2e__y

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

# Sets E2E_X and E2E_Y to the point named NAME in E2E_AT, or to X Y as given, and E2E_ARGS to the
# number of arguments that took.
e2e__point() { # NAME | X Y
  if [[ ${1:-} =~ ^-?[0-9]+$ ]]; then
    E2E_X=$1 E2E_Y=${2:?x without y} E2E_ARGS=2
    return 0
  fi
  [ -n "${E2E_AT[${1:-?}]+set}" ] || e2e_fail "no point named '${1:-}' in E2E_AT"
  read -r E2E_X E2E_Y <<<"${E2E_AT[$1]}"
  E2E_ARGS=1
}

# Sets E2E_AREA to the region named NAME in E2E_REGION, or to the WxH+X+Y given; empty stays empty.
e2e__region() { # NAME | WxH+X+Y | ""
  if [ -z "$1" ] || [[ $1 =~ ^[0-9]+x[0-9]+\+-?[0-9]+\+-?[0-9]+$ ]]; then
    E2E_AREA=$1
    return 0
  fi
  [ -n "${E2E_REGION[$1]+set}" ] || e2e_fail "no region named '$1' in E2E_REGION"
  E2E_AREA=${E2E_REGION[$1]}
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
  for tool in Xvfb xdotool import identify cmp od dbus-daemon; do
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
  unset SESSION_MANAGER WAYLAND_DISPLAY
  e2e__start_bus
}

# A session bus of the test's own, ended with it. Without one, libdbus starts a bus through
# dbus-launch where that is installed, which outlives the program and whatever waits for it.
e2e__start_bus() {
  local out="$E2E_TMP/bus" address pid
  dbus-daemon --session --address="unix:path=$E2E_TMP/bus.socket" --fork --nopidfile \
    --print-address=3 --print-pid=4 \
    3>"$out.address" 4>"$out.pid" >"$out.log" 2>&1 ||
    e2e_fail "dbus-daemon did not start: $(cat "$out.log")"
  if ! read -r address <"$out.address" || ! read -r pid <"$out.pid"; then
    e2e_fail "dbus-daemon gave no address"
  fi
  E2E_PIDS+=("$pid")
  export DBUS_SESSION_BUS_ADDRESS=$address
}

# Polls "$@" every 0.1 s until it succeeds or E2E_TIMEOUT seconds have passed.
e2e_poll() {
  local deadline=$((SECONDS + E2E_TIMEOUT))
  until "$@"; do
    [ "$SECONDS" -ge "$deadline" ] && return 1
    sleep 0.1
  done
}

# Starts a private X server on a display it picks itself and exports DISPLAY. E2E_SCREEN gives
# its size (1280x1024 unless set), E2E_XVFB_ARGS more of its options (-dpi 192).
e2e_start_xvfb() {
  local fd_file="$E2E_TMP/display"
  : >"$fd_file"
  # shellcheck disable=SC2086  # the options are words
  Xvfb -displayfd 3 -screen 0 "${E2E_SCREEN:-1280x1024}x24" ${E2E_XVFB_ARGS:-} -nolisten tcp \
    -noreset 3>"$fd_file" \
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

# xwininfo's answer whole before it is searched: a search that stops at the first match would cut
# it off in mid-write, and the pipe's failure would read as "unmapped".
e2e__unmapped() {
  local info
  info=$(xwininfo -id "$1" 2>/dev/null) || true
  ! grep -q 'Map State: IsViewable' <<<"$info"
}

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

# Types text into the focused window, a key at a time, as a user does. Nothing here waits for
# the program: the caller waits on what the screen shows next.
e2e_type() { xdotool type --delay 30 -- "$1"; }

# Presses keys by their X names: e2e_key Return, e2e_key ctrl+a.
e2e_key() { xdotool key --delay 50 -- "$@"; }

# Clicks with the left button on the named point (E2E_AT) or at x, y inside the window. One
# xdotool call, so the pointer is there before the button goes down.
e2e_click() { # window NAME | window x y
  e2e__point "${@:2}"
  xdotool mousemove --window "$1" "$E2E_X" "$E2E_Y" click 1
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

# Whether the picture shows something: more than a handful of colours and some contrast.
e2e__not_blank() {
  local colours spread
  colours=$(identify -format '%k' "$1") || return 1
  spread=$(identify -format '%[fx:int(1000*standard_deviation)]' "$1") || return 1
  E2E_BLANK_WHY="$colours colours, spread $spread/1000"
  [ "$colours" -ge 8 ] && [ "$spread" -ge 20 ]
}

# Fails unless the picture shows something.
e2e_assert_not_blank() {
  e2e__not_blank "$1" || e2e_fail "picture $1 looks blank (${E2E_BLANK_WHY:-unreadable})"
}

# What the program's windows look like here (Qt's Fusion style, its default palette): the
# background of selected text.
E2E_SELECTION_COLOUR='#308CC6'

# The number of pixels of that colour (within a few percent) in a region of a picture.
e2e_count_colour() { # picture region colour
  e2e__region "$2"
  convert "$1" -crop "$E2E_AREA" +repage -fuzz 6% -fill black +opaque "$3" -fill white -opaque "$3" \
    -format '%[fx:int(mean*w*h+0.5)]' info: 2>>"$E2E_TMP/import.log"
}

# The number of pixels in which two pictures of one size differ.
e2e_differing() {
  compare -metric AE "$1" "$2" null: 2>&1 >/dev/null | cut -d' ' -f1 || true
}

# Saves a region of a window (a name of E2E_REGION or WxH+X+Y), with the region IGNORE
# (optional: a box whose text cursor blinks) painted black.
e2e_region_shot() { # wid region file ignore
  local wid=$1 region file=$3 ignore w h x y
  e2e__region "$2"
  region=$E2E_AREA
  e2e__region "${4:-}"
  ignore=$E2E_AREA
  e2e_screenshot "$file.whole.png" "$wid"
  if [ -n "$ignore" ]; then
    IFS='x+' read -r w h x y <<<"$ignore"
    convert "$file.whole.png" -fill black -draw "rectangle $x,$y $((x + w - 1)),$((y + h - 1))" \
      "$file.whole.png"
  fi
  convert "$file.whole.png" -crop "$region" +repage "$file"
}

e2e__colour_at_least() {
  e2e_screenshot "$E2E_TMP/colour.png" "$1"
  [ "$(e2e_count_colour "$E2E_TMP/colour.png" "$2" "$3")" -ge "$4" ]
}
e2e__colour_at_most() {
  e2e_screenshot "$E2E_TMP/colour.png" "$1"
  [ "$(e2e_count_colour "$E2E_TMP/colour.png" "$2" "$3")" -le "$4" ]
}

# Waits until the region of the window shows at least N pixels of the colour; fails with WHAT.
e2e_wait_colour() { # wid region colour n what
  e2e_poll e2e__colour_at_least "$1" "$2" "$3" "$4" || e2e_fail "$5 (after ${E2E_TIMEOUT}s)"
}
# Waits until the region of the window shows at most N pixels of the colour; fails with WHAT.
e2e_wait_colour_gone() { # wid region colour n what
  e2e_poll e2e__colour_at_most "$1" "$2" "$3" "$4" || e2e_fail "$5 (after ${E2E_TIMEOUT}s)"
}

e2e__region_changed() { # wid region before ignore
  local now="$E2E_TMP/region-now.png" last="$E2E_TMP/region-last.png"
  e2e_region_shot "$1" "$2" "$now" "$4"
  # Changed from the picture taken before, and the same as the previous look: fully drawn.
  if [ "$(e2e_differing "$now" "$3")" -gt "$E2E_CHANGE" ] && [ -f "$last" ] &&
    [ "$(e2e_differing "$now" "$last")" -eq 0 ]; then
    return 0
  fi
  mv "$now" "$last"
  return 1
}
# More pixels than a text cursor or a focus frame: another text or record is shown.
E2E_CHANGE=${E2E_CHANGE:-60}

# Waits until the region of the window differs from the picture BEFORE (taken with
# e2e_region_shot and the same IGNORE) and has stopped changing; fails with WHAT.
e2e_wait_region_change() { # wid region before ignore what
  rm -f "$E2E_TMP/region-last.png"
  e2e_poll e2e__region_changed "$1" "$2" "$3" "$4" || e2e_fail "$5 (after ${E2E_TIMEOUT}s)"
}

# Replaces the text of a box as a user does: clicks it, selects all, types. The box is named
# (E2E_AT and E2E_REGION hold its middle and its region) or given as X Y and its REGION. The keys
# are typed only once the box's region shows selected text, so it has the focus; the text is in
# once the selection is gone. A box that holds no text cannot show this.
e2e_enter_text() { # window BOX text | window x y region text
  local window=$1 x y region
  shift
  e2e__point "$@"
  x=$E2E_X y=$E2E_Y
  if [ "$E2E_ARGS" = 1 ]; then
    e2e__region "$1"
    shift 1
  else
    e2e__region "$3"
    shift 3
  fi
  region=$E2E_AREA
  e2e_click "$window" "$x" "$y"
  e2e_key ctrl+a
  e2e_wait_colour "$window" "$region" "$E2E_SELECTION_COLOUR" 30 \
    "the box at $region shows no selected text: it did not take the focus"
  e2e_type "$1"
  e2e_wait_colour_gone "$window" "$region" "$E2E_SELECTION_COLOUR" 5 \
    "the box at $region still shows its old text selected: the typing did not reach it"
}

# Clicks on the named point (or at X Y) of WINDOW and waits until its REGION shows something
# else, fully drawn; IGNORE is a region left out of the comparison (a box whose text cursor
# blinks), WHAT names the change.
e2e_click_to_change() { # window NAME|x y region ignore what
  local window=$1 x y
  shift
  e2e__point "$@"
  x=$E2E_X y=$E2E_Y
  shift "$E2E_ARGS"
  e2e_region_shot "$window" "$1" "$E2E_TMP/change-before.png" "$2"
  e2e_click "$window" "$x" "$y"
  e2e_wait_region_change "$window" "$1" "$E2E_TMP/change-before.png" "$2" "$3"
}

e2e__region_moved() { # wid region before
  e2e_region_shot "$1" "$2" "$E2E_TMP/moved-now.png"
  [ "$(e2e_differing "$E2E_TMP/moved-now.png" "$3")" -gt "$E2E_CHANGE" ]
}
# Waits until the region of a window that keeps changing (a moving picture) differs from the
# picture BEFORE, and leaves the picture of that moment in FILE; fails with WHAT.
e2e_wait_region_moved() { # wid region before file what
  e2e_poll e2e__region_moved "$1" "$2" "$3" || e2e_fail "$5 (after ${E2E_TIMEOUT}s)"
  mv "$E2E_TMP/moved-now.png" "$4"
}

e2e__painted() {
  local now="$E2E_TMP/painted-now.png" last="$E2E_TMP/painted-last.png"
  e2e_screenshot "$now" "$1"
  # A blinking text cursor is all that may differ.
  if [ -f "$last" ] && [ "$(e2e_differing "$now" "$last")" -le 30 ] && e2e__not_blank "$now"; then
    return 0
  fi
  mv "$now" "$last"
  return 1
}
# Waits until the window shows something and two pictures in a row are the same: the program
# has drawn it and is ready for input.
e2e_wait_painted() {
  rm -f "$E2E_TMP/painted-last.png"
  e2e_poll e2e__painted "$1" ||
    e2e_fail "window $1 is not drawn after ${E2E_TIMEOUT}s ($E2E_BLANK_WHY; $(xwininfo -id "$1" 2>&1 | grep -E "Map State|Width|Height|Absolute" | tr -s " \n" " "))"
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

# Reads a save as a player does: clicks the read button (the point "read", or X Y) of WINDOW,
# types the full PATH into the file dialog's name field, presses Enter and waits for the dialog to
# go. With a REGION of the window that shows the file's name once read (the status bar), waits
# for that too.
e2e_read_through_dialog() { # window [x y] path [region]
  local window=$1 x y path shown dialog
  shift
  if [[ ${1:-} =~ ^-?[0-9]+$ ]]; then
    e2e__point "$@"
    shift 2
  else
    e2e__point read
  fi
  x=$E2E_X y=$E2E_Y path=$1 shown=${2:-}
  [ -n "$shown" ] && e2e_region_shot "$window" "$shown" "$E2E_TMP/read-before.png"
  e2e_click "$window" "$x" "$y"
  e2e_wait_new_window "$window"
  dialog=$E2E_WID
  e2e_wait_painted "$dialog"
  e2e_focus "$dialog"
  e2e_type "$path"
  e2e_key Return
  e2e_wait_window_gone "$dialog"
  if [ -n "$shown" ]; then
    e2e_wait_region_change "$window" "$shown" "$E2E_TMP/read-before.png" "" \
      "the window does not show the file read"
  fi
}

# Answers the message box or question WINDOW with KEY (Return by default: OK, or the default
# button; Escape: No) once it is on top, drawn and has the keyboard, and waits until it is gone.
# A box under others of the same place is drawn only once it is raised.
e2e_answer() {
  xdotool windowraise "$1"
  e2e_wait_painted "$1"
  e2e_focus "$1"
  e2e_key "${2:-Return}"
  e2e_wait_window_gone "$1"
}

# Gives keys the X server's keymap leaves empty the characters named by their code points
# (e2e_bind_characters FF11 FF0D), before the program starts. xdotool then types them as it types
# any key; for a character missing from the map it rebinds one key per character, and the program
# may read a key before it has read the new map.
e2e_bind_characters() {
  local map="$E2E_TMP/keymap.xkb" free code lines=
  xkbcomp -xkb "$DISPLAY" "$map" 2>>"$E2E_TMP/xkb.log" || e2e_fail "xkbcomp cannot read the keymap"
  mapfile -t free < <(
    # The key names the map defines, less those its symbols give a character.
    awk '/^xkb_keycodes/ { k = 1 } k && /^};/ { k = 0 }
         k && /^ *<[A-Za-z0-9]+> *= *[0-9]+;/ { gsub(/[ ;]/, ""); split($0, a, "="); print a[1] }' \
      "$map" | while read -r name; do
      grep -qE "^ *key *$name" "$map" || echo "$name"
    done
  )
  [ "${#free[@]}" -ge "$#" ] || e2e_fail "the keymap has ${#free[@]} free keys, $# are needed"
  for code in "$@"; do
    lines+="    key ${free[0]} { [ U$code ] };\n"
    free=("${free[@]:1}")
  done
  awk -v add="$lines" '/^xkb_symbols/ { s = 1 } s && /^};/ { printf "%s", add; s = 0 } { print }' \
    "$map" >"$map.new" || e2e_fail "cannot extend the keymap"
  xkbcomp "$map.new" "$DISPLAY" 2>>"$E2E_TMP/xkb.log" || e2e_fail "xkbcomp cannot load the keymap"
}

# The save's layout, written out here apart from the program's own table, so that a script checks
# the program against it: the first record (slot 1, character 1) starts at byte 3426, each
# character's 50 bytes after the one before, each slot's 33659. Sets E2E_RECORD to where the
# record of SLOT and CHARACTER starts, both counted from 1 as the window and velstora-cli count
# them; attribute i of the record is the byte at E2E_RECORD + i.
e2e_record() { # slot character
  [[ ${1:-} =~ ^([1-9]|10)$ && ${2:-} =~ ^[1-6]$ ]] ||
    e2e_fail "no record of slot '${1:-}', character '${2:-}'"
  E2E_RECORD=$((3426 + 50 * ($2 - 1) + 33659 * ($1 - 1)))
}

# Writes a synthetic save of SIZE bytes (320000 unless given, more than the last record needs) to
# FILE: byte p holds ((131 p + 5) >> 3) mod 256, so neighbouring attributes, records and slots
# differ, and every run gets the same file.
e2e_make_save() { # file [size]
  local size=${2:-320000}
  [[ $size =~ ^[0-9]+$ ]] || e2e_fail "a save of '$size' bytes"
  perl -e 'binmode STDOUT; print pack("C*", map { (($_ * 131 + 5) >> 3) & 255 } 0 .. $ARGV[0] - 1)' \
    "$size" >"$1" || e2e_fail "cannot write the save $1"
}

# Starts the program, reads FILE through its dialog and shows slot 1's first record: the editor as
# a player has it before the first edit. Sets E2E_APP_PID and E2E_MAIN (the editor's window).
e2e_open_in_editor() { # binary file
  e2e_start "$1"
  e2e_wait_window '^エディット画面$'
  E2E_MAIN=$E2E_WID
  e2e_wait_painted "$E2E_MAIN"
  e2e_read_through_dialog "$E2E_MAIN" "$2" status
  e2e_click_to_change "$E2E_MAIN" slot1 sheet "" "no record shown for slot 1"
}

# Writes each VALUE in turn into Edit1 (統制率 of slot 1's first character) with ファイル書き込み,
# answers the success message, and checks that FILE's byte for it holds the value each time.
e2e_write_each() { # window file value...
  local window=$1 file=$2 value
  shift 2
  e2e_record 1 1
  for value in "$@"; do
    e2e_enter_text "$window" Edit1 "$value"
    e2e_click "$window" write
    e2e_wait_window '^velstora$'
    e2e_answer "$E2E_WID"
    e2e_assert_eq "$(od -An -tu1 -j "$E2E_RECORD" -N1 "$file" | tr -d ' ')" "$value" \
      "the byte on disk after writing $value"
  done
}
