#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "components/zebbkup.h"
#include "components/zebfileio.h"
#include "core/outcome.h"
#include "core/savelayout.h"
#include "platform/fileidentity.h"

namespace velstora {

// What a file must be to be opened: a save (every record inside it), or any file at all (the file
// that restore mends may be damaged).
enum class SizeRule { Save, Any };

// What the user has agreed to for one write (see Outcome::Lifts).
struct WriteConsent {
  // The file changed since it was read: write over it as the last ChangedSinceRead found it.
  bool OverwriteChange = false;
  // Write although no durable copy of the file as it is exists; no backup is tried then.
  bool WithoutBackUp = false;
};

// One open save, and every rule of reading, writing and restoring it: the window and velstora-cli
// write a save through this and no other way. It works on the file image and the backup
// component it is given (the window owns both for its whole life) and keeps what the file was at
// the read or the last write, to tell another program's change from ours and an image with edits
// from the file.
//
// Every writer holds velstora's lock of the save (SaveLock) from its check of the file to the end
// of its write, so two velstora writers never both write what they read; the game takes no lock,
// so the file is still checked against what was read.
class SaveSession {
 public:
  using AttributeArray = std::array<uint8_t, FieldCount * CharacterCount * SlotCount>;
  static constexpr std::chrono::milliseconds DefaultLockTimeout{5000};

  SaveSession(TZebFileDump& image, TZebBackUpFile& backup);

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
  // read (or the one consent accepts), keeps a durable copy of it as it is (the backup), writes,
  // and reads the result back. Nothing is written unless every check passed.
  Outcome Write(const WriteConsent& consent = {});

  // Swaps the open save and its backup, so that the backup becomes the save and a second restore
  // undoes the first. Under the lock; names only change places (the kernel's exchange, else a
  // third name created afresh), nothing is written through a link, and a restore killed at any
  // moment leaves both contents whole. A third name that such a kill left is finished or taken
  // away first where its content shows what it was; else it stops the restore, said plainly.
  Outcome Restore();

  // The backup's name for the open save, derived from its exact name; empty with wildcards.
  std::string BackUpName();

 private:
  struct KeptCopy {
    bool Durable = false;  // a durable copy of the file as it is exists
    std::string Name;      // where, for the messages
    std::string Failure;   // why none could be made
  };
  AttributeArray AttributeBytes() const;
  void RememberAsWritten(const std::optional<FileIdentity>& identity);
  KeptCopy KeepFileAsItIs(bool wanted);
  // Finishes or takes away a third name that a killed restore left; an outcome when the restore
  // ends with it, else nothing (note says what was taken away).
  std::optional<Outcome> RecoverThirdName(const std::string& backup, const std::string& third,
                                          std::string& note);
  Outcome ExchangeWithThirdName(const std::string& backup, const std::string& third,
                                unsigned permissions);

  TZebFileDump& FImage;
  TZebBackUpFile& FBackUp;
  bool FOpen = false;
  std::string FName;
  std::optional<FileIdentity> FIdentity;    // the file at its read or our last write
  std::optional<FileIdentity> FSeenChange;  // what the last ChangedSinceRead found
  AttributeArray FWrittenAttributes{};
};

}  // namespace velstora
