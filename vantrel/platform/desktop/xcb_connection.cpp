#include "vantrel/platform/desktop/internal/xcb_connection.h"

#if VANTREL_WITH_X11
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>

#include <xcb/xcb.h>
#include <xcb/xcbext.h>  // xcb_poll_for_reply
#endif

#include "vantrel/platform/desktop/internal/x11_connecting.h"

namespace vantrel::desktop_internal {

#if VANTREL_WITH_X11

XcbConnection::XcbConnection(const std::string& displayName, std::chrono::steady_clock::time_point deadline)
    : deadline_(deadline) {
  if (displayName.empty()) {
    const char* env = std::getenv("DISPLAY");
    if (env == nullptr || *env == '\0') return;
  }
  blockBrokenPipes();
  blocksBrokenPipes_ = true;
  int screen = 0;
  xcb_connection_t* connection = nullptr;
  {
    const auto turn = takeOpenTurn();
    connection = xcb_connect(displayName.empty() ? nullptr : displayName.c_str(), &screen);
  }
  // libxcb hands out a connection in error when it cannot connect: closed
  // at once, as one that connected to a display without that screen, or
  // whose answer to the set-up is shorter than its fixed part (the screen
  // count is read from it; the kit reads the rest within the answer's
  // length). Its size: 8 bytes, then its length in 4-byte words.
  if (xcb_connection_has_error(connection) != 0 || screen < 0 ||
      8 + std::size_t{xcb_get_setup(connection)->length} * 4 < sizeof(xcb_setup_t) ||
      screen >= xcb_setup_roots_length(xcb_get_setup(connection))) {
    xcb_disconnect(connection);
    return;
  }
  connection_ = connection;
  screen_ = screen;
}

XcbConnection::~XcbConnection() {
  if (connection_ != nullptr) xcb_disconnect(connection_);
  if (blocksBrokenPipes_) unblockBrokenPipes();
}

bool XcbConnection::isOpen() const {
  return connection_ != nullptr && !late_ && xcb_connection_has_error(connection_) == 0;
}

void* XcbConnection::waitForReply(unsigned int sequence) {
  if (!isOpen() || xcb_flush(connection_) <= 0) return nullptr;
  for (;;) {
    void* reply = nullptr;
    xcb_generic_error_t* error = nullptr;
    // Reads what has come without waiting; answers at once, with no reply,
    // once the connection is in error.
    if (xcb_poll_for_reply(connection_, sequence, &reply, &error) != 0) {
      std::free(error);
      return reply;
    }
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline_ - std::chrono::steady_clock::now()).count();
    if (left <= 0) {
      late_ = true;
      return nullptr;
    }
    pollfd ready{xcb_get_file_descriptor(connection_), POLLIN, 0};
    if (::poll(&ready, 1, static_cast<int>(std::min<std::int64_t>(left, 60'000))) < 0 && errno != EINTR) {
      late_ = true;  // the descriptor cannot be waited on: no answer can come
      return nullptr;
    }
  }
}

const xcb_query_extension_reply_t* XcbConnection::extension(xcb_extension_t& id) {
  if (!isOpen()) return nullptr;
  xcb_prefetch_extension_data(connection_, &id);
  // The server answers in order: once a request sent after the query is
  // answered, libxcb has the query's answer, and gives it without waiting.
  if (!reply<xcb_get_input_focus_reply_t>(xcb_get_input_focus(connection_).sequence)) return nullptr;
  const xcb_query_extension_reply_t* data = xcb_get_extension_data(connection_, &id);
  return data != nullptr && data->present != 0 ? data : nullptr;
}

#else

XcbConnection::XcbConnection(const std::string&, std::chrono::steady_clock::time_point deadline)
    : deadline_(deadline) {}

XcbConnection::~XcbConnection() {
  if (blocksBrokenPipes_) unblockBrokenPipes();
}

bool XcbConnection::isOpen() const { return connection_ != nullptr && !late_; }

void* XcbConnection::waitForReply(unsigned int) { return nullptr; }

const xcb_query_extension_reply_t* XcbConnection::extension(xcb_extension_t&) { return nullptr; }

#endif  // VANTREL_WITH_X11

}  // namespace vantrel::desktop_internal
