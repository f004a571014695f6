#!/usr/bin/env bash
# This machine's figures, side by side with their goals, in one run; the table is printed and
# written to bench/FIGURES.md. Builds build/ first (optimised, with debugging symbols).
#
#   bash bench/figures.sh [runs]
#
# runs (default 5) is the number of repetitions of each benchmark, and a median is taken of each;
# each start is timed three times as often, as one start on a busy machine may take half as long
# again as the next. The About box's share of a core is a median of 5 runs of 20 seconds, in each
# of which the box and the repaint floor (a window repainting the same area at the same rate with
# nothing drawn) run side by side.
# The whole takes about five minutes and needs Xvfb and xdotool. Keep the machine otherwise idle.
# File figures are taken in TMPDIR (default /tmp): set it to a folder on the disk to measure.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
runs=${1:-5}
about_runs=5
start_runs=$((3 * runs))
about_seconds=20
[[ "$runs" =~ ^[1-9][0-9]*$ ]] || { echo "usage: bench/figures.sh [runs]" >&2; exit 2; }

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELSTORA_WERROR=ON >/dev/null
cmake --build build --target velstora barewindow firstwindow repaintfloor aboutframe_bench \
  recordswitch_bench fileio_bench registry_bench history_bench historylist_bench session_bench \
  historywindow_bench velstora-cli
bin=$root/build
velstora=$bin/velstora

E2E_TOTAL=3600 E2E_TIMEOUT=60
# shellcheck source=tests/e2e/lib.sh
source "$root/tests/e2e/lib.sh"
tmpdir=${TMPDIR:-/tmp}
e2e_init # private HOME, settings and runtime folders; cleans up whatever it started
export TMPDIR=$tmpdir
e2e_start_xvfb
work=$E2E_TMP
load=$(cut -d' ' -f1-3 /proc/loadavg)

