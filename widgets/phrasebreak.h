#pragma once

#include <QString>

class QFontMetrics;

namespace velstora {

// The text with line breaks put in where a line would be wider than width, each at the last
// phrase end that fits: after a blank, after 、。，！？ or a closing bracket, after a "/" of a
// path, or after a particle (は が を に で と へ も や) or a compound particle (として では) that
// follows a word: never inside a word as far as the characters tell. A phrase wider than width
// on its own is cut where it must be. The breaks the text has stay; a blank at a new break is
// dropped.
QString BreakAtPhrases(const QString& text, const QFontMetrics& metrics, int width);

}  // namespace velstora
