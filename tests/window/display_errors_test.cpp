// Google Test's headers first: Xlib's macros (None, Bool, Status) would break them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
// clang-format off
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
// clang-format on
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/sdl/window_manager.h"

namespace twd3 {
namespace {

bool HaveDisplay() {
  const char* name = std::getenv("DISPLAY");
  return name != nullptr && *name != '\0';
}

// What happens when the program quits: SDL's waits wake through an event sent to its window from
// a second connection, and the window goes before the server has read that event. Here SDL's
// window is one of another connection's, destroyed there, and a second thread wakes the waiting
// one; the error reaches Xlib when SDL closes its connections.
void WakeAWindowThatIsGone(bool takeErrors) {
  if (takeErrors) TakeDisplayErrors();
  setenv("SDL_VIDEODRIVER", "x11", 1);
  Display* other = XOpenDisplay(nullptr);
  if (other == nullptr || SDL_Init(SDL_INIT_VIDEO) != 0) _exit(3);
  const Window xid = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 8, 8, 0, 0, 0);
  XSync(other, False);
  SDL_Window* window = SDL_CreateWindowFrom(reinterpret_cast<void*>(xid));
  if (window == nullptr) _exit(3);
  SyncWithDisplay(window);  // what SDL set on the window, before it goes
  XDestroyWindow(other, xid);
  XSync(other, False);
  // Each round, the second thread wakes the wait only once it has surely begun. The wake-up goes
  // to a window that is gone, so the round ends when the wait times out.
  std::atomic<int> waiting{-1};
  std::atomic<bool> done{false};
  std::thread waker([&waiting, &done] {
    for (int round = 0; round < 3 && !done; ++round) {
      while (waiting.load() < round && !done) std::this_thread::yield();
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      SDL_Event e{};
      e.type = SDL_USEREVENT;
      SDL_PushEvent(&e);
    }
  });
  for (int round = 0; round < 3; ++round) {
    waiting = round;
    SDL_Event e;
    while (SDL_WaitEventTimeout(&e, 500) && e.type != SDL_USEREVENT) {
    }
  }
  done = true;
  waker.join();
  SDL_DestroyWindow(window);
  SDL_Quit();
  XCloseDisplay(other);
  _exit(0);
}

TEST(DisplayErrorsTest, AWakeUpSentToAWindowThatIsGoneDoesNotEndTheProgram) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs a display (the window_display_errors test has one)";
  // Xlib's own handler ends the program at the first error: the fault this guards against.
  EXPECT_EXIT(WakeAWindowThatIsGone(false), testing::ExitedWithCode(1), "X_SendEvent");
  EXPECT_EXIT(WakeAWindowThatIsGone(true), testing::ExitedWithCode(0), "");
}

TEST(DisplayErrorsTest, OtherErrorsAreSaidAndTheProgramGoesOn) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs a display (the window_display_errors test has one)";
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  TakeDisplayErrors();
  const Window gone = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 8, 8, 0, 0, 0);
  XDestroyWindow(display, gone);
  XSync(display, False);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = gone;
  event.xclient.format = 8;
  testing::internal::CaptureStderr();
  XSendEvent(display, gone, False, NoEventMask, &event);
  XSync(display, False);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  testing::internal::CaptureStderr();
  XMapWindow(display, gone);
  XSync(display, False);
  EXPECT_THAT(testing::internal::GetCapturedStderr(),
              testing::StartsWith("twd3: the display refused a request (BadWindow"));
  XCloseDisplay(display);
}

}  // namespace
}  // namespace twd3
