#pragma once

namespace velstora {

// Where this system keeps velstora's own things and how its output is written, said as a player
// of this system names them, for the help texts (UTF-8, each line ending in a line end).

// Where the history is and the setting of how many generations it keeps (lines without indent).
const char* HistoryPlaceText();
// What standard output and error are written in.
const char* OutputEncodingText();

// Where Qt's licence is found, for the About box's line that names Qt.
const char* QtLicencePlaceText();

}  // namespace velstora
