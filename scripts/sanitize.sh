#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer in build-sanitize/ and
# runs every test there (core, durability, the windows, the program under Xvfb), then a whole
# session of the program that ends with the quit command, so that the leak check at exit runs
# over everything the windows allocated. Extra arguments go to ctest (e.g. -R about).
set -euo pipefail
# shellcheck source=scripts/lib.sh
source "$(dirname "$0")/lib.sh"
velstora_runtime_dir
velstora_sanitizer_env

cmake --preset sanitize
cmake --build --preset sanitize
status=0
ctest --preset sanitize -j "$VELSTORA_JOBS" "$@" || status=1

velstora_log "Session with the sanitized program"
bash tests/sanitizer/leak_session.sh build-sanitize/velstora || status=1
exit "$status"
