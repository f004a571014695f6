#pragma once

#include <string>

class TForm;

namespace velstora {

// Reads "Top", "Left", "Width", "Height" from the key under HKEY_LOCAL_MACHINE, in that order
// and from one read of the store, until the first that cannot be read, and applies those read in
// the same order; Position becomes poDesigned only after all four. A stored size that is not
// positive or exceeds the screens' available area, and a stored position that puts no part of the
// window's top edge on a screen, are ignored: the window keeps its designed size or position, and
// an ignored position keeps Position as designed. Every failure is absorbed.
void RestorePlacement(TForm& window, const std::string& key);

// Writes the window's outer bounds under the key, creating it. Every failure is absorbed.
void StorePlacement(TForm& window, const std::string& key);

}  // namespace velstora
