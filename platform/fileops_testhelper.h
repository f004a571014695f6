#pragma once

#include <functional>

// The file operations' switches for tests and benchmarks, apart from what the program includes.
namespace velstora {

// Switches for tests and benchmarks; the program leaves them as they are. The first makes every
// replace and copy take the named temporary file, the fallback for file systems without unnamed
// ones. The second leaves out the read back, to price it.
void ForceNamedTemporaryFiles(bool on);
void SkipReadBack(bool on);
// Makes ExchangeFiles answer Unsupported, as a file system without the exchange does.
void ForceNoExchange(bool on);
// Called just before the rename that gives a replaced file's name to its new content (tests put
// another program's write there); empty: nothing.
void BeforeRenameForTests(std::function<void()> hook);

}  // namespace velstora
