#pragma once

// For the POSIX durable writer only: the new file it is about to rename into a save's place is
// locked under the save lock this thread holds, if any. False when it could not be locked.
namespace velstora {
bool CoverWithSaveLock(int fd);
}
