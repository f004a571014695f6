// A face's names from its OpenType name table, built here record by record.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

#include "widgets/fontnames.h"

namespace {

// NameTable writes the four numbers in this order and copies Bytes untouched, so the text must
// already be in its platform's encoding.
struct Record {
  int Platform, Encoding, Language, Id;
  QByteArray Bytes;
};

// Works by UTF-16 code unit, high byte first: ゴ, U+30B4, gives the bytes 30 B4.
QByteArray Utf16Be(const char* utf8) {
  QByteArray bytes;
  for (const QChar c : QString::fromUtf8(utf8)) {
    bytes += static_cast<char>(c.unicode() >> 8);
    bytes += static_cast<char>(c.unicode() & 0xFF);
  }
  return bytes;
}

void Put16(QByteArray& out, int value) {
  out += static_cast<char>((value >> 8) & 0xFF);
  out += static_cast<char>(value & 0xFF);
}

QByteArray NameTable(const std::vector<Record>& records) {
  QByteArray table, storage;
  Put16(table, 0);
  Put16(table, static_cast<int>(records.size()));
  // Where the strings start: a 6-byte header and 12 bytes a record, so 90 for the seven in Gothic.
  Put16(table, 6 + 12 * static_cast<int>(records.size()));
  for (const Record& r : records) {
    for (int field : {r.Platform, r.Encoding, r.Language, r.Id}) Put16(table, field);
    Put16(table, static_cast<int>(r.Bytes.size()));
    // The offset counts from the start of the strings, so it is taken before the append: Gothic's
    // begin at 0, 10, 30, 44.
    Put16(table, static_cast<int>(storage.size()));
    storage += r.Bytes;
  }
  return table + storage;
}

QStringList L(std::initializer_list<const char*> names) {
  QStringList list;
  for (const char* name : names) list << QString::fromUtf8(name);
  return list;
}

// What a Japanese proportional Gothic carries: its family in English and Japanese on Windows
// records, on a Macintosh one, with its style and full names beside them.
const std::vector<Record> Gothic = {
    {1, 0, 0, 1, QByteArray("IPAPGothic")},
    {3, 1, 0x409, 1, Utf16Be("IPAPGothic")},
    {3, 1, 0x409, 2, Utf16Be("Regular")},
    {3, 1, 0x411, 1, Utf16Be("IPA Pゴシック")},
    {3, 1, 0x411, 4, Utf16Be("IPA Pゴシック Regular")},
    {3, 1, 0x409, 16, Utf16Be("IPA PGothic Family")},
    {1, 1, 11, 1, QByteArray("\x82\x68\x82\x6f")},  // Macintosh Japanese: not read
};

TEST(FamilyNames, EveryFamilyNameOnceInEveryLanguage) {
  // IPAPGothic stands in two records but is expected once. Ids 1 and 16 count as family names; ids
  // 2 and 4 do not.
  EXPECT_EQ(velstora::FamilyNames(NameTable(Gothic)),
            L({"IPAPGothic", "IPA Pゴシック", "IPA PGothic Family"}));
}

TEST(FamilyNames, ABrokenTableGivesWhatItHoldsWhole) {
  const QByteArray whole = NameTable(Gothic);
  struct Case {
    const char* what;
    QByteArray table;
    QStringList names;
  };
  QByteArray pastEnd = whole;
  // The low byte turns 44 into 240, beyond the 136 bytes of strings; the records after it must
  // still be read.
  pastEnd[6 + 12 * 3 + 11] = static_cast<char>(0xF0);  // the Japanese name's offset
  const Case cases[] = {
      {"empty", QByteArray(), {}},
      {"header only", whole.left(4), {}},
      {"cut in the records", whole.left(6 + 12 * 2 + 5), {}},
      {"cut in the names", whole.left(whole.size() - 6), L({"IPAPGothic", "IPA Pゴシック"})},
      {"a name past the end", pastEnd, L({"IPAPGothic", "IPA PGothic Family"})},
  };
  // Losing six bytes removes the last record's four and the final letter of the id 16 name, which
  // must then be dropped, not returned shortened.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(velstora::FamilyNames(c.table), c.names);
  }
}

}  // namespace
