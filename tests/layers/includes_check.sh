#!/usr/bin/env bash
# Every include of our own points down the layers, the layers without Qt include none of it, and
# nothing above platform/ includes a header of the operating system or tests which one it is.
#   includes_check.sh SOURCE_ROOT
set -euo pipefail
cd "$1"

# Each folder's rank; a file may include folders of a lower or equal rank on its own branch.
# The command line sits on the core beside the windows, and neither sees the other.
declare -A rank=(
  [platform]=0 [components]=1 [core]=2
  [cli]=3
  [widgets]=3 [placement]=4 [about]=5 [editor]=6 [app]=7
)
declare -A branch=([cli]=cli [widgets]=gui [placement]=gui [about]=gui [editor]=gui [app]=gui)
qt_free=(platform components core cli)

status=0
for folder in "${!rank[@]}"; do
  while IFS=: read -r file line text; do
    target=${text#*\"}
    target=${target%%/*}
    [ -n "${rank[$target]+x}" ] || continue
    from_branch=${branch[$folder]:-}
    to_branch=${branch[$target]:-}
    if ((rank[$target] > rank[$folder])) ||
      { [ -n "$to_branch" ] && [ "$to_branch" != "$from_branch" ]; }; then
      echo "$file:$line: $folder includes $target, which lies above it" >&2
      status=1
    fi
  done < <(grep -rnE '^#include "[a-z]+/' "$folder" || true)
done
for folder in "${qt_free[@]}"; do
  if grep -rnE '^#include <Q' "$folder" >&2; then
    echo "$folder includes Qt" >&2
    status=1
  fi
done
# Only platform/ knows which system it runs on: above it, no system header and no test for one.
for folder in "${!rank[@]}"; do
  [ "$folder" = platform ] && continue
  if grep -rnE '^#include <(windows|unistd|fcntl|dirent|pwd|signal|langinfo|shellapi|shlobj|io|process)\.h>|^#include <sys/|^#\s*if.*(_WIN32|_WIN64|__linux__|__unix__|__APPLE__|_MSC_VER|__MINGW)' \
    "$folder" >&2; then
    echo "$folder asks for the operating system; that is platform/'s business" >&2
    status=1
  fi
done
# Nor does anything above it include errno or reason about the system's error numbers: the
# platform says what a failure means (its result's cause and text).
for folder in "${!rank[@]}"; do
  [ "$folder" = platform ] && continue
  if grep -rnE '^#include <(errno\.h|cerrno)>|\berrno\b|\bE(NOENT|EXIST|ACCES|PERM|ROFS|LOOP|NOTDIR|NOSPC|DQUOT|INTR|IO|NOSYS|NOTSUP|BUSY|AGAIN|WOULDBLOCK)\b' \
    "$folder" >&2; then
    echo "$folder reasons about errno; that is platform/'s business" >&2
    status=1
  fi
done
exit $status
