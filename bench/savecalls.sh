#!/usr/bin/env bash
# How often one velstora-cli set opens the save and looks it up by its name, from strace of one
# run on a save that was written once before (its history and backup are there):
#
#   bash bench/savecalls.sh [velstora-cli]
#
# prints "opens N lookups M names T": N opens of the save's name (open, openat, creat), M other
# calls that resolve the name without opening it (the stat family, access, readlink, extended
# attributes), and T every call that passes the name, the rename that puts the new content in
# place among them. Names of the backup, the history and temporary files do not count.
set -euo pipefail
cli=${1:-$(dirname "$0")/../build/velstora-cli}
command -v strace >/dev/null || { echo "savecalls.sh: strace is missing" >&2; exit 2; }
work=$(mktemp -d "${TMPDIR:-/tmp}/velstora-savecalls-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/game" "$work/data" "$work/config"
export XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config
# A save of a real one's size; all zeros is a valid one.
head -c 306617 /dev/zero >"$work/game/KOUKAI2.DAT"
set_value() { "$cli" set "$work/game/KOUKAI2.DAT" --slot 1 --character 1 "courage=$1" 2>/dev/null; }
set_value 1 || { echo "savecalls.sh: the first set failed" >&2; exit 1; }
strace -f -qq -s 4096 -o "$work/trace" "$cli" set "$work/game/KOUKAI2.DAT" --slot 1 \
  --character 1 courage=2 2>/dev/null ||
  { echo "savecalls.sh: the traced set failed" >&2; exit 1; }
awk '
  # Only a quoted argument that is the save itself, by its full or its bare name.
  !/"([^"]*\/)?KOUKAI2\.DAT"/ { next }
  {
    call = $2; sub(/\(.*/, "", call)
    if (call ~ /^(write|pwrite64|writev|read|pread64)$/) next  # bytes that merely spell the name
    names++
    if (call ~ /^(open|openat|openat2|creat)$/) opens++
    else if (call ~ /^(stat|lstat|newfstatat|fstatat64|statx|access|faccessat|faccessat2|readlink|readlinkat|getxattr|lgetxattr|listxattr|llistxattr)$/) lookups++
  }
  END { printf "opens %d lookups %d names %d\n", opens, lookups, names }' "$work/trace"
