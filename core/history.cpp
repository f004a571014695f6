#include "core/history.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <chrono>
#include <cstring>

#include "base/exceptions.h"
#include "core/messages.h"
#include "platform/pathjoin.h"
#include "settings/registry.h"

namespace velstora {
namespace {

constexpr const char* AppFolder = "velstora";
constexpr const char* PathFile = "path.txt";
constexpr std::string_view Extension = ".gen";
// Keys tried for one save before its history is refused: each further one takes a collision.
constexpr int KeySlots = 16;
constexpr int NumberWidth = 6;
constexpr std::int64_t MaxNumber = MaxGenerationNumber;

// error: the system's failure behind it, when there was one.
HistoryStatus Fail(HistoryCause cause, std::string text, const Result& error = {}) {
  HistoryStatus status;
  static_cast<Result&>(status) = Result::Failed(error.Ok() ? SystemCause::Other : error.Cause,
                                                error.SystemError, std::move(text));
  status.Why = cause;
  return status;
}

// Why a file could not be made in the history folder at path.
HistoryStatus WriteFailure(const Result& error, const std::string& path) {
  switch (error.Cause) {
    case SystemCause::DiskFull:
      return Fail(HistoryCause::DiskFull, SubstituteArg(NotKeptDiskFullText, path), error);
    case SystemCause::NoPermission:
    case SystemCause::ReadOnlyVolume:
      return Fail(HistoryCause::CannotWrite, SubstituteArg(NotKeptNoPermissionText, path), error);
    default:  // any other reason in words, on a line of its own
      return Fail(HistoryCause::CannotWrite, SubstituteArg(NotKeptText, path) + "\n" + error.Text,
                  error);
  }
}

// Why a folder of the history could not be opened (or made): refused (a link, a file, another
// user's folder), or not to be written or read.
HistoryStatus FolderFailure(const Result& error, const std::string& path, bool writing) {
  if (error.Cause == SystemCause::Refused)
    return Fail(HistoryCause::FolderRefused, SubstituteArg(FolderRefusedText, path), error);
  if (writing) return WriteFailure(error, path);
  return Fail(HistoryCause::Unreadable, SubstituteArg(FolderUnreadableText, path), error);
}

std::string Hex(std::uint64_t value) {
  static constexpr char Digits[] = "0123456789abcdef";
  std::string text(16, '0');
  for (int i = 15; i >= 0; --i, value >>= 4) text[static_cast<std::size_t>(i)] = Digits[value & 15];
  return text;
}

// held is when the save last held the content, on the count that numbers give new contents; it
// is written only when it differs from the number (the content was met again since).
std::string GenerationName(std::int64_t number, std::uint64_t hash, std::int64_t held) {
  std::string digits = std::to_string(number);
  if (digits.size() < NumberWidth) digits.insert(0, NumberWidth - digits.size(), '0');
  const std::string last = held == number ? "" : "-" + std::to_string(held);
  return digits + "-" + Hex(hash) + last + std::string(Extension);
}

// A name in the history folder that stands for a generation, as GenerationName makes it.
struct Entry {
  std::int64_t Number = 0;
  std::uint64_t Hash = 0;
  std::int64_t Held = 0;
  FolderEntry File;
};

std::optional<Entry> ParseGenerationName(const FolderEntry& file) {
  std::string_view name = file.Name;
  if (!name.ends_with(Extension)) return std::nullopt;
  name.remove_suffix(Extension.size());
  const auto dash = name.find('-');
  if (dash == std::string_view::npos || dash == 0 || name.size() - dash - 1 < 16)
    return std::nullopt;
  const std::size_t hash_end = dash + 1 + 16;
  if (hash_end != name.size() && (name[hash_end] != '-' || hash_end + 1 == name.size()))
    return std::nullopt;
  Entry entry;
  const char* first = name.data();
  const auto number = std::from_chars(first, first + dash, entry.Number);
  const auto hash = std::from_chars(first + dash + 1, first + hash_end, entry.Hash, 16);
  if (number.ec != std::errc{} || number.ptr != first + dash || entry.Number <= 0 ||
      entry.Number > MaxNumber || hash.ec != std::errc{} || hash.ptr != first + hash_end)
    return std::nullopt;
  entry.Held = entry.Number;
  if (hash_end != name.size()) {
    const auto held = std::from_chars(first + hash_end + 1, first + name.size(), entry.Held);
    if (held.ec != std::errc{} || held.ptr != first + name.size() || entry.Held <= 0 ||
        entry.Held > MaxNumber || entry.Held == entry.Number)
      return std::nullopt;
  }
  entry.File = file;
  return entry;
}

// Every generation name in the folder, by number, oldest first; planted things of such names
// (links, folders) included, as their numbers are taken. Of two files of one generation (a keep
// that marked it held again was stopped before it removed the old name) the later held counts.
// stale, when given, gets the names of such older files.
Result Scan(const OwnFolder& folder, std::vector<Entry>& entries,
            std::vector<std::string>* stale = nullptr) {
  entries.clear();
  std::vector<FolderEntry> files;
  if (Result rc = folder.List(files); !rc.Ok()) return rc;
  for (const auto& file : files)
    if (auto entry = ParseGenerationName(file)) entries.push_back(std::move(*entry));
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    return a.Number != b.Number ? a.Number < b.Number : a.Held > b.Held;
  });
  std::vector<Entry> kept;
  kept.reserve(entries.size());
  for (auto& entry : entries) {
    if (!kept.empty() && kept.back().Number == entry.Number && kept.back().Hash == entry.Hash &&
        kept.back().File.Regular && entry.File.Regular) {
      if (stale) stale->push_back(entry.File.Name);
      continue;
    }
    kept.push_back(std::move(entry));
  }
  entries = std::move(kept);
  return {};
}

