#pragma once

#include <string>

class TForm;

// Reads "Top", "Left", "Width", "Height" from the key under HKEY_LOCAL_MACHINE and applies each
// at once; Position becomes poDesigned only after all four. Every failure is absorbed.
void RestorePlacement(TForm& window, const std::string& key);

// Writes the window's outer bounds under the key, creating it. Every failure is absorbed.
void StorePlacement(TForm& window, const std::string& key);
