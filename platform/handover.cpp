/*
 * Turns a hand-over message into bytes and back, without touching a channel. The bytes are the
 * 11-byte mark, one for the kind, four for the length with the lowest first, then the name:
 * "a.txt" makes 16 + 5 = 21. A reader decodes the header to learn how much more to read, then
 * passes the whole to DecodeHandOver.
 */
#include "platform/handover.h"

#include <array>

namespace velstora {

namespace {

// The mark and version that open every message: a stray connection's bytes are not ours.
constexpr std::array<char, 11> Mark{'V', 'E', 'L', 'S', 'T', 'O', 'R', 'A', '-', 'H', '1'};

}  // namespace

std::string EncodeHandOver(const HandOver& message) {
  std::string bytes(Mark.begin(), Mark.end());
  bytes.push_back(static_cast<char>(message.Kind));
  const auto length = static_cast<std::uint32_t>(message.File.size());
  for (int shift = 0; shift < 32; shift += 8)
    bytes.push_back(static_cast<char>((length >> shift) & 0xFF));
  return bytes + message.File;
}

std::optional<std::size_t> DecodeHandOverHeader(std::string_view header) {
  static_assert(Mark.size() + 1 + 4 == HandOverHeaderSize);
  if (header.size() != HandOverHeaderSize ||
      header.substr(0, Mark.size()) != std::string_view(Mark.data(), Mark.size()))
    return std::nullopt;
  const auto kind = static_cast<unsigned char>(header[Mark.size()]);
  if (kind != HandOver::Raise && kind != HandOver::Open) return std::nullopt;
  std::uint32_t length = 0;
  // Goes from the highest byte down, so 00 01 00 00 gives 256. The unsigned cast keeps bytes above
  // 127 from being sign-extended.
  for (int i = 3; i >= 0; --i)
    length = (length << 8) | static_cast<unsigned char>(header[Mark.size() + 1 + i]);
  // Refused here, before a listener sizes its buffer by this number.
  if (length > MaxHandOverName) return std::nullopt;
  if ((kind == HandOver::Raise) != (length == 0)) return std::nullopt;
  return length;
}

std::optional<HandOver> DecodeHandOver(std::string_view bytes) {
  if (bytes.size() < HandOverHeaderSize) return std::nullopt;
  const auto length = DecodeHandOverHeader(bytes.substr(0, HandOverHeaderSize));
  if (!length || bytes.size() != HandOverHeaderSize + *length) return std::nullopt;
  HandOver message;
  message.Kind = static_cast<HandOver::TKind>(bytes[Mark.size()]);
  message.File = std::string(bytes.substr(HandOverHeaderSize));
  if (message.File.find('\0') != std::string::npos) return std::nullopt;
  return message;
}

}  // namespace velstora
