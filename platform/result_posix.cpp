/*
 * Here system error numbers are errno values, so one table serves both.
 */
#include "platform/result.h"

namespace velstora {

SystemCause CauseOfSystemError(int error) {
  return CauseOfErrno(error);
}

}  // namespace velstora
