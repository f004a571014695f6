// On Windows the lock between velstora's writers of a save is a named mutex keyed on the save's
// final path, case folded: every spelling of one file takes one lock, and a writer that died
// holding it leaves it free.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cwchar>
#include <string>
#include <thread>

#include "platform/savelock.h"
#include "tests/support/tempdir.h"

namespace {

using std::chrono::milliseconds;
using velstora::SaveLock;
using velstora::testing::Path;
using velstora::testing::TempDir;
using velstora::testing::WriteBytes;

const wchar_t* const HolderFlag = L"VELSTORA_TEST_HOLD_SAVE";

std::string Lowered(std::string name) {
  for (char& c : name)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return name;
}

TEST(SaveLockWin32, EverySpellingOfOneSaveTakesOneLock) {
  TempDir dir;
  const std::string save = dir / "KOUKAI2.DAT";
  WriteBytes(save, {1});
  const auto held = SaveLock::Take(save, milliseconds(0));
  ASSERT_TRUE(held.has_value());
  for (const std::string& other :
       {Lowered(save), dir / "./KOUKAI2.DAT", dir / "sub/../koukai2.dat"}) {
    SCOPED_TRACE(other);
    EXPECT_FALSE(SaveLock::Take(other, milliseconds(30)).has_value());
  }
  // A save not written yet is named by its folder and its name alike.
  const std::string fresh = dir / "NEW.DAT";
  const auto fresh_held = SaveLock::Take(fresh, milliseconds(0));
  ASSERT_TRUE(fresh_held.has_value());
  EXPECT_FALSE(SaveLock::Take(Lowered(fresh), milliseconds(0)).has_value());
  // Another file of the folder is another save.
  EXPECT_TRUE(SaveLock::Take(dir / "OTHER.DAT", milliseconds(0)).has_value());
}

// Another thread waits as another process does, and takes the lock once it is given back; a lock
// it took and gave back on its own thread is free again for the first.
TEST(SaveLockWin32, AnotherThreadWaitsUntilTheLockIsGivenBack) {
  TempDir dir;
  const std::string save = dir / "KOUKAI2.DAT";
  WriteBytes(save, {1});
  auto held = SaveLock::Take(save, milliseconds(0));
  ASSERT_TRUE(held.has_value());
  bool while_held = true, after = false;
  std::thread([&] { while_held = SaveLock::Take(save, milliseconds(30)).has_value(); }).join();
  held.reset();
  std::thread([&] { after = SaveLock::Take(save, milliseconds(0)).has_value(); }).join();
  EXPECT_FALSE(while_held);
  EXPECT_TRUE(after);
  EXPECT_TRUE(SaveLock::Take(save, milliseconds(0)).has_value());
}

// The holder for the next test, in a process of its own: takes the lock of the save the flag
// names, says so and waits to be killed. In a run of its own it has nothing to do.
TEST(SaveLockWin32, HolderUntilKilled) {
  wchar_t flag[1024] = {};
  if (::GetEnvironmentVariableW(HolderFlag, flag, 1024) == 0)
    GTEST_SKIP() << "the holder of AWriterThatDiedLeavesTheLockFree, run by it alone";
  const std::wstring value = flag;
  const auto bar = value.find(L'|');
  ASSERT_NE(bar, std::wstring::npos);
  const auto lock = SaveLock::Take(velstora::testing::Utf8(value.substr(bar + 1)), milliseconds(0));
  ASSERT_TRUE(lock.has_value());
  const HANDLE ready = ::OpenEventW(EVENT_MODIFY_STATE, FALSE, value.substr(0, bar).c_str());
  ASSERT_NE(ready, nullptr);
  ::SetEvent(ready);
  ::Sleep(INFINITE);
}

TEST(SaveLockWin32, AWriterThatDiedLeavesTheLockFree) {
  TempDir dir;
  const std::string save = dir / "KOUKAI2.DAT";
  WriteBytes(save, {1});
  const std::wstring event = L"velstora-test-save-held-" + std::to_wstring(::GetCurrentProcessId());
  const HANDLE ready = ::CreateEventW(nullptr, TRUE, FALSE, event.c_str());
  ASSERT_NE(ready, nullptr);
  wchar_t self[MAX_PATH] = {};
  ASSERT_GT(::GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
  std::wstring command =
      L"\"" + std::wstring(self) + L"\" --gtest_filter=SaveLockWin32.HolderUntilKilled";
  ::SetEnvironmentVariableW(HolderFlag, (event + L"|" + Path(save).wstring()).c_str());
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION holder{};
  const BOOL started = ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0,
                                        nullptr, nullptr, &startup, &holder);
  ::SetEnvironmentVariableW(HolderFlag, nullptr);
  ASSERT_TRUE(started);

  // Until the holder has it, or has ended without it.
  const HANDLE either[] = {ready, holder.hProcess};
  EXPECT_EQ(::WaitForMultipleObjects(2, either, FALSE, 60000), WAIT_OBJECT_0);
  EXPECT_FALSE(SaveLock::Take(save, milliseconds(30)).has_value());
  ::TerminateProcess(holder.hProcess, 9);
  ::WaitForSingleObject(holder.hProcess, INFINITE);
  ::CloseHandle(holder.hThread);
  ::CloseHandle(holder.hProcess);
  ::CloseHandle(ready);

  EXPECT_TRUE(SaveLock::Take(save, milliseconds(0)).has_value());
}

}  // namespace
