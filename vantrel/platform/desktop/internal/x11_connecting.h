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
// Both libraries find the server's authority through libXau, whose
// `XauFileName` makes a buffer for the file's name at its first call
// without a lock: two first calls at once (two connections opened at once
// on two threads, which libxcb's opens, unlike libX11's, may be) free each
// other's buffer. `nameAuthorityFileOnce` makes that first call, once per
// process, before each of the library's opens; later calls reuse the
// buffer.
//
// The desktop's own: declared outside the exported namespace block.
#pragma once

namespace vantrel::desktop_internal {

void blockBrokenPipes();
void unblockBrokenPipes();

void nameAuthorityFileOnce();

}  // namespace vantrel::desktop_internal
