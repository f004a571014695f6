/*
 * Carries hand-over messages over a named pipe whose name and access list are built from this
 * user's SID. The sender opens the pipe, waiting while it is busy, writes the encoded message and
 * reads one byte back. The listener makes its pipe instance in the constructor, and its thread
 * then connects, serves and disconnects on that same instance again and again. Reads, writes and
 * connects are overlapped and wait in Finish, where a timeout or the listener's Stop event can end
 * them. The lock folders play no part here.
 */
#include "platform/handover.h"

#include <windows.h>

#include <sddl.h>

#include <atomic>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/handle_win32.h"
#include "platform/utf16_win32.h"

namespace velstora {

namespace {

// How long a connected sender may take to say its message.
constexpr DWORD SenderPatienceMs = 2000;

bool UsableName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of("/\\") == std::string::npos;
}

// This user's SID as text ("S-1-5-21-..."), empty when the token will not say.
std::wstring UserSid() {
  HANDLE raw = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &raw)) return {};
  const UniqueHandle token(raw);
  // The size is asked for first: that call fails for want of a buffer but reports the bytes
  // needed. A size still 0 means the token gave no answer.
  DWORD size = 0;
  ::GetTokenInformation(token.Get(), TokenUser, nullptr, 0, &size);
  std::vector<unsigned char> buffer(size);
  if (size == 0 || !::GetTokenInformation(token.Get(), TokenUser, buffer.data(), size, &size))
    return {};
  // The SID lies inside buffer, so it is turned into text while buffer lives. The system allocates
  // the text, which is copied before LocalFree.
  LPWSTR text = nullptr;
  if (!::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text))
    return {};
  std::wstring sid(text);
  ::LocalFree(text);
  return sid;
}

// Pipes share one namespace across sessions and users: the name carries the user and the
// session, and only this user may open it.
std::optional<std::wstring> PipeName(const std::string& name, const std::wstring& sid) {
  const auto wide = Utf16Name(name);
  DWORD session = 0;
  if (!UsableName(name) || !wide || sid.empty() ||
      !::ProcessIdToSessionId(::GetCurrentProcessId(), &session))
    return std::nullopt;
  // The name main, SID S-1-5-21-7 and session 2 give \\.\pipe\velstora-main-S-1-5-21-7-2. A
  // backslash in the name was refused above, since a pipe's name cannot hold one.
  return L"\\\\.\\pipe\\velstora-" + *wide + L"-" + sid + L"-" + std::to_wstring(session);
}

// Waits for an overlapped call on handle; false at the timeout or when stop is set. A call given
// up on is cancelled before its buffer goes.
bool Finish(HANDLE handle, OVERLAPPED& overlapped, DWORD timeoutMs, HANDLE stop, DWORD& done) {
  // The call's own event stands first because the lowest signalled index is reported: a call that
  // finished just as stop was set still counts as finished.
  const HANDLE waited[2] = {overlapped.hEvent, stop};
  const DWORD count = stop != nullptr ? 2 : 1;
  // After the cancel, the waiting GetOverlappedResult holds on until the system is done with the
  // OVERLAPPED and the buffer, which may both be on a caller's stack. The answer is false even
  // when the call completed in the meantime.
  if (::WaitForMultipleObjects(count, waited, FALSE, timeoutMs) != WAIT_OBJECT_0) {
    ::CancelIoEx(handle, &overlapped);
    ::GetOverlappedResult(handle, &overlapped, &done, TRUE);
    return false;
  }
  return ::GetOverlappedResult(handle, &overlapped, &done, FALSE) != 0;
}

bool Transfer(HANDLE pipe, char* data, DWORD size, bool write, DWORD timeoutMs, HANDLE stop) {
  UniqueHandle event(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!event.Valid()) return false;
  // A byte pipe may move less than was asked: with 16 wanted and 10 done, the next pass asks for 6
  // at data + 10. A pass that moves nothing is a failure, or the loop might not end.
  while (size > 0) {
    OVERLAPPED overlapped{};
    overlapped.hEvent = event.Get();
    DWORD done = 0;
    const BOOL started = write ? ::WriteFile(pipe, data, size, nullptr, &overlapped)
                               : ::ReadFile(pipe, data, size, nullptr, &overlapped);
    if (!started && ::GetLastError() != ERROR_IO_PENDING) return false;
    if (!Finish(pipe, overlapped, timeoutMs, stop, done) || done == 0) return false;
    data += done;
    size -= done;
  }
  return true;
}

}  // namespace

bool SendHandOver(const std::string& name, const HandOver& message, const LockFolders&,
                  int timeoutMs) {
  if (message.File.size() > MaxHandOverName) return false;
  const auto pipeName = PipeName(name, UserSid());
  if (!pipeName) return false;
  const ULONGLONG deadline = ::GetTickCount64() + static_cast<ULONGLONG>(timeoutMs);
  UniqueHandle pipe;
  for (;;) {
    // Identification only: the listener may learn who we are, never act as us.
    pipe.Reset(::CreateFileW(
        pipeName->c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
        FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr));
    if (pipe.Valid()) break;
    const ULONGLONG now = ::GetTickCount64();
    // Only a busy pipe is waited for; a missing one means nobody listens. Past this check the wait
    // is at least 1 ms, since WaitNamedPipeW takes 0 as the pipe's default timeout. Another sender
    // may still get in first, so the loop opens again.
    if (::GetLastError() != ERROR_PIPE_BUSY || now >= deadline) return false;
    ::WaitNamedPipeW(pipeName->c_str(), static_cast<DWORD>(deadline - now));
  }
  const ULONGLONG now = ::GetTickCount64();
  // The ticks are unsigned, so subtracting past the deadline would wrap round to a huge timeout.
  const DWORD left = now < deadline ? static_cast<DWORD>(deadline - now) : 0;
  std::string bytes = EncodeHandOver(message);
  char answer = 0;
  return Transfer(pipe.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), true, left,
                  nullptr) &&
         Transfer(pipe.Get(), &answer, 1, false, left, nullptr) && answer == 'K';
}

