#pragma once

#include <cstdint>
#include <ctime>
#include <optional>

namespace velstora {

// A moment as the user's clock shows it: the calendar fields in the local time zone, and how far
// that zone was ahead of UTC at the moment.
struct LocalTime {
  std::tm Fields{};
  long UtcOffsetSeconds = 0;
};

// The moment seconds after 1970-01-01 00:00 UTC in the local time zone (TZ where it is set);
// nullopt when it cannot be shown there.
std::optional<LocalTime> ToLocalTime(std::int64_t seconds);

}  // namespace velstora
