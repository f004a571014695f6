#include "core/savesession.h"

#include "components/zebbkup.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <span>

#include "base/exceptions.h"
#include "base/hashbytes.h"
#include "core/messages.h"
#include "platform/fileops.h"
#include "platform/result.h"
#include "platform/savelock.h"

namespace velstora {
namespace {

// The image's exact text, and why on a line of its own when the system said.
std::string LoadFailureText(const TZebFileDump& image) {
  return image.ErrReason.empty() ? image.ErrMsg : image.ErrMsg + "\n" + image.ErrReason;
}

Outcome Said(Cause why, const char* text, const std::string& value) {
  return {why, SubstituteArg(text, value)};
}

// The same status, or both gone.
bool SameStat(const std::optional<FileIdentity>& a, const std::optional<FileIdentity>& b) {
  if (!a || !b) return a.has_value() == b.has_value();
  return a->SameStatus(*b);
}

bool SameBytes(std::span<const uint8_t> a, std::span<const uint8_t> b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

// bytes begin with all of part.
bool StartsWith(std::span<const uint8_t> bytes, std::span<const uint8_t> part) {
  return part.size() <= bytes.size() && std::equal(part.begin(), part.end(), bytes.begin());
}

// Adds line (when there is one) below text.
void AddLine(std::string& text, const std::string& line) {
  if (line.empty()) return;
  if (!text.empty()) text += '\n';
  text += line;
}

std::atomic<bool> g_skip_history{false};

}  // namespace

void SkipHistory(bool on) {
  g_skip_history = on;
}

SaveSession::SaveSession(TZebFileDump& image) : FImage(image) {}

Outcome SaveSession::Open(const std::string& name, SizeRule rule) {
  if (rule == SizeRule::AnyOrNone && !LookAtName(name)) {
    // Nothing has the name (not even a link): an empty image stands for it.
    if (!FImage.Assign({})) return {Cause::CannotRead, LoadFailureText(FImage)};
    FImage.FileName = name;
    FOpen = true;
    FName = name;
    FSeenChange.reset();
    FHeld.reset();
    RememberAsWritten(std::nullopt, std::nullopt);
    FAbsent = true;
    return {};
  }
  std::optional<FileIdentity> read;
  std::uint64_t hash = 0;
  auto held = std::make_unique<HeldFile>(name);
  const Outcome loaded = ReadHeld(name, *held, FImage, rule, read, hash);
  if (!loaded.Ok()) return loaded;
  FHeld = std::move(held);
  FOpen = true;
  FName = name;
  FSeenChange.reset();
  RememberAsWritten(read, hash);
  return {};
}

Outcome SaveSession::ReadWhole(const std::string& name, TZebFileDump& image, SizeRule rule,
                               std::optional<FileIdentity>& read, std::uint64_t& hash) {
  // Larger than any save: refused before it is read, so that it never fills the memory.
  // The file's status on both sides of the read: the same, and settled before it, so that no
  // change can have come in between; else the file is read once more and must hash as the
  // bytes we hold.
  const auto before = StatFile(name);
  if (before && before->Size > MaxSaveFileSize)
    return Said(Cause::TooLarge, TooLargeForSaveText, name);
  const std::string previous = image.FileName;
  image.FileName = name;
  if (!image.Load()) {
    image.FileName = previous;
    return {Cause::CannotRead, LoadFailureText(image)};
  }
  const auto refuse = [&](Cause why, const char* text) {
    // A refused file never takes the open save's place.
    image.RestoreBeforeLoad();
    image.FileName = previous;
    return Said(why, text, name);
  };
  read = StatFile(name);
  const auto bytes = image.Contents();
  const bool whole = before && read && before->SameStatus(*read) &&
                     read->Size == static_cast<std::int64_t>(bytes.size());
  hash = HashBytes(bytes.data(), bytes.size());
  if (whole && !before->Settled) {
    read->ContentHash = hash;
    read->Settled = false;
    if (IdentifyFile(name) != read) read.reset();
  }
  if (!whole || !read) return refuse(Cause::ChangedWhileReading, ChangedWhileReadingText);
  if (static_cast<std::int64_t>(bytes.size()) > MaxSaveFileSize)
    return refuse(Cause::TooLarge, TooLargeForSaveText);
  if (rule == SizeRule::Save && image.GetSize() < MinimumSaveSize)
    return refuse(Cause::TooShort, TooShortForSaveText);
  return {};
}

Outcome SaveSession::ReadHeld(const std::string& name, HeldFile& file, TZebFileDump& image,
                              SizeRule rule, std::optional<FileIdentity>& read,
                              std::uint64_t& hash) {
  // As ReadWhole, but every look is at the file opened once: its status on both sides of the
  // read, and a second read through it where that status had not settled.
  const auto before = file.Status(true);
  if (before && before->Size > MaxSaveFileSize)
    return Said(Cause::TooLarge, TooLargeForSaveText, name);
  const std::string previous = image.FileName;
  image.FileName = name;
  if (!image.Load(file)) {
    image.FileName = previous;
    return {Cause::CannotRead, LoadFailureText(image)};
  }
  const auto refuse = [&](Cause why, const char* text) {
    image.RestoreBeforeLoad();
    image.FileName = previous;
    return Said(why, text, name);
  };
  read = file.Status();
  file.EndOfRead();
  const auto bytes = image.Contents();
  const bool whole = before && read && before->SameStatus(*read) &&
                     read->Size == static_cast<std::int64_t>(bytes.size());
  hash = HashBytes(bytes.data(), bytes.size());
  if (whole && !before->Settled) {
    read->ContentHash = hash;
    read->Settled = false;
    FileContent again;
    const bool same =
        file.ReadAll(again).Ok() && HashBytes(again.Bytes.data(), again.Bytes.size()) == hash;
    const auto after = file.Status();
    if (!same || !after || !after->SameStatus(*read)) read.reset();
  }
  if (!whole || !read) return refuse(Cause::ChangedWhileReading, ChangedWhileReadingText);
  if (static_cast<std::int64_t>(bytes.size()) > MaxSaveFileSize)
    return refuse(Cause::TooLarge, TooLargeForSaveText);
  if (rule == SizeRule::Save && image.GetSize() < MinimumSaveSize)
    return refuse(Cause::TooShort, TooShortForSaveText);
  return {};
}

std::optional<SaveLock> SaveSession::TakeLock(HeldFile*& held) {
  held = nullptr;
  if (!FHeld) return SaveLock::Take(FName, LockTimeout);
  bool onFile = false;
  auto lock = SaveLock::Take(*FHeld, LockTimeout, onFile);
  if (lock && onFile) held = FHeld.get();
  return lock;
}

SaveSession::AttributeArray SaveSession::AttributeBytes() const {
  AttributeArray attributes{};
  const auto bytes = FImage.Contents();
  std::size_t at = 0;
  for (int32_t slot = 0; slot < SlotCount; ++slot) {
    for (int32_t character = 0; character < CharacterCount; ++character) {
      const auto base = static_cast<std::size_t>(*RecordBase(character, slot));
      for (const SheetField& field : SheetFields) {
        const std::size_t position = base + static_cast<std::size_t>(field.AttributeIndex);
        attributes[at++] = position < bytes.size() ? bytes[position] : 0;
      }
    }
  }
  return attributes;
}

void SaveSession::RememberAsWritten(const std::optional<FileIdentity>& identity,
                                    std::optional<std::uint64_t> hash) {
  FIdentity = identity;
  FContentHash = hash;
  FAbsent = false;
  FWrittenAttributes = AttributeBytes();
}

// The file is still the one read or last written, or still nothing where nothing was read.
bool SaveSession::StillAsRead() {
  if (FIdentity) return StillTheFile(FName, *FIdentity);
  return FAbsent && !LookAtName(FName);
}

bool SaveSession::HasUnwrittenEdits() const {
  return FOpen && AttributeBytes() != FWrittenAttributes;
}

std::string SaveSession::BackUpName() {
  return BackUpNameOf(FName).value_or(std::string());
}

std::string SaveSession::KeptCopy::Note() const {
  std::string note;
  if (BackUpWanted && !BackedUp && Generation != 0)
    AddLine(note,
            (BackUpName.empty() ? BackUpFailure : SubstituteArg(BackUpNotMadeText, BackUpName)) +
                SubstituteArg(KeptInHistoryText, std::to_string(Generation)));
  AddLine(note, HistoryFailure.Text);
  return note;
}

SaveSession::KeptCopy SaveSession::KeepFileAsItIs(bool backUp, const FileContent* asItIs,
                                                  const HeldFile* held) {
  // Before the save is touched: every durable copy of the file as it is now is made here.
  KeptCopy kept;
  kept.BackUpWanted = backUp;
  kept.BackUpName = BackUpName();
  // A backup whose name was left to the save's folder sync may have been cut off by a crash after
  // its link: no copy made now would take that temporary name away.
  if (!backUp && !kept.BackUpName.empty()) ClearLeftoversOf(kept.BackUpName);
  // A file held, and read just now, is there.
  if (held == nullptr && !NameExists(FName)) {
    kept.Durable = true;  // no file: nothing of it can be lost
    return kept;
  }
  // The history first: no later write of the save replaces what it keeps.
  if (!g_skip_history) {
    SaveHistory history(FName);
    if (held != nullptr) history.RealName = held->RealPath();
    const KeepResult generation =
        asItIs ? history.Keep(asItIs->Bytes.data(), asItIs->Bytes.size(), asItIs->Modified)
               : history.KeepCurrent();
    if (generation.Ok()) {
      kept.Durable = true;
      kept.Generation = generation.Number;
      kept.CopyName = generation.Path;
    } else {
      kept.HistoryFailure = generation;
    }
  }
  if (backUp) {
    // Exactly the file written: its name as it is, blanks and all, and a backup name derived
    // from it.
    // With the generation durable, the backup's name needs no sync of its own: the save's
    // replace syncs the same folder after it, and until then the generation holds the file.
    const bool generationDurable = kept.Generation != 0;
    // A held file's backup is written from the bytes just read and checked: no second read.
    if (kept.BackUpName.empty())
      kept.BackUpFailure = BackUpWildcardsText();
    else if (held != nullptr && asItIs != nullptr)
      kept.BackUpFailure = BackUpCopy(*held, asItIs->Bytes, kept.BackUpName, !generationDurable);
    else
      kept.BackUpFailure = BackUpCopy(FName, kept.BackUpName, !generationDurable);
    kept.BackedUp = kept.BackUpFailure.empty();
    if (kept.BackedUp) {
      kept.Durable = true;
      kept.CopyName = kept.BackUpName;  // the copy the player knows, for the messages
    }
  }
  return kept;
}

Outcome SaveSession::Write(const WriteConsent& consent) {
  if (!FOpen) return Said(Cause::NothingOpen, NotReadText, FImage.FileName);
  HeldFile* held = nullptr;
  const auto lock = TakeLock(held);
  if (!lock) return Said(Cause::Busy, BusyText, FName);
  KeptCopy kept;
  Outcome written = WriteUnderLock(consent, kept, held);
  if (written.Why != Cause::NoBackUp) AddLine(written.Text, kept.Note());
  return written;
}

Outcome SaveSession::WriteUnderLock(const WriteConsent& consent, KeptCopy& kept, HeldFile* held) {
  // The file as it is, read once for its history and its backup; its bytes also tell a change
  // that kept the status (another program's second write through a shared mapping, a file
  // system without change times). A held file is read through what is held: the lock saw that
  // the name still leads to it.
  FileContent asItIs;
  // Into the block the last write read into: a file of the same size needs no fresh memory.
  asItIs.Bytes.swap(FAsItIsBlock);
  const bool haveBytes =
      (held != nullptr ? held->ReadAll(asItIs) : ReadRegularFile(FName, asItIs)).Ok();
  const std::uint64_t hashNow = haveBytes ? HashBytes(asItIs.Bytes.data(), asItIs.Bytes.size()) : 0;
  // With the bytes in hand their hash settles what a fresh read would: the status alone is asked.
  const bool unchanged =
      haveBytes && FIdentity && FContentHash
          ? SameStat(held != nullptr ? held->Status() : StatFile(FName), FIdentity) &&
                hashNow == *FContentHash
          : StillAsRead() && (!haveBytes || !FContentHash || hashNow == *FContentHash);
  const auto now = unchanged ? FIdentity : IdentifyFile(FName);
  const bool agreed = consent.OverwriteChange && now == FSeenChange &&
                      (!haveBytes || (now && now->ContentHash == hashNow));
  if (!unchanged && !agreed) {
    FSeenChange = now;
    Outcome changed = Said(Cause::ChangedSinceRead, ChangedSinceReadText, FName);
    changed.Question = SubstituteArg(ChangedSinceReadQuestion, FName);
    changed.Lifts = Consent::OverwriteChange;
    return changed;
  }

  // What makes the write impossible is found before the backup or the history is touched: a
  // read-only save must not cost the backup of the file as it was before.
  if (const Result can = held != nullptr ? CanReplace(*held) : CanReplace(FName); !can.Ok())
    return {Cause::WriteFailed, can};

  // Bytes equal to the file's replace nothing: the backup keeps the copy it has, which may be the
  // only one of the file before the write that is now repeated.
  const bool sameBytes = haveBytes && SameBytes(asItIs.Bytes, FImage.Contents());
  kept = KeepFileAsItIs(!consent.WithoutBackUp && !sameBytes, haveBytes ? &asItIs : nullptr,
                        haveBytes ? held : nullptr);
  if (sameBytes) kept.Durable = true;
  asItIs.Bytes.swap(FAsItIsBlock);
  if (!kept.Durable && !consent.WithoutBackUp) {
    const std::string& named = kept.BackUpName.empty() ? FName : kept.BackUpName;
    Outcome none = Said(Cause::NoBackUp, NoBackUpText, named);
    none.Question = SubstituteArg(NoBackUpQuestion, named);
    // The history could not keep it either: said in the question, and why in the text.
    if (!kept.HistoryFailure.Ok()) {
      none.Text = kept.HistoryFailure.Text + "\n" + none.Text;
      none.Question = kept.HistoryFailure.Text + "\n" + none.Question;
      none.System = kept.HistoryFailure.Cause;
      none.SystemError = kept.HistoryFailure.SystemError;
    }
    if (!kept.BackUpFailure.empty()) none.Text = kept.BackUpFailure + "\n" + none.Text;
    none.Lifts = Consent::WithoutBackUp;
    return none;
  }
  // The copies took a moment: a file replaced or rewritten meanwhile is not written over.
  if (!SameStat(held != nullptr ? held->NameStatus() : StatFile(FName), now))
    return Said(Cause::ChangedSinceRead, ChangedSinceReadText, FName);

  ReplacePolicy policy;
  policy.Backup = kept.CopyName.empty() ? kept.BackUpName : kept.CopyName;
  // The bytes that were checked (or agreed to) above are the ones the rename may replace.
  policy.ExpectedHash = haveBytes   ? std::optional<std::uint64_t>(hashNow)
                        : unchanged ? FContentHash
                        : now       ? std::optional<std::uint64_t>(now->ContentHash)
                                    : std::nullopt;
  const auto bytes = FImage.Contents();
  ReplaceResult replaced =
      held != nullptr ? ReplaceDurably(*held, bytes, policy) : ReplaceDurably(FName, bytes, policy);
  const std::string overtaken = KeepOvertaken(replaced);
  if (!replaced.Ok()) {
    // A write whose arrival could not be confirmed may still have replaced the file: what is
    // there now is ours, not another program's, and must not be taken for a change.
    const auto there = IdentifyFile(FName);
    const std::uint64_t hash = HashBytes(bytes.data(), bytes.size());
    if (there && there->ContentHash == hash) {
      FIdentity = there;
      FContentHash = hash;
      FAbsent = false;
    }
    Outcome failed{Cause::WriteFailed, replaced};
    AddLine(failed.Text, overtaken);
    return failed;
  }
  // The file as it was looked at before it was read back, which found the image in it: a later
  // change shows in its status once that is settled, else in its hash.
  std::optional<FileIdentity> written = replaced.Written;
  const std::uint64_t hash = HashBytes(bytes.data(), bytes.size());
  if (written && !written->Settled) written->ContentHash = hash;
  RememberAsWritten(written, hash);
  FSeenChange.reset();
  Outcome done{Cause::Done, WrittenText};
  AddLine(done.Text, replaced.Note);
  AddLine(done.Text, overtaken);
  return done;
}

std::string SaveSession::KeepOvertaken(const ReplaceResult& replaced) {
  if (!replaced.Overtaken) return {};
  // Another program wrote the file in the moment before our rename: what it wrote would be gone
  // with the old file, so it goes into the history, as any content the save held does.
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
  const FileTime modified{ns / 1000000000, ns % 1000000000};
  const KeepResult kept =
      SaveHistory(FName).Keep(replaced.Overtaken->data(), replaced.Overtaken->size(), modified);
  if (!kept.Ok()) return OvertakenLostText + std::string("\n") + kept.Text;
  return SubstituteArg(OvertakenKeptText, std::to_string(kept.Number));
}

Outcome SaveSession::RestoreGeneration(const GenerationPick& which) {
  if (!FOpen) return Said(Cause::NothingOpen, NotReadText, FImage.FileName);
  HeldFile* held = nullptr;
  const auto lock = TakeLock(held);
  if (!lock) return Said(Cause::Busy, BusyText, FName);
  // Read before the file as it is goes into the history: that may prune the one asked for.
  const ReadResult generation = SaveHistory(FName).Read(which);
  if (!generation.Ok()) {
    const bool damaged =
        generation.Why == HistoryCause::Damaged || generation.Why == HistoryCause::Unreadable;
    return {damaged ? Cause::Damaged : Cause::NoBackUpFile, generation};
  }
  const std::vector<uint8_t> before = FImage.Bytes();
  if (!FImage.Assign(generation.Bytes)) {
    FImage.Assign(before);
    return {Cause::CannotRead, LoadFailureText(FImage)};
  }
  KeptCopy kept;
  Outcome restored = WriteUnderLock({}, kept, held);
  if (restored.Ok()) {
    restored.Text = SubstituteArg(
        SubstituteArg(RestoredGenerationText, std::to_string(generation.Info.Number)), FName);
    if (kept.Generation != 0)
      AddLine(restored.Text, SubstituteArg(UndoRestoreText, std::to_string(kept.Generation)));
  } else if (restored.Why != Cause::WriteFailed) {
    FImage.Assign(before);  // nothing was written: the image is the file's again
  }
  if (restored.Why != Cause::NoBackUp) AddLine(restored.Text, kept.Note());
  return restored;
}

Outcome SaveSession::Restore() {
  if (!FOpen) return Said(Cause::NothingOpen, NotReadText, FImage.FileName);
  const std::string backup = BackUpName();
  if (backup.empty()) return {Cause::NoBackUpFile, BackUpWildcardsText()};
  const std::string third = FName + ".swap";
  const auto lock = SaveLock::Take(FName, LockTimeout);
  if (!lock) return Said(Cause::Busy, BusyText, FName);

  // A restore killed while it wrote the third name's content leaves only a temporary name.
  ClearLeftoversOf(third);
  std::string note;
  if (NameExists(third)) {
    const auto ended = RecoverThirdName(backup, third, note);
    if (ended) return *ended;
  }
  using Kind = NameStatus::Kind;
  const auto file = LookAtName(FName);
  if (!file) return Said(Cause::ChangedSinceRead, ChangedSinceReadText, FName);
  // The two names only change places: a link at either would be moved, not followed, and the
  // save would then lead wherever the link does.
  if (file->What == Kind::Link) return Said(Cause::Refused, LinkRefusedText, FName);
  const auto copy = LookAtName(backup);
  if (!copy) return Said(Cause::NoBackUpFile, NoBackUpFileText, backup);
  if (copy->What == Kind::Link) return Said(Cause::Refused, LinkRefusedText, backup);
  if (copy->What != Kind::File) return Said(Cause::Refused, NotAFileText, backup);
  if (file->SameNode(*copy)) return Said(Cause::BackUpIsTheFile, SameAsBackUpText, FName);

  // The backup must be a save, read as the file was, so that it can be told unchanged.
  TZebFileDump backupImage;
  std::optional<FileIdentity> backupIdentity;
  std::uint64_t backupHash = 0;
  const Outcome readable =
      ReadWhole(backup, backupImage, SizeRule::Save, backupIdentity, backupHash);
  if (!readable.Ok()) return readable;
  if (!FIdentity || !StillTheFile(FName, *FIdentity))
    return Said(Cause::ChangedSinceRead, ChangedSinceReadText, FName);
  if (!backupIdentity || !StillTheFile(backup, *backupIdentity))
    return Said(Cause::ChangedSinceRead, ChangedSinceReadText, backup);
  backupImage.Assign({});  // its bytes were needed for the check alone
  // The backup takes the save's name: a writer that opens the name after that waits as well.
  lock->Cover(backup);
  // Each takes the other's place, modes and all: a read-only one is refused before anything
  // moves, as a write over it would be.
  for (const auto& [name, status] : {std::pair{FName, *file}, std::pair{backup, *copy}})
    if (!status.Writable) return Said(Cause::Refused, ReadOnlyText, name);

  // Nothing is lost by the swap itself; the history keeps the file as it is all the same, so
  // that every content the save held can be found there.
  const KeptCopy kept = KeepFileAsItIs(false, nullptr);
  const auto noted = [&kept](Outcome outcome) {
    AddLine(outcome.Text, kept.Note());
    return outcome;
  };
  Outcome done = Said(Cause::Done, RestoredText, FName);
  const ExchangeResult exchanged = ExchangeFiles(FName, backup);
  switch (exchanged) {
    case ExchangeResult::Exchanged:
    case ExchangeResult::Unconfirmed: {
      // Another program may have put something else at a name between our look and the
      // exchange: then the exchange is undone, which leaves everything as it was.
      const auto now_file = LookAtName(FName), now_copy = LookAtName(backup);
      const bool as_expected = now_file && now_copy && now_file->SameNode(*backupIdentity) &&
                               now_copy->SameNode(*FIdentity);
      if (!as_expected) {
        const ExchangeResult undone = ExchangeFiles(FName, backup);
        if (undone != ExchangeResult::Exchanged && undone != ExchangeResult::Unconfirmed)
          return noted(Said(Cause::WriteFailed, UndoFailedText, FName));
        return noted(Said(Cause::ChangedSinceRead, ChangedSinceReadText, FName));
      }
      if (exchanged == ExchangeResult::Unconfirmed)
        done = Said(Cause::WriteFailed, ExchangeUnconfirmedText, FName);
      break;
    }
    case ExchangeResult::Unsupported:
      done = ExchangeWithThirdName(backup, third, *file);
      break;
    case ExchangeResult::Failed:
      return noted(Said(Cause::WriteFailed, ExchangeFailedText, FName));
  }
  // The image is now what the backup holds, not the file.
  FOpen = false;
  FHeld.reset();
  if (!note.empty()) done.Text = note + "\n" + done.Text;
  return noted(std::move(done));
}

std::optional<Outcome> SaveSession::RecoverThirdName(const std::string& backup,
                                                     const std::string& third, std::string& note) {
  const auto left_status = LookAtName(third);
  if (!left_status) return std::nullopt;
  if (left_status->What == NameStatus::Kind::Link)
    return Said(Cause::Refused, LinkRefusedText, third);
  if (left_status->What != NameStatus::Kind::File) return Said(Cause::Refused, NotAFileText, third);
  if (!NameExists(backup)) {
    // The backup already took the file's place, and the file's old content waits under the
    // third name, whole and on disk: it becomes the backup, as the killed restore would have done.
    if (!RenameFile(third, backup)) return Said(Cause::WriteFailed, SwapKeptText, third);
    FOpen = false;
    return Said(Cause::Done, SwapFinishedText, third);
  }
  // Both names still stand: the third is a copy of one of them (whole, or cut short while it was
  // written), or something we cannot tell, which is left for the player to look at.
  TZebFileDump left;
  left.FileName = third;
  TZebFileDump backupImage;
  backupImage.FileName = backup;
  const bool known =
      left.Load() && (StartsWith(FImage.Contents(), left.Contents()) ||
                      (backupImage.Load() && SameBytes(backupImage.Contents(), left.Contents())));
  if (!known) return Said(Cause::Refused, SwapUnknownText, third);
  if (!RemoveFile(third)) return Said(Cause::WriteFailed, SwapNotRemovedText, third);
  note = SubstituteArg(SwapRemovedText, third);
  return std::nullopt;
}

Outcome SaveSession::ExchangeWithThirdName(const std::string& backup, const std::string& third,
                                           const NameStatus& file) {
  // No exchange on this file system: the file's content goes first, durably, under a third name
  // made afresh (never a link followed, never an older file reused); then two renames, each
  // atomic. At every moment each content is whole under some name, and the next restore can
  // tell from the names which step was reached.
  const auto bytes = FImage.Contents();
  try {
    // The file's owner and mode go with its content, as they would with the exchange.
    CreateNewFile(third, bytes.data(), bytes.size(), file.Permissions, file.Owner);
  } catch (const standin::Exception& e) {
    return {Cause::WriteFailed, e.what()};
  }
  if (!RenameFile(backup, FName) && NameExists(backup)) {
    RemoveFile(third);  // nothing changed but the copy
    return Said(Cause::WriteFailed, ExchangeFailedText, FName);
  }
  if (!RenameFile(third, backup) && NameExists(third)) {
    Outcome failed = Said(Cause::WriteFailed, ExchangeFailedText, FName);
    failed.Text += "\n" + SubstituteArg(SwapKeptText, third);
    return failed;
  }
  return Said(Cause::Done, RestoredText, FName);
}

}  // namespace velstora
