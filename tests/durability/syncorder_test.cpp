// The order of a save and of its backup as the kernel sees it: the new content is synced before
// the rename puts it in place, and the folder holding the name is synced after it (the whole file
// system, where the folder may be written but not read), so that neither the content nor the new
// name can be lost to a power cut once Save or BackUp has returned.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "tests/durability/process.h"
#include "tests/support/tempdir.h"

namespace {

using velstora::testing::AsUser;
using velstora::testing::CopyForAnyUser;
using velstora::testing::HaveProgram;
using velstora::testing::PatternBytes;
using velstora::testing::RunProgram;
using velstora::testing::TempDir;
using velstora::testing::WriteBytes;
namespace fs = std::filesystem;

struct Call {
  std::string name;
  std::vector<std::string> paths;  // the quoted arguments, in order
  std::string args;
  long result = -1;
};

// One line of strace output: "PID name(args) = result". Lines of other shapes are skipped.
bool ParseLine(const std::string& line, Call& call) {
  std::size_t at = line.find_first_not_of("0123456789 ");
  const std::size_t open = line.find('(', at);
  const std::size_t equals = line.rfind(" = ");
  const std::size_t close = equals == std::string::npos ? equals : line.rfind(')', equals);
  if (at == std::string::npos || open == std::string::npos || close == std::string::npos ||
      close < open)
    return false;
  call.name = line.substr(at, open - at);
  call.args = line.substr(open + 1, close - open - 1);
  char* end = nullptr;
  const char* result = line.c_str() + equals + 3;
  call.result = std::strtol(result, &end, 10);
  if (end == result) return false;
  for (std::size_t i = 0; i < call.args.size(); ++i) {
    if (call.args[i] != '"') continue;
    std::string text;
    for (++i; i < call.args.size() && call.args[i] != '"'; ++i) {
      if (call.args[i] == '\\' && i + 1 < call.args.size()) ++i;
      text += call.args[i];
    }
    call.paths.push_back(std::move(text));
  }
  return true;
}

std::vector<Call> ParseTrace(const std::string& file) {
  std::vector<Call> calls;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);)
    if (Call call; ParseLine(line, call)) calls.push_back(std::move(call));
  return calls;
}

// What an open file descriptor stands for, as far as the trace tells.
struct OpenFile {
  std::string path;  // the folder, for O_TMPFILE and O_DIRECTORY
  bool unnamed = false;
  bool folder = false;
  std::string linked_as;  // the name an unnamed file was given by linkat
};

struct Order {
  int data_synced = -1;    // index of the sync of the temporary file's content
  int renamed = -1;        // index of the rename over the target
  int folder_synced = -1;  // index of the first sync of the target's folder after the rename
  int fs_synced = -1;      // index of the first sync of the whole file system after the rename
  bool unnamed = false;    // an O_TMPFILE was opened in the folder
  std::string temp;
};

std::string Normal(const std::string& path) {
  std::string normal = fs::path(path).lexically_normal().string();
  if (normal.size() > 1 && normal.back() == '/') normal.pop_back();
  return normal;
}

// The arguments of a call, split at the commas between them (none stands inside a quoted path).
std::vector<std::string> Arguments(const std::string& args) {
  std::vector<std::string> words(1);
  bool quoted = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == '\\' && quoted && i + 1 < args.size()) {
      words.back() += args[++i];
      continue;
    }
    if (args[i] == '"') quoted = !quoted;
    if (!quoted && args[i] == ',') {
      words.emplace_back();
      ++i;  // the blank after it
      continue;
    }
    words.back() += args[i];
  }
  return words;
}

Order ReadOrder(const std::vector<Call>& calls, const std::string& target) {
  const std::string folder = Normal(fs::path(target).parent_path().string());
  Order order;
  std::vector<OpenFile> files;
  std::map<long, std::size_t> fds;                 // descriptor -> its file now
  std::vector<std::pair<int, std::size_t>> syncs;  // call index, file synced
  // A path named relative to a descriptor of a folder (openat, renameat, linkat) as a whole path.
  const auto resolve = [&](const std::string& dirfd, const std::string& quoted) {
    const std::string path = quoted.size() >= 2 ? quoted.substr(1, quoted.size() - 2) : quoted;
    if (path.starts_with("/") || dirfd == "AT_FDCWD") return Normal(path);
    const auto it = fds.find(std::strtol(dirfd.c_str(), nullptr, 10));
    return Normal((it == fds.end() ? std::string("?") : files[it->second].path) + "/" + path);
  };
  for (int i = 0; i < static_cast<int>(calls.size()); ++i) {
    const Call& c = calls[i];
    if (c.result < 0) continue;
    const std::vector<std::string> a = Arguments(c.args);
    if (c.name == "openat" && a.size() >= 2 && !c.paths.empty()) {
      fds[c.result] = files.size();
      files.push_back({resolve(a[0], a[1]),
                       c.args.find("O_TMPFILE") != std::string::npos,
                       c.args.find("O_DIRECTORY") != std::string::npos,
                       {}});
    } else if ((c.name == "fsync" || c.name == "fdatasync")) {
      const auto it = fds.find(std::stol(c.args));
      if (it != fds.end()) syncs.emplace_back(i, it->second);
    } else if (c.name == "syncfs") {
      // Everything here is on one file system: any descriptor stands for it.
      if (order.renamed >= 0 && order.fs_synced < 0) order.fs_synced = i;
    } else if (c.name == "linkat" && a.size() >= 4 && c.paths.size() == 2 &&
               c.paths[0].starts_with("/proc/self/fd/")) {
      const auto it = fds.find(std::stol(c.paths[0].substr(14)));
      if (it != fds.end()) files[it->second].linked_as = resolve(a[2], a[3]);
    } else if (c.name == "rename" && c.paths.size() == 2 && Normal(c.paths[1]) == target) {
      order.renamed = i;
      order.temp = Normal(c.paths[0]);
    } else if (c.name.starts_with("renameat") && a.size() >= 4 && resolve(a[2], a[3]) == target) {
      order.renamed = i;
      order.temp = resolve(a[0], a[1]);
    }
  }
  for (const OpenFile& file : files)
    if (file.unnamed && file.path == folder) order.unnamed = true;
  for (const auto& [at, id] : syncs) {
    const OpenFile& file = files[id];
    // An unnamed file gets its name only after its content is synced.
    const bool is_temp =
        file.unnamed ? file.linked_as == order.temp : !file.folder && file.path == order.temp;
    if (is_temp && at < order.renamed) order.data_synced = at;
    if (file.folder && file.path == folder && at > order.renamed && order.folder_synced < 0)
      order.folder_synced = at;
  }
  return order;
}

