#pragma once

#include <string>

#include "platform/component.h"

// Keeps a copy of a file before it is overwritten. Failures never throw: the message goes to
// ErrMsg (which only failures set) and the call returns false.
class TZebBackUpFile : public TComponent {
 public:
  explicit TZebBackUpFile(TComponent* AOwner = nullptr);

  std::string OrgFileName;
  std::string BackUpFileName;  // derived from OrgFileName by BackUp when empty
  std::string ErrMsg;

  bool BackUp();
  bool Restore();
  bool DeleteBackUp();
  // Same folder and base name with ".BAK"; empty (and ErrMsg set) when the name has wildcards.
  std::string MakeBackUpName(const std::string& FileName);
};
