// Saves a synthetic image to a file through TZebFileDump, as the editor does, so that the file
// tests can watch a save from outside: traced, as another user, with a preloaded library.
// Usage: durability_save_helper NAME SIZE SEED. Prints ErrMsg; exit status 0 when Save succeeded.
#include <cstdio>
#include <cstdlib>

#include "components/zebfileio.h"
#include "tests/support/tempdir.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s NAME SIZE SEED\n", argv[0]);
    return 2;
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
