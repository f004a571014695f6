#pragma once

#include <optional>
#include <string>

class QMimeData;

namespace velstora {

// The one local file a drag carries, its name byte for byte as the file system has it (taken
// from the URI list's percent-encoded bytes, so a name that is not UTF-8 survives); nullopt when
// the drag holds no file, more than one, or anything that is not a local file.
std::optional<std::string> DroppedFile(const QMimeData& data);

}  // namespace velstora
