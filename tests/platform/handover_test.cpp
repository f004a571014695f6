/*
 * Exercises the passing of one message, a Raise or an Open with a file name, from one sender to a
 * listener. The codec tests work on encoded bytes alone, with no channel. The channel tests start
 * a listener on a name of their own inside a temporary folder, send to it, and check both the
 * sender's result and what the handler collected on the listener's thread. The POSIX-only tests go
 * beneath the sender and use the Unix socket directly.
 */
#include "platform/handover.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "tests/support/tempdir.h"

#if !defined(_WIN32)
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#endif

using velstora::DecodeHandOver;
using velstora::EncodeHandOver;
using velstora::HandOver;
using velstora::HandOverListener;
using velstora::LockFolders;
using velstora::SendHandOver;
using velstora::testing::TempDir;

namespace {

// What the listener's thread was given, waited for by the test's.
class Received {
 public:
  // The returned function keeps a pointer to this object, so the object must outlive the listener.
  // The tests declare it first, and reverse destruction then ends the listener before it.
  HandOverListener::THandler Handler() {
    return [this](HandOver message) {
      std::lock_guard<std::mutex> hold(FMutex);
      FMessages.push_back(std::move(message));
      FChanged.notify_all();
    };
  }
  std::vector<HandOver> WaitFor(std::size_t count) {
    std::unique_lock<std::mutex> hold(FMutex);
    // The predicate is tested before sleeping, so messages that arrived earlier count. After ten
    // seconds the wait gives up and whatever came is returned, perhaps fewer than asked, which is
    // why callers assert the size before indexing.
    FChanged.wait_for(hold, std::chrono::seconds(10), [&] { return FMessages.size() >= count; });
    return FMessages;
  }

 private:
  std::mutex FMutex;
  std::condition_variable FChanged;
  std::vector<HandOver> FMessages;
};

// One name per test: pipes on Windows are machine-wide, and tests may run side by side.
std::string UniqueName() {
  std::random_device seed;
  return "handover-test-" + std::to_string(seed());
}

struct Channel {
  // Must stay ahead of Folders, whose initializer reads its path; members are initialized in the
  // order declared.
  TempDir Dir;
  LockFolders Folders{velstora::testing::Utf8(Dir.path()), ""};
  std::string Name = UniqueName();
};

// The byte 0x83 cannot begin a UTF-8 character, so a step that decoded the name as UTF-8 could not
// hand it back unchanged.
const std::string ShiftJisName = "/tmp/\x83\x5A\x81\x5B\x83\x75/KOUKAI2.DAT";  // no UTF-8

// The last case is a name of exactly the greatest length, which must pass; the next test refuses
// one byte more.
TEST(HandOverCodec, RoundTripsEveryKindOfName) {
  const std::vector<HandOver> cases{
      {HandOver::Raise, ""},
      {HandOver::Open, "/home/player/KOUKAI2.DAT"},
      {HandOver::Open, ShiftJisName},
      {HandOver::Open, "C:\\ゲーム\\KOUKAI2.DAT"},
      {HandOver::Open, std::string(velstora::MaxHandOverName, 'a')},
  };
  for (const HandOver& message : cases) {
    const auto decoded = DecodeHandOver(EncodeHandOver(message));
    ASSERT_TRUE(decoded) << message.File;
    EXPECT_EQ(*decoded, message);
  }
}

TEST(HandOverCodec, RefusesWhatIsNotExactlyOneMessage) {
  const std::string open = EncodeHandOver({HandOver::Open, "/a/KOUKAI2.DAT"});
  // Works on a copy, so each altered case differs from a valid message in a single byte.
  auto with = [&](std::size_t at, char byte) {
    std::string bytes = open;
    bytes[at] = byte;
    return bytes;
  };
  std::string tooLong = EncodeHandOver({HandOver::Open, std::string(10, 'a')});
  // Bytes 12 to 15 become 01 00 00 01, which is 0x01000001 or 16777217 in either byte order, while
  // only ten bytes of name follow.
  tooLong[12] = '\x01', tooLong[13] = tooLong[14] = '\x00', tooLong[15] = '\x01';  // 16 MiB + 1
  // The encoder builds several of these bad messages itself, so the refusal has to come from the
  // decoder. The NUL case gives its length of 4 because a plain literal would end at "/a".
  const std::vector<std::pair<const char*, std::string>> cases{
      {"empty", ""},
      {"header only", open.substr(0, velstora::HandOverHeaderSize)},
      {"short", open.substr(0, open.size() - 1)},
      {"a byte over", open + "x"},
      {"another mark", with(0, 'W')},
      {"another kind", with(11, '\x02')},
      {"a Raise with a name", with(11, '\x00')},
      {"an Open without a name", EncodeHandOver({HandOver::Open, ""})},
      {"a NUL in the name", EncodeHandOver({HandOver::Open, std::string("/a\0b", 4)})},
      {"a name too long",
       EncodeHandOver({HandOver::Open, std::string(velstora::MaxHandOverName + 1, 'a')})},
      {"a length beyond the limit", tooLong},
  };
  for (const auto& [name, bytes] : cases) EXPECT_FALSE(DecodeHandOver(bytes)) << name;
}

TEST(HandOverChannel, DeliversRaiseAndFileByteForByte) {
  Channel channel;
  Received received;
  const HandOverListener listener(channel.Name, received.Handler(), channel.Folders);
  ASSERT_TRUE(listener.Listening());
  EXPECT_TRUE(SendHandOver(channel.Name, {HandOver::Raise, ""}, channel.Folders));
  EXPECT_TRUE(SendHandOver(channel.Name, {HandOver::Open, ShiftJisName}, channel.Folders));
  const auto messages = received.WaitFor(2);
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0], (HandOver{HandOver::Raise, ""}));
  EXPECT_EQ(messages[1], (HandOver{HandOver::Open, ShiftJisName}));
}

