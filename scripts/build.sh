#!/usr/bin/env bash
# Configures and builds build/ from the default preset (warnings are errors): the program, the
# tests and the benchmarks.
# `build.sh run` builds the two programs alone (velstora and velstora-cli): it configures build/
# from the run preset, which needs no test packages, unless build/ is configured already, whose
# settings (tests on) it keeps.
set -euo pipefail
# shellcheck source=scripts/lib.sh
source "$(dirname "$0")/lib.sh"
preset=${1:-default}
if [ "$preset" = run ] && [ -f build/CMakeCache.txt ]; then
  cmake --build build --target velstora velstora-cli
  exit 0
fi
cmake --preset "$preset"
cmake --build --preset "$preset"