struct Case {
  const char* what;
  bool existing;
  bool through_link;
  bool write_only_folder;  // the folder has mode 0300 and a plain user saves
  bool backup;             // BackUp first, as the editor does: its copy is checked too
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.what;
}

constexpr uid_t Nobody = 65534;

class SyncOrder : public ::testing::TestWithParam<std::tuple<Case, bool>> {};

TEST_P(SyncOrder, ContentSyncedThenRenamedThenFolderSynced) {
  const auto& [c, named] = GetParam();
  if (!HaveProgram("strace")) GTEST_SKIP() << "strace is not installed";
  if (c.write_only_folder && (::geteuid() != 0 || !HaveProgram("setpriv")))
    GTEST_SKIP() << "needs root and setpriv to save as a plain user";
  TempDir dir;
  const auto probe = RunProgram({"strace", "-o", dir / "probe", "true"});
  if (probe.status != 0)
    GTEST_SKIP() << "cannot trace here (ptrace not permitted?): " << probe.output;

  fs::create_directory(dir / "data");
  fs::create_directory(dir / "links");
  const std::string target = dir / "data/KOUKAI2.DAT";
  std::string name = target;
  if (c.existing) WriteBytes(target, PatternBytes(4096, 1));
  if (c.through_link) {
    name = dir / "links/KOUKAI2.DAT";
    fs::create_symlink("../data/KOUKAI2.DAT", name);
  }

  std::vector<std::string> argv = {
      "strace", "-f",
      "-s",     "4096",
      "-o",     dir / "trace",
      "-e",     "trace=fsync,fdatasync,syncfs,rename,renameat,renameat2,linkat,openat"};
  std::string helper = VELSTORA_SAVE_HELPER;
  if (c.write_only_folder) {
    ASSERT_EQ(::chmod(dir.path().c_str(), 0711), 0);
    helper = CopyForAnyUser(dir.path(), helper);
    ASSERT_EQ(::chown(target.c_str(), Nobody, Nobody), 0);
    ASSERT_EQ(::chown((dir / "data").c_str(), Nobody, Nobody), 0);
    ASSERT_EQ(::chmod((dir / "data").c_str(), 0300), 0);
    for (const auto& word : AsUser(Nobody, Nobody)) argv.push_back(word);
  }
  for (const auto& word : {helper, name, std::string("4096"), std::string("7")})
    argv.push_back(word);
  if (c.backup) argv.emplace_back("backup");
  if (named) argv.emplace_back("named");
  // LeakSanitizer cannot run under a tracer.
  const auto run = RunProgram(argv, {"ASAN_OPTIONS=detect_leaks=0"});
  ASSERT_EQ(run.status, 0) << run.output;
  ASSERT_EQ(run.output, "");
  ASSERT_EQ(velstora::testing::ReadBytes(target), PatternBytes(4096, 7));

  std::ifstream raw(dir / "trace");
  const std::string text{std::istreambuf_iterator<char>(raw), {}};
  std::vector<std::string> targets = {target};
  if (c.backup) {
    targets.push_back(dir / "data/KOUKAI2.BAK");
    EXPECT_EQ(velstora::testing::ReadBytes(targets.back()), PatternBytes(4096, 1));
  }
  for (const auto& replaced : targets) {
    SCOPED_TRACE(replaced);
    // The rename names the real file, not the link, and the folder synced is the real file's.
    const Order order = ReadOrder(ParseTrace(dir / "trace"), replaced);
    ASSERT_GE(order.renamed, 0) << "no rename over " << replaced << "\n" << text;
    EXPECT_EQ(fs::path(order.temp).parent_path(), fs::path(replaced).parent_path()) << text;
    EXPECT_GE(order.data_synced, 0) << "content not synced before the rename\n" << text;
    if (c.write_only_folder) {
      EXPECT_GT(std::max(order.folder_synced, order.fs_synced), order.renamed)
          << "neither the folder nor its file system synced after the rename\n"
          << text;
    } else {
      EXPECT_GT(order.folder_synced, order.renamed) << "folder not synced after the rename\n"
                                                    << text;
    }
    EXPECT_EQ(order.unnamed, !named) << text;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Saves, SyncOrder,
    ::testing::Combine(
        ::testing::Values(Case{"OverAFile", true, false, false, false},
                          Case{"NewFile", false, false, false, false},
                          Case{"ThroughALinkToAnotherFolder", true, true, false, false},
                          Case{"WithItsBackUp", true, false, false, true},
                          Case{"WithItsBackUpInAWriteOnlyFolder", true, false, true, true}),
        ::testing::Bool()),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).what) +
             (std::get<1>(info.param) ? "Named" : "Unnamed");
    });

}  // namespace
