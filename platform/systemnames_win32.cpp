#include "platform/systemnames.h"

#include "platform/filetexts.h"

namespace velstora {

// The real registry, per user; a value under HKEY_LOCAL_MACHINE is not read.
const char* HistoryPlaceText() {
  return Win32HistoryPlaceText;
}

const char* OutputEncodingText() {
  return Win32OutputEncodingText;
}

// Qt's DLLs beside the program, their licences in the folder beside them.
const char* QtLicencePlaceText() {
  return Win32QtLicencePlaceText;
}

}  // namespace velstora
