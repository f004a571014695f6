#pragma once

#include <QByteArray>
#include <QStringList>

namespace velstora {

// The family names a face's OpenType "name" table gives it, in every language it lists (the
// family and the typographic family, Unicode and Windows records in UTF-16, Macintosh Roman
// ones as Latin-1), each once. A Japanese Windows lists a face by its Japanese name ("IPA P
// ゴシック"), Linux by its English one ("IPAPGothic"): with all of them a face is found under
// either. A short or malformed table gives the names read before the fault.
QStringList FamilyNames(const QByteArray& nameTable);

}  // namespace velstora
