#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ownfolder.h"

namespace velstora {

// The history of one save: every content the file held before velstora wrote over it or restored
// something in its place, each kept once as a numbered generation.
//
// Where: ${XDG_DATA_HOME:-$HOME/.local/share}/velstora/<key>/ (on Windows
// %LOCALAPPDATA%\velstora\<key>\), one folder per save. The key is a hash of the save's real path
// (links, "." and ".." resolved), so two names of one file share a history and two games' saves
// never mix; the folder's "path.txt" holds that path for a person to read, and a folder whose
// path.txt names another file (a hash collision) is passed over for the next key ("<key>-2",
// ...). Each generation is one file "<number>-<hash>.gen" holding the bytes exactly, its
// modification time that of the save when it held them. There is no index: the names are the
// whole record, so nothing can be torn but a file that is not there yet.
//
// What is promised:
// - A generation is on disk, content and name, before Keep returns success; until then it does
//   not exist under its name. A kill, a full disk or a failed sync at any moment leaves every
//   older generation whole and the save untouched (the history never writes the save).
// - Numbers are stable: a generation keeps its number until it is pruned, and a number is not
//   given twice while a newer generation is there.
// - The oldest generation, what the save held before velstora first wrote it, is never pruned
//   (List marks it Original). Of the others the GenerationsSetting() that the save held last are
//   kept: a content met again counts from then, whatever its number.
// - Content already kept is not stored again: Keep then names the generation that holds it. When
//   the save held others since, the generation's file is made afresh as "<number>-<hash>-<held>"
//   ("held" counts on where the numbers do) and the old name removed.
// - The folders are 0700 and the files 0600, and no link is followed below the data folder: a
//   folder on the way that is a link or another user's makes the history refuse, not follow.
//   Windows has no modes: there the folders inherit the user profile's access list, which lets
//   in the user, the system and the administrators only.
//
// How a writer uses it: just before the save is replaced (a write, a restore), KeepCurrent();
// Ok() says a durable copy of the file as it is on disk exists, whatever the write then does. A
// restore of generation n writes Read(n).Bytes (or Original().Bytes) after that keep, so that it
// can itself be undone. SaveSession does all of this for the window and velstora-cli.
//
// Each operation opens the history afresh; the object holds nothing but the save's name. Two
// keepers of one save at once are to be kept apart by the caller (the save's lock does): were
// they not, every generation would still be whole, but two could share a number.

// Why an operation failed; None when it did not.
enum class HistoryCause {
  None,
  NoDataFolder,      // neither XDG_DATA_HOME nor HOME tells where the user's data go
  SaveUnreadable,    // the save's folder cannot be found, or the save read (KeepCurrent)
  FolderRefused,     // a folder on the way is a link, no folder, or another user's
  DiskFull,          // no room (or quota) left where the history is
  CannotWrite,       // the generation could not be written or made durable for another reason
  Unreadable,        // the history, or the generation asked for, cannot be read
  Damaged,           // the generation asked for no longer holds what was kept
  NoSuchGeneration,  // no generation of that number, or no history at all
};

// The outcome of an operation: what the history found (Why) on the one failure of every layer:
// the system's cause and error behind it (Other when none) and the text that tells the player.
struct HistoryStatus : Result {
  HistoryCause Why = HistoryCause::None;  // None exactly when Ok()
};

struct Generation {
  std::int64_t Number = 0;
  FileTime Modified;  // when the save last changed before it was kept (its modification time)
  std::int64_t Size = 0;
  bool Original = false;  // the oldest: what the save held before velstora first wrote it
};

struct KeepResult : HistoryStatus {
  // On success: the generation that holds the content, new or already there. When Ok(), a whole,
  // durable copy of that content exists in the history, whatever becomes of the save.
  std::int64_t Number = 0;
  bool Stored = false;  // false: an existing generation held these bytes already
  std::string Path;     // that generation's file: a copy a write into the save itself can rely on
};

struct ListResult : HistoryStatus {
  std::vector<Generation> Generations;  // newest first; empty when there is no history yet
};

// A generation as the player names it: a number that List gives, or the original.
struct GenerationPick {
  bool Original = false;
  std::int64_t Number = 0;  // when not Original
};

struct ReadResult : HistoryStatus {
  Generation Info;
  std::vector<std::uint8_t> Bytes;  // exactly what was kept (checked against its hash)
};

// How many generations besides the original are kept: the REG_DWORD "Generations" under
// HKEY_LOCAL_MACHINE\SOFTWARE\ZEB\VELSTORA\HISTORY, DefaultGenerations when it cannot be read.
// The DWORD is unsigned, and more than MaxGenerations counts as MaxGenerations. A value below 1
// counts as 1: the newest generation is the copy a write relies on.
inline constexpr int32_t DefaultGenerations = 20;
inline constexpr int32_t MaxGenerations = 100000;
// The largest number a generation can have: larger ones are no names of ours (counting on from
// them could overflow).
inline constexpr std::int64_t MaxGenerationNumber = 999999999999;
inline constexpr const char* HistoryKey = "SOFTWARE\\ZEB\\VELSTORA\\HISTORY";
inline constexpr const char* GenerationsValue = "Generations";
int32_t GenerationsSetting();

// The hash that names a save's folder (of its real path) and a generation (of its bytes). Part of
// the history as it lies on disk: it never changes.
std::uint64_t HistoryHash(const void* data, std::size_t size);

class SaveHistory {
 public:
  // The history of the save of that name (as the window or the command line was given it).
  explicit SaveHistory(std::string saveName);

  // Stands for GenerationsSetting() when set (tests).
  std::optional<int32_t> Generations;
  // The save's real path (RealPath of its name), when the caller has it without looking at the
  // name again.
  std::optional<std::string> RealName;

  // Keeps what the save holds on disk now, read here through its name (links followed, as a
  // write of that name replaces the file they lead to), before that file is written or replaced.
  // The one call a writer needs: Ok() means a durable copy of the file as it is now exists.
  KeepResult KeepCurrent() const;

  // Keeps size bytes of data that the caller vouches are the save's content now, modified at the
  // given time; as KeepCurrent otherwise. Prunes after a new generation is on disk.
  KeepResult Keep(const void* data, std::size_t size, const FileTime& modified) const;

  // The generations, newest first. No history yet is no failure: an empty list.
  ListResult List() const;

  // Generation number's bytes; NoSuchGeneration when there is none, Damaged when they are not
  // what was kept.
  ReadResult Read(std::int64_t number) const;

  // The oldest generation (List's Original).
  ReadResult Original() const;

  // Every generation, newest first, read as Read(number) reads it (a failure with its cause and
  // Info from the folder), in one look at the folder. No history yet: nothing visited, Ok.
  HistoryStatus ReadEach(const std::function<void(const ReadResult&)>& visit) const;

  // Original() or Read(pick.Number).
  ReadResult Read(const GenerationPick& pick) const;

  const std::string& SaveName() const { return FSaveName; }

 private:
  std::string FSaveName;
};

}  // namespace velstora