std::vector<Entry> RegularOnly(const std::vector<Entry>& entries) {
  std::vector<Entry> kept;
  for (const auto& entry : entries)
    if (entry.File.Regular) kept.push_back(entry);
  return kept;
}

FileTime Now() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
  return {ns / 1000000000, ns % 1000000000};
}

// Finds the folder of one save's history from the save's name, and with create makes it. Ok
// with exists false: no history yet (never so with create).
// realName: the save's real path, when the caller knows it.
HistoryStatus Locate(const std::string& saveName, bool create, OwnFolder& folder, bool& exists,
                     const std::optional<std::string>& realName = std::nullopt) {
  exists = false;
  const std::string data = UserDataFolder();
  if (data.empty()) return Fail(HistoryCause::NoDataFolder, NoDataFolderText);
  const auto real = realName ? realName : RealPath(saveName);
  if (!real) return Fail(HistoryCause::SaveUnreadable, SubstituteArg(SaveNotFoundText, saveName));

  OwnFolder top, app;
  Result rc = top.Open(data, create);
  if (rc.Ok()) rc = app.OpenChild(top, AppFolder, create);
  if (rc.Cause == SystemCause::NotFound && !create) return {};
  if (!rc.Ok()) return FolderFailure(rc, JoinPath(data, AppFolder), create);

  const std::string key = Hex(HistoryHash(real->data(), real->size()));
  const std::string recorded = *real + "\n";
  for (int slot = 1; slot <= KeySlots; ++slot) {
    const std::string name = slot == 1 ? key : key + "-" + std::to_string(slot);
    const std::string path = JoinPath(app.Path(), name);
    rc = folder.OpenChild(app, name, create);
    if (rc.Cause == SystemCause::NotFound && !create) return {};
    if (!rc.Ok()) return FolderFailure(rc, path, create);

    FileContent stored;
    rc = folder.ReadFile(PathFile, stored);
    if (rc.Cause == SystemCause::NotFound) {
      // Made, and the process ended before it was named: ours while it holds nothing.
      std::vector<Entry> entries;
      if (!Scan(folder, entries).Ok() || !entries.empty())
        return Fail(HistoryCause::Unreadable, SubstituteArg(FolderUnreadableText, path));
      if (!create) return {};
      rc = folder.WriteNewFile(PathFile, recorded.data(), recorded.size(), Now());
      if (rc.Cause == SystemCause::Exists) {
        rc = folder.ReadFile(PathFile, stored);  // another keeper named it meanwhile
      } else if (rc.Ok()) {
        stored.Bytes.assign(recorded.begin(), recorded.end());
      } else {
        return WriteFailure(rc, path);
      }
    }
    if (!rc.Ok())
      return Fail(HistoryCause::Unreadable, SubstituteArg(FolderUnreadableText, path), rc);
    if (std::string(stored.Bytes.begin(), stored.Bytes.end()) == recorded) {
      exists = true;
      return {};
    }
  }
  return Fail(HistoryCause::FolderRefused, SubstituteArg(FolderRefusedText, app.Path()));
}

