#!/usr/bin/env bash
# Runs the real program under valgrind's memcheck on a private Xvfb for a session that reads a
# save, opens the About box, edits, writes and quits; fails when memcheck finds a definite leak
# or a memory error in velstora's own code. Leaks of Qt, fontconfig and the X libraries are
# suppressed in tests/sanitizer/valgrind.supp. Takes a few minutes.
set -euo pipefail
# shellcheck source=scripts/lib.sh
source "$(dirname "$0")/lib.sh"
root=$VELSTORA_ROOT
command -v valgrind >/dev/null || { echo "leakcheck: valgrind is not installed" >&2; exit 1; }

cmake --preset default >/dev/null
cmake --build --preset default --target velstora

logs=$(mktemp -d /tmp/velstora-leakcheck.XXXXXX)
# shellcheck disable=SC2016  # expands when the script ends
velstora_on_exit 'rm -rf "$logs"'
status=0
# Forked children (libdbus starting its helper) are not ours to check.
bash tests/sanitizer/leak_session.sh valgrind --tool=memcheck --leak-check=full \
  --show-leak-kinds=definite --errors-for-leak-kinds=definite --child-silent-after-fork=yes \
  --suppressions="$root/tests/sanitizer/valgrind.supp" --fullpath-after= --num-callers=40 \
  --log-file="$logs/memcheck.%p.log" build/velstora || status=$?
if [ "$status" -ne 0 ]; then
  echo "leakcheck: the session failed (exit code $status)" >&2
  cat "$logs"/memcheck.*.log >&2 2>/dev/null || true
  exit 1
fi
log=$(ls "$logs"/memcheck.*.log)
grep -E 'definitely lost:|indirectly lost:|ERROR SUMMARY' "$log" | sed 's/^==[0-9]*== *//'
awk -v ROOT="$root" -f tests/sanitizer/ourframes.awk "$log"
