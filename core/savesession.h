#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "components/zebfileio.h"
#include "core/history.h"
#include "core/outcome.h"
#include "core/savelayout.h"
#include "platform/fileidentity.h"
#include "platform/fileops.h"
#include "platform/heldfile.h"
#include "platform/savelock.h"

namespace velstora {

// What a file must be to be opened: a save (every record inside it), any file at all (the file
// that restore mends may be damaged), or any file or none (a save that is gone comes back from
// its history: then the image is empty, and the name must stay free until the write).
enum class SizeRule { Save, Any, AnyOrNone };

// What the user has agreed to for one write (see Outcome::Lifts).
struct WriteConsent {
  // The file changed since it was read: write over it as the last ChangedSinceRead found it.
  bool OverwriteChange = false;
  // Write although no durable copy of the file as it is exists; no backup is tried then (the
  // file as it is still goes into its history, when it can).
  bool WithoutBackUp = false;
};

// One open save, and every rule of reading, writing and restoring it: the window and velstora-cli
// write a save through this and no other way. It works on the file image it is given (the window
// owns it for its whole life), makes the backup through the backup component's copy, and keeps
// what the file was at the read or the last write, to tell another program's change from ours and
// an image with edits from the file.
//
// Every writer holds velstora's lock of the save (SaveLock) from its check of the file to the end
// of its write, so two velstora writers never both write what they read; the game takes no lock,
// so the file is still checked against what was read. The file read (or last written) is held
// open until the next write (HeldFile), whose lock, checks, copies and replace work from it and
// look at the name only to see that it still leads there; where it no longer does, every step
// goes by the name.
//
// Before every write and every restore the file as it is on disk goes into the save's history
// (SaveHistory), under that lock and before the file is touched; a write also backs it up. A
// write goes on when at least one of the two is a durable copy of the file as it was; a copy that
// could not be made is said in the outcome's text, beside its success or its failure.
class SaveSession {
 public:
  using AttributeArray = std::array<uint8_t, FieldCount * CharacterCount * SlotCount>;
  static constexpr std::chrono::milliseconds DefaultLockTimeout{5000};
  // No save is anywhere near this large; a larger file is refused before it is read, so that no
  // write or restore needs more memory than a few times this.
  static constexpr std::int64_t MaxSaveFileSize = std::int64_t{256} << 20;

  explicit SaveSession(TZebFileDump& image);

  // How long a write waits for another velstora writer of the same save.
  std::chrono::milliseconds LockTimeout = DefaultLockTimeout;

  // Reads name whole into the image and makes it the open save. On any failure the save open
  // before stays open: its image, its name and what it was at its read.
  Outcome Open(const std::string& name, SizeRule rule = SizeRule::Save);
  bool IsOpen() const { return FOpen; }
  // The open save's name, exactly as given to Open.
  const std::string& Name() const { return FName; }
  TZebFileDump& Image() { return FImage; }
  // True when the image's attribute bytes differ from the file's at the read or the last write.
  bool HasUnwrittenEdits() const;

  // Writes the image over the open save: under the lock, checks that the file is still the one
  // read (or the one consent accepts), keeps durable copies of it as it is (a generation of its
  // history and the backup), writes, and reads the result back. Nothing is written unless every
  // check passed and one copy at least is on disk (or consent does without).
  Outcome Write(const WriteConsent& consent = {});

  // Puts a generation of the open save's history in the file's place, with the checks, the
  // copies and the durable write of Write (so that the file as it was becomes a generation too,
  // and the restore can itself be undone). The image then holds what was restored. A generation
  // that is not there is NoBackUpFile, one that cannot be read or is not as it was kept Damaged;
  // then nothing is written.
  Outcome RestoreGeneration(const GenerationPick& which);