template <typename Answer>
Answer Failed(HistoryStatus status) {
  Answer result;
  static_cast<HistoryStatus&>(result) = std::move(status);
  return result;
}

// Of the generations besides the oldest, the keep that the save held last stay.
void Prune(const OwnFolder& folder, std::vector<Entry> generations, int32_t keep) {
  if (generations.size() < 2) return;
  const std::size_t others = generations.size() - 1;
  const auto stay = static_cast<std::size_t>(std::max(keep, 1));
  if (others <= stay) return;
  // By when the save last held each content, not by number: a content met again is as new as
  // the save's last write makes it.
  std::sort(generations.begin() + 1, generations.end(),
            [](const Entry& a, const Entry& b) { return a.Held < b.Held; });
  // Not synced: a removal that does not last only leaves one generation more, and the next
  // generation's sync makes it last.
  for (std::size_t i = 1; i <= others - stay; ++i) folder.Remove(generations[i].File.Name);
}

std::int64_t LastHeld(const std::vector<Entry>& entries) {
  std::int64_t last = 0;
  for (const auto& entry : entries) last = std::max(last, entry.Held);
  return last;
}

// The generation entry names, checked against the hash it was kept under.
ReadResult ReadEntry(const OwnFolder& folder, const Entry& entry, bool original) {
  const std::string path = JoinPath(folder.Path(), entry.File.Name);
  FileContent kept;
  if (Result rc = folder.ReadFile(entry.File.Name, kept); !rc.Ok())
    return Failed<ReadResult>(
        Fail(HistoryCause::Unreadable, SubstituteArg(GenerationUnreadableText, path), rc));
  if (HistoryHash(kept.Bytes.data(), kept.Bytes.size()) != entry.Hash)
    return Failed<ReadResult>(
        Fail(HistoryCause::Damaged, SubstituteArg(GenerationDamagedText, path)));
  ReadResult result;
  result.Info = {entry.Number, kept.Modified, static_cast<std::int64_t>(kept.Bytes.size()),
                 original};
  result.Bytes = std::move(kept.Bytes);
  return result;
}

}  // namespace

std::uint64_t HistoryHash(const void* data, std::size_t size) {
  // Eight bytes a step, each multiplied in and folded down, so that a change anywhere reaches
  // every bit; the end finished as MurmurHash3 finishes. Many times faster than a hash of one
  // byte a step, which a keep would otherwise spend as long on as on its write.
  constexpr std::uint64_t Multiplier = 0x9E3779B97F4A7C15ull;
  const auto* bytes = static_cast<const unsigned char*>(data);
  std::uint64_t hash = 0x6A09E667F3BCC909ull ^ (size * Multiplier);
  std::size_t at = 0;
  for (; at + 8 <= size; at += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes + at, sizeof word);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    hash = (hash ^ word) * Multiplier;
    hash ^= hash >> 29;
  }
  std::uint64_t tail = 0;
  for (std::size_t i = size; i > at; --i) tail = tail << 8 | bytes[i - 1];
  hash = (hash ^ tail) * Multiplier;
  hash ^= hash >> 33;
  hash *= 0xFF51AFD7ED558CCDull;
  hash ^= hash >> 33;
  hash *= 0xC4CEB9FE1A85EC53ull;
  return hash ^ (hash >> 33);
}

