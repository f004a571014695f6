#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/history.h"
#include "tests/support/privatesettings.h"
#include "tests/support/system.h"
#include "tests/support/tempdir.h"

namespace velstora::testing {

// A data folder (XDG_DATA_HOME; LOCALAPPDATA on Windows) and a settings store of the test's own
// for as long as it lives; what they were before comes back after.
class PrivateDataHome {
 public:
  PrivateDataHome() {
    for (const char* name : {DataFolderVariable(), "HOME"})
      saved_.push_back({name, Variable(name)});
    SetVariable(DataFolderVariable(), Data());
  }
  ~PrivateDataHome() {
    for (const auto& [name, value] : saved_) SetVariable(name, value);
  }
  PrivateDataHome(const PrivateDataHome&) = delete;
  PrivateDataHome& operator=(const PrivateDataHome&) = delete;

  // The data folder (not made yet) and velstora's folder in it, written as the system writes
  // paths, as velstora shows them.
  std::string Data() const { return Utf8(Path(dir_ / "data").make_preferred()); }
  std::string App() const { return Utf8(Path(dir_ / "data/velstora").make_preferred()); }

  // The folder that holds the history of the save at real path real, at the first key.
  std::string FolderFor(const std::string& real) const {
    char key[17];
    std::snprintf(key, sizeof key, "%016llx",
                  static_cast<unsigned long long>(HistoryHash(real.data(), real.size())));
    return In(App(), key);
  }

  // name in folder, as velstora shows a path.
  static std::string In(const std::string& folder, const std::string& name) {
    return Utf8((Path(folder) / Path(name)).make_preferred());
  }

  // Puts a file where the data folder goes, so that every keep fails (FolderRefused) from now on.
  void Block() const { WriteBytes(Data(), {}); }

  const TempDir& Dir() const { return dir_; }

 private:
  TempDir dir_;
  PrivateSettings settings_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace velstora::testing
