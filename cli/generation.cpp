/*
 * Reads a save named either as a plain file or as FILE@GENERATION, where the generation is a
 * number or "original". A word that does not fit the second form is read as a file name.
 */
#include "cli/generation.h"

#include <algorithm>
#include <charconv>

#include "cli/clierror.h"
#include "cli/savefile.h"
#include "core/savelayout.h"
#include "platform/nameexists.h"

namespace velstora::cli {

std::optional<GenerationPick> ParseGenerationWord(std::string_view word) {
  if (word == "original") return GenerationPick{true, 0};
  GenerationPick parsed;
  const char* end = word.data() + word.size();
  // Checked first because from_chars stops quietly at the first non-digit: "12a" would give 12.
  if (word.empty() ||
      !std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  const auto [ptr, ec] = std::from_chars(word.data(), end, parsed.Number);
  // All digits, so only its size can be wrong: said as such, never read as some other number.
  if (ec == std::errc::result_out_of_range || parsed.Number > MaxGenerationNumber)
    throw InputError(SubstituteArg(GenerationOutOfRangeText, std::string(word)));
  if (ptr != end) return std::nullopt;
  return parsed;
}

SaveBytes ReadSaveOrGeneration(const std::string& word) {
  // The last "@" splits the word, so "a@b@3" is generation 3 of "a@b". An existing file of the
  // full name wins over a generation.
  const auto at = word.rfind('@');
  if (at == std::string::npos || at == 0 || NameExists(word)) return {word, ReadFile(word).Bytes};
  const auto generation = ParseGenerationWord(word.substr(at + 1));
  if (!generation) return {word, ReadFile(word).Bytes};

  const SaveHistory history(word.substr(0, at));
  ReadResult read = history.Read(*generation);
  if (!read.Ok()) throw InputError(read.Text);
  // Comparing needs every attribute to lie inside the bytes, so a short generation is refused
  // here.
  if (static_cast<int64_t>(read.Bytes.size()) < MinimumSaveSize)
    throw InputError(SubstituteArg(TooShortForSaveText, word));
  return {word, std::move(read.Bytes)};
}

}  // namespace velstora::cli
