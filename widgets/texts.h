#pragma once

// The texts the controls and dialogs of this layer show or give to screen readers; values go in
// through SubstituteArg.
namespace velstora::texts {

inline constexpr const char* HelpViewerTitle = "ヘルプ";
inline constexpr const char* HelpFileMissing = "ヘルプ ファイル「%s」が見つかりません。";
inline constexpr const char* HelpFileUnreadable = "ヘルプ ファイル「%s」を開けません。";

// The up/down buttons' names, read after the name of the box they step.
inline constexpr const char* StepUpName = "増やす";
inline constexpr const char* StepDownName = "減らす";

// The file dialog's columns.
inline constexpr const char* FolderType = "フォルダー";
inline constexpr const char* FileType = "ファイル";
inline constexpr const char* SuffixFileType = "%s ファイル";  // the suffix in capitals
inline constexpr const char* SizeInKilobytes = "%s KB";       // whole kilobytes, rounded up
inline constexpr const char* DateFormat = "yyyy/MM/dd HH:mm";

// The faces the windows ask for by name, and the word that marks a Japanese Gothic face.
inline constexpr const char* PGothicFace = "ＭＳ Ｐゴシック";
inline constexpr const char* GothicFace = "ＭＳ ゴシック";
inline constexpr const char* GothicWord = "ゴシック";

// What breaking a long message between phrases knows of Japanese: the particles that end a
// phrase after a word, the compound particles that end it as one (a break inside として reads
// as two words), what may end a line and what may not start one.
inline constexpr const char* Particles = "はがをにでとへもや";
inline constexpr const char* WordStartParticles = "でに";  // before kana mostly a word: できる
inline constexpr const char* CompoundParticles[] = {
    "として", "について", "によって", "にとって", "とは", "との", "へは",
    "への",   "では",     "でも",     "での",     "には", "にも",
};
inline constexpr const char* PhraseEndMarks = "、。，！？）」』】〕";
inline constexpr const char* NoLineStart =
    "、。，．！？）」』】〕ー…ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮ";

}  // namespace velstora::texts
