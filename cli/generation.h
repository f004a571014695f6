#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/history.h"

namespace velstora::cli {

// A generation as the command line names it: a number from velstora-cli history, or "original";
// nullopt when word is neither. Throws InputError for a number too large to be one.
std::optional<GenerationPick> ParseGenerationWord(std::string_view word);

// The bytes of a save named on the command line.
struct SaveBytes {
  std::string Name;  // as given
  std::vector<uint8_t> Bytes;
};

// word names a save, or a generation of a save's history: "FILE@N", "FILE@original". A file of
// that whole name is that file, so every file can still be named. Throws InputError when the
// file or the generation cannot be read, or holds too few bytes for a save.
SaveBytes ReadSaveOrGeneration(const std::string& word);

}  // namespace velstora::cli