int32_t GenerationsSetting() {
  try {
    standin::TRegistry registry;
    registry.RootKey = standin::HKEY_LOCAL_MACHINE;
    if (!registry.OpenKey(HistoryKey, false)) return DefaultGenerations;
    // A DWORD has no sign: ffffffff asks for the most, never for the fewest.
    const auto value = static_cast<std::uint32_t>(registry.ReadInteger(GenerationsValue));
    return static_cast<int32_t>(std::min<std::uint32_t>(value, MaxGenerations));
  } catch (const standin::Exception&) {
    return DefaultGenerations;
  }
}

SaveHistory::SaveHistory(std::string saveName) : FSaveName(std::move(saveName)) {}

KeepResult SaveHistory::KeepCurrent() const {
  FileContent now;
  if (Result rc = ReadRegularFile(FSaveName, now); !rc.Ok())
    return Failed<KeepResult>(
        Fail(HistoryCause::SaveUnreadable, SubstituteArg(SaveUnreadableText, FSaveName), rc));
  return Keep(now.Bytes.data(), now.Bytes.size(), now.Modified);
}

KeepResult SaveHistory::Keep(const void* data, std::size_t size, const FileTime& modified) const {
  OwnFolder folder;
  bool exists = false;
  if (auto status = Locate(FSaveName, true, folder, exists, RealName); !status.Ok())
    return Failed<KeepResult>(std::move(status));
  std::vector<Entry> entries;
  std::vector<std::string> stale;
  if (Result rc = Scan(folder, entries, &stale); !rc.Ok())
    return Failed<KeepResult>(FolderFailure(rc, folder.Path(), false));

  // Whatever this keep then does (it may find the content kept already and make nothing), what a
  // killed keep left here goes.
  folder.ClearLeftovers();

  KeepResult result;
  const std::uint64_t hash = HistoryHash(data, size);
  std::vector<Entry> generations = RegularOnly(entries);
  for (const std::string& name : stale) folder.Remove(name);
  const std::int64_t last = LastHeld(entries);
  for (const auto& entry : generations) {
    if (entry.Hash != hash || entry.File.Size != static_cast<std::int64_t>(size)) continue;
    FileContent kept;
    if (folder.ReadFile(entry.File.Name, kept).Ok() && kept.Bytes.size() == size &&
        (size == 0 || std::memcmp(kept.Bytes.data(), data, size) == 0)) {
      // Its bytes were synced before it was named; its name is made sure of here, should the
      // keep that made it have ended before its folder's sync.
      if (Result rc = folder.Sync(); !rc.Ok())
        return Failed<KeepResult>(WriteFailure(rc, folder.Path()));
      result.Number = entry.Number;
      result.Path = JoinPath(folder.Path(), entry.File.Name);
      // Held again now: its name says so, so that pruning counts it from now. The original is
      // never pruned. A mark that cannot be made only leaves it to be pruned sooner.
      if (&entry == &generations.front() || entry.Held == last || last >= MaxNumber) return result;
      const std::string marked = GenerationName(entry.Number, hash, last + 1);
      if (folder.WriteNewFile(marked, data, size, modified).Ok()) {
        folder.Remove(entry.File.Name);
        result.Path = JoinPath(folder.Path(), marked);
      }
      return result;
    }
  }

  // The next number; one taken meanwhile (by anything of that name) is passed over.
  std::int64_t number = entries.empty() ? 1 : entries.back().Number + 1;
  const std::int64_t held = last < MaxNumber ? last + 1 : 0;
  const auto name_of = [&] { return GenerationName(number, hash, std::max(held, number)); };
  Result rc = FromCause(SystemCause::Exists);
  for (int attempt = 0; attempt < 100; ++attempt, ++number) {
    rc = folder.WriteNewFile(name_of(), data, size, modified);
    if (rc.Cause != SystemCause::Exists) break;
  }
  if (!rc.Ok()) return Failed<KeepResult>(WriteFailure(rc, folder.Path()));
  result.Number = number;
  result.Stored = true;
  result.Path = JoinPath(folder.Path(), name_of());

  Entry made;
  made.Number = number;
  made.Hash = hash;
  made.Held = std::max(held, number);
  made.File.Name = name_of();
  generations.push_back(std::move(made));
  Prune(folder, std::move(generations), Generations ? *Generations : GenerationsSetting());
  return result;
}

