// File: vantrel/platform/desktop/internal/x11_connecting.h
//
// What a thread does around the connections it opens to X servers
// (`X11Connection` through libX11, `XcbConnection` through libxcb alone).
//
// A write to a server that went away raises SIGPIPE, which ends the process
// unless it is caught or ignored, and neither libX11 nor libxcb sends
// without it. A thread that has connections open blocks the signal,
// counted per thread (`blockBrokenPipes` at each open, `unblockBrokenPipes`
// at each close): the first block saves whether the program had it
// blocked, the last unblock takes back one raised meanwhile
// (`sigtimedwait`) and restores the thread's mask. The write fails, the
// library calls the connection lost, and the program's own handling of
// SIGPIPE stays as it was: no process-wide disposition changes.
//
// Opens take turns (`takeOpenTurn`, held from the start of an open to its
// end, the server's answer to the set-up included). Both libraries find
// the server's authority through libXau, whose `XauFileName` writes the
// file's name into a buffer it keeps without a lock (made, or made again,
// at a call); libX11 opens one display at a time under its own lock, but
// libxcb's opens may run at once on several threads. So a server that does
// not answer its set-up holds back every other open of the library, as
// libX11's lock does. The turn is the process's own: a child forked while
// a thread of its parent held it takes a turn of its own.
//
// The desktop's own: declared outside the exported namespace block.
#pragma once

#include <mutex>

namespace vantrel::desktop_internal {

void blockBrokenPipes();
void unblockBrokenPipes();

[[nodiscard]] std::unique_lock<std::mutex> takeOpenTurn();

}  // namespace vantrel::desktop_internal
