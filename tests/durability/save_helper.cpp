// Saves a synthetic image to a file through TZebFileDump, as the editor does, so that the file
// tests can watch a save from outside: traced, as another user, with a preloaded library.
// Usage: durability_save_helper NAME SIZE SEED [backup] [named]
//   backup: first backs the file up through TZebBackUpFile, as the editor's write does
//   named:  forces the named temporary files
// Prints ErrMsg of the save (after "backup: " and the backup's ErrMsg when the backup failed);
// exit status 0 when Save succeeded.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "components/zebbkup.h"
#include "components/zebfileio.h"
#include "platform/fileops.h"
#include "platform/fileops_testhelper.h"
#include "tests/support/tempdir.h"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s NAME SIZE SEED [backup] [named]\n", argv[0]);
    return 2;
  }
  bool backup = false;
  for (int i = 4; i < argc; ++i) {
    const std::string flag = argv[i];
    if (flag == "backup") {
      backup = true;
    } else if (flag == "named") {
      velstora::ForceNamedTemporaryFiles(true);
    } else {
      std::fprintf(stderr, "unknown flag %s\n", argv[i]);
      return 2;
    }
  }
  if (backup) {
    TZebBackUpFile copy;
    copy.OrgFileName = argv[1];
    if (!copy.BackUp()) std::printf("backup: %s\n", copy.ErrMsg.c_str());
  }
  const auto bytes = velstora::testing::PatternBytes(std::strtoul(argv[2], nullptr, 10),
                                                     std::strtoul(argv[3], nullptr, 10));
  TZebFileDump dump;
  for (std::size_t i = 0; i < bytes.size(); ++i) dump.WriteByte(bytes[i], static_cast<int32_t>(i));
  dump.FileName = argv[1];
  const bool saved = dump.Save();
  std::fputs(dump.ErrMsg.c_str(), stdout);
  return saved ? 0 : 1;
}
