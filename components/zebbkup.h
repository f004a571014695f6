#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "base/component.h"

namespace velstora {
class HeldFile;
}  // namespace velstora

// Keeps a copy of a file before it is overwritten. Failures never throw: the message goes to
// ErrMsg (which only failures set) and the call returns false. The operations take the names
// with blanks and control characters at their ends removed, unless a file of exactly the name as
// given exists (a blank may be part of a name); a name that BackUp derives is used as derived.
class TZebBackUpFile : public standin::TComponent {
 public:
  explicit TZebBackUpFile(standin::TComponent* AOwner = nullptr);

  std::string OrgFileName;
  std::string BackUpFileName;  // derived from OrgFileName by BackUp when empty
  std::string ErrMsg;

  bool BackUp();
  bool Restore();
  bool DeleteBackUp();
  // Same folder and base name with ".BAK", from the whole name as it comes; empty (and ErrMsg
  // set) when the name has wildcards.
  std::string MakeBackUpName(const std::string& FileName);
};

// MakeBackUpName without the component: nullopt where it refuses (wildcards).
std::optional<std::string> BackUpNameOf(const std::string& name);
// The text MakeBackUpName gives for a name with wildcards.
std::string BackUpWildcardsText();
// BackUp's copy of exactly name to exactly backup, neither trimmed; empty on success, else the
// text BackUp gives. Without syncFolder the backup's name waits for its folder's next sync.
std::string BackUpCopy(const std::string& name, const std::string& backup, bool syncFolder = true);
// BackUpCopy of the file held open, whose whole content now is content: written from those
// bytes, the file's name not looked at again.
std::string BackUpCopy(const velstora::HeldFile& file, std::span<const std::uint8_t> content,
                       const std::string& backup, bool syncFolder = true);
