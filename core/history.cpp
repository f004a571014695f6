#include "core/history.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <chrono>
#include <cstring>

#include "core/messages.h"
#include "platform/exceptions.h"
#include "platform/registry.h"

namespace velstora {
namespace {

constexpr const char* AppFolder = "velstora";
constexpr const char* PathFile = "path.txt";
constexpr std::string_view Extension = ".gen";
// Keys tried for one save before its history is refused: each further one takes a collision.
constexpr int KeySlots = 16;
constexpr int NumberWidth = 6;
// Larger numbers are no names of ours: counting on from them could overflow.
constexpr std::int64_t MaxNumber = 999999999999;

HistoryStatus Fail(HistoryCause cause, std::string text) {
  return {cause, std::move(text)};
}

std::string Join(const std::string& folder, const std::string& name) {
  return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

// Why a file could not be made in the history folder at path.
HistoryStatus WriteFailure(int error, const std::string& path) {
  const std::string what = SubstituteArg(NotKeptText, path);
  if (NoRoomLeft(error)) return Fail(HistoryCause::DiskFull, what + DiskFullReasonText);
  if (WriteRefused(error)) return Fail(HistoryCause::CannotWrite, what + NoPermissionReasonText);
  // Any other reason in words, on a line of its own.
  return Fail(HistoryCause::CannotWrite, what + OtherReasonText + "\n" + FolderErrorWords(error));
}

// Why a folder of the history could not be opened (or made): refused (a link, a file, another
// user's folder), or not to be written or read.
HistoryStatus FolderFailure(int error, const std::string& path, bool writing) {
  if (FolderRefused(error))
    return Fail(HistoryCause::FolderRefused, SubstituteArg(FolderRefusedText, path));
  if (writing) return WriteFailure(error, path);
  return Fail(HistoryCause::Unreadable, SubstituteArg(FolderUnreadableText, path));
}

std::string Hex(std::uint64_t value) {
  static constexpr char Digits[] = "0123456789abcdef";
  std::string text(16, '0');
  for (int i = 15; i >= 0; --i, value >>= 4) text[static_cast<std::size_t>(i)] = Digits[value & 15];
  return text;
}

std::string GenerationName(std::int64_t number, std::uint64_t hash) {
  std::string digits = std::to_string(number);
  if (digits.size() < NumberWidth) digits.insert(0, NumberWidth - digits.size(), '0');
  return digits + "-" + Hex(hash) + std::string(Extension);
}

// A name in the history folder that stands for a generation, as GenerationName makes it.
struct Entry {
  std::int64_t Number = 0;
  std::uint64_t Hash = 0;
  FolderEntry File;
};

std::optional<Entry> ParseGenerationName(const FolderEntry& file) {
  std::string_view name = file.Name;
  if (!name.ends_with(Extension)) return std::nullopt;
  name.remove_suffix(Extension.size());
  const auto dash = name.find('-');
  if (dash == std::string_view::npos || dash == 0 || name.size() - dash - 1 != 16)
    return std::nullopt;
  Entry entry;
  const char* first = name.data();
  const auto number = std::from_chars(first, first + dash, entry.Number);
  const auto hash = std::from_chars(first + dash + 1, first + name.size(), entry.Hash, 16);
  if (number.ec != std::errc{} || number.ptr != first + dash || entry.Number <= 0 ||
      entry.Number > MaxNumber || hash.ec != std::errc{} || hash.ptr != first + name.size())
    return std::nullopt;
  entry.File = file;
  return entry;
}

// Every generation name in the folder, by number, oldest first; planted things of such names
// (links, folders) included, as their numbers are taken.
int Scan(const OwnFolder& folder, std::vector<Entry>& entries) {
  entries.clear();
  std::vector<FolderEntry> files;
  if (const int rc = folder.List(files)) return rc;
  for (const auto& file : files)
    if (auto entry = ParseGenerationName(file)) entries.push_back(std::move(*entry));
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return a.Number < b.Number; });
  return 0;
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
HistoryStatus Locate(const std::string& saveName, bool create, OwnFolder& folder, bool& exists) {
  exists = false;
  const std::string data = UserDataFolder();
  if (data.empty()) return Fail(HistoryCause::NoDataFolder, NoDataFolderText);
  const auto real = RealPath(saveName);
  if (!real) return Fail(HistoryCause::SaveUnreadable, SubstituteArg(SaveNotFoundText, saveName));

  OwnFolder top, app;
  int rc = top.Open(data, create);
  if (rc == 0) rc = app.OpenChild(top, AppFolder, create);
  if (NotThere(rc) && !create) return {};
  if (rc != 0) return FolderFailure(rc, Join(data, AppFolder), create);

  const std::string key = Hex(HistoryHash(real->data(), real->size()));
  const std::string recorded = *real + "\n";
  for (int slot = 1; slot <= KeySlots; ++slot) {
    const std::string name = slot == 1 ? key : key + "-" + std::to_string(slot);
    const std::string path = Join(app.Path(), name);
    rc = folder.OpenChild(app, name, create);
    if (NotThere(rc) && !create) return {};
    if (rc != 0) return FolderFailure(rc, path, create);

    FileContent stored;
    rc = folder.ReadFile(PathFile, stored);
    if (NotThere(rc)) {
      // Made, and the process ended before it was named: ours while it holds nothing.
      std::vector<Entry> entries;
      if (Scan(folder, entries) != 0 || !entries.empty())
        return Fail(HistoryCause::Unreadable, SubstituteArg(FolderUnreadableText, path));
      if (!create) return {};
      rc = folder.CreateFile(PathFile, recorded.data(), recorded.size(), Now());
      if (NameTaken(rc)) {
        rc = folder.ReadFile(PathFile, stored);  // another keeper named it meanwhile
      } else if (rc == 0) {
        stored.Bytes.assign(recorded.begin(), recorded.end());
      } else {
        return WriteFailure(rc, path);
      }
    }
    if (rc != 0) return Fail(HistoryCause::Unreadable, SubstituteArg(FolderUnreadableText, path));
    if (std::string(stored.Bytes.begin(), stored.Bytes.end()) == recorded) {
      exists = true;
      return {};
    }
  }
  return Fail(HistoryCause::FolderRefused, SubstituteArg(FolderRefusedText, app.Path()));
}

template <typename Result>
Result Failed(HistoryStatus status) {
  Result result;
  static_cast<HistoryStatus&>(result) = std::move(status);
  return result;
}

// Of the generations besides the oldest, the newest keep stay.
void Prune(const OwnFolder& folder, std::vector<Entry> generations, int32_t keep) {
  if (generations.size() < 2) return;
  const std::size_t others = generations.size() - 1;
  const auto stay = static_cast<std::size_t>(std::max(keep, 1));
  if (others <= stay) return;
  // Not synced: a removal that does not last only leaves one generation more, and the next
  // generation's sync makes it last.
  for (std::size_t i = 1; i <= others - stay; ++i) folder.Remove(generations[i].File.Name);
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
    TRegistry registry;
    registry.RootKey = HKEY_LOCAL_MACHINE;
    if (!registry.OpenKey(HistoryKey, false)) return DefaultGenerations;
    return registry.ReadInteger(GenerationsValue);
  } catch (const Exception&) {
    return DefaultGenerations;
  }
}

SaveHistory::SaveHistory(std::string saveName) : FSaveName(std::move(saveName)) {}

KeepResult SaveHistory::KeepCurrent() const {
  FileContent now;
  if (ReadRegularFile(FSaveName, now) != 0)
    return Failed<KeepResult>(
        Fail(HistoryCause::SaveUnreadable, SubstituteArg(SaveUnreadableText, FSaveName)));
  return Keep(now.Bytes.data(), now.Bytes.size(), now.Modified);
}

KeepResult SaveHistory::Keep(const void* data, std::size_t size, const FileTime& modified) const {
  OwnFolder folder;
  bool exists = false;
  if (auto status = Locate(FSaveName, true, folder, exists); !status.Ok())
    return Failed<KeepResult>(std::move(status));
  std::vector<Entry> entries;
  if (const int rc = Scan(folder, entries))
    return Failed<KeepResult>(FolderFailure(rc, folder.Path(), false));

  // Whatever this keep then does (it may find the content kept already and make nothing), what a
  // killed keep left here goes.
  folder.ClearLeftovers();

  KeepResult result;
  const std::uint64_t hash = HistoryHash(data, size);
  std::vector<Entry> generations = RegularOnly(entries);
  for (const auto& entry : generations) {
    if (entry.Hash != hash || entry.File.Size != static_cast<std::int64_t>(size)) continue;
    FileContent kept;
    if (folder.ReadFile(entry.File.Name, kept) == 0 && kept.Bytes.size() == size &&
        (size == 0 || std::memcmp(kept.Bytes.data(), data, size) == 0)) {
      // Its bytes were synced before it was named; its name is made sure of here, should the
      // keep that made it have ended before its folder's sync.
      if (const int rc = folder.Sync()) return Failed<KeepResult>(WriteFailure(rc, folder.Path()));
      result.Number = entry.Number;
      result.Path = Join(folder.Path(), entry.File.Name);
      return result;
    }
  }

  // The next number; one taken meanwhile (by anything of that name) is passed over.
  std::int64_t number = entries.empty() ? 1 : entries.back().Number + 1;
  int rc = NameTakenCode();
  for (int attempt = 0; attempt < 100; ++attempt, ++number) {
    rc = folder.CreateFile(GenerationName(number, hash), data, size, modified);
    if (!NameTaken(rc)) break;
  }
  if (rc != 0) return Failed<KeepResult>(WriteFailure(rc, folder.Path()));
  result.Number = number;
  result.Stored = true;
  result.Path = Join(folder.Path(), GenerationName(number, hash));

  Entry made;
  made.Number = number;
  made.Hash = hash;
  made.File.Name = GenerationName(number, hash);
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
  if (const int rc = Scan(folder, entries))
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
  if (const int rc = Scan(folder, entries))
    return Failed<ReadResult>(FolderFailure(rc, folder.Path(), false));
  const std::vector<Entry> generations = RegularOnly(entries);
  const auto entry = std::find_if(generations.begin(), generations.end(),
                                  [number](const Entry& e) { return e.Number == number; });
  if (entry == generations.end()) return none();

  const std::string path = Join(folder.Path(), entry->File.Name);
  FileContent kept;
  if (folder.ReadFile(entry->File.Name, kept) != 0)
    return Failed<ReadResult>(
        Fail(HistoryCause::Unreadable, SubstituteArg(GenerationUnreadableText, path)));
  if (HistoryHash(kept.Bytes.data(), kept.Bytes.size()) != entry->Hash)
    return Failed<ReadResult>(
        Fail(HistoryCause::Damaged, SubstituteArg(GenerationDamagedText, path)));
  ReadResult result;
  result.Info = {entry->Number, kept.Modified, static_cast<std::int64_t>(kept.Bytes.size()),
                 entry == generations.begin()};
  result.Bytes = std::move(kept.Bytes);
  return result;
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
