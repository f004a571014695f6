/*
 * Carries one hand-over message over a Unix stream socket that lies beside the lock file. The
 * sender connects, checks the peer's user, writes the encoded message and waits for the single
 * byte "K". The listener's thread polls the socket and a stop pipe, serves one client at a time,
 * calls the handler and then answers. Connected sockets are non-blocking and each exchange has one
 * deadline on the steady clock, so a silent peer costs a bounded wait.
 */
#include "platform/handover.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

#include "platform/fd.h"
#include "platform/lockfolder_posix.h"

namespace velstora {

namespace {

using Clock = std::chrono::steady_clock;

// How long a connected sender may take to say its message.
constexpr int SenderPatienceMs = 2000;

// The name becomes one path component; a slash or a dot name could lead out of the lock folder.
bool UsableName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// The socket's address beside the lock file; false when the name does not fit an address.
bool SocketAddress(const std::string& name, const LockFolders& folders, sockaddr_un& address,
                   UniqueFd& dir, std::string& leaf) {
  if (!UsableName(name)) return false;
  std::string folder;
  dir = OpenLockFolder(folders, folder);
  if (!dir.Valid()) return false;
  leaf = name + ".handover";
  const std::string path = folder + "/" + leaf;
  address = {};
  address.sun_family = AF_UNIX;
  // The closing NUL must fit too: with Linux's 108-byte sun_path the longest path is 107 bytes. A
  // shortened path would name a different socket.
  if (path.size() >= sizeof(address.sun_path)) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

// Never negative, because poll() takes a negative timeout as no limit. A passed deadline gives 0,
// which still polls once.
int MsLeft(Clock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// Waits for fd to be ready; false at the deadline or on an error.
bool WaitFor(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    pollfd one{fd, events, 0};
    const int ready = poll(&one, 1, MsLeft(deadline));
    if (ready > 0) return true;
    if (ready == 0 || errno != EINTR) return false;
  }
}

bool WriteAll(int fd, std::string_view bytes, Clock::time_point deadline) {
  while (!bytes.empty()) {
    if (!WaitFor(fd, POLLOUT, deadline)) return false;
    // MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE, which would by default
    // end the process.
    const ssize_t written = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (written < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// Appends count bytes to what the string already holds, so Serve can put the name straight after
// the header. A count of 0, as for a Raise, returns true without waiting. After a failure the
// string keeps its enlarged size, so its contents must not be used.
bool ReadExactly(int fd, std::string& into, std::size_t count, Clock::time_point deadline) {
  std::size_t start = into.size();
  into.resize(start + count);
  while (start < into.size()) {
    if (!WaitFor(fd, POLLIN, deadline)) return false;
    const ssize_t got = recv(fd, into.data() + start, into.size() - start, 0);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) return false;
    start += static_cast<std::size_t>(got);
  }
  return true;
}

// The other end runs as this user: the folder keeps others out, this makes sure.
bool PeerIsUs(int fd) {
  ucred peer{};
  socklen_t size = sizeof(peer);
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == geteuid();
}

}  // namespace

bool SendHandOver(const std::string& name, const HandOver& message, const LockFolders& folders,
                  int timeoutMs) {
  if (message.File.size() > MaxHandOverName) return false;
  sockaddr_un address{};
  UniqueFd dir;
  std::string leaf;
  if (!SocketAddress(name, folders, address, dir, leaf)) return false;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!socket.Valid()) return false;
  // A local connect completes at once or is refused; EAGAIN means the listener's queue is full.
  for (;;) {
    if (connect(socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0)
      break;
    if (errno == EINTR) continue;
    // Only a full queue is retried. Other errors, such as a missing socket file or nobody
    // listening, fail at once without using up the timeout.
    if (errno != EAGAIN || MsLeft(deadline) == 0) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!PeerIsUs(socket.Get())) return false;
  if (!WriteAll(socket.Get(), EncodeHandOver(message), deadline)) return false;
  std::string answer;
  // A listener that drops the message closes the connection without answering, which ends this
  // read with false.
  return ReadExactly(socket.Get(), answer, 1, deadline) && answer == "K";
}

struct HandOverListener::TState {
  THandler Handler;
  UniqueFd Listen;
  UniqueFd StopRead, StopWrite;
  UniqueFd Dir;
  std::string Leaf;
  std::thread Thread;

  void Serve(int client) const {
    const auto deadline = Clock::now() + std::chrono::milliseconds(SenderPatienceMs);
    if (!PeerIsUs(client)) return;
    std::string bytes;
    if (!ReadExactly(client, bytes, HandOverHeaderSize, deadline)) return;
    const auto length = DecodeHandOverHeader(bytes);
    if (!length || !ReadExactly(client, bytes, *length, deadline)) return;
    auto message = DecodeHandOver(bytes);
    if (!message) return;
    Handler(std::move(*message));
    // Sent only after the handler has returned, so a slow handler keeps this sender waiting and
    // later ones queued.
    WriteAll(client, "K", deadline);
  }

  void Run() const {
    for (;;) {
      std::array<pollfd, 2> watched{{{Listen.Get(), POLLIN, 0}, {StopRead.Get(), POLLIN, 0}}};
      if (poll(watched.data(), watched.size(), -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      // Looked at before accepting, so clients still in the queue are not served once the
      // destructor has written its byte.
      if (watched[1].revents != 0) return;
      const UniqueFd client(accept4(Listen.Get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
      if (client.Valid()) Serve(client.Get());
    }
  }
};

HandOverListener::HandOverListener(const std::string& name, THandler handler,
                                   const LockFolders& folders) {
  sockaddr_un address{};
  UniqueFd dir;
  std::string leaf;
  if (!SocketAddress(name, folders, address, dir, leaf)) return;
  auto state = std::make_unique<TState>();
  state->Handler = std::move(handler);
  // The lock is ours, so whatever has the name is left by a copy that died.
  unlinkat(dir.Get(), leaf.c_str(), 0);
  state->Listen.Reset(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!state->Listen.Valid()) return;
  if (bind(state->Listen.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
    return;
  // A socket that cannot be made ours alone is not listened on.
  if (fchmodat(dir.Get(), leaf.c_str(), 0600, 0) != 0) return;
  // Comes after the mode is set: a connect is refused until listen() has run, so no client gets in
  // while the file still has its initial mode.
  if (listen(state->Listen.Get(), 8) != 0) return;
  int stop[2];
  if (pipe2(stop, O_CLOEXEC) != 0) return;
  state->StopRead.Reset(stop[0]);
  state->StopWrite.Reset(stop[1]);
  state->Dir = std::move(dir);
  state->Leaf = leaf;
  // The thread keeps the bare pointer, which stays right when the unique_ptr moves into FState,
  // since the object itself does not move.
  state->Thread = std::thread([raw = state.get()] { raw->Run(); });
  FState = std::move(state);
}

HandOverListener::~HandOverListener() {
  if (!FState) return;
  const char stop = 0;
  // The byte makes StopRead readable and wakes the poll. A write broken off by a signal is
  // repeated, or the join below could wait forever.
  while (write(FState->StopWrite.Get(), &stop, 1) < 0 && errno == EINTR) {
  }
  // A client being served is finished first. The handler must not destroy the listener, because
  // the thread would then be joining itself.
  FState->Thread.join();
  // Still under our lock: nobody else has made the name since.
  unlinkat(FState->Dir.Get(), FState->Leaf.c_str(), 0);
}

bool HandOverListener::Listening() const {
  return FState != nullptr;
}

}  // namespace velstora
