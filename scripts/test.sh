#!/usr/bin/env bash
# Sets up, builds and runs every test; then the core tests once more under ASan and UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

# The single-instance lock lives in the runtime folder; make a private one when there is none.
if [ -z "${XDG_RUNTIME_DIR:-}" ] || [ ! -d "$XDG_RUNTIME_DIR" ] || [ ! -w "$XDG_RUNTIME_DIR" ]; then
  XDG_RUNTIME_DIR=$(mktemp -d)
  chmod 700 "$XDG_RUNTIME_DIR"
  export XDG_RUNTIME_DIR
  trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
fi

bash scripts/build.sh
ctest --test-dir build --output-on-failure -j "$(nproc)"

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELSTORA_SANITIZE=ON \
  -DVELSTORA_GUI=OFF -DVELSTORA_BENCH=OFF -DVELSTORA_WERROR=ON
cmake --build build-asan
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan -L core --output-on-failure -j "$(nproc)"

# Every parser of outside input: committed corpora replayed, then a short bounded fuzzing run.
bash scripts/fuzz.sh 30

# The windows and the program once more under ASan and UBSan, then the program under valgrind.
bash scripts/sanitize.sh
bash scripts/leakcheck.sh
