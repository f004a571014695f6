#pragma once

#include <string>
#include <utility>

#include "base/systemcause.h"

// One result type from the platform up to the core: why a step failed, the system's own error
// number behind it (0 when the system gave none), and the text that tells the player. The text is
// made once, in the layer that knows what was being done; layers above add a line, never
// rephrase.
namespace velstora {

struct Result {
  SystemCause Cause = SystemCause::None;
  int SystemError = 0;
  std::string Text;

  bool Ok() const { return Cause == SystemCause::None; }
  static Result Failed(SystemCause cause, int error, std::string text) {
    return {cause, error, std::move(text)};
  }
};

// The cause of a system error number as this system gives them: errno on POSIX, GetLastError's
// codes on Windows.
SystemCause CauseOfSystemError(int error);
// The cause of an errno value, as every system's C library and OwnFolder give them.
SystemCause CauseOfErrno(int error);

// A Result of an errno value (Ok for 0), of a system error number as CauseOfSystemError takes
// them, and of a cause alone; the text is the cause's words.
Result FromErrno(int error);
Result FromSystemError(int error);
Result FromCause(SystemCause cause, int error = 0);

// The words for a cause, one sentence in the program's voice ("ディスクがいっぱいです。"); for
// Other, the system's number in a sentence of its own. Empty for None.
std::string CauseWords(SystemCause cause, int error = 0);

// CauseWords(CauseOfSystemError(error), error).
std::string SystemErrorWords(int error);

// text, and under it the words for why (nothing is added when there are none).
std::string WithReason(std::string text, SystemCause cause, int error = 0);

}  // namespace velstora
