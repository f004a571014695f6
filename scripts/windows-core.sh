#!/usr/bin/env bash
# Cross-builds the core and velstora-cli for 64-bit Windows with MinGW-w64, without Qt
# (build-windows-core/), and runs their tests under wine64 (label windows): the file image, the
# backup, the atomic replace, the registry, the named mutex and velstora-cli. Says how long the
# build and the tests took.
# Needs scripts/setup.sh windows (MinGW-w64 and wine64) and libgtest-dev's sources.
set -euo pipefail
# shellcheck source=scripts/lib.sh
source "$(dirname "$0")/lib.sh"

start=$SECONDS
cmake --preset windows-core >/dev/null
cmake --build --preset windows-core -j "$VELSTORA_JOBS"
built=$SECONDS
ctest --preset windows-core -j "$VELSTORA_JOBS"
velstora_log "windows-core: build $((built - start)) s, tests under Wine $((SECONDS - built)) s"
