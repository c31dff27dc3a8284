// File: vantrel/platform/desktop/internal/x11_connection.h
//
// `X11Connection`: one connection to an X server, owned by the scope that
// opened it, whose errors are its own. Xlib's error handlers are
// process-wide and its default ones end the process; the first connection
// chains the library's handlers in front of the ones found (once per
// process), and from then on:
// - a request that fails on an `X11Connection` is recorded on it
//   (`takeError`, the X error code: BadAccess for a key another client has
//   grabbed) instead of reaching the handlers found before;
// - a lost server marks it lost (`isLost`): the use of that connection ends,
//   never the process. That holds from the first byte: the handlers are in
//   place before the first open, and a server lost while XOpenDisplay
//   still talks to it leaves the connection not open (libX11 would end
//   the process there; the half-made display is kept, never freed, and its
//   descriptor closed). A write to a server gone raises no SIGPIPE: the
//   signal is blocked on a thread while it has connections open, and one
//   they raised is taken back before the thread's mask is restored;
// - every other display's errors go on to the handlers found before (libX11's
//   defaults when the program set none). A program that sets its own
//   handlers after the library's first connection takes the I/O errors of
//   displays being opened too.
//
//   X11Connection connection(displayName);
//   if (!connection.isOpen()) return std::nullopt;   // no display
//   XGrabKey(connection.display(), ...);
//   XSync(connection.display(), False);
//   if (connection.takeError() == BadAccess) ...
//
// A connection is used, and destroyed, on the thread that opened it: errors
// are matched against the connections of the thread that meets them. Without
// X11 in the build (`VANTREL_X11=OFF`) nothing opens. X11's headers stay out
// of this one: `display()` is Xlib's `Display*`.
//
// Every Xlib connection the library opens is opened here (the kit's
// questions go over libxcb alone: `XcbConnection`, xcb_connection.h, whose
// connections take none of libX11's locks; the opens of both take turns,
// x11_connecting.h). libX11 holds a
// process-wide lock while it connects, up to the server's first answer: a
// server that does not answer holds back every other connection of the
// process, to any display, until it answers or goes away. A child forked
// while another thread holds that lock inherits it held and could never
// connect, so `fork` waits for the opens under way (at most
// `kForkWaitForOpens`, holding new ones back meanwhile; `_Fork` and a raw
// clone run no fork handler, and wait for nothing). A child forked while
// one was still under way opens nothing: every connection there answers
// not open at once, and the first says so on standard error, once ("X
// connections are unavailable in this process: it was forked while
// another thread was connecting to an X server").
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "vantrel/api.h"

struct _XDisplay;

// Outside the exported namespace block below: an inline variable there
// would be exported by every library that uses it.
namespace vantrel::desktop_internal {
// How long a fork waits for the connections being opened to be open.
inline constexpr std::chrono::milliseconds kForkWaitForOpens{200};

// A call that takes libX11's process-wide lock (an open, a close, an
// extension's first query on a display), counted from
// its start to its end so that a fork waits for it, and a child forked
// meanwhile knows. `allowed()` is false in a child forked while one was
// under way: the call must not be made (it says so once on standard
// error).
class X11ProcessLockUse {
 public:
  X11ProcessLockUse();
  ~X11ProcessLockUse();
  X11ProcessLockUse(const X11ProcessLockUse&) = delete;
  X11ProcessLockUse& operator=(const X11ProcessLockUse&) = delete;

  [[nodiscard]] bool allowed() const;

 private:
  bool counted_;
};
}  // namespace vantrel::desktop_internal

namespace vantrel VANTREL_API {
namespace desktop_internal {

class X11Connection {
 public:
  // Opens `displayName`; an empty name means $DISPLAY, and no connection
  // when $DISPLAY is unset or empty (never a guessed display), nor in a
  // child forked while another connection was being opened.
  explicit X11Connection(const std::string& displayName);
  // Closes the display (its last errors are still ours).
  ~X11Connection();

  X11Connection(const X11Connection&) = delete;  // owns the connection and its place among the thread's
  X11Connection& operator=(const X11Connection&) = delete;

  // Xlib's `Display*`; null when the display did not open.
  [[nodiscard]] _XDisplay* display() const;
  // Opened and not lost.
  [[nodiscard]] bool isOpen() const;
  // The server went away (or the connection broke): Xlib calls on it return
  // at once and answer nothing.
  [[nodiscard]] bool isLost() const;
  // The error code of the first request that failed since the last call,
  // 0 when none did; clears it.
  [[nodiscard]] int takeError();

  // What Xlib's handlers record; defined in the .cpp file.
  struct State;

 private:
  std::unique_ptr<State> state_;  // on the heap: the thread's list of connections points at it
};

}  // namespace desktop_internal
}  // namespace vantrel
