/*
 * Picks the single local file out of a drag's URI list and turns its URI back into a file name, or
 * answers nullopt.
 */
#include "widgets/droppedfile.h"

#include <QByteArray>
#include <QList>
#include <QMimeData>

#include <vector>

#include "platform/uripath.h"

namespace velstora {

namespace {

const char* const UriList = "text/uri-list";

// "file:///a/%83%5A" → "/a/\x83\x5A"; a host other than this machine's is not ours to read.
std::optional<std::string> LocalName(const QByteArray& uri) {
  QByteArray rest;
  if (uri.startsWith("file:///")) {
    rest = uri.mid(7);
  } else if (uri.startsWith("file://localhost/")) {
    rest = uri.mid(16);
  } else {
    return std::nullopt;
  }
  const QByteArray bytes = QByteArray::fromPercentEncoding(rest);
  // A decoded %00 would end the name early wherever it is used as a C string.
  if (bytes.isEmpty() || bytes.contains('\0')) return std::nullopt;
  return velstora::NameFromUriPath(bytes.toStdString());
}

}  // namespace

std::optional<std::string> DroppedFile(const QMimeData& data) {
  if (!data.hasFormat(QString::fromLatin1(UriList))) return std::nullopt;
  std::vector<QByteArray> uris;
  for (QByteArray line : data.data(QString::fromLatin1(UriList)).split('\n')) {
    // Lines of a URI list end in CR LF; splitting at LF leaves the CR.
    line = line.trimmed();
    if (!line.isEmpty() && !line.startsWith('#')) uris.push_back(line);
  }
  if (uris.size() != 1) return std::nullopt;
  return LocalName(uris.front());
}

}  // namespace velstora
