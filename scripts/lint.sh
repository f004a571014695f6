#!/usr/bin/env bash
# The sources as the project keeps them: every C++ file in the style of .clang-format, every shell
# script clean by shellcheck. Changes nothing; test.sh runs it before building. Fix a format
# finding with `clang-format -i FILE`.
set -euo pipefail
# shellcheck source=scripts/lib.sh
source "$(dirname "$0")/lib.sh"

for tool in clang-format shellcheck; do
  command -v "$tool" >/dev/null || { echo "lint.sh: $tool is missing (scripts/setup.sh test)" >&2; exit 1; }
done

# The files the repository holds; in an unpacked source tree without git, every file but the
# build trees'.
sources() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z "$@"
  else
    local patterns=() p
    for p in "$@"; do patterns+=(-o -name "$p"); done
    find . -path './build*' -prune -o -type f \( "${patterns[@]:1}" \) -print0
  fi
}

status=0
velstora_log "Format (clang-format)"
mapfile -d '' cxx < <(sources '*.cpp' '*.h' '*.h.in')
clang-format --dry-run -Werror "${cxx[@]}" || status=1

velstora_log "Shell scripts (shellcheck)"
mapfile -d '' scripts < <(sources '*.sh')
# The CI's entry is a script without the extension.
[ -f .ci/run ] && scripts+=(.ci/run)
shellcheck -x "${scripts[@]}" || status=1
exit $status
