#include "platform/common/instance_lock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace twd3 {
namespace {

namespace fs = std::filesystem;

class InstanceLockTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("twd3-lock-test-" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(InstanceLockTest, OnlyOneHolderAtATime) {
  fs::path path = dir_ / "twd3.lock";
  InstanceLock first(path);
  InstanceLock second(path);
  EXPECT_EQ(first.Acquire(), InstanceLock::Result::kAcquired);
  EXPECT_EQ(first.Acquire(), InstanceLock::Result::kAcquired);  // holding it already
  EXPECT_EQ(second.Acquire(), InstanceLock::Result::kHeldElsewhere);
  first.Release();
  EXPECT_FALSE(first.Held());
  EXPECT_EQ(second.Acquire(), InstanceLock::Result::kAcquired);
}

TEST_F(InstanceLockTest, ADeadHolderLeavesTheLockFree) {
  fs::path path = dir_ / "twd3.lock";
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    InstanceLock held(path);
    char ok = held.Acquire() == InstanceLock::Result::kAcquired ? 1 : 0;
    (void)!write(ready[1], &ok, 1);
    pause();  // killed by the parent while holding the lock
    _exit(0);
  }
  char ok = 0;
  ASSERT_EQ(read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, 1);
  InstanceLock mine(path);
  EXPECT_EQ(mine.Acquire(), InstanceLock::Result::kHeldElsewhere);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  EXPECT_EQ(mine.Acquire(), InstanceLock::Result::kAcquired);
  close(ready[0]);
  close(ready[1]);
}

TEST_F(InstanceLockTest, ALockFileThatCannotBeOpenedIsReportedAsSuch) {
  InstanceLock lock(dir_ / "missing-folder" / "twd3.lock");
  EXPECT_EQ(lock.Acquire(), InstanceLock::Result::kUnavailable);
  EXPECT_FALSE(lock.Held());
}

TEST_F(InstanceLockTest, DefaultPathPrefersTheRuntimeDirectory) {
  const char* saved = std::getenv("XDG_RUNTIME_DIR");
  std::string savedValue = saved ? saved : "";
  setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
  EXPECT_EQ(InstanceLock::DefaultPath(), dir_ / "twd3.lock");
  std::string perUser = "/tmp/twd3-" + std::to_string(getuid()) + ".lock";
  setenv("XDG_RUNTIME_DIR", "relative/dir", 1);
  EXPECT_EQ(InstanceLock::DefaultPath(), fs::path(perUser));
  setenv("XDG_RUNTIME_DIR", (dir_ / "absent").c_str(), 1);
  EXPECT_EQ(InstanceLock::DefaultPath(), fs::path(perUser));
  unsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(InstanceLock::DefaultPath(), fs::path(perUser));
  if (saved) setenv("XDG_RUNTIME_DIR", savedValue.c_str(), 1);
}

}  // namespace
}  // namespace twd3
