#pragma once

namespace velstora {

// Where this system keeps velstora's own things and how its output is written, said as a player
// of this system names them, for the help texts (UTF-8, each ending in a line end).

// "history は ... にあり、" with the history's folder.
const char* HistoryFolderText();
// The setting of how many generations are kept, with its place.
const char* HistorySettingText();
// What standard output and error are written in.
const char* OutputEncodingText();

}  // namespace velstora
