#pragma once

#include <string>
#include <utility>

#include "platform/result.h"

namespace velstora {

// Why a step of a save session ended as it did.
enum class Cause {
  Done,
  // The file could not be taken as a save; nothing was written.
  CannotRead,           // the file image's own failure text
  TooShort,             // it ends before the last record
  TooLarge,             // larger than any save could be (MaxSaveFileSize)
  ChangedWhileReading,  // it changed while it was read
  NothingOpen,          // no file is open: there is nothing to write
  NoBackUpFile,         // restore: no backup (or generation) to go back to
  Damaged,              // restore: the generation asked for cannot be read or is not as kept
  BackUpIsTheFile,      // restore: the file is its own backup
  // The write (or restore) was refused as unsafe, or failed.
  ChangedSinceRead,  // another program changed or replaced the file since it was read
  NoBackUp,          // no durable copy of the file as it is could be made
  Busy,              // another velstora writer held the save's lock all the time we waited
  Refused,           // restore: a link, a read-only or odd file, or a third name to look at
  WriteFailed,       // the write itself failed; the text says what the disk holds
};

// What the user may agree to, so that the same call goes on past its refusal.
enum class Consent {
  None,
  OverwriteChange,  // write over the file as another program left it
  WithoutBackUp,    // write although the file as it is will be kept nowhere
};

// The outcome of one step: its cause and the text to show, always together, and where the system
// failed a step below, that failure's cause and error as well (its text is Text). A refusal that
// the user may lift carries the question to ask and the consent a Yes gives.
struct Outcome {
  Outcome() = default;
  Outcome(Cause why, std::string text) : Why(why), Text(std::move(text)) {}
  Outcome(Cause why, const Result& failure)
      : Why(why), Text(failure.Text), System(failure.Cause), SystemError(failure.SystemError) {}

  Cause Why = Cause::Done;
  std::string Text;
  SystemCause System = SystemCause::None;  // None when no step below failed
  int SystemError = 0;
  std::string Question;  // empty unless Lifts is not None
  Consent Lifts = Consent::None;

  bool Ok() const { return Why == Cause::Done; }
};

}  // namespace velstora
