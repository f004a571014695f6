// Saving somebody's file in a shared folder keeps it theirs: owner, group, mode bits, its POSIX
// ACL and its extended attributes are the same after the save as before, whoever saves (root, a
// member of the file's group, a user granted access by an ACL entry). Where a new inode could
// carry all of that, the file is replaced by one; else it is written in place after its backup.
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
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
using velstora::testing::ReadBytes;
using velstora::testing::RunProgram;
using velstora::testing::TempDir;
using velstora::testing::WriteBytes;
namespace fs = std::filesystem;

constexpr gid_t Group = 64200;
constexpr uid_t Owner = 64201, Member = 64202, Granted = 64203;
constexpr std::size_t Size = 16384;
constexpr unsigned OldSeed = 1, NewSeed = 2;
constexpr const char* AclName = "system.posix_acl_access";
constexpr const char* NoteName = "user.velstora.note";

// A POSIX ACL as the kernel keeps it in system.posix_acl_access: version 2, then entries of tag,
// permission bits and id, little-endian, sorted by tag and id.
struct AclEntry {
  std::uint16_t tag;
  std::uint16_t perm;
  std::uint32_t id = 0xffffffff;
};
constexpr std::uint16_t UserObj = 0x01, User = 0x02, GroupObj = 0x04, Mask = 0x10, Other = 0x20;

std::string AclBytes(const std::vector<AclEntry>& entries) {
  std::string bytes;
  const auto put = [&bytes](std::uint32_t value, int width) {
    for (int i = 0; i < width; ++i) bytes.push_back(static_cast<char>(value >> (8 * i)));
  };
  put(2, 4);
  for (const auto& e : entries) {
    put(e.tag, 2);
    put(e.perm, 2);
    put(e.id, 4);
  }
  return bytes;
}

bool SetAttribute(const std::string& path, const char* name, const std::string& value) {
  return ::lsetxattr(path.c_str(), name, value.data(), value.size(), 0) == 0;
}

std::string Attribute(const std::string& path, const char* name) {
  std::string value(4096, '\0');
  const ssize_t n = ::lgetxattr(path.c_str(), name, value.data(), value.size());
  return n < 0 ? std::string("(none)") : value.substr(0, static_cast<std::size_t>(n));
}

// What a save must leave as it was, besides the content.
struct Metadata {
  uid_t uid = 0;
  gid_t gid = 0;
  mode_t mode = 0;
  std::string acl, note;
  bool operator==(const Metadata&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Metadata& m) {
  return os << "uid " << m.uid << " gid " << m.gid << " mode " << std::oct << m.mode << std::dec
            << " acl " << m.acl.size() << " bytes, note " << m.note;
}

Metadata MetadataOf(const std::string& path) {
  struct stat st {};
  Metadata m;
  if (::lstat(path.c_str(), &st) != 0) return m;
  return {st.st_uid, st.st_gid, st.st_mode & 07777, Attribute(path, AclName),
          Attribute(path, NoteName)};
}

ino_t InodeOf(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

struct Case {
  const char* what;
  uid_t writer;          // 0: root
  uid_t file_owner;      // the save's owner
  bool writer_in_group;  // the writer is a member of the file's group
  bool new_inode;        // replaced by a new file; else written in place
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.what;
}

class SharedFolder : public ::testing::TestWithParam<std::tuple<Case, bool>> {};

TEST_P(SharedFolder, SaveKeepsOwnerGroupModeAclAndAttributes) {
  const auto& [c, named] = GetParam();
  if (::geteuid() != 0 || !HaveProgram("setpriv"))
    GTEST_SKIP() << "needs root and setpriv to play several users";
  TempDir dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0711), 0);
  const std::string helper = CopyForAnyUser(dir.path(), VELSTORA_SAVE_HELPER);

  // The group's folder; one more user may write there through an ACL entry.
  const std::string folder = dir / "group";
  fs::create_directory(folder);
  ASSERT_EQ(::chown(folder.c_str(), 0, Group), 0);
  if (!SetAttribute(
          folder, AclName,
          AclBytes({{UserObj, 7}, {User, 7, Granted}, {GroupObj, 7}, {Mask, 7}, {Other, 0}})))
    GTEST_SKIP() << "no POSIX ACLs on this file system";

  const std::string save = folder + "/KOUKAI2.DAT", bak = folder + "/KOUKAI2.BAK";
  WriteBytes(save, PatternBytes(Size, OldSeed));
  ASSERT_EQ(::chown(save.c_str(), c.file_owner, Group), 0);
  ASSERT_TRUE(SetAttribute(
      save, AclName,
      AclBytes({{UserObj, 6}, {User, 6, Granted}, {GroupObj, 6}, {Mask, 6}, {Other, 4}})));
  if (!SetAttribute(save, NoteName, "kept"))
    GTEST_SKIP() << "no user extended attributes on this file system";
  const Metadata before = MetadataOf(save);
  ASSERT_EQ(before.mode, 0664u);
  const ino_t inode = InodeOf(save);

  std::vector<std::string> argv;
  if (c.writer != 0)
    argv = AsUser(c.writer, c.writer, c.writer_in_group ? std::to_string(Group) : "");
  for (const auto& word : {helper, save, std::to_string(Size), std::to_string(NewSeed)})
    argv.push_back(word);
  argv.emplace_back("backup");
  if (named) argv.emplace_back("named");
  const auto run = RunProgram(argv);
  ASSERT_TRUE(run.started && !run.timed_out) << run.output;
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output, "");

  EXPECT_EQ(ReadBytes(save), PatternBytes(Size, NewSeed));
  EXPECT_EQ(MetadataOf(save), before);
  EXPECT_EQ(InodeOf(save) != inode, c.new_inode);
  // The backup holds the old content under the same ACL and attributes; it may be the writer's.
  EXPECT_EQ(ReadBytes(bak), PatternBytes(Size, OldSeed));
  const Metadata copy = MetadataOf(bak);
  EXPECT_EQ(copy.acl, before.acl);
  EXPECT_EQ(copy.note, before.note);
  EXPECT_EQ(copy.mode, before.mode);
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"KOUKAI2.BAK", "KOUKAI2.DAT"}));
}

INSTANTIATE_TEST_SUITE_P(
    Writers, SharedFolder,
    ::testing::Combine(
        ::testing::Values(Case{"RootSavesAUsersFile", 0, Owner, false, true},
                          Case{"MemberSavesHisOwnFile", Member, Member, true, true},
                          Case{"MemberSavesAnotherMembersFile", Member, Owner, true, false},
                          Case{"UserGrantedByAnAclEntry", Granted, Owner, false, false}),
        ::testing::Bool()),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).what) +
             (std::get<1>(info.param) ? "Named" : "Unnamed");
    });

}  // namespace
