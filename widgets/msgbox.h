#pragma once

#include <string>

namespace velstora {

// The application's title: the program file's name without its extension.
std::string ApplicationTitle();

// The plain message box: the text, one OK button, no icon, centred on the screen,
// captioned with the application's title.
void ShowMessage(const std::string& text);

}  // namespace velstora

// The application object's message box, with the flags and results of the class library.
inline constexpr int MB_OK = 0x0;
inline constexpr int MB_YESNO = 0x4;
inline constexpr int MB_ICONERROR = 0x10;
inline constexpr int MB_ICONQUESTION = 0x20;
inline constexpr int IDOK = 1;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// Modal; returns the button pressed (IDOK, IDYES, IDNO). The first button is the default.
int ApplicationMessageBox(const std::string& text, const std::string& caption, int flags);
