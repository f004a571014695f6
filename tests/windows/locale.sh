# shellcheck shell=bash
# The locale a Windows test runs in, from WINE_LOCALE: unset or C, Wine's default (en-US, code
# page 1252); ja, a Japanese Windows (locale 0411, country 81, code page 932 for ANSI and OEM
# text), as a Japanese player's system is. Wine takes its locale from the Unix one, so the
# Japanese one is compiled into WINE_LOCPATH (LOCPATH for the programs, default under the
# prefix) when the machine lacks it; the registry is then set as a Japanese Windows has it.

wine_locale_ja() { [ "${WINE_LOCALE:-C}" = ja ]; }

# Exports the Unix locale of the run, compiling it first when needed.
wine_locale_files() {
  wine_locale_ja || return 0
  local dir=${WINE_LOCPATH:-${WINEPREFIX%/}-locale}
  if [ ! -d "$dir/ja_JP.UTF-8" ]; then
    mkdir -p "$dir"
    localedef -i ja_JP -f UTF-8 "$dir/ja_JP.UTF-8" ||
      { echo "localedef ja_JP.UTF-8 failed (package locales)" >&2; return 1; }
  fi
  # For the programs started from here: the shell itself reads LOCPATH only at its own start, so
  # it would warn that it cannot take the locale, and keeps its own.
  export LOCPATH=$dir
  { export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8; } 2>/dev/null
}

# The registry values of a Japanese Windows, in the prefix just made (WINE is the wine command).
wine_locale_registry() {
  wine_locale_ja || return 0
  local wine=$1 key
  key='HKCU\Control Panel\International'
  "$wine" reg add "$key" /v Locale /t REG_SZ /d 00000411 /f >/dev/null
  "$wine" reg add "$key" /v LocaleName /t REG_SZ /d ja-JP /f >/dev/null
  "$wine" reg add "$key" /v iCountry /t REG_SZ /d 81 /f >/dev/null
  key='HKLM\System\CurrentControlSet\Control\Nls\CodePage'
  "$wine" reg add "$key" /v ACP /t REG_SZ /d 932 /f >/dev/null
  "$wine" reg add "$key" /v OEMCP /t REG_SZ /d 932 /f >/dev/null
}

# How the checks read what the programs write to a file or a pipe: in a Japanese Windows it is
# in code page 932, made UTF-8 here by wine_text FILE...; in Wine's default locale, whose code
# page has no Japanese, the tests ask the programs for UTF-8 (VELSTORA_UTF8=1).
wine_text_setup() {
  if wine_locale_ja; then unset VELSTORA_UTF8; else export VELSTORA_UTF8=1; fi
}
wine_text() {
  wine_locale_ja || return 0
  local file
  for file; do
    iconv -f CP932 -t UTF-8 "$file" >"$file.utf8" || { echo "$file is not in code page 932" >&2; return 1; }
    mv "$file.utf8" "$file"
  done
}