say() { printf '%s\n' "$*" >&2; }
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) exit 1; print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# The median of one benchmark's time from a Google Benchmark CSV file: FIELD is real_time or cpu_time.
bench_median() { # csv name field
  awk -F, -v name="$2" -v field="$3" '
    NR == 1 || /^name,/ { for (i = 1; i <= NF; i++) col[$i] = i; next }
    { n = $1; gsub(/"/, "", n) }
    n ~ ("^" name "(/|_median$)") && n ~ /_median$/ { print $col[field]; found = 1 }
    END { exit !found }' "$1"
}
run_bench() { # program csv [benchmark options]
  "$1" "${@:3}" --benchmark_repetitions="$runs" --benchmark_report_aggregates_only=true \
    --benchmark_out="$2" --benchmark_out_format=csv >/dev/null 2>"$2.log" ||
    { cat "$2.log" >&2; e2e_fail "$1 failed"; }
}
us() { awk -v t="$1" 'BEGIN { printf "%.0f", t / 1000 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
meets() { awk -v v="$1" -v op="$2" -v g="$3" 'BEGIN {
  ok = (op == "<=") ? v <= g : v < g; print ok ? "yes" : "**no**" }'; }

rows=()
row() { rows+=("| $1 | $2 | $3 | $4 |"); say "  $1: $2 (goal $3: $4)"; }

# Load and save of 64 MiB through the file image against plain calls with the same syncs.
say "File image, 64 MiB load and save ($runs repetitions)..."
run_bench "$bin/bench/fileio_bench" "$work/fileio.csv"
zeb=$(bench_median "$work/fileio.csv" BM_ZebFileDump real_time)
plain=$(bench_median "$work/fileio.csv" BM_PlainCalls real_time)
io_ratio=$(ratio "$zeb" "$plain")
row "64 MiB load + save: TZebFileDump / plain calls" \
  "$io_ratio ($(printf '%.1f' "$zeb") ms / $(printf '%.1f' "$plain") ms)" "≤ 1.25" \
  "$(meets "$io_ratio" '<=' 1.25)"

# How often one velstora-cli set opens the save and looks it up by name (strace of one run).
say "Calls on the save's name in one velstora-cli set (strace)..."
calls=$(bash "$root/bench/savecalls.sh" "$bin/velstora-cli")
read -r _ opens _ lookups _ names <<<"$calls"
row "one velstora-cli set: opens of the save" "$opens" "≤ 2" "$(meets "$opens" '<=' 2)"
row "one velstora-cli set: lookups of the save by name (stat, access, readlink, not opened)" \
  "$lookups ($names calls name it, the rename that puts it in place among them)" "≤ 3" \
  "$(meets "$lookups" '<=' 3)"

# A whole write of a real-sized save (velstora-cli set), with the file as it was kept in the history
# first and without, side by side in each round; the median of the repetitions' ratios.
say "Write with its generation, 340 KiB ($runs repetitions)..."
run_bench "$bin/bench/history_bench" "$work/history.csv"
side_median() { # csv column
  awk -F, -v column="$2" '
    /^name,/ { for (i = 1; i <= NF; i++) { h = $i; gsub(/"/, "", h); col[h] = i }; next }
    { n = $1; gsub(/"/, "", n) }
    n ~ /^BM_SideBySide\// && n ~ /_median$/ { print $col[column]; found = 1 }
    END { exit !found }' "$1"
}
gen_ratio=$(printf '%.3f' "$(side_median "$work/history.csv" ratio)")
with_gen=$(side_median "$work/history.csv" with_ms)
without_gen=$(side_median "$work/history.csv" without_ms)
row "340 KiB write (velstora-cli set): with its generation / without" \
  "$gen_ratio ($(printf '%.2f' "$with_gen") ms / $(printf '%.2f' "$without_gen") ms)" "≤ 1.3" \
  "$(meets "$gen_ratio" '<=' 1.3)"
# velstora-cli history of 5000 generations against 500: the time per generation, which a listing
# that looked at the folder once per generation would multiply by ten.
say "History of 500 and 5000 generations ($runs repetitions)..."
run_bench "$bin/bench/historylist_bench" "$work/historylist.csv"
list_small=$(bench_median "$work/historylist.csv" BM_History/generations:500 real_time)
list_large=$(bench_median "$work/historylist.csv" BM_History/generations:5000 real_time)
list_ratio=$(awk -v a="$list_large" -v b="$list_small" 'BEGIN { printf "%.3f", (a / 5000) / (b / 500) }')
row "velstora-cli history, per generation: 5000 generations / 500" \
  "$list_ratio ($(printf '%.1f' "$list_large") ms / $(printf '%.1f' "$list_small") ms)" "≤ 1.5" \
  "$(meets "$list_ratio" '<=' 1.5)"
# A whole write through the save session against the raw calls with the same durability, side by
# side in each round; the ratio of each repetition's totals, and its median.
say "Save session against raw calls, 340 KiB and 64 MiB ($runs repetitions)..."
run_bench "$bin/bench/session_bench" "$work/session.csv"
counter_median() { # csv name column
  awk -F, -v name="$2" -v column="$3" '
    /^name,/ { for (i = 1; i <= NF; i++) { h = $i; gsub(/"/, "", h); col[h] = i }; next }
    { n = $1; gsub(/"/, "", n) }
    n ~ ("^BM_SideBySide/" name "/") && n ~ /_median$/ { print $col[column]; found = 1 }
    END { exit !found }' "$1"
}
session_row() { # args what goal
  local r s w
  r=$(printf '%.3f' "$(counter_median "$work/session.csv" "$1" ratio)")
  s=$(printf '%.2f' "$(counter_median "$work/session.csv" "$1" session_ms)")
  w=$(printf '%.2f' "$(counter_median "$work/session.csv" "$1" raw_ms)")
  if [ "$3" = "—" ]; then
    row "$2" "$r ($s ms / $w ms)" "—" "the backup is one more durable copy on both sides"
  else
    row "$2" "$r ($s ms / $w ms)" "≤ $3" "$(meets "$r" '<=' "$3")"
  fi
}
session_row "size:348160/read:0/backup:0" "340 KiB write through the session (lock, check, replace, read back) / raw calls" 1.05
session_row "size:348160/read:0/backup:1" "340 KiB write with its backup / raw calls with a copy first" "—"
session_row "size:67108864/read:1/backup:0" "64 MiB read and write through the session / raw calls" 1.30

say "Record switch ($runs repetitions)..."
run_bench "$bin/bench/recordswitch_bench" "$work/switch.csv"
switch_ns=$(bench_median "$work/switch.csv" BM_RecordSwitch cpu_time)
bytes_ns=$(bench_median "$work/switch.csv" BM_RecordSwitchBytesOnly cpu_time)
switch_us=$(awk -v t="$switch_ns" 'BEGIN { printf "%.3f", t / 1000 }')
row "record switch (store nine texts, show nine)" \
  "$switch_us µs (bytes alone: $(printf '%.0f' "$bytes_ns") ns)" "< 2 µs" \
  "$(meets "$switch_us" '<' 2)"

# From Ctrl+H to the history window of 20 generations painted, beside a dialog of the same rows
# with nothing read.
say "History window, 20 generations ($runs repetitions)..."
run_bench "$bin/bench/historywindow_bench" "$work/historywindow.csv"
window_ms_raw=$(bench_median "$work/historywindow.csv" BM_HistoryWindow real_time)
rows_ms_raw=$(bench_median "$work/historywindow.csv" BM_FixedRowsDialog real_time)
# The bench reports in milliseconds.
window_ms=$(awk -v t="$window_ms_raw" 'BEGIN { printf "%.1f", t }')
row "history window of 20 generations, Ctrl+H to painted (a dialog of the same rows, nothing read)" \
  "$window_ms ms ($(awk -v t="$rows_ms_raw" 'BEGIN { printf "%.1f", t }') ms; ratio $(ratio "$window_ms_raw" "$rows_ms_raw"))" \
  "≤ 50 ms" "$(meets "$window_ms" '<=' 50)"

say "About box, one frame ($runs repetitions)..."
run_bench "$bin/bench/aboutframe_bench" "$work/about.csv"
frame_ns=$(bench_median "$work/about.csv" BM_AboutFrame cpu_time)
whole_ns=$(bench_median "$work/about.csv" BM_AboutFrameWrittenWhole cpu_time)
shown_ns=$(bench_median "$work/about.csv" BM_AboutFrameShown/cold:1 cpu_time)
floor_ns=$(bench_median "$work/about.csv" BM_RepaintFloorShown/cold:1 cpu_time)
warm_ns=$(bench_median "$work/about.csv" BM_AboutFrameShown/cold:0 cpu_time)
warm_floor_ns=$(bench_median "$work/about.csv" BM_RepaintFloorShown/cold:0 cpu_time)
row "About box: CPU time of one frame (drawn; drawn and repainted, caches cold; written whole)" \
  "$(awk -v t="$frame_ns" 'BEGIN { printf "%.1f", t / 1000 }') µs; $(us "$shown_ns") µs; $(us "$whole_ns") µs" \
  "—" "drawn / written whole: $(ratio "$frame_ns" "$whole_ns"); repainted / the floor's repaint ($(us "$floor_ns") µs): $(ratio "$shown_ns" "$floor_ns"), caches warm $(ratio "$warm_ns" "$warm_floor_ns") ($(us "$warm_ns") µs / $(us "$warm_floor_ns") µs)"

# The real program under Xvfb with its About box open, and beside it the repaint floor, in each
# run: processor time of all their threads, in nanoseconds, over the same span.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { print s + 0 }'; }
share_of() { awk -v d="$1" -v s="$about_seconds" 'BEGIN { printf "%.3f\n", d / 1e9 / s * 100 }'; }
say "About box beside the repaint floor, ${about_seconds} s each under Xvfb ($about_runs runs)..."
for ((i = 1; i <= about_runs; i++)); do
  e2e_start "$velstora"
  app=$E2E_APP_PID
  e2e_wait_window '^エディット画面$'
  editor=$E2E_WID
  e2e_wait_painted "$editor"
  e2e_click "$editor" about
  e2e_wait_window '^About\.\.\.$'
  e2e_start "$bin/bench/repaintfloor"
  floor=$E2E_APP_PID
  e2e_wait_window '^repaintfloor$'
  sleep 1 # start-up's own work is not the ticks'
  box_before=$(cpu_ns "$app") floor_before=$(cpu_ns "$floor")
  sleep "$about_seconds"
  box_cpu=$(($(cpu_ns "$app") - box_before)) floor_cpu=$(($(cpu_ns "$floor") - floor_before))
  share_of "$box_cpu" >>"$work/about-share"
  share_of "$floor_cpu" >>"$work/floor-share"
  ratio "$box_cpu" "$floor_cpu" >>"$work/about-ratio"
  echo >>"$work/about-ratio"
  kill -TERM "$app" "$floor"
  wait "$app" "$floor" 2>/dev/null || true
done
share=$(median <"$work/about-share")
floor_share=$(median <"$work/floor-share")
about_ratio=$(median <"$work/about-ratio")
row "About box open: share of one core / the repaint floor beside it" \
  "$about_ratio (box $share %, floor $floor_share %; runs: $(paste -sd' ' "$work/about-ratio"))" \
  "≤ 1.10" "$(meets "$about_ratio" '<=' 1.10)"

# Closing a window with the settings store at its largest: the four placement values against one
# rewrite of the store (one read, parse and atomic write of 4 MiB).
say "Settings store, closing a window (${runs} repetitions)..."
run_bench "$bin/bench/registry_bench" "$work/registry.csv" --benchmark_filter='BM_Close/.*/0/'
one_rewrite=$(bench_median "$work/registry.csv" BM_Close/one_rewrite/0 cpu_time)
together=$(bench_median "$work/registry.csv" BM_Close/together/0 cpu_time)
one_by_one=$(bench_median "$work/registry.csv" BM_Close/one_by_one/0 cpu_time)
close_ratio=$(ratio "$together" "$one_rewrite")
ms() { awk -v t="$1" 'BEGIN { printf "%.1f", t }'; }
row "closing a window, 4 MiB store: the four values / one rewrite (CPU time)" \
  "$close_ratio ($(ms "$together") ms / $(ms "$one_rewrite") ms; one by one, as before: $(ratio "$one_by_one" "$one_rewrite"))" \
  "≤ 1.10" "$(meets "$close_ratio" '<=' 1.10)"

# Start-up to the first shown window and peak memory, against a bare Qt window, in turns. The
# bare window with one captioned button shows what the first text on a window costs any Qt
# program (its font database).
say "Start-up under Xvfb ($start_runs runs each, after one run of each not counted)..."
start() { # title program [args] -> "microseconds kib"
  "$bin/bench/firstwindow" "$1" 1000 "${@:2}" |
    sed -E 's/startup_us=([0-9]+) vmhwm_kib=([0-9-]+)/\1 \2/'
}
for ((i = 0; i <= start_runs; i++)); do
  [ "$i" -eq 0 ] && out=/dev/null || out=
  start 'エディット画面' "$velstora" >>"${out:-$work/velstora-start}"
  start barewindow "$bin/bench/barewindow" >>"${out:-$work/bare-start}"
  start barewindow "$bin/bench/barewindow" text >>"${out:-$work/text-start}"
done
field() { cut -d' ' -f"$1" "$2" | median; }
v_us=$(field 1 "$work/velstora-start") v_kib=$(field 2 "$work/velstora-start")
b_us=$(field 1 "$work/bare-start") b_kib=$(field 2 "$work/bare-start")
t_us=$(field 1 "$work/text-start") t_kib=$(field 2 "$work/text-start")
mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
start_ratio=$(ratio "$v_us" "$b_us")
row "start-up to the first shown window: velstora / bare Qt window" \
  "$start_ratio ($(us "$v_us") ms / $(us "$b_us") ms)" "≤ 1.3" "$(meets "$start_ratio" '<=' 1.3)"
text_ratio=$(ratio "$v_us" "$t_us")
row "start-up: velstora / bare Qt window with one captioned button" \
  "$text_ratio ($(us "$v_us") ms / $(us "$t_us") ms)" "≤ 1.10" "$(meets "$text_ratio" '<=' 1.10)"
extra=$(awk -v a="$v_kib" -v b="$b_kib" 'BEGIN { printf "%.1f", (a - b) / 1024 }')
row "peak memory (VmHWM): velstora − bare Qt window" \
  "$extra MiB ($(mib "$v_kib") MiB / $(mib "$b_kib") MiB; with one button $(mib "$t_kib") MiB)" \
  "≤ 10 MiB" "$(meets "$extra" '<=' 10)"
text_extra=$(awk -v a="$v_kib" -v b="$t_kib" 'BEGIN { printf "%.1f", (a - b) / 1024 }')
row "peak memory (VmHWM): velstora − bare Qt window with one captioned button" \
  "$text_extra MiB ($(mib "$v_kib") MiB / $(mib "$t_kib") MiB)" \
  "≤ 2 MiB" "$(meets "$text_extra" '<=' 2)"

cpu=$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo)
qt=$(pkg-config --modversion Qt6Core 2>/dev/null || echo '?')
{
  echo "# Figures"
  echo
  echo "Printed by \`bash bench/figures.sh $runs\` on $(date -u '+%Y-%m-%d %H:%M UTC'): $cpu," \
    "$(nproc) processors (load average $load at the start), Linux $(uname -r), Qt $qt," \
    "build type RelWithDebInfo; files in" \
    "$TMPDIR ($(stat -f -c %T "$TMPDIR")). Medians of $runs runs (start-up: of $start_runs" \
    "starts; the About box's share: of $about_runs runs of $about_seconds s, each with the repaint" \
    "floor beside it)."
  echo
  echo "| figure | this machine | goal | met |"
  echo "|---|---|---|---|"
  printf '%s\n' "${rows[@]}"
} >"$root/bench/FIGURES.md"
echo
cat "$root/bench/FIGURES.md"
