// Helpers of the tests that ask an X server for the active window.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <filesystem>

namespace vantrel::testing {

// Makes a window owned by process `pid` (its "_NET_WM_PID") the display's
// active window, as a window manager would.
inline void makeActiveWindow(Display* display, pid_t pid = ::getpid()) {
  const Window root = DefaultRootWindow(display);
  const Window window = XCreateSimpleWindow(display, root, 0, 0, 10, 10, 0, 0, 0);
  const auto owner = static_cast<unsigned long>(pid);
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&owner), 1);
  XChangeProperty(display, root, XInternAtom(display, "_NET_ACTIVE_WINDOW", False), XA_WINDOW, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(&window), 1);
  XSync(display, False);
}

// The process's threads.
inline int threadCount() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++count;
  return count;
}

}  // namespace vantrel::testing
