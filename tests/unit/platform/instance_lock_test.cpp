#include "platform/common/instance_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/user_dirs.h"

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
  const fs::path shared = dir_ / "tmp";
  const fs::path state = dir_ / "state";
  fs::create_directories(shared);
  const fs::path own = shared / ("twd3-lock-" + std::to_string(geteuid()));
  EXPECT_EQ(InstanceLock::ChoosePath(dir_.c_str(), shared, state), dir_ / "twd3.lock");
  for (const char* runtime : {static_cast<const char*>(nullptr), "relative/dir", "/absent/dir"}) {
    EXPECT_EQ(InstanceLock::ChoosePath(runtime, shared, state), own / "twd3.lock");
  }
  struct stat st {};
  ASSERT_EQ(lstat(own.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  const char* saved = std::getenv("XDG_RUNTIME_DIR");
  const std::string savedValue = saved ? saved : "";
  setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
  EXPECT_EQ(InstanceLock::DefaultPath(), dir_ / "twd3.lock");
  unsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(InstanceLock::DefaultPath(), InstanceLock::ChoosePath(nullptr, "/tmp", StateHome()));
  if (saved) setenv("XDG_RUNTIME_DIR", savedValue.c_str(), 1);
}

// In the folder all users share, another user could make the lock file (or our folder's name)
// first and hold it, and twd3 would never start: a name that is not a folder of our own alone
// is passed over for the state folder, and the lock works there.
TEST_F(InstanceLockTest, ANameTakenInTheSharedFolderIsPassedOver) {
  const fs::path shared = dir_ / "tmp";
  const fs::path state = dir_ / "state";
  const fs::path own = shared / ("twd3-lock-" + std::to_string(geteuid()));
  const fs::path elsewhere = dir_ / "elsewhere";
  fs::create_directories(elsewhere);
  struct Case {
    const char* what;
    void (*take)(const fs::path& own, const fs::path& elsewhere);
  } cases[] = {
      {"a link to a folder",
       [](const fs::path& o, const fs::path& e) { fs::create_directory_symlink(e, o); }},
      {"a file", [](const fs::path& o, const fs::path&) { std::ofstream(o) << "x"; }},
      {"a folder anyone can write",
       [](const fs::path& o, const fs::path&) {
         fs::create_directory(o);
         chmod(o.c_str(), 0777);
       }},
      {"a folder of another user",
       [](const fs::path& o, const fs::path&) {
         fs::create_directory(o);
         if (chown(o.c_str(), 65534, 65534) != 0) fs::remove(o);
       }},
  };
  for (const Case& c : cases) {
    fs::remove_all(shared);
    fs::create_directories(shared);
    c.take(own, elsewhere);
    if (fs::symlink_status(own).type() == fs::file_type::not_found) continue;  // not root
    const fs::path path = InstanceLock::ChoosePath(nullptr, shared, state);
    EXPECT_EQ(path, state / "twd3" / "twd3.lock") << c.what;
    InstanceLock lock(path);
    EXPECT_EQ(lock.Acquire(), InstanceLock::Result::kAcquired) << c.what;
    EXPECT_TRUE(fs::is_empty(elsewhere)) << c.what;
  }
  // Nowhere of our own at all: the guard cannot work, and says so.
  std::ofstream(dir_ / "not-a-folder") << "x";
  const fs::path none = InstanceLock::ChoosePath(nullptr, shared, dir_ / "not-a-folder");
  EXPECT_EQ(none, fs::path());
  EXPECT_EQ(InstanceLock(none).Acquire(), InstanceLock::Result::kUnavailable);
}

}  // namespace
}  // namespace twd3
