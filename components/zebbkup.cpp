#include "components/zebbkup.h"

#include <string_view>
#include <vector>

#include "base/sysutils.h"
#include "components/texts.h"
#include "platform/codepage.h"
#include "platform/fileops.h"

namespace {

struct SplitName {
  std::string drive, dir, name, ext;
  bool wildcards = false;
};

// Drive, directory, file name and extension, walking characters of the system code page, so that
// the trail byte of a double-byte character is never taken for "\", ".", ":" or a wildcard. The
// whole name takes part, uncut: a name cut at a fixed length (260 bytes, say) would give two
// deep saves one backup. A backup name longer than the system takes makes the copy fail.
SplitName Split(std::string_view text) {
  std::vector<std::size_t> starts;  // where each character begins
  for (std::size_t at = 0; at < text.size(); at += velstora::CharLength(text, at))
    starts.push_back(at);
  starts.push_back(text.size());
  const std::size_t count = starts.size() - 1;
  // The single-byte character at position i, or 0 for a double-byte one.
  const auto single = [&](std::size_t i) {
    return starts[i + 1] - starts[i] == 1 ? text[starts[i]] : '\0';
  };

  SplitName split;
  std::size_t first = 0;  // first character after the drive
  if (count >= 2 && single(1) == ':') first = 2;
  std::size_t last = first;  // first character of the last component
  for (std::size_t i = first; i < count; ++i)
    if (single(i) == '\\' || single(i) == '/') last = i + 1;
  std::size_t dot = count;
  for (std::size_t i = last; i < count; ++i) {
    if (single(i) == '.') dot = i;
    if (single(i) == '*' || single(i) == '?') split.wildcards = true;
  }
  const auto part = [&](std::size_t from, std::size_t to) {
    return text.substr(starts[from], starts[to] - starts[from]);
  };
  const std::string_view component = part(last, count);
  split.drive = std::string(part(0, first));
  if (component == "." || component == "..") {
    split.dir = std::string(part(first, count));
    return split;
  }
  split.dir = std::string(part(first, last));
  split.name = std::string(part(last, dot));
  split.ext = std::string(part(dot, count));
  return split;
}

// The name an operation uses. Blanks and control characters at its ends are taken away, as in a
// name typed into a form, unless a file of exactly that name exists: here a blank is part of a
// name, and trimming it would back up, restore or delete another file.
std::string NameAsMeant(const std::string& name) {
  std::string trimmed = standin::Trim(name);
  if (trimmed.size() == name.size() || velstora::NameExists(name)) return name;
  return trimmed;
}

}  // namespace

TZebBackUpFile::TZebBackUpFile(standin::TComponent* AOwner) : standin::TComponent(AOwner) {}

bool TZebBackUpFile::BackUp() {
  const std::string org = NameAsMeant(OrgFileName);
  if (standin::Trim(org).empty()) {
    ErrMsg = componenttexts::NoOrgForBackUp;
    return false;
  }
  // A name derived here is the backup of exactly that file, and is used as it was derived.
  std::string backup;
  if (standin::Trim(BackUpFileName).empty()) {
    BackUpFileName = MakeBackUpName(org);
    backup = BackUpFileName;
  } else {
    backup = NameAsMeant(BackUpFileName);
  }
  if (backup.empty()) return false;  // refused; MakeBackUpName said why
  if (!velstora::CopyWholeFile(org, backup)) {
    ErrMsg = componenttexts::BackUpFailed;
    return false;
  }
  return true;
}

bool TZebBackUpFile::Restore() {
  const std::string org = NameAsMeant(OrgFileName);
  if (standin::Trim(org).empty()) {
    ErrMsg = componenttexts::NoOrgForRestore;
    return false;
  }
  const std::string backup = NameAsMeant(BackUpFileName);
  if (standin::Trim(backup).empty()) {
    ErrMsg = componenttexts::NoBackUpForRestore;
    return false;
  }
  if (!velstora::CopyWholeFile(backup, org)) {
    ErrMsg = componenttexts::RestoreFailed;
    return false;
  }
  return true;
}

bool TZebBackUpFile::DeleteBackUp() {
  const std::string backup = NameAsMeant(BackUpFileName);
  if (standin::Trim(backup).empty()) {
    ErrMsg = componenttexts::NoBackUpToDelete;
    return false;
  }
  velstora::RemoveFile(backup);  // a backup that is gone already is no failure
  return true;
}

std::string TZebBackUpFile::MakeBackUpName(const std::string& FileName) {
  auto name = BackUpNameOf(FileName);
  if (!name) {
    ErrMsg = componenttexts::Wildcards;
    return {};
  }
  return std::move(*name);
}

std::optional<std::string> BackUpNameOf(const std::string& name) {
  const SplitName split = Split(name);
  if (split.wildcards) return std::nullopt;
  std::string joined = split.drive + split.dir + split.name;
  if (joined.empty()) joined = "~ZEBBKUP";
  return joined + ".BAK";
}

std::string BackUpWildcardsText() {
  return componenttexts::Wildcards;
}

std::string BackUpCopy(const std::string& name, const std::string& backup, bool syncFolder) {
  return velstora::CopyWholeFile(name, backup, syncFolder)
             ? std::string()
             : std::string(componenttexts::BackUpFailed);
}

std::string BackUpCopy(const velstora::HeldFile& file, std::span<const std::uint8_t> content,
                       const std::string& backup, bool syncFolder) {
  return velstora::CopyHeldFile(file, content, backup, syncFolder)
             ? std::string()
             : std::string(componenttexts::BackUpFailed);
}
