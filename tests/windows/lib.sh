# shellcheck shell=bash
# Helpers for driving the Windows programs under Wine on a private X server, on top of the
# end-to-end helpers of tests/e2e/lib.sh:
#
#   source lib.sh; wine_init; e2e_start_xvfb; wine_prefix; e2e_start wine "$exe"
#
# Every script gets a Wine prefix of its own (its registry, its C: drive) in the test's scratch
# folder; the prefix's wineserver is ended with the test. Under CTest the prefix is a copy of the
# one the run made before any test touched it (WINE_TEMPLATE): a second or so instead of a new
# prefix's ten or twenty, and the same known state.

# Wine's first start in a prefix takes seconds, later ones about two; on a busy machine more.
E2E_TIMEOUT=${E2E_TIMEOUT:-40}
E2E_TOTAL=${E2E_TOTAL:-360}
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib.sh"
# shellcheck source=tests/windows/locale.sh
source "$(dirname "${BASH_SOURCE[0]}")/locale.sh"
WINE_READY=

# The e2e set-up, and skips when Wine is missing.
wine_init() {
  local tool
  for tool in wine wineserver wineboot winepath; do
    command -v "$tool" >/dev/null 2>&1 || e2e_skip "$tool is not installed (package wine64)"
  done
  e2e_init
  export WINEPREFIX="$E2E_TMP/wine" WINEDEBUG=-all
  wine_locale_files || e2e_fail "no Japanese locale to run in"
  # No prompts to install Mono or Gecko: the programs need neither.
  export WINEDLLOVERRIDES="mscoree,mshtml="
  trap wine_cleanup EXIT
}

wine_cleanup() {
  if [ -n "$WINE_READY" ]; then wineserver -k 2>/dev/null || true; fi
  e2e_cleanup
}

# Makes the prefix, in the locale WINE_LOCALE names (locale.sh), or copies WINE_TEMPLATE, made
# in that locale by wineprefix.sh. Wine lists the machine's own fonts beside its own, so the
# Japanese Gothic that stands in for the Windows faces on Linux does so here too.
wine_prefix() {
  WINE_READY=1
  if [ -n "${WINE_TEMPLATE:-}" ]; then
    [ -f "$WINE_TEMPLATE/system.reg" ] || e2e_fail "no Wine prefix to copy at $WINE_TEMPLATE"
    cp -a "$WINE_TEMPLATE" "$WINEPREFIX" || e2e_fail "cannot copy the Wine prefix $WINE_TEMPLATE"
  else
    wineboot --init >"$E2E_TMP/wineboot.log" 2>&1 || e2e_fail "wineboot: $(tail -n 5 "$E2E_TMP/wineboot.log")"
    wine_locale_registry wine
    wineserver -w
  fi
  e2e_log "Wine prefix $WINEPREFIX"
}

# The Windows name of a path of this machine (Z:\...).
wine_path() { winepath -w "$1" 2>/dev/null; }

# A value of the prefix's registry: wine_reg KEY NAME prints its data, a REG_DWORD in decimal.
wine_reg() {
  local type data
  read -r type data < <(wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' |
    awk -v name="$2" '$1 == name { print $2, $3 }') || return 0
  if [ "$type" = REG_DWORD ]; then printf '%d\n' "$data"; else printf '%s\n' "$data"; fi
}

# Visible windows of one process whose title matches the extended regular expression.
wine_windows_of() { xdotool search --all --onlyvisible --pid "$1" --name "$2" 2>/dev/null || true; }
wine__window_of() { E2E_WID=$(wine_windows_of "$1" "$2" | head -n 1) && [ -n "$E2E_WID" ]; }

# Sets E2E_WID to the first visible window of process PID whose title matches; fails after the
# timeout. A Wine window carries the process id of the wine command that started its program.
wine_wait_window() { # pid title
  e2e_poll wine__window_of "$1" "$2" || e2e_fail "process $1 shows no window /$2/"
}

# Reads a save through Windows' own file dialog, as e2e_read_through_dialog does through Qt's:
# clicks X Y of WINDOW (of process PID), types the full PATH into the dialog's name field (where
# it opens with the focus), presses Enter, waits for the dialog to go and, with a REGION, for the
# window to show the file read. The dialog is found as the process's new window, titled or not:
# Wine's dialog has no title of its own when the program gives none.
wine__dialog_of() { # pid window
  local wid
  for wid in $(xdotool search --all --onlyvisible --pid "$1" --name '.*' 2>/dev/null); do
    [ "$wid" = "$2" ] && continue
    E2E_WID=$wid
    return 0
  done
  return 1
}
wine_read_through_dialog() { # pid window x y path [region]
  local pid=$1 window=$2 x=$3 y=$4 path=$5 shown=${6:-} dialog
  [ -n "$shown" ] && e2e_region_shot "$window" "$shown" "$E2E_TMP/read-before.png"
  e2e_click "$window" "$x" "$y"
  e2e_poll wine__dialog_of "$pid" "$window" || e2e_fail "no file dialog after ${E2E_TIMEOUT}s"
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
