/*
 * Breaks a moment into local fields with localtime_r and takes the offset, 3600 at UTC+1, from
 * tm_gmtoff.
 */
#include "platform/localtime.h"

#include <time.h>

namespace velstora {

std::optional<LocalTime> ToLocalTime(std::int64_t seconds) {
  const auto moment = static_cast<time_t>(seconds);
  LocalTime local;
  if (::localtime_r(&moment, &local.Fields) == nullptr) return std::nullopt;
  local.UtcOffsetSeconds = local.Fields.tm_gmtoff;
  return local;
}

}  // namespace velstora
