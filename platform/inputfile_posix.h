#pragma once

#include "platform/inputfile.h"

namespace velstora {

// Why an open for reading failed, from its errno: the one mapping for every reader of a file.
InputFile::Failure InputFailureOf(int error);

}  // namespace velstora
