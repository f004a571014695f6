/*
 * Turns the throwing replace steps into calls that return a ReplaceResult: both overloads pass
 * their step to one wrapper, which records a stream error's cause, number and text.
 */
#include "platform/fileops.h"

#include "base/exceptions.h"

namespace velstora {

namespace {

template <typename Replace>
ReplaceResult Replaced(const Replace& replace) {
  ReplaceResult result;
  try {
    // Fills result in place, so what the step stored before a throw is still there in the handler;
    // exceptions other than EStreamError pass through to the caller.
    replace(result);
  } catch (const standin::EStreamError& e) {
    // A failure must not hand out an identity as if the write had succeeded; Overtaken and Note
    // stay as filled.
    result.Written.reset();
    // A caught error never reports None: None with number 0 becomes Other, and the text is then
    // the bare message.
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

}  // namespace

ReplaceResult ReplaceDurably(const std::string& name, std::span<const std::uint8_t> bytes,
                             const ReplacePolicy& policy) {
  return Replaced([&](ReplaceResult& result) {
    ReplaceFileOrThrow(name, bytes.data(), bytes.size(), policy, result);
  });
}

ReplaceResult ReplaceDurably(HeldFile& file, std::span<const std::uint8_t> bytes,
                             const ReplacePolicy& policy) {
  return Replaced([&](ReplaceResult& result) {
    ReplaceHeldOrThrow(file, bytes.data(), bytes.size(), policy, result);
  });
}

}  // namespace velstora
