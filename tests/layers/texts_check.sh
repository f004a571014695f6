#!/usr/bin/env bash
# A layer's user texts stand in its texts header: no other C++ source of the layer holds a string
# or character literal with Japanese in it. Comments may quote Japanese freely.
#   texts_check.sh SOURCE_ROOT
set -euo pipefail
cd "$1"

# Each layer whose texts are gathered, and its texts header; add a layer here once its texts are.
declare -A texts=(
  [editor]=editor/texts.h
  [about]=about/texts.h
  [widgets]=widgets/texts.h
  [placement]=placement/texts.h
  [app]=app/messages.h
  [cli]=cli/messages.h
  [core]=core/messages.h
  [components]=components/texts.h
  [settings]=settings/registrytexts.h
  [platform]=platform/filetexts.h
  [base]=base/texts.h
)

# Prints file:line: literal for every literal with Japanese (kana, kanji, CJK and full-width
# punctuation, full- and half-width forms), skipping comments.
japanese_literals() {
  perl -CSD -Mutf8 -e '
    my $japanese = qr/[\x{3000}-\x{30FF}\x{3400}-\x{4DBF}\x{4E00}-\x{9FFF}\x{FF00}-\x{FFEF}]/;
    for my $file (@ARGV) {
      open(my $in, "<:encoding(UTF-8)", $file) or die "$file: $!\n";
      my $code = do { local $/; <$in> };
      close $in;
      my $line = 1;
      while ($code =~ m{\G(?:
          (?<raw>R"(?<delim>[^(\s]*)\(.*?\)\k<delim>")  # raw string
        | (?<text>"(?:\\.|[^"\\\n])*")                  # string literal
        | (?<text>\x27(?:\\.|[^\x27\\\n])+\x27)         # character literal
        | (?<comment>//[^\n]*)
        | (?<comment>/\*.*?\*/)
        | [^"\x27/R]+ | .)}gsx) {
        my $token = $&;
        my $literal = $+{raw} // $+{text};
        if (defined $literal && $literal =~ $japanese) {
          (my $shown = $literal) =~ s/\n.*//s;
          print "$file:$line: $shown\n";
        }
        $line += ($token =~ tr/\n//);
      }
    }' "$@"
}

status=0
for layer in "${!texts[@]}"; do
  mapfile -t sources < <(find "$layer" -type f \( -name '*.cpp' -o -name '*.h' \) \
    ! -path "${texts[$layer]}" | sort)
  [ "${#sources[@]}" -gt 0 ] || continue
  found=$(japanese_literals "${sources[@]}")
  if [ -n "$found" ]; then
    echo "$found" >&2
    echo "$layer: these texts belong in ${texts[$layer]}" >&2
    status=1
  fi
done
exit $status
