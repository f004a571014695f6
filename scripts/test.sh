#!/usr/bin/env bash
# Sets up, checks the format of the sources and the shell scripts (lint.sh), builds and runs every
# test: all labels in build/ (core, durability, gui, e2e), all of them again under ASan and UBSan
# (build-sanitize/), the fuzzing corpora and a short fuzzing run (build-fuzz/), the program under
# valgrind, the Debian package built, checked by lintian, installed into a scratch folder and
# started there, and the Windows build (build-windows/: Qt for Windows built first when its cache
# has none): the core tests and the programs under Wine, the zip and the installer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh test
# shellcheck source=scripts/lib.sh
source scripts/lib.sh
velstora_runtime_dir

# Format and shellcheck first: a finding there needs no build to show.
bash scripts/lint.sh

velstora_log "Build and every test (build/)"
bash scripts/build.sh
ctest --preset default -j "$VELSTORA_JOBS"

velstora_log "Every test under the sanitizers (build-sanitize/)"
bash scripts/sanitize.sh

velstora_log "Fuzzing (build-fuzz/)"
bash scripts/fuzz.sh 30

velstora_log "The program under valgrind"
bash scripts/leakcheck.sh

velstora_log "The Debian package (build-package/)"
bash scripts/package.sh --check

velstora_log "Windows: the core tests and the programs under Wine, the zip and the installer (build-windows/)"
bash scripts/windows.sh --check
