#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang-14 in build-fuzz/ (the fuzz preset), replays
# each committed corpus, then fuzzes every target for a bounded time, all side by side.
# Usage: scripts/fuzz.sh [seconds per target, default 30] [target ...]
# Exits non-zero when any target finds something; the input is kept in build-fuzz/artifacts/.
set -euo pipefail
# shellcheck source=scripts/lib.sh
source "$(dirname "$0")/lib.sh"

seconds=${1:-30}
[ $# -gt 0 ] && shift
case $seconds in '' | *[!0-9]*) echo "fuzz.sh: seconds must be a whole number" >&2; exit 2 ;; esac

if ! command -v clang++-14 >/dev/null; then
  echo "fuzz.sh: clang++-14 not found (packages clang-14 and libclang-rt-14-dev)" >&2
  exit 2
fi

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for src in fuzz/*_fuzz.cpp; do
    targets+=("$(basename "$src" _fuzz.cpp)")
  done
fi

mkdir -p build-fuzz/artifacts build-fuzz/logs
failed=0

# What went wrong, without libFuzzer's chatter and the stack frames outside our code.
summary() {
  grep -v -E '^(INFO|#[0-9]+ |NOTE|      Combine|MS:|Base64|\*\*\*)|^    #[0-9]+ .*(/usr/|libFuzzer|fuzzer::|\(/)' "$1" |
    grep -v -E '^\s*$' | head -n 20 || true
}

# Every committed input once: a seed that fails is a regression, whatever the timed run does.
for t in "${targets[@]}"; do
  seeds=fuzz/corpus/$t
  [ -d "$seeds" ] || { echo "fuzz.sh: no corpus $seeds" >&2; failed=1; continue; }
  if ! "build-fuzz/${t}_fuzz" -runs=0 -artifact_prefix="build-fuzz/artifacts/$t-" "$seeds" \
    >"build-fuzz/logs/$t-replay.log" 2>&1; then
    echo "FAIL $t: a committed input fails (build-fuzz/logs/$t-replay.log)"
    summary "build-fuzz/logs/$t-replay.log"
    failed=1
  else
    echo "ok   $t: corpus replayed"
  fi
done

# New inputs go to build-fuzz/corpus/<target>; the committed seeds are only read.
pids=()
for t in "${targets[@]}"; do
  mkdir -p "build-fuzz/corpus/$t"
  "build-fuzz/${t}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="build-fuzz/artifacts/$t-" \
    "build-fuzz/corpus/$t" "fuzz/corpus/$t" >"build-fuzz/logs/$t.log" 2>&1 &
  pids+=($!)
done
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then
    echo "ok   $t: $(grep -m1 -o 'Done [0-9]* runs in [0-9]* second(s)' "build-fuzz/logs/$t.log" || echo 'done')"
  else
    echo "FAIL $t: finding in build-fuzz/logs/$t.log"
    summary "build-fuzz/logs/$t.log"
    ls build-fuzz/artifacts/"$t"-* 2>/dev/null || true
    failed=1
  fi
done
exit $failed
