// On Windows the marker of a running copy is the named mutex "AppMutex" of the user's session.
#include <windows.h>

#include <gtest/gtest.h>

#include <cwchar>
#include <string>

#include "platform/instancelock.h"

using velstora::InstanceLock;

namespace {

// The name is the test's own, so that a velstora running on the machine is not in the way.
const std::string Prefix = "velstora-test-AppMutex-";
const std::string Name = Prefix + std::to_string(::GetCurrentProcessId());
const std::wstring WideName(Name.begin(), Name.end());
const wchar_t* const HolderFlag = L"VELSTORA_TEST_HOLD_MUTEX";

TEST(InstanceLockWin32, ASecondStartIsRefusedUntilTheFirstEnds) {
  {
    InstanceLock first(Name);
    ASSERT_EQ(first.State(), InstanceLock::Acquired);
    EXPECT_EQ(first.Path(), Name);
    InstanceLock second(Name);
    EXPECT_EQ(second.State(), InstanceLock::HeldByAnother);
    EXPECT_EQ(first.State(), InstanceLock::Acquired);
  }
  InstanceLock next(Name);
  EXPECT_EQ(next.State(), InstanceLock::Acquired);
}

TEST(InstanceLockWin32, AnyMutexOfThatNameRefusesButAnotherKindOfObjectDoesNot) {
  {
    const HANDLE other = ::CreateMutexW(nullptr, TRUE, WideName.c_str());  // owned, even
    ASSERT_NE(other, nullptr);
    InstanceLock lock(Name);
    EXPECT_EQ(lock.State(), InstanceLock::HeldByAnother);
    ::CloseHandle(other);
  }
  const HANDLE event = ::CreateEventW(nullptr, FALSE, FALSE, WideName.c_str());
  ASSERT_NE(event, nullptr);
  InstanceLock lock(Name);
  EXPECT_EQ(lock.State(), InstanceLock::Unavailable);
  ::CloseHandle(event);
}

TEST(InstanceLockWin32, NamesThatAreNotAPlainNameLockNothing) {
  for (const char* name : {"", ".", "..", "a/b", "Global\\AppMutex", "Local\\AppMutex", "\xff"}) {
    SCOPED_TRACE(name);
    InstanceLock lock(name);
    EXPECT_EQ(lock.State(), InstanceLock::Unavailable);
  }
}

// The holder for the next test, in a process of its own: takes the lock, says so and waits to be
// killed. In a run of its own it has nothing to do.
TEST(InstanceLockWin32, HolderUntilKilled) {
  wchar_t name[256] = {};
  if (::GetEnvironmentVariableW(HolderFlag, name, 256) == 0)
    GTEST_SKIP() << "the holder of KilledHolderNeverBlocksTheNextStart, run by it alone";
  // The name of the test that started it, whose process id the flag holds.
  InstanceLock lock(Prefix + std::string(name, name + std::wcslen(name)));
  ASSERT_EQ(lock.State(), InstanceLock::Acquired);
  const HANDLE ready =
      ::OpenEventW(EVENT_MODIFY_STATE, FALSE, (std::wstring(name) + L"-ready").c_str());
  ASSERT_NE(ready, nullptr);
  ::SetEvent(ready);
  ::Sleep(INFINITE);
}

TEST(InstanceLockWin32, KilledHolderNeverBlocksTheNextStart) {
  const std::wstring pid = std::to_wstring(::GetCurrentProcessId());
  const HANDLE ready = ::CreateEventW(nullptr, TRUE, FALSE, (pid + L"-ready").c_str());
  ASSERT_NE(ready, nullptr);
  wchar_t self[MAX_PATH] = {};
  ASSERT_GT(::GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
  std::wstring command =
      L"\"" + std::wstring(self) + L"\" --gtest_filter=InstanceLockWin32.HolderUntilKilled";
  ::SetEnvironmentVariableW(HolderFlag, pid.c_str());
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
  {
    InstanceLock whileRunning(Name);
    EXPECT_EQ(whileRunning.State(), InstanceLock::HeldByAnother);
  }
  ::TerminateProcess(holder.hProcess, 9);
  ::WaitForSingleObject(holder.hProcess, INFINITE);
  ::CloseHandle(holder.hThread);
  ::CloseHandle(holder.hProcess);
  ::CloseHandle(ready);

  InstanceLock after(Name);
  EXPECT_EQ(after.State(), InstanceLock::Acquired);
}

}  // namespace
