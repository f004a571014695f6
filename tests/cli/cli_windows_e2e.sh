#!/usr/bin/env bash
# velstora-cli.exe under Wine: arguments with Japanese names reach it whole, its redirected output
# is in the locale's code page (932 with WINE_LOCALE=ja, else UTF-8 as VELSTORA_UTF8=1 asks), its
# exit codes are those of Linux, and a set writes the bytes and the backup.
# Usage: cli_windows_e2e.sh WINE64 PATH-TO-velstora-cli.exe
set -euo pipefail
wine=$1 cli=$2
command -v python3 >/dev/null || { echo "python3 is missing"; exit 77; }
# The save's layout and the synthetic save (e2e_record, e2e_make_save).
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/../e2e/lib.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck source=tests/windows/locale.sh
source "$(dirname "$0")/../windows/locale.sh"
wine_text_setup

dir="$work/セーブ 日本語"
mkdir -p "$dir"
save="$dir/KOUKAI2.DAT"
# Wine shows the Linux root as drive Z:.
windows() { local path="Z:$1"; printf '%s' "${path//\//\\}"; }

fail() { echo "FAIL: $*" >&2; exit 1; }
run() {
  rc=0
  "$wine" "$cli" "$@" >"$work/out" 2>"$work/err" || rc=$?
  wine_text "$work/out" "$work/err" || fail "the output of $*"
}
expect_rc() {
  [ "$rc" = "$1" ] || fail "exit $rc, not $1, for ${*:2}: $(cat "$work/err")"
}

e2e_make_save "$save"
cp "$save" "$work/original"

run show "$(windows "$save")" --slot 3
expect_rc 0 show
grep -q "オットー" "$work/out" || fail "show: no name in $(cat "$work/out")"

run set "$(windows "$save")" --slot 3 --character オットー knowledge=-5
expect_rc 0 set
e2e_record 3 3
python3 - "$save" "$work/original" "$dir/KOUKAI2.BAK" "$((E2E_RECORD + 2))" <<'PY'
import sys
save, original, backup = (open(p, "rb").read() for p in sys.argv[1:4])
at = int(sys.argv[4])
assert save[at] == 0xFB, save[at]
assert save[:at] + save[at + 1:] == original[:at] + original[at + 1:]
assert backup == original
PY

run show "$(windows "$dir/MISSING.DAT")"
expect_rc 2 show of a missing file
grep -q "セーブ 日本語" "$work/err" || fail "the name is not in the message: $(cat "$work/err")"
run frobnicate
expect_rc 2 an unknown command

# On a console (a terminal gives Wine one) the text goes as UTF-16, whatever its code page.
if command -v script >/dev/null; then
  printf -v line '%q ' "$wine" "$cli" show "$(windows "$dir/MISSING.DAT")"
  script -qec "$line" /dev/null >"$work/console" 2>&1 || true
  grep -q "セーブ 日本語.*は開けません" "$work/console" ||
    fail "the console does not show the message: $(cat "$work/console")"
fi
echo "velstora-cli.exe: arguments, output and exit codes as on Linux"
