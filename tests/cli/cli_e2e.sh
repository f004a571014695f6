#!/usr/bin/env bash
# velstora-cli as a script calls it: real files, exit codes, and the JSON read by a real parser.
# Usage: cli_e2e.sh PATH-TO-velstora-cli
set -euo pipefail
cli=$1
command -v python3 >/dev/null || { echo "python3 is missing"; exit 77; }
# The save's layout and the synthetic save (e2e_record, e2e_make_save), without a screen.
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/../e2e/lib.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Data and settings folders of the test's own: the history of its saves goes there.
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"

# A folder name with blanks, quotes, a tab, Japanese and shell syntax: all of it must come back
# in the JSON as it is, and none of it may ever reach a shell.
dir="$work/セーブ \"q\" \$(touch $work/PWNED) ;x"$'\t'"y"
mkdir -p "$dir"
save="$dir/KOUKAI2.DAT"
backup="$dir/KOUKAI2.BAK"

fail() { echo "FAIL: $*" >&2; exit 1; }
# Runs the program and keeps its exit code, output and messages.
run() {
  rc=0
  "$cli" "$@" >"$work/out" 2>"$work/err" || rc=$?
}
expect_rc() {
  [ "$rc" = "$1" ] || fail "exit $rc, not $1, for ${*:2}: $(cat "$work/err")"
}

e2e_make_save "$save"
cp "$save" "$work/original"