  // Swaps the open save and its backup, so that the backup becomes the save and a second restore
  // undoes the first; the file as it is goes into its history first. Under the lock; names only
  // change places (the kernel's exchange, else a
  // third name created afresh), nothing is written through a link, and a restore killed at any
  // moment leaves both contents whole. A third name that such a kill left is finished or taken
  // away first where its content shows what it was; else it stops the restore, said plainly.
  Outcome Restore();

  // The backup's name for the open save, derived from its exact name; empty with wildcards.
  std::string BackUpName();

 private:
  // What KeepFileAsItIs made of the file as it is.
  struct KeptCopy {
    bool Durable = false;         // a whole, durable copy of it exists (or no file to lose)
    std::string CopyName;         // one such copy, for a write that must go into the file itself
    bool BackUpWanted = false;    // the backup was to be made
    bool BackedUp = false;        // and it was
    std::string BackUpName;       // its name, for the messages; empty with wildcards
    std::string BackUpFailure;    // why it could not be made (the component's text)
    std::int64_t Generation = 0;  // the generation in the history; 0 when none was kept
    Result HistoryFailure;        // why it could not go into the history (Ok: it went)

    // What the player is told beside the outcome: the copies that could not be made.
    std::string Note() const;
  };
  AttributeArray AttributeBytes() const;
  void RememberAsWritten(const std::optional<FileIdentity>& identity,
                         std::optional<std::uint64_t> hash);
  // Reads name whole into image, its status the same on both sides of the read; on success read
  // is its identity and hash the hash of its bytes. On failure image is as it was.
  static Outcome ReadWhole(const std::string& name, TZebFileDump& image, SizeRule rule,
                           std::optional<FileIdentity>& read, std::uint64_t& hash);
  // ReadWhole through file, opened for name and held from now on.
  static Outcome ReadHeld(const std::string& name, HeldFile& file, TZebFileDump& image,
                          SizeRule rule, std::optional<FileIdentity>& read, std::uint64_t& hash);
  // The writers' lock of the open save; held is the file held since the read when the name
  // still led to it under the lock, else null (every step then goes by the name).
  std::optional<SaveLock> TakeLock(HeldFile*& held);
  // Keeps what another program wrote just before our rename in the history; the line to say.
  std::string KeepOvertaken(const ReplaceResult& replaced);
  bool StillAsRead();
  // The one place where the file as it is now is kept before it is written or replaced: a
  // generation in its history always, and with backUp the backup beside it. Under the lock.
  // asItIs, when given, is the file's content just read (else the history reads it).
  // held: the file as it is, held open (asItIs then holds its content).
  KeptCopy KeepFileAsItIs(bool backUp, const FileContent* asItIs, const HeldFile* held = nullptr);
  // Write's steps once the lock is held; kept says what was kept of the file as it was. held as
  // TakeLock gives it.
  Outcome WriteUnderLock(const WriteConsent& consent, KeptCopy& kept, HeldFile* held);
  // Finishes or takes away a third name that a killed restore left; an outcome when the restore
  // ends with it, else nothing (note says what was taken away).
  std::optional<Outcome> RecoverThirdName(const std::string& backup, const std::string& third,
                                          std::string& note);
  Outcome ExchangeWithThirdName(const std::string& backup, const std::string& third,
                                const NameStatus& file);

  TZebFileDump& FImage;
  bool FOpen = false;
  std::string FName;
  std::optional<FileIdentity> FIdentity;      // the file at its read or our last write
  std::optional<std::uint64_t> FContentHash;  // the hash of its bytes then
  bool FAbsent = false;                       // nothing had the name at the read (AnyOrNone)
  std::optional<FileIdentity> FSeenChange;    // what the last ChangedSinceRead found
  // The file as read or last written, held open for the next write (none: go by the name).
  std::unique_ptr<HeldFile> FHeld;
  AttributeArray FWrittenAttributes{};
  // The block the file as it is was read into before the last write, for the next one.
  std::vector<uint8_t> FAsItIsBlock;
};

// Leaves the history out of every write and restore, to price it (benchmarks); the program
// never calls it.
void SkipHistory(bool on);

}  // namespace velstora
