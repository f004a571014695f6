#include "platform/localtime.h"

#include <time.h>

namespace velstora {

std::optional<LocalTime> ToLocalTime(std::int64_t seconds) {
  const auto moment = static_cast<__time64_t>(seconds);
  LocalTime local;
  if (::_localtime64_s(&local.Fields, &moment) != 0) return std::nullopt;
  // The C runtime keeps no offset in the fields: the local fields read as UTC, less the moment.
  std::tm fields = local.Fields;
  const __time64_t as_utc = ::_mkgmtime64(&fields);
  if (as_utc == -1) return std::nullopt;
  local.UtcOffsetSeconds = static_cast<long>(as_utc - moment);
  return local;
}

}  // namespace velstora
