#!/usr/bin/env bash
# Sets up what building and running need, builds the program and velstora-cli alone and starts
# the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh run
bash scripts/build.sh run
exec ./build/velstora
