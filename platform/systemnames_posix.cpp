#include "platform/systemnames.h"

#include "platform/filetexts.h"

namespace velstora {

const char* HistoryPlaceText() {
  return PosixHistoryPlaceText;
}

const char* OutputEncodingText() {
  return PosixOutputEncodingText;
}

// The system's Qt: the package's copyright file says where its licence is.
const char* QtLicencePlaceText() {
  return PosixQtLicencePlaceText;
}

}  // namespace velstora