TEST(HandOverChannel, NobodyListeningIsToldAtOnce) {
  Channel channel;
  EXPECT_FALSE(SendHandOver(channel.Name, {HandOver::Raise, ""}, channel.Folders, 1000));
  {
    // The inner scope destroys the listener before the next send, which then finds the name
    // abandoned.
    Received received;
    const HandOverListener listener(channel.Name, received.Handler(), channel.Folders);
    ASSERT_TRUE(listener.Listening());
  }
  // A listener gone with its copy leaves nothing that answers.
  EXPECT_FALSE(SendHandOver(channel.Name, {HandOver::Raise, ""}, channel.Folders, 1000));
  EXPECT_FALSE(SendHandOver(channel.Name,
                            {HandOver::Open, std::string(velstora::MaxHandOverName + 1, 'a')},
                            channel.Folders, 1000));
}

#if !defined(_WIN32)
int Connect(const std::string& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The address starts zeroed and its last byte is never written, so the path stays terminated.
  std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

TEST(HandOverChannel, TakesOverALeftNameAndIsPrivate) {
  Channel channel;
  const std::string path = channel.Folders.RuntimeDir + "/" + channel.Name + ".handover";
  std::ofstream(path) << "left by a copy that died";
  Received received;
  const HandOverListener listener(channel.Name, received.Handler(), channel.Folders);
  ASSERT_TRUE(listener.Listening());
  struct stat st {};
  // lstat looks at the entry itself, so a link to a socket would not pass for one.
  ASSERT_EQ(lstat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(HandOverChannel, DropsGarbageAndOutwaitsASilentSender) {
  Channel channel;
  Received received;
  const HandOverListener listener(channel.Name, received.Handler(), channel.Folders);
  ASSERT_TRUE(listener.Listening());
  const std::string path = channel.Folders.RuntimeDir + "/" + channel.Name + ".handover";

  const int garbage = Connect(path);
  ASSERT_GE(garbage, 0);
  const std::string junk = "GET / HTTP/1.0\r\n\r\n";
  ASSERT_EQ(write(garbage, junk.data(), junk.size()), static_cast<ssize_t>(junk.size()));
  char answer = 0;
  // Zero means the listener closed the connection and -1 an error; 1 would mean it had answered.
  EXPECT_LE(read(garbage, &answer, 1), 0) << "garbage was acknowledged";
  close(garbage);

  // Connected and silent: given up on, and the next sender is still heard.
  const int silent = Connect(path);
  ASSERT_GE(silent, 0);
  // The silent connection stays open until this returns, so success cannot come from its hanging
  // up.
  EXPECT_TRUE(SendHandOver(channel.Name, {HandOver::Open, "/a/KOUKAI2.DAT"}, channel.Folders));
  close(silent);
  const auto messages = received.WaitFor(1);
  // Exactly one message also shows that the garbage, sent earlier, never reached the handler.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].File, "/a/KOUKAI2.DAT");
}
#endif

}  // namespace
