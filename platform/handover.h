#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/instancelock.h"

namespace velstora {

// What a second start hands to the copy that runs: raise your window, or raise it and read this
// file. The single-instance lock decides which copy runs; this is only its messenger.
struct HandOver {
  enum TKind : std::uint8_t { Raise = 0, Open = 1 };
  TKind Kind = Raise;
  std::string File;  // for Open: the name as the second start was given it, byte for byte

  bool operator==(const HandOver&) const = default;
};

// The largest name carried; anything longer is refused whole.
inline constexpr std::size_t MaxHandOverName = 32 * 1024;

// One message on the channel: a fixed header (a mark, the kind, the name's length) and the name.
std::string EncodeHandOver(const HandOver& message);
// The header alone: the name's length it announces, or nullopt when it is no header of ours.
inline constexpr std::size_t HandOverHeaderSize = 16;
std::optional<std::size_t> DecodeHandOverHeader(std::string_view header);
// A whole message: nullopt for anything not exactly one well-formed message (a wrong mark or
// kind, a length that does not match, a Raise with a name, an Open with an empty name or a NUL).
std::optional<HandOver> DecodeHandOver(std::string_view bytes);

// Gives the message to the copy listening under name, and waits up to timeoutMs for its word
// that it took it. False when no copy listens, or it is another user's, or it did not answer.
bool SendHandOver(const std::string& name, const HandOver& message,
                  const LockFolders& folders = DefaultLockFolders(), int timeoutMs = 5000);

// Listens under name for the copy that holds the single-instance lock (only that copy may make
// one: it takes the name over from a copy that died). Each well-formed message from a process of
// this user is passed to the handler, on the listener's own thread; anything else is dropped.
// A slow or silent sender is given up on, so it never holds up the next one.
class HandOverListener {
 public:
  using THandler = std::function<void(HandOver)>;

  HandOverListener(const std::string& name, THandler handler,
                   const LockFolders& folders = DefaultLockFolders());
  ~HandOverListener();  // stops listening and waits for the thread
  HandOverListener(const HandOverListener&) = delete;
  HandOverListener& operator=(const HandOverListener&) = delete;

  // False when the channel could not be made; the program then runs without it.
  bool Listening() const;

 private:
  struct TState;
  std::unique_ptr<TState> FState;
};

}  // namespace velstora
