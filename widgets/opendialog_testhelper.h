#pragma once

#include <optional>
#include <string>

// The file dialog chosen for by tests, apart from what the program includes.
namespace velstora::testhooks {

// For tests: the next Execute shows nothing and chooses this file, or cancels when nullopt.
void SetNextFileChoice(std::optional<std::string> file);
// The folder the last Execute opened in (or would have, when a test chose for it).
std::string LastDialogFolder();

}  // namespace velstora::testhooks
