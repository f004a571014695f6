#include "platform/fileops.h"

#include "base/exceptions.h"

namespace velstora {

ReplaceResult ReplaceDurably(const std::string& name, std::span<const std::uint8_t> bytes,
                             const ReplacePolicy& policy) {
  ReplaceResult result;
  try {
    ReplaceFileOrThrow(name, bytes.data(), bytes.size(), policy, result);
  } catch (const standin::EStreamError& e) {
    result.Written.reset();
    const SystemCause cause = e.Cause() == SystemCause::None ? SystemCause::Other : e.Cause();
    result.Cause = cause;
    result.SystemError = e.SystemError();
    // A cause with no number of its own behind it adds no words that would only repeat the text.
    result.Text = e.SystemError() == 0 && cause == SystemCause::Other
                      ? e.Message()
                      : WithReason(e.Message(), cause, e.SystemError());
  }
  return result;
}

}  // namespace velstora
