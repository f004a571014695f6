#!/usr/bin/env bash
# Builds the whole tree with AddressSanitizer and UndefinedBehaviorSanitizer in build-sanitize/
# and runs the GUI tests and the end-to-end tests there. The core tests run under the
# sanitizers in scripts/test.sh already. Extra ctest arguments are passed on (e.g. -R about).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
supp=$root/tests/sanitizer

cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELSTORA_SANITIZE=ON \
  -DVELSTORA_GUI=ON -DVELSTORA_BENCH=OFF -DVELSTORA_WERROR=ON
cmake --build build-sanitize

# The single-instance lock lives in the runtime folder; make a private one when there is none.
if [ -z "${XDG_RUNTIME_DIR:-}" ] || [ ! -d "$XDG_RUNTIME_DIR" ] || [ ! -w "$XDG_RUNTIME_DIR" ]; then
  XDG_RUNTIME_DIR=$(mktemp -d)
  chmod 700 "$XDG_RUNTIME_DIR"
  export XDG_RUNTIME_DIR
  trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
fi

# Any report ends the program with a failure: ASan aborts, UBSan halts on the first finding,
# LSan's exit code makes a leak fail the test (the e2e scripts check the program's exit code).
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:fast_unwind_on_malloc=0:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
status=0
ctest --test-dir build-sanitize -L 'gui|e2e' --output-on-failure -j "$(nproc)" "$@" || status=1

# A whole session that ends with the quit command, so that the leak check at exit runs over
# everything the windows allocated.
echo "Session with the sanitized program:"
bash tests/sanitizer/leak_session.sh build-sanitize/velstora || status=1
exit "$status"
