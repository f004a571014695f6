#pragma once

namespace velstora {

// The credits' line that names Qt and where its licence is found on this system.
extern const char* const QtNotice;

}  // namespace velstora
