#!/usr/bin/env bash
# velstora-cli.exe on Windows, under Wine, on a save in a folder with a Japanese name given by
# its Windows name: show reads the records, set writes two fields after the backup, diff lists
# them, a refused value writes nothing, restore swaps the file and its backup; checked on the
# bytes, with the same exit codes as on Linux, a missing file and an unknown command included.
# Redirected, tables and messages are in the locale's code page (932 with WINE_LOCALE=ja, into a
# file and a pipe alike; UTF-8 as VELSTORA_UTF8=1 asks), JSON in UTF-8 always; on a console the
# text goes as UTF-16, whatever the code page.
set -euo pipefail
exe=${1:?usage: cli_wine.sh path/to/velstora-cli.exe}
# shellcheck source=tests/windows/lib.sh
source "$(dirname "$0")/lib.sh"
command -v python3 >/dev/null || e2e_skip "python3 is not installed"
wine_init
wine_prefix
wine_text_setup

dir="$E2E_TMP/セーブデータ 航海"
mkdir -p "$dir"
save=$dir/KOUKAI2.DAT
backup=$dir/KOUKAI2.BAK
e2e_make_save "$save"
cp "$save" "$E2E_TMP/original"
e2e_record 3 3
otto=$E2E_RECORD
win_save=$(wine_path "$save")
win_backup=$(wine_path "$backup")
[ -n "$win_save" ] || e2e_fail "winepath gives no name for $save"

out=$E2E_TMP/out err=$E2E_TMP/err
run() {
  rc=0
  wine "$exe" "$@" >"$out" 2>"$err" || rc=$?
  local arg json=false
  for arg; do [ "$arg" = --json ] && json=true; done
  if $json; then wine_text "$err"; else wine_text "$out" "$err"; fi || e2e_fail "the output of $*"
  # Lines end in CR LF, as Windows programs write them to a file.
  sed -i 's/\r$//' "$out" "$err"
}
expect_rc() { [ "$rc" = "$1" ] || e2e_fail "exit $rc, not $1, for ${*:2}: $(cat "$err")"; }

run show "$win_save" --slot 3 --character オットー --json
expect_rc 0 show --json
python3 - "$save" "$out" "$win_save" "$otto" <<'PY' || e2e_fail "show --json does not match the bytes"
import json, sys
data = open(sys.argv[1], "rb").read()
doc = json.load(open(sys.argv[2], encoding="utf-8"))
assert doc["file"] == sys.argv[3], doc["file"]
assert doc["size"] == len(data)
base = int(sys.argv[4])
raw = [data[base + i] for i in [0, 1, 2, 3, 4, 5, 6, 8, 9]]
assert doc["records"] == [{"slot": 3, "character": 3, "name": "オットー", "offset": base,
                           "values": [b - 256 if b > 127 else b for b in raw], "bytes": raw}], doc
PY
run show "$win_save" --slot 1
expect_rc 0 show
head -n 1 "$out" | grep -q '^セーブ番号  キャラクター  統制率' || e2e_fail "show: heading $(head -n 1 "$out")"
grep -q ' ジョアン ' "$out" || e2e_fail "show: no row of ジョアン"
if wine_locale_ja; then
  # Into a pipe as into a file (Wine's own findstr finds nothing in any input, so iconv reads it).
  found=$(wine "$exe" show "$win_save" --slot 1 2>/dev/null | iconv -f CP932 -t UTF-8) ||
    e2e_fail "show into a pipe: not in code page 932"
  case $found in *' ジョアン '*) ;; *) e2e_fail "show into a pipe: no row of ジョアン: $found" ;; esac
  # Asked for, UTF-8 instead.
  rc=0
  VELSTORA_UTF8=1 wine "$exe" show "$win_save" --slot 1 >"$out" 2>"$err" || rc=$?
  expect_rc 0 show with VELSTORA_UTF8=1
  grep -q ' ジョアン ' "$out" || e2e_fail "VELSTORA_UTF8=1: no row of ジョアン in UTF-8"
fi

# shellcheck disable=SC2016  # a hexadecimal number, for the program
run set "$win_save" --slot 3 --character オットー knowledge=-5 '魅力=$20'
expect_rc 0 set
grep -qx 'データを書き換えました。' "$err" || e2e_fail "set: message $(cat "$err")"
cmp -s "$backup" "$E2E_TMP/original" || e2e_fail "set: KOUKAI2.BAK is not the file as it was"
python3 - "$E2E_TMP/original" "$save" "$otto" <<'PY' || e2e_fail "set: the bytes on disk"
import sys
old, new = open(sys.argv[1], "rb").read(), open(sys.argv[2], "rb").read()
base = int(sys.argv[3])
assert len(old) == len(new)
changed = {i for i in range(len(old)) if old[i] != new[i]}
assert changed <= {base + 2, base + 6}, changed
assert new[base + 2] == 0xFB and new[base + 6] == 0x20
PY
cp "$save" "$E2E_TMP/edited"

run diff "$win_backup" "$win_save"
expect_rc 1 diff
grep -Eq '^ +3  オットー +知識 +-?[0-9]+ +-5$' "$out" || e2e_fail "diff: $(cat "$out")"
grep -Eq '^ +3  オットー +魅力 +-?[0-9]+ +32$' "$out" || e2e_fail "diff: $(cat "$out")"

run set "$win_save" --slot 3 --character オットー knowledge=300
expect_rc 2 "set knowledge=300"
[ -s "$err" ] || e2e_fail "no message for a value outside a byte"
if ! cmp -s "$save" "$E2E_TMP/edited" || ! cmp -s "$backup" "$E2E_TMP/original"; then
  e2e_fail "a refused value wrote"
fi

# A missing file names its folder; an unknown command is a usage error.
run show "$(wine_path "$dir/MISSING.DAT")"
expect_rc 2 show of a missing file
grep -q "セーブデータ 航海.*MISSING.DAT" "$err" || e2e_fail "the name is not in the message: $(cat "$err")"
run frobnicate
expect_rc 2 an unknown command
[ -s "$err" ] || e2e_fail "no message for an unknown command"

run restore "$win_save"
expect_rc 0 restore
if ! cmp -s "$save" "$E2E_TMP/original" || ! cmp -s "$backup" "$E2E_TMP/edited"; then
  e2e_fail "restore did not swap the file and its backup"
fi

# On a console (a terminal gives Wine one) the message shows whole, in either code page.
if command -v script >/dev/null; then
  printf -v line '%q ' wine "$exe" show "$(wine_path "$dir/MISSING.DAT")"
  script -qec "$line" /dev/null >"$E2E_TMP/console" 2>&1 || true
  grep -q "セーブデータ 航海.*は開けません" "$E2E_TMP/console" ||
    e2e_fail "the console does not show the message: $(cat "$E2E_TMP/console")"
fi
e2e_log "passed"
