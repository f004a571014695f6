#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>

#include "platform/fileidentity.h"

// For the Win32 sources of this folder only.
namespace velstora {

// FILETIME counts 100 ns from 1601; ours counts from 1970 as on the other systems.
inline constexpr std::int64_t TicksPerSecond = 10'000'000;
inline constexpr std::int64_t SecondsFrom1601To1970 = 11'644'473'600;

// Ticks of a FILETIME as seconds and nanoseconds since 1970, floored, so that a time before 1970
// still has nanoseconds from 0 to a second.
inline void SplitTicks(std::int64_t ticks, std::int64_t& seconds, std::int64_t& nanoseconds) {
  std::int64_t whole = ticks / TicksPerSecond, rest = ticks % TicksPerSecond;
  if (rest < 0) rest += TicksPerSecond, --whole;
  seconds = whole - SecondsFrom1601To1970;
  nanoseconds = rest * 100;
}

inline std::int64_t TicksOf(const FILETIME& time) {
  return static_cast<std::int64_t>((std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime);
}

// Seconds and nanoseconds since 1970 as a FILETIME, to the 100 ns below.
inline FILETIME FileTimeOf(std::int64_t seconds, std::int64_t nanoseconds) {
  const auto ticks = static_cast<std::uint64_t>((seconds + SecondsFrom1601To1970) * TicksPerSecond +
                                                nanoseconds / 100);
  return {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

// The status of an open file as FileIdentity keeps it (ContentHash 0, never settled); nullopt
// for a folder, a device or a pipe.
std::optional<FileIdentity> StatHandle(HANDLE file);

}  // namespace velstora
