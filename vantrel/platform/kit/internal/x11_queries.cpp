#include "vantrel/platform/kit/internal/x11_queries.h"

#if VANTREL_WITH_X11
#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

#include "vantrel/core/deadline.h"
#include "vantrel/core/first_use.h"
#include "vantrel/platform/desktop/internal/server_calls.h"
#include "vantrel/platform/desktop/internal/xcb_connection.h"
#include "vantrel/platform/kit/internal/x11_replies.h"
#endif

namespace vantrel::kit_internal {

#if VANTREL_WITH_X11
namespace {

using desktop_internal::XcbConnection;
using Deadline = std::chrono::steady_clock::time_point;

// The bytes of the server's answer to the set-up before its length's words
// (status, versions, length).
constexpr std::size_t kSetupHead = 8;

// The server's answer to the set-up, read for the screen the display's
// name chose; nullopt when its counts say more than it holds.
std::optional<X11Setup> setupOf(const XcbConnection& c) {
  const xcb_setup_t* setup = xcb_get_setup(c.get());
  return setupFromReply(reinterpret_cast<const std::uint8_t*>(setup),
                        kSetupHead + std::size_t{setup->length} * 4, c.screenNumber());
}

// The bytes of a reply libxcb handed out: its first 32, then its length in
// 4-byte words.
constexpr std::size_t kReplyHead = 32;
template <typename Reply>
std::size_t replySize(const Reply& reply) {
  static_assert(sizeof(Reply) == kReplyHead);
  return kReplyHead + std::size_t{reply.length} * 4;
}

// The first 32-bit item of a window property of the given type; nothing
// when the property's name was never interned, or its reply does not hold
// the item.
std::optional<std::uint32_t> askFirstPropertyItem(XcbConnection& c, xcb_window_t window, const char* name,
                                                  xcb_atom_t type) {
  const auto atom = c.reply<xcb_intern_atom_reply_t>(
      xcb_intern_atom(c.get(), 1, static_cast<std::uint16_t>(std::strlen(name)), name).sequence);
  if (!atom || atom->atom == XCB_ATOM_NONE) return std::nullopt;
  const auto property =
      c.reply<xcb_get_property_reply_t>(xcb_get_property(c.get(), 0, window, atom->atom, type, 0, 1).sequence);
  if (!property) return std::nullopt;
  return firstPropertyItemFromReply(reinterpret_cast<const std::uint8_t*>(property.get()), replySize(*property), type);
}

// Where the readers read the replies libxcb hands out.
static_assert(offsetof(xcb_setup_t, length) == 6 &&
              offsetof(xcb_setup_t, release_number) == kSetupHead);
static_assert(offsetof(xcb_get_property_reply_t, format) == 1 &&
              offsetof(xcb_get_property_reply_t, type) == 8 && offsetof(xcb_get_property_reply_t, value_len) == 16);
static_assert(sizeof(xcb_setup_t) == 40 && sizeof(xcb_format_t) == 8 && sizeof(xcb_screen_t) == 40 &&
              sizeof(xcb_depth_t) == 8 && sizeof(xcb_visualtype_t) == 24);

// Where monitorsFromReply reads a GetMonitors reply.
static_assert(sizeof(xcb_randr_get_monitors_reply_t) == 32 &&
              offsetof(xcb_randr_get_monitors_reply_t, nMonitors) == 12);
static_assert(sizeof(xcb_randr_monitor_info_t) == 24 && offsetof(xcb_randr_monitor_info_t, primary) == 4 &&
              offsetof(xcb_randr_monitor_info_t, nOutput) == 6 && offsetof(xcb_randr_monitor_info_t, x) == 8 &&
              offsetof(xcb_randr_monitor_info_t, y) == 10 && offsetof(xcb_randr_monitor_info_t, width) == 12 &&
              offsetof(xcb_randr_monitor_info_t, height) == 14);

// RandR's active monitors in its order (a reply whose lengths do not add up
// lists none), else the root window as the one area.
std::vector<X11Area> monitorAreas(XcbConnection& c, const X11Setup& setup) {
  std::vector<X11Area> areas;
  if (c.extension(xcb_randr_id) != nullptr) {
    const auto monitors =
        c.reply<xcb_randr_get_monitors_reply_t>(xcb_randr_get_monitors(c.get(), setup.root, 1).sequence);
    if (monitors) {
      auto listed = monitorsFromReply(reinterpret_cast<const std::uint8_t*>(monitors.get()), replySize(*monitors));
      if (listed) areas = std::move(*listed);
    }
  }
  if (areas.empty() && c.isOpen()) areas.push_back(X11Area{0, 0, setup.width, setup.height, true});
  return areas;
}

std::optional<std::int64_t> askActiveWindowProcessIdentifier(const std::string& displayName, Deadline deadline) {
  XcbConnection c(displayName, deadline);
  if (!c.isOpen()) return std::nullopt;
  const auto setup = setupOf(c);
  if (!setup) return std::nullopt;
  const auto active = askFirstPropertyItem(c, setup->root, "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW);
  if (!active || *active == XCB_WINDOW_NONE) return std::nullopt;
  const auto pid = askFirstPropertyItem(c, *active, "_NET_WM_PID", XCB_ATOM_CARDINAL);
  if (!pid || *pid == 0 || *pid > 0x7fffffffu) return std::nullopt;
  return static_cast<std::int64_t>(*pid);
}

std::optional<std::vector<X11Area>> askMonitorAreas(const std::string& displayName, Deadline deadline) {
  XcbConnection c(displayName, deadline);
  if (!c.isOpen()) return std::nullopt;
  const auto setup = setupOf(c);
  if (!setup) return std::nullopt;
  auto areas = monitorAreas(c, *setup);
  if (!c.isOpen()) return std::nullopt;
  return areas;
}

std::optional<DisplayImage> askCaptureMonitor(const std::string& displayName, std::uint32_t index, Deadline deadline) {
  XcbConnection c(displayName, deadline);
  if (!c.isOpen()) return std::nullopt;
  const auto setup = setupOf(c);
  if (!setup) return std::nullopt;
  const auto areas = monitorAreas(c, *setup);
  if (index >= areas.size() || !c.isOpen()) return std::nullopt;
  const X11Area& area = areas[index];
  const auto width = static_cast<std::uint16_t>(area.width);
  const auto height = static_cast<std::uint16_t>(area.height);
  const auto image = c.reply<xcb_get_image_reply_t>(
      xcb_get_image(c.get(), XCB_IMAGE_FORMAT_Z_PIXMAP, setup->root, static_cast<std::int16_t>(area.x),
                    static_cast<std::int16_t>(area.y), width, height, 0xffffffffu)
          .sequence);
  if (!image || image->length == 0) return std::nullopt;
  const PixelLayout layout = pixelLayout(*setup, image->depth, image->visual, width);
  return imageFromData(layout, reinterpret_cast<const std::uint8_t*>(image.get()) + kReplyHead,
                       replySize(*image) - kReplyHead, width, height);
}

// Each question waits on a thread of its own: a server that stops
// answering holds that thread, not the caller (see server_calls.h). The
// thread's waits for answers end with the caller's, but libxcb, once a
// reply's first bytes have come, waits for the rest without a limit: a
// server that stops half way through a reply holds the thread until it
// sends the rest or goes away. So the questions are kept apart by server
// (`serverOf`): one that holds a thread makes only its own display's
// questions answer at once.
desktop_internal::ServerCalls& serverCalls() {
  static constinit FirstUse<desktop_internal::ServerCalls> calls;
  return calls.get();
}

// The server a display's name (empty: $DISPLAY) names: its host and display
// number, whatever the screen ("unix" is this machine, as no host). A name
// libxcb cannot parse names itself (such a display does not open).
std::string serverOf(const std::string& displayName) {
  char* host = nullptr;
  int display = 0;
  int screen = 0;
  if (xcb_parse_display(displayName.empty() ? nullptr : displayName.c_str(), &host, &display, &screen) == 0) {
    return displayName;
  }
  std::string server = host != nullptr && std::strcmp(host, "unix") != 0 ? host : "";
  std::free(host);
  return server + ":" + std::to_string(display);
}

}  // namespace

std::optional<std::int64_t> activeWindowProcessIdentifier(const std::string& displayName) {
  const Deadline deadline = deadlineAfter(desktop_internal::kServerAnswerLimit);
  return serverCalls()
      .ask(
          serverOf(displayName),
          [displayName, deadline] { return askActiveWindowProcessIdentifier(displayName, deadline); },
          desktop_internal::kServerAnswerLimit)
      .value_or(std::nullopt);
}

std::optional<std::vector<X11Area>> x11MonitorAreas(const std::string& displayName) {
  const Deadline deadline = deadlineAfter(desktop_internal::kServerAnswerLimit);
  return serverCalls()
      .ask(
          serverOf(displayName), [displayName, deadline] { return askMonitorAreas(displayName, deadline); },
          desktop_internal::kServerAnswerLimit)
      .value_or(std::nullopt);
}

std::optional<DisplayImage> x11CaptureMonitor(const std::string& displayName, std::uint32_t index) {
  const Deadline deadline = deadlineAfter(desktop_internal::kServerAnswerLimit);
  return serverCalls()
      .ask(
          serverOf(displayName),
          [displayName, index, deadline] { return askCaptureMonitor(displayName, index, deadline); },
          desktop_internal::kServerAnswerLimit)
      .value_or(std::nullopt);
}

#else

std::optional<std::int64_t> activeWindowProcessIdentifier(const std::string&) { return std::nullopt; }
std::optional<std::vector<X11Area>> x11MonitorAreas(const std::string&) { return std::nullopt; }
std::optional<DisplayImage> x11CaptureMonitor(const std::string&, std::uint32_t) { return std::nullopt; }

#endif

}  // namespace vantrel::kit_internal
