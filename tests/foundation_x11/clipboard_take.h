// Whether a write to a SystemPasteboard took the desktop's clipboard. A
// write waits for the X server at most 5 s in all: one that ended sooner
// had the server's answer, so ownership is known when it returns. One that
// used all of it (on a loaded machine the server and the pasteboard's
// thread each get a sliver of a processor) may have left its take under
// way, which goes ahead once the server answers (system_pasteboard.h):
// then that is waited for, not taken for a lost copy.
#pragma once

#include <chrono>
#include <thread>
#include <utility>
#include <vector>

#include "vantrel/platform/desktop/system_pasteboard.h"

namespace vantrel::testing {

// How long a write or a clear waits for the X server in all.
inline constexpr std::chrono::milliseconds kPasteboardWriteLimit{5000};

// Waits at most `limit` (a bound for a broken run) until `board` owns the
// desktop's clipboard; whether it does.
inline bool awaitClipboardOwnership(const SystemPasteboard& board,
                                    std::chrono::milliseconds limit = std::chrono::seconds(120)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!board.ownsDesktopClipboard() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return board.ownsDesktopClipboard();
}

// After a write to `board` that began at `writeStarted`: whether it took the
// clipboard. At once when the write ended within its limit; else once its
// take is done.
inline bool ownsAfterWrite(const SystemPasteboard& board, std::chrono::steady_clock::time_point writeStarted) {
  if (board.ownsDesktopClipboard()) return true;
  if (std::chrono::steady_clock::now() - writeStarted < kPasteboardWriteLimit) return false;
  return awaitClipboardOwnership(board);
}

// Writes `items` to `board`; whether the write took the clipboard.
inline bool writeTakesClipboard(SystemPasteboard& board, std::vector<PasteboardItem> items) {
  const auto start = std::chrono::steady_clock::now();
  board.writeItems(std::move(items));
  return ownsAfterWrite(board, start);
}

}  // namespace vantrel::testing
