// The kit's questions to an X server. The screens and captures open the
// display for the call (over libxcb: desktop_internal::XcbConnection) and
// close it again; the active window is asked over a connection kept for
// the process and its server, on a thread kept for it (below);
// errors of that connection (a window that went, an area outside the root)
// and a server that goes away under any request, or while it is closed,
// make the answer nullopt and never reach the process's Xlib users, nor
// end the process; so does a reply, or the answer to the set-up, whose
// counts say more than it holds (a property's items, the screens, formats,
// depths and visuals, RandR's monitors, an image's rows): it is read only
// within its length. Each question is asked on a thread of its own, and the
// caller waits at most 5 s: then the answer is nullopt. What a server that
// stops answering costs:
// - stopped between replies: that call's 5 s; its thread lets the
//   connection go then, and the next question asks afresh;
// - stopped half way through a reply (its first 32 bytes came, the rest
//   did not; libxcb waits for the rest without a limit): the thread stays
//   with that connection until the server sends the rest or goes away, and
//   meanwhile every question to that server (its host and display number,
//   whatever the screen) answers nullopt at once; questions to other
//   servers answer as usual;
// - stopped while a connection to it was being set up (libxcb has no limit
//   there either, and the library's other opens wait for their turn
//   meanwhile): until that server answers or goes away, the questions to
//   every display that open a connection answer nullopt, after 5 s, and
//   at once while the thread of an earlier question to that display still
//   waits for its turn; the active window's questions to a server whose
//   connection is kept are answered as usual.
// The active window's question asks the server on a thread the process
// keeps for it with its connection: one thread and one connection a
// server, whatever names it (":1", ":1.0" and "unix:1" name one), for up
// to 4 servers asked in any order; a question to one more lets go of the
// least recently asked one with no question under way, and a lost
// connection is opened again at the next question. The caller waits at
// most 5 s as above, and answers nullopt at once while that server's
// thread is still on a question whose caller stopped waiting (other
// servers are asked as usual); a name that names no display (empty,
// $DISPLAY unset or empty) answers nullopt at once, with nothing started.
// Each of the thread's waits for a reply ends with its caller's. A forked
// child asks on threads and connections of its own (the parent's are
// never used, nor closed, there).
// Several threads may ask at once. Without X11 in the build every answer
// is nullopt. libxcb's headers stay in the .cpp file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vantrel/platform/kit/screen_provider.h"

namespace vantrel::kit_internal {

// The process that owns the active window: "_NET_ACTIVE_WINDOW" of the
// root, then "_NET_WM_PID" of that window.
[[nodiscard]] std::optional<std::int64_t> activeWindowProcessIdentifier(const std::string& displayName);

// An area of the root window in X's pixels (y down from the top).
struct X11Area {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool primary = false;
};

// The RandR monitors in RandR's order, else the root window as the one
// area; nullopt when the display does not open.
[[nodiscard]] std::optional<std::vector<X11Area>> x11MonitorAreas(const std::string& displayName);

// The pixels of the monitor with that index (as above).
[[nodiscard]] std::optional<DisplayImage> x11CaptureMonitor(const std::string& displayName, std::uint32_t index);

}  // namespace vantrel::kit_internal
