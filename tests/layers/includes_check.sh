#!/usr/bin/env bash
# Every include of our own points down the layers, the layers without Qt include none of it, and
# only platform/ and the settings store over it include a header of the operating system or test
# which one it is; the base below them has no system code at all.
#   includes_check.sh SOURCE_ROOT
set -euo pipefail
cd "$1"

# Each folder's rank; a file may include folders of a lower or equal rank on its own branch.
# The command line sits on the core beside the windows, and neither sees the other.
declare -A rank=(
  [base]=0 [platform]=1 [settings]=2 [components]=3 [core]=4
  [cli]=5
  [widgets]=5 [placement]=6 [about]=7 [editor]=8 [app]=9
)
declare -A branch=([cli]=cli [widgets]=gui [placement]=gui [about]=gui [editor]=gui [app]=gui)
qt_free=(base platform settings components core cli)
# The system-backed layers: the services, and the settings store (the registry on Windows).
system_layers=" platform settings "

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
# Only the system-backed layers know which system they run on: no system header and no test for
# one elsewhere.
for folder in "${!rank[@]}"; do
  [[ $system_layers == *" $folder "* ]] && continue
  if grep -rnE '^#include <(windows|unistd|fcntl|dirent|pwd|signal|langinfo|shellapi|shlobj|io|process)\.h>|^#include <sys/|^#\s*if.*(_WIN32|_WIN64|__linux__|__unix__|__APPLE__|_MSC_VER|__MINGW)' \
    "$folder" >&2; then
    echo "$folder asks for the operating system; that is platform/'s business" >&2
    status=1
  fi
done
# Nor does anything else include errno or reason about the system's error numbers: the
# platform says what a failure means (its result's cause and text).
for folder in "${!rank[@]}"; do
  [[ $system_layers == *" $folder "* ]] && continue
  if grep -rnE '^#include <(errno\.h|cerrno)>|\berrno\b|\bE(NOENT|EXIST|ACCES|PERM|ROFS|LOOP|NOTDIR|NOSPC|DQUOT|INTR|IO|NOSYS|NOTSUP|BUSY|AGAIN|WOULDBLOCK)\b' \
    "$folder" >&2; then
    echo "$folder reasons about errno; that is platform/'s business" >&2
    status=1
  fi
done
exit $status
