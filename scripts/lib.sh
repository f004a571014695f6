# shellcheck shell=bash
# shellcheck disable=SC2034  # VELSTORA_ROOT and VELSTORA_JOBS are for the scripts
# shellcheck disable=SC2016  # clean-up commands expand when they run, not when registered
# Shared by the scripts: the repository root as the current folder, one exit trap for every
# clean-up, the runtime folder the program needs, the sanitizers' settings.
#
#   source "$(dirname "$0")/lib.sh"

cd "$(dirname "${BASH_SOURCE[0]}")/.." || exit 1
VELSTORA_ROOT=$PWD
VELSTORA_JOBS=${VELSTORA_JOBS:-$(nproc)}
VELSTORA_CLEANUP=()

velstora__cleanup() {
  local i
  for ((i = ${#VELSTORA_CLEANUP[@]} - 1; i >= 0; i--)); do eval "${VELSTORA_CLEANUP[i]}"; done
}
trap velstora__cleanup EXIT

# Runs the command (a string) when the script ends, the last registered first.
velstora_on_exit() { VELSTORA_CLEANUP+=("$1"); }

# The single-instance lock lives in the runtime folder; makes a private one when there is none.
velstora_runtime_dir() {
  if [ -z "${XDG_RUNTIME_DIR:-}" ] || [ ! -d "$XDG_RUNTIME_DIR" ] || [ ! -w "$XDG_RUNTIME_DIR" ]; then
    XDG_RUNTIME_DIR=$(mktemp -d /tmp/velstora-runtime.XXXXXX)
    chmod 700 "$XDG_RUNTIME_DIR"
    export XDG_RUNTIME_DIR
    velstora_on_exit 'rm -rf "$XDG_RUNTIME_DIR"'
  fi
}

# Any report ends the program with a failure: ASan aborts, UBSan halts on the first finding,
# LSan's exit code makes a leak fail the test (the e2e scripts check the program's exit code).
velstora_sanitizer_env() {
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:fast_unwind_on_malloc=0:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  export LSAN_OPTIONS="suppressions=$VELSTORA_ROOT/tests/sanitizer/lsan.supp:print_suppressions=0"
}

velstora_log() { printf '== %s\n' "$*" >&2; }
