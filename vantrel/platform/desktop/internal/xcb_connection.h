// File: vantrel/platform/desktop/internal/xcb_connection.h
//
// `XcbConnection`: one connection to an X server through libxcb alone, for
// questions asked and answered on one thread (the kit's screens, captures
// and active window). libxcb reports what goes wrong as values: an X error
// comes back instead of the reply, a server that went away puts the
// connection in error. It keeps everything of a connection in the
// connection (extension data included) and calls no process-wide handler,
// so a server that dies under any call ends the use of that connection,
// never the process, and closing one connection touches no other. Xlib's
// extension libraries (libXext's per-extension lists of displays, read
// without a lock and freed when a server dies) are not used here.
//
//   XcbConnection connection(displayName, deadlineAfter(kServerAnswerLimit));
//   if (!connection.isOpen()) return std::nullopt;     // no display
//   const auto cookie = xcb_get_image(connection.get(), ...);
//   const auto image = connection.reply<xcb_get_image_reply_t>(cookie.sequence);
//   if (!image) return std::nullopt;  // an X error, a lost server, or the deadline passed
//
// Waits: each answer is waited for by polling the connection's descriptor,
// never past the deadline given when it was opened; once it has passed (or
// the server went away) the connection is not open, and every later wait
// answers null at once. libxcb has two waits without a limit of its own:
// its set-up, and the rest of a reply (or event) whose first 32 bytes have
// come, which it reads inside `xcb_poll_for_reply`. A server that stops
// answering while the connection is set up, or half way through a reply,
// holds the thread until it sends the rest or goes away; callers that must
// not wait for it ask on a thread of their own (server_calls.h), one a
// server. The set-up answer (`get()`'s) is checked for its fixed part
// only: whoever reads the rest reads it within its length (8 bytes and
// its length in 4-byte words), as every reply within its own (32 bytes and
// its length). An extension request needs
// the extension's data first, which libxcb would wait for without a limit:
// `extension` fetches it within the deadline.
//
// A connection is opened, used and closed on one thread. A write to a server
// gone raises no SIGPIPE: the signal is blocked on the thread while it has
// connections open. Opens take turns with every other open of the library,
// libX11's included (x11_connecting.h: libXau, which both call, is not
// thread-safe): a server that does not answer its set-up holds back the
// others, as libX11's lock does. libxcb holds no process-wide lock, and the
// turn is the process's own, so a child forked at any moment connects as
// its parent does (unlike libX11's opens, `X11ProcessLockUse`); a
// connection is never used in a child. Closing never waits for the server.
// Without X11 in the build nothing opens. libxcb's headers stay out of this
// one: `get()` is an `xcb_connection_t*`.
#pragma once

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "vantrel/api.h"

struct xcb_connection_t;
struct xcb_extension_t;
struct xcb_query_extension_reply_t;

namespace vantrel VANTREL_API {
namespace desktop_internal {

class XcbConnection {
 public:
  // Frees a reply libxcb handed out.
  struct FreeReply {
    void operator()(void* reply) const noexcept { std::free(reply); }
  };
  template <typename Reply>
  using OwnedReply = std::unique_ptr<Reply, FreeReply>;

  // Opens `displayName`; an empty name means $DISPLAY, and no connection
  // when $DISPLAY is unset or empty (never a guessed display). A display
  // whose screen number the server does not have does not open either.
  XcbConnection(const std::string& displayName, std::chrono::steady_clock::time_point deadline);
  // Closes the connection (without waiting for the server).
  ~XcbConnection();

  XcbConnection(const XcbConnection&) = delete;  // owns the connection
  XcbConnection& operator=(const XcbConnection&) = delete;

  // libxcb's connection; null when it did not open.
  [[nodiscard]] xcb_connection_t* get() const { return connection_; }
  // The screen the display's name chose (0 for ":1").
  [[nodiscard]] int screenNumber() const { return screen_; }
  // Opened, the server still there and the deadline not yet met.
  [[nodiscard]] bool isOpen() const;

  // For a connection kept for later questions, each with a deadline of
  // its own: the deadline of the waits from now on. A connection that met
  // its deadline stays closed.
  void setDeadline(std::chrono::steady_clock::time_point deadline) { deadline_ = deadline; }

  // The reply to the request with `sequence` (its cookie's), waited for
  // until the deadline; null when the request failed (an X error), the
  // server went away, or no answer came in time. The caller frees it.
  [[nodiscard]] void* waitForReply(unsigned int sequence);
  template <typename Reply>
  [[nodiscard]] OwnedReply<Reply> reply(unsigned int sequence) {
    return OwnedReply<Reply>(static_cast<Reply*>(waitForReply(sequence)));
  }

  // The extension's data (libxcb's, kept by the connection), fetched within
  // the deadline; null when the server does not have the extension or did
  // not answer. Once it is not null, requests of the extension never wait
  // for it.
  [[nodiscard]] const xcb_query_extension_reply_t* extension(xcb_extension_t& id);

 private:
  xcb_connection_t* connection_ = nullptr;
  int screen_ = 0;
  std::chrono::steady_clock::time_point deadline_;
  bool late_ = false;               // the deadline passed while waiting
  bool blocksBrokenPipes_ = false;  // counted in the thread's SIGPIPE block
};

}  // namespace desktop_internal
}  // namespace vantrel
