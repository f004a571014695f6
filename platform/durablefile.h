#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

// The steps that make a file durable, written once for every writer velstora has: the save, its
// backup copy, the history's generations, the settings store and restore. The portable half is
// here; the system's calls are in durablefile_posix.h and durablefile_win32.h, for platform/ only.
namespace velstora {

// Room a temporary name takes beside its file's own name: the tag, the process, a counter and a
// tick.
inline constexpr std::size_t TemporaryNameRoom = 42;

// The one scheme of temporary names: "." + base (cut so the whole fits in nameMax characters) +
// ".velstora-" + owner process + "-" + counter + "-" + tick + ".tmp". The owner in the name lets
// a later writer tell a killed writer's leftover from a live writer's file.
std::string TemporaryName(const std::string& base, std::size_t nameMax);
// What every temporary name of base begins with.
std::string TemporaryPrefix(const std::string& base, std::size_t nameMax);
// The process that made name, when it is a temporary name of base (of any base when base is
// empty); nullopt for any other name.
std::optional<unsigned long> TemporaryOwner(const std::string& name, const std::string& base,
                                            std::size_t nameMax);

// True when no process of that number runs any more (per system).
bool ProcessGone(unsigned long pid);
// This process's number (per system).
unsigned long CurrentProcess();

// The folder part and the last part of a path ("." and the name when it has no separator).
std::string FolderOf(const std::string& path);
std::string BaseOf(const std::string& path);

// What one try for a lock found.
enum class LockTry { Taken, Busy, Failed };

// Tries until the lock is taken (true), a try fails outright or timeout has passed (false).
// The pause between tries grows from 1 ms to 50 ms, so a short wait costs little and a long one
// no processor.
bool WaitForLock(const std::function<LockTry()>& tryOnce, std::chrono::milliseconds timeout);

}  // namespace velstora
