// File: vantrel/platform/desktop/internal/broken_pipes.h
//
// A write to an X server that went away raises SIGPIPE, which ends the
// process unless it is caught or ignored, and neither libX11 nor libxcb
// sends without it. A thread that has connections open (`X11Connection`,
// `XcbConnection`) blocks the signal, counted per thread: the first block
// saves whether the program had it blocked, the last unblock takes back one
// raised meanwhile (`sigtimedwait`) and restores the thread's mask. The write
// fails, the library calls the connection lost, and the program's own
// handling of SIGPIPE stays as it was: no process-wide disposition changes.
// The desktop's own: declared outside the exported namespace block.
#pragma once

namespace vantrel::desktop_internal {

void blockBrokenPipes();
void unblockBrokenPipes();

}  // namespace vantrel::desktop_internal
