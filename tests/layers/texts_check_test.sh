#!/usr/bin/env bash
# texts_check.sh finds a Japanese literal however it is written, and only literals: comments and
# the layer's texts header may hold Japanese.
#   texts_check_test.sh CHECK_SCRIPT
set -euo pipefail
check=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
mkdir -p "$root/editor"
printf 'inline constexpr const char* Caption = "終了";\n' >"$root/editor/texts.h"

failures=0
# expect WANT SOURCE: WANT is "clean" or the file:line the check must name.
expect() {
  local want=$1 source=$2 said
  printf '%s\n' "$source" >"$root/editor/unit.cpp"
  if said=$(bash "$check" "$root" 2>&1); then
    [ "$want" = clean ] && return
    echo "missed $want in: $source" >&2
  else
    [ "$want" != clean ] && grep -q "^$want: " <<<"$said" && return
    echo "wanted $want, the check said: $said (for: $source)" >&2
  fi
  failures=$((failures + 1))
}

expect clean '// 終了 in a comment
/* 作業を
   終了 */ int x = 1'"'"'000;'
expect clean 'auto url = "http://example.invalid/"; // 日本語'
expect editor/unit.cpp:1 'auto t = QStringLiteral("終了");'
expect editor/unit.cpp:2 'auto url = "a//b";
auto t = "x" "ファイル";'
expect editor/unit.cpp:1 'auto c = u'"'"'、'"'"';'
expect editor/unit.cpp:3 '/* "not this" */
auto r = R"(a)";
auto s = R"x(下さい)x";'
expect editor/unit.cpp:1 'auto h = "ﾌｧｲﾙ";  // half-width katakana too'
exit $((failures > 0))