ListResult SaveHistory::List() const {
  OwnFolder folder;
  bool exists = false;
  if (auto status = Locate(FSaveName, false, folder, exists); !status.Ok() || !exists)
    return Failed<ListResult>(std::move(status));
  std::vector<Entry> entries;
  if (Result rc = Scan(folder, entries); !rc.Ok())
    return Failed<ListResult>(FolderFailure(rc, folder.Path(), false));
  const std::vector<Entry> generations = RegularOnly(entries);
  ListResult result;
  for (auto it = generations.rbegin(); it != generations.rend(); ++it)
    result.Generations.push_back(
        {it->Number, it->File.Modified, it->File.Size, std::next(it) == generations.rend()});
  return result;
}

ReadResult SaveHistory::Read(std::int64_t number) const {
  const auto none = [number] {
    return Failed<ReadResult>(Fail(HistoryCause::NoSuchGeneration,
                                   SubstituteArg(NoSuchGenerationText, std::to_string(number))));
  };
  OwnFolder folder;
  bool exists = false;
  if (auto status = Locate(FSaveName, false, folder, exists); !status.Ok())
    return Failed<ReadResult>(std::move(status));
  if (!exists) return none();
  std::vector<Entry> entries;
  if (Result rc = Scan(folder, entries); !rc.Ok())
    return Failed<ReadResult>(FolderFailure(rc, folder.Path(), false));
  const std::vector<Entry> generations = RegularOnly(entries);
  const auto entry = std::find_if(generations.begin(), generations.end(),
                                  [number](const Entry& e) { return e.Number == number; });
  if (entry == generations.end()) return none();
  return ReadEntry(folder, *entry, entry == generations.begin());
}

HistoryStatus SaveHistory::ReadEach(const std::function<void(const ReadResult&)>& visit) const {
  // One look at the folder for them all: a history of thousands is read in one pass.
  OwnFolder folder;
  bool exists = false;
  if (auto status = Locate(FSaveName, false, folder, exists); !status.Ok() || !exists)
    return status;
  std::vector<Entry> entries;
  if (Result rc = Scan(folder, entries); !rc.Ok()) return FolderFailure(rc, folder.Path(), false);
  const std::vector<Entry> generations = RegularOnly(entries);
  for (auto it = generations.rbegin(); it != generations.rend(); ++it) {
    ReadResult read = ReadEntry(folder, *it, std::next(it) == generations.rend());
    if (!read.Ok()) read.Info = {it->Number, it->File.Modified, it->File.Size, false};
    read.Info.Original = std::next(it) == generations.rend();
    visit(read);
  }
  return {};
}

ReadResult SaveHistory::Original() const {
  ListResult list = List();
  if (!list.Ok()) return Failed<ReadResult>(std::move(list));
  if (list.Generations.empty())
    return Failed<ReadResult>(
        Fail(HistoryCause::NoSuchGeneration, SubstituteArg(NoHistoryText, FSaveName)));
  return Read(list.Generations.back().Number);
}

ReadResult SaveHistory::Read(const GenerationPick& pick) const {
  return pick.Original ? Original() : Read(pick.Number);
}

}  // namespace velstora
