/*
 * Walks the records of a name table once, decodes the family entries by platform and encoding, and
 * gathers the distinct names in table order. Numbers are read through U16, whose -1 marks the end
 * of the data, so a truncated table stops the walk.
 */
#include "widgets/fontnames.h"

#include <QString>

#include <cstdint>

namespace velstora {
namespace {

constexpr int FamilyId = 1;
constexpr int TypographicFamilyId = 16;
constexpr int UnicodePlatform = 0;
constexpr int MacintoshPlatform = 1;
constexpr int WindowsPlatform = 3;
constexpr int MacintoshRoman = 0;
constexpr int WindowsSymbol = 0;
constexpr int WindowsUnicodeBmp = 1;
constexpr int WindowsUnicodeFull = 10;

// The big-endian 16-bit number at at, or -1 past the end.
int U16(const QByteArray& data, qsizetype at) {
  if (at < 0 || at + 2 > data.size()) return -1;
  return (static_cast<uint8_t>(data[at]) << 8) | static_cast<uint8_t>(data[at + 1]);
}

// Surrogate pairs stay two units, as QString stores them; an odd last byte is dropped, so five
// bytes give two units.
QString Utf16BigEndian(const QByteArray& bytes) {
  QString text;
  text.reserve(bytes.size() / 2);
  for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
    text += QChar(static_cast<char16_t>(U16(bytes, i)));
  return text;
}

}  // namespace

QStringList FamilyNames(const QByteArray& nameTable) {
  QStringList names;
  const int count = U16(nameTable, 2);
  const int storage = U16(nameTable, 4);
  if (count < 0 || storage < 0) return names;
  for (int i = 0; i < count; ++i) {
    // Record 2 starts at 6 + 24 = 30 and its offset, the last field, sits at 40, so one check on
    // offset covers the fields before it.
    const qsizetype record = 6 + 12 * static_cast<qsizetype>(i);
    const int platform = U16(nameTable, record);
    const int encoding = U16(nameTable, record + 2);
    const int id = U16(nameTable, record + 6);
    const int length = U16(nameTable, record + 8);
    const int offset = U16(nameTable, record + 10);
    if (offset < 0) break;  // the table ends inside its own list of records
    if (id != FamilyId && id != TypographicFamilyId) continue;
    const qsizetype start = static_cast<qsizetype>(storage) + offset;
    if (start + length > nameTable.size()) continue;
    const QByteArray bytes = nameTable.mid(start, length);
    // Stays empty for a platform or encoding not decoded here, and is then dropped below.
    QString name;
    if (platform == UnicodePlatform ||
        (platform == WindowsPlatform &&
         (encoding == WindowsSymbol || encoding == WindowsUnicodeBmp ||
          encoding == WindowsUnicodeFull)))
      name = Utf16BigEndian(bytes);
    else if (platform == MacintoshPlatform && encoding == MacintoshRoman)
      name = QString::fromLatin1(bytes);
    name = name.trimmed();
    if (!name.isEmpty() && !names.contains(name, Qt::CaseInsensitive)) names << name;
  }
  return names;
}

}  // namespace velstora
