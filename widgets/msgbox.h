#pragma once

#include <string>

namespace velstora {

// The application's title: the program file's name without its extension.
std::string ApplicationTitle();

// The plain message box: the text, one OK button, no icon, centred on the screen (and wholly on
// its available area), captioned with the application's title.
void ShowMessage(const std::string& text);

}  // namespace velstora

namespace standin {

// The application object's message box, with Windows' own flags and results (MB_YESNO, IDYES
// ...), so that a question reads the same on both systems.
inline constexpr int MB_OK = 0x0;
// The buttons are one value in bits 0 to 3 of the flags, the icon one value in bits 4 to 7.
inline constexpr int MB_TYPEMASK = 0xF;
inline constexpr int MB_ICONMASK = 0xF0;
inline constexpr int MB_YESNO = 0x4;
inline constexpr int MB_ICONERROR = 0x10;
inline constexpr int MB_ICONQUESTION = 0x20;
inline constexpr int MB_ICONWARNING = 0x30;
inline constexpr int MB_ICONINFORMATION = 0x40;
// Which button is the default, in bits 8 to 11: the first, or the second (No of MB_YESNO), for
// a question whose Yes would lose something.
inline constexpr int MB_DEFMASK = 0xF00;
inline constexpr int MB_DEFBUTTON1 = 0x0;
inline constexpr int MB_DEFBUTTON2 = 0x100;
inline constexpr int IDOK = 1;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// Modal; returns the button pressed (IDOK, IDYES, IDNO). The first button is the default, unless
// the flags hold MB_DEFBUTTON2. Long lines are broken between phrases.
int ApplicationMessageBox(const std::string& text, const std::string& caption, int flags);

}  // namespace standin