# Checks a show --json document of the slot given (of every slot without one) against the file's
# bytes.
check_show_json() { # [slot]
  local slots=("$@") slot character records=()
  [ $# -gt 0 ] || slots=(1 2 3 4 5 6 7 8 9 10)
  for slot in "${slots[@]}"; do
    for character in 1 2 3 4 5 6; do
      e2e_record "$slot" "$character"
      records+=("$slot:$character:$E2E_RECORD")
    done
  done
  python3 - "$save" "$work/out" "${records[@]}" <<'PY'
import json, sys
path, out = sys.argv[1], sys.argv[2]
doc = json.load(open(out, encoding="utf-8"))
data = open(path, "rb").read()
assert doc["file"] == path, doc["file"]
assert doc["size"] == len(data)
keys = ["leadership", "seamanship", "knowledge", "intuition", "courage", "swordplay", "charm",
        "navigation-level", "battle-level"]
captions = ["統制率", "航海術", "知識", "直感", "勇気", "剣技", "魅力", "航海ﾚﾍﾞﾙ", "戦術ﾚﾍﾞﾙ"]
indices = [0, 1, 2, 3, 4, 5, 6, 8, 9]
assert doc["fields"] == [{"key": k, "caption": c, "index": i}
                         for k, c, i in zip(keys, captions, indices)], doc["fields"]
names = ["ジョアン", "カタリーナ", "オットー", "エルネスト", "ピエトロ", "アル"]
expected = []
for record in sys.argv[3:]:
    s, c, base = (int(word) for word in record.split(":"))
    raw = [data[base + i] for i in indices]
    expected.append({"slot": s, "character": c, "name": names[c - 1], "offset": base,
                     "values": [b - 256 if b > 127 else b for b in raw], "bytes": raw})
assert doc["records"] == expected
PY
}

run show "$save" --json
expect_rc 0 show --json
check_show_json || fail "show --json"
run show "$save" --slot 10 --json
expect_rc 0 show --slot 10 --json
check_show_json 10 || fail "show --slot 10 --json"

run show "$save"
expect_rc 0 show
[ "$(wc -l <"$work/out")" = 61 ] || fail "show: not a heading and 60 rows"
head -1 "$work/out" | grep -q '^セーブ番号  キャラクター  統制率' || fail "show: heading"

# One call, two fields, one write, after a backup of the file as it was.
# shellcheck disable=SC2016  # a hexadecimal number, for the program
run set "$save" --slot 3 --character オットー knowledge=-5 '魅力=$20'
expect_rc 0 set
grep -qx 'データを書き換えました。' "$work/err" || fail "set: message"
cmp -s "$backup" "$work/original" || fail "set: backup is not the file as it was"
e2e_record 3 3
otto=$E2E_RECORD
python3 - "$work/original" "$save" "$otto" <<'PY' || fail "set: bytes on disk"
import sys
old, new = open(sys.argv[1], "rb").read(), open(sys.argv[2], "rb").read()
base = int(sys.argv[3])
changed = {i: (old[i], new[i]) for i in range(len(old)) if old[i] != new[i]}
assert len(old) == len(new)
assert set(changed) <= {base + 2, base + 6}, changed
assert new[base + 2] == 0xFB and new[base + 6] == 0x20
PY
cp "$save" "$work/edited"

run diff "$backup" "$save" --json
expect_rc 1 diff --json
python3 - "$work/out" "$work/original" "$otto" <<'PY' || fail "diff --json"
import json, sys
doc = json.load(open(sys.argv[1], encoding="utf-8"))
old = open(sys.argv[2], "rb").read()
base = int(sys.argv[3])
signed = lambda b: b - 256 if b > 127 else b
expected = [{"slot": 3, "character": 3, "field": "knowledge", "old": signed(old[base + 2]), "new": -5},
            {"slot": 3, "character": 3, "field": "charm", "old": signed(old[base + 6]), "new": 32}]
assert doc["changes"] == [e for e in expected if e["old"] != e["new"]], doc
assert doc["other_bytes"] == 0 and doc["old_size"] == doc["new_size"] == len(old), doc
PY
run diff "$save" "$work/edited" --json
expect_rc 0 diff of equal files
python3 -c 'import json,sys; assert json.load(sys.stdin)["changes"] == []' <"$work/out" ||
  fail "diff: changes not []"

# Refusals: exit 2, a message, and neither the file nor the backup touched.
for args in "set|$save|--slot|3|--character|3|knowledge=300" \
            "set|$save|--slot|0|--character|3|knowledge=1" \
            "set|$save|--slot|3|--character|3|knowledge=abc" \
            "set|$save|--slot|3|--character|3|knowledge" \
            "show|$dir/NONE.DAT" \
            "diff|$save"; do
  IFS='|' read -r -a words <<<"$args"
  run "${words[@]}"
  expect_rc 2 "${words[@]}"
  [ -s "$work/err" ] || fail "no message for ${words[*]}"
  [ ! -s "$work/out" ] || fail "output for ${words[*]}"
  { cmp -s "$save" "$work/edited" && cmp -s "$backup" "$work/original"; } || fail "${words[*]} wrote"
done

# restore swaps the two files; a second one swaps them back.
run restore "$save"
expect_rc 0 restore
{ cmp -s "$save" "$work/original" && cmp -s "$backup" "$work/edited"; } || fail "restore: not swapped"
run restore "$save"
expect_rc 0 restore again
{ cmp -s "$save" "$work/edited" && cmp -s "$backup" "$work/original"; } || fail "restore twice"
[ ! -e "$save.swap" ] || fail "restore left its third copy"

# No backup can be made (a folder in its place) and no history either (a file where its folder
# goes): exit 3 and nothing written, unless --no-backup. With the history, its copy is enough.
mv "$backup" "$work/kept-backup"
mkdir "$backup"
: >"$work/no-data"
XDG_DATA_HOME="$work/no-data" run set "$save" --slot 3 --character 3 charm=33
expect_rc 3 set without a backup
grep -q -- '--no-backup' "$work/err" || fail "no hint at --no-backup: $(cat "$work/err")"
cmp -s "$save" "$work/edited" || fail "set wrote without a backup"
XDG_DATA_HOME="$work/no-data" run set "$save" --slot 3 --character 3 --no-backup charm=33
expect_rc 0 set --no-backup
cmp -s "$save" "$work/edited" && fail "set --no-backup did not write"
[ -d "$backup" ] || fail "set --no-backup touched the backup's name"
cp "$save" "$work/before-history-alone"
run set "$save" --slot 3 --character 3 charm=34
expect_rc 0 set with the history alone
kept=$(sed -n 's/.*履歴に残しました（番号 \([0-9]*\)）。$/\1/p' "$work/err")
[ -n "$kept" ] || fail "no word of the history's copy: $(cat "$work/err")"
run restore "$save" --from "$kept"
expect_rc 0 restore --from "$kept"
cmp -s "$save" "$work/before-history-alone" || fail "restore --from did not bring the file back"
rmdir "$backup"

run --version
expect_rc 0 --version
grep -Eqx 'velstora-cli [0-9]+\.[0-9]+\.[0-9]+' "$work/out" || fail "--version: $(cat "$work/out")"

[ ! -e "$work/PWNED" ] || fail "a file name reached a shell"
echo "velstora-cli end to end: ok"
