#include "widgets/phrasebreak.h"

#include <QFontMetrics>
#include <QStringList>

#include "widgets/texts.h"

namespace {

namespace T = velstora::texts;

bool Holds(const char* characters, QChar c) {
  return QString::fromUtf8(characters).contains(c);
}

bool IsBlank(QChar c) {
  return c == QLatin1Char(' ') || c == QChar(0x3000);
}

bool IsHiragana(QChar c) {
  return c.unicode() >= 0x3041 && c.unicode() <= 0x309F;
}

bool IsParticle(QChar c) {
  return Holds(T::Particles, c);
}

bool AfterWord(const QString& line, int at) {
  return at > 0 && !IsHiragana(line[at - 1]);
}

bool StartsCompound(const QString& line, int at) {
  for (const char* compound : T::CompoundParticles)
    if (QStringView(line).mid(at).startsWith(QString::fromUtf8(compound))) return true;
  return false;
}

// True when line[at] is the last character of a compound particle that follows a word.
bool CompoundEnds(const QString& line, int at) {
  for (const char* compound : T::CompoundParticles) {
    const QString text = QString::fromUtf8(compound);
    const int start = at + 1 - static_cast<int>(text.size());
    if (start >= 0 && QStringView(line).mid(start).startsWith(text) && AfterWord(line, start))
      return true;
  }
  return false;
}

// What a line must not start with: closing punctuation, the long vowel mark, small kana.
bool MayNotStartLine(QChar c) {
  return Holds(T::NoLineStart, c) || QStringLiteral(",.!?)]").contains(c);
}

// A particle ends its phrase when it follows a word, not more kana of its own word ("変更は",
// "後で"; not "いない"). で and に followed by kana are mostly part of a word ("作成できません").
// A compound particle ends its phrase only after its last character ("データとして").
bool ParticleEnds(const QString& line, int at) {
  if (at >= line.size()) return false;
  if (CompoundEnds(line, at)) return true;
  if (!IsParticle(line[at]) || StartsCompound(line, at)) return false;
  const bool beforeKana = at + 1 < line.size() && IsHiragana(line[at + 1]);
  const bool partOfWord = beforeKana && Holds(T::WordStartParticles, line[at]);
  return AfterWord(line, at) && !partOfWord;
}

// True when a line may end after line[at].
bool EndsPhrase(const QString& line, int at) {
  if (at + 1 >= line.size() || MayNotStartLine(line[at + 1])) return false;
  const QChar c = line[at];
  // A blank before a particle that ends the phrase belongs to the word before it.
  if (IsBlank(c)) return !ParticleEnds(line, at + 1) && !StartsCompound(line, at + 1);
  if (Holds(T::PhraseEndMarks, c)) return true;
  // A path breaks after a separator, "/" here and "\\" on Windows alike.
  if (c == QLatin1Char('/') || c == QLatin1Char('\\')) return line[at + 1] != c;
  return ParticleEnds(line, at);
}

void DropTrailingBlanks(QString& line) {
  while (!line.isEmpty() && IsBlank(line.back())) line.chop(1);
}

}  // namespace

namespace velstora {

QString BreakAtPhrases(const QString& text, const QFontMetrics& metrics, int width) {
  QStringList out;
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    int start = 0;
    while (metrics.horizontalAdvance(line.mid(start)) > width) {
      // The longest piece from start that fits, at least one character.
      int end = start + 1;
      while (end < line.size() &&
             metrics.horizontalAdvance(line.mid(start, end + 1 - start)) <= width)
        ++end;
      int cut = end;
      for (int at = end - 1; at >= start; --at) {
        if (EndsPhrase(line, at)) {
          cut = at + 1;
          break;
        }
      }
      if (cut == end) {
        // No phrase end fits: cut inside the phrase, but not before what may not start a line.
        while (cut > start + 1 && MayNotStartLine(line[cut])) --cut;
      }
      QString piece = line.mid(start, cut - start);
      DropTrailingBlanks(piece);
      out << piece;
      start = cut;
    }
    out << line.mid(start);
  }
  return out.join(QLatin1Char('\n'));
}

}  // namespace velstora