struct HandOverListener::TState {
  THandler Handler;
  std::wstring Name;
  SECURITY_ATTRIBUTES Security{};
  // Security points at this, so it must live as long as instances are made. The conversion call
  // allocates it, and LocalFree is its matching release.
  PSECURITY_DESCRIPTOR Descriptor = nullptr;
  UniqueHandle Stop;
  UniqueHandle First;  // the first instance, made before the thread so that a failure shows
  std::thread Thread;

  ~TState() {
    if (Descriptor != nullptr) ::LocalFree(Descriptor);
  }

  HANDLE MakeInstance(bool first) {
    // The limit of one instance means senders are served one by one, and the others find the pipe
    // busy. With first set, the call fails if a pipe of this name already exists.
    return ::CreateNamedPipeW(
        Name.c_str(),
        PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | (first ? FILE_FLAG_FIRST_PIPE_INSTANCE : 0),
        PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 4096, 4096,
        0, &Security);
  }

  void Serve(HANDLE pipe) const {
    std::string bytes(HandOverHeaderSize, '\0');
    if (!Transfer(pipe, bytes.data(), HandOverHeaderSize, false, SenderPatienceMs, Stop.Get()))
      return;
    const auto length = DecodeHandOverHeader(bytes);
    if (!length) return;
    // The decoded length is at most 32768, which bounds the buffer. A Raise announces 0 and needs
    // no second read.
    bytes.resize(HandOverHeaderSize + *length);
    if (*length > 0 && !Transfer(pipe, bytes.data() + HandOverHeaderSize,
                                 static_cast<DWORD>(*length), false, SenderPatienceMs, Stop.Get()))
      return;
    auto message = DecodeHandOver(bytes);
    if (!message) return;
    Handler(std::move(*message));
    char answer = 'K';
    Transfer(pipe, &answer, 1, true, SenderPatienceMs, Stop.Get());
  }

  void Run() {
    UniqueHandle event(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!event.Valid()) return;
    UniqueHandle pipe(First.Release());
    for (;;) {
      if (!pipe.Valid()) pipe.Reset(MakeInstance(false));
      if (!pipe.Valid()) return;
      OVERLAPPED overlapped{};
      overlapped.hEvent = event.Get();
      ::ResetEvent(event.Get());
      // An overlapped connect reports through the error code. ERROR_PIPE_CONNECTED means a client
      // came before the call; the event is not set then, so waiting for it would hang.
      // ERROR_IO_PENDING waits without limit for a client or Stop.
      bool connected = ::ConnectNamedPipe(pipe.Get(), &overlapped) != 0;
      if (!connected) {
        const DWORD error = ::GetLastError();
        DWORD done = 0;
        if (error == ERROR_PIPE_CONNECTED) {
          connected = true;
        } else if (error == ERROR_IO_PENDING) {
          connected = Finish(pipe.Get(), overlapped, INFINITE, Stop.Get(), done);
        }
      }
      // Finish can report a client although Stop is set too, so Stop is asked once more before
      // serving.
      if (::WaitForSingleObject(Stop.Get(), 0) == WAIT_OBJECT_0) return;
      if (connected) Serve(pipe.Get());
      ::DisconnectNamedPipe(pipe.Get());
    }
  }
};

HandOverListener::HandOverListener(const std::string& name, THandler handler, const LockFolders&) {
  const std::wstring sid = UserSid();
  const auto pipeName = PipeName(name, sid);
  if (!pipeName) return;
  auto state = std::make_unique<TState>();
  state->Handler = std::move(handler);
  state->Name = *pipeName;
  // This user alone, protected from inherited entries.
  const std::wstring sddl = L"D:P(A;;GA;;;" + sid + L")";
  if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1,
                                                              &state->Descriptor, nullptr))
    return;
  state->Security.nLength = sizeof(state->Security);
  state->Security.lpSecurityDescriptor = state->Descriptor;
  state->Security.bInheritHandle = FALSE;
  state->Stop.Reset(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!state->Stop.Valid()) return;
  // The first instance: a pipe of that name made by anybody else refuses us.
  state->First.Reset(state->MakeInstance(true));
  if (!state->First.Valid()) return;
  state->Thread = std::thread([raw = state.get()] { raw->Run(); });
  FState = std::move(state);
}

HandOverListener::~HandOverListener() {
  if (!FState) return;
  ::SetEvent(FState->Stop.Get());
  // Stop is a manual-reset event and stays set, so it ends later waits as well as the present one.
  // A running handler is waited for, and must not itself destroy the listener.
  FState->Thread.join();
}

bool HandOverListener::Listening() const {
  return FState != nullptr;
}

}  // namespace velstora
