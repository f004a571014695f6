#!/usr/bin/env bash
# What a screen reader hears of the editor, through AT-SPI on a private session bus: the window
# is a frame; the panel's prompt and the status bar (the whole path, though it is drawn cut short)
# are readable; the character tabs are a page-tab list with all six tabs named; and the focus
# is on a control from the start.
set -euo pipefail
binary=${1:?usage: screenreader_e2e.sh path/to/velstora}
binary=$(realpath "$binary")
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init
command -v dbus-daemon >/dev/null 2>&1 || e2e_skip "dbus-daemon is not installed"
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || e2e_skip "python3-pyatspi is not installed"
[ -x /usr/libexec/at-spi-bus-launcher ] || e2e_skip "at-spi2-core is not installed"
e2e_start_xvfb

# The run's own session bus; the accessibility bus is started on it when first asked for.
exec 5>"$E2E_TMP/bus.address" 6>"$E2E_TMP/bus.pid"
dbus-daemon --session --nofork --print-address=5 --print-pid=6 >"$E2E_TMP/dbus.log" 2>&1 &
E2E_PIDS+=($!)
exec 5>&- 6>&-
e2e_poll grep -q unix: "$E2E_TMP/bus.address" || e2e_fail "the session bus did not start"
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$E2E_TMP/bus.address")
export DBUS_SESSION_BUS_ADDRESS
unset NO_AT_BRIDGE
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

long_dir="$E2E_TMP/a-folder-with-a-rather-long-name/and-another-one-inside-it/and-yet-another"
mkdir -p "$long_dir"
head -c 306700 /dev/zero >"$long_dir/KOUKAI2.DAT"
e2e_start "$binary" "$long_dir/KOUKAI2.DAT"
e2e_wait_window '^エディット画面$'
editor=$E2E_WID
e2e_wait_painted "$editor"

# Polls the tree until every check holds, and says which did not.
cat >"$E2E_TMP/reader.py" <<'PY'
import sys, time
import pyatspi

stage, path, want_tabs = sys.argv[1], sys.argv[2], sys.argv[3:]
deadline = time.monotonic() + 20


def walk(node, depth=0):
    if node is None or depth > 30:
        return
    yield node
    for i in range(node.childCount):
        yield from walk(node.getChildAtIndex(i), depth + 1)


def checks():
    desktop = pyatspi.Registry.getDesktop(0)
    apps = [a for a in desktop if a is not None and a.name == "velstora"]
    if not apps:
        return ["no application named velstora on the bus"]
    nodes = list(walk(apps[0]))
    roles = lambda role: [n for n in nodes if n.getRole() == role]
    failed = []
    frames = [n for n in roles(pyatspi.ROLE_FRAME) if n.name == "エディット画面"]
    if not frames:
        failed.append("the editor is no frame: %r" % [(n.name, n.getRoleName()) for n in nodes[:3]])
    bars = roles(pyatspi.ROLE_STATUS_BAR)
    if not bars or bars[0].name != path:
        failed.append("the status bar reads %r" % (bars[0].name if bars else None))
    if stage == "start":
        if not any(n.name == "セーブ番号を選択して下さい。" for n in nodes
                   if n.getRole() in (pyatspi.ROLE_LABEL, pyatspi.ROLE_STATIC)):
            failed.append("the panel's prompt is not readable")
        if not any(n.getState().contains(pyatspi.STATE_FOCUSED) for n in nodes):
            failed.append("nothing has the focus")
    else:
        lists = roles(pyatspi.ROLE_PAGE_TAB_LIST)
        tabs = [n.name for n in lists[0] if n.getRole() == pyatspi.ROLE_PAGE_TAB] if lists else []
        if tabs != want_tabs:
            failed.append("the page tabs read %r" % tabs)
    return failed


failed = ["not yet asked"]
while failed and time.monotonic() < deadline:
    try:
        failed = checks()
    except Exception as error:  # the tree changes while it is walked
        failed = [repr(error)]
    if failed:
        time.sleep(0.2)
for line in failed:
    print(line)
sys.exit(1 if failed else 0)
PY
hears() { # stage what
  /usr/bin/python3 "$E2E_TMP/reader.py" "$1" "$long_dir/KOUKAI2.DAT" \
    ジョアン カタリーナ オットー エルネスト ピエトロ アル >"$E2E_TMP/reader.out" 2>&1 ||
    e2e_fail "what a screen reader hears $2: $(cat "$E2E_TMP/reader.out")"
}
# Where the keys go once the window is active (here no window manager makes it so).
e2e_focus "$editor"
hears start "at start"
# A slot chosen, the sheet and its tabs are shown.
before="$E2E_TMP/before-slot.png"
e2e_region_shot "$editor" "192x125+44+140" "$before"
e2e_click "$editor" slot1
e2e_wait_region_change "$editor" "192x125+44+140" "$before" "" "slot 1 shows no record"
hears sheet "of the sheet"
e2e_log "screenreader: ok"
