#include "vantrel/platform/kit/internal/x11_queries.h"

#if VANTREL_WITH_X11
#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstddef>
#include <cstring>

#include "vantrel/core/deadline.h"
#include "vantrel/core/no_destructor.h"
#include "vantrel/platform/desktop/internal/server_calls.h"
#include "vantrel/platform/desktop/internal/xcb_connection.h"
#include "vantrel/platform/kit/internal/x11_replies.h"
#endif

namespace vantrel::kit_internal {

#if VANTREL_WITH_X11
namespace {

using desktop_internal::XcbConnection;
using Deadline = std::chrono::steady_clock::time_point;

// The screen the display's name chose (the connection checked it exists).
const xcb_screen_t* chosenScreen(const XcbConnection& c) {
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c.get()));
  for (int i = 0; i < c.screenNumber(); ++i) xcb_screen_next(&screens);
  return screens.data;
}

// The first 32-bit item of a window property of the given type; nothing
// when the property's name was never interned.
std::optional<std::uint32_t> firstPropertyItem(XcbConnection& c, xcb_window_t window, const char* name,
                                               xcb_atom_t type) {
  const auto atom = c.reply<xcb_intern_atom_reply_t>(
      xcb_intern_atom(c.get(), 1, static_cast<std::uint16_t>(std::strlen(name)), name).sequence);
  if (!atom || atom->atom == XCB_ATOM_NONE) return std::nullopt;
  const auto property =
      c.reply<xcb_get_property_reply_t>(xcb_get_property(c.get(), 0, window, atom->atom, type, 0, 1).sequence);
  if (!property || property->type != type || property->format != 32 || property->value_len < 1 ||
      xcb_get_property_value_length(property.get()) < 4) {
    return std::nullopt;
  }
  std::uint32_t value = 0;
  std::memcpy(&value, xcb_get_property_value(property.get()), sizeof value);
  return value;
}

// Where monitorsFromReply reads a GetMonitors reply.
static_assert(sizeof(xcb_randr_get_monitors_reply_t) == 32 &&
              offsetof(xcb_randr_get_monitors_reply_t, nMonitors) == 12);
static_assert(sizeof(xcb_randr_monitor_info_t) == 24 && offsetof(xcb_randr_monitor_info_t, primary) == 4 &&
              offsetof(xcb_randr_monitor_info_t, nOutput) == 6 && offsetof(xcb_randr_monitor_info_t, x) == 8 &&
              offsetof(xcb_randr_monitor_info_t, y) == 10 && offsetof(xcb_randr_monitor_info_t, width) == 12 &&
              offsetof(xcb_randr_monitor_info_t, height) == 14);

// RandR's active monitors in its order (a reply whose lengths do not add up
// lists none), else the root window as the one area.
std::vector<X11Area> monitorAreas(XcbConnection& c) {
  const xcb_screen_t* screen = chosenScreen(c);
  std::vector<X11Area> areas;
  if (c.extension(xcb_randr_id) != nullptr) {
    const auto monitors = c.reply<xcb_randr_get_monitors_reply_t>(
        xcb_randr_get_monitors(c.get(), screen->root, 1).sequence);
    if (monitors) {
      auto listed = monitorsFromReply(reinterpret_cast<const std::uint8_t*>(monitors.get()),
                                      sizeof(xcb_randr_get_monitors_reply_t) + std::size_t{monitors->length} * 4);
      if (listed) areas = std::move(*listed);
    }
  }
  if (areas.empty() && c.isOpen()) {
    areas.push_back(X11Area{0, 0, screen->width_in_pixels, screen->height_in_pixels, true});
  }
  return areas;
}

// The layout of a ZPixmap image of that depth and visual, as XGetImage
// made it: the depth's pixmap format (Xlib's guess for a depth the server
// lists none for), the server's orders and unit, the visual's masks.
PixelLayout pixelLayout(const xcb_setup_t* setup, std::uint8_t depth, xcb_visualid_t visual, std::uint16_t width) {
  PixelLayout layout;
  layout.depth = depth;
  layout.msbBytes = setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
  layout.msbBits = setup->bitmap_format_bit_order == XCB_IMAGE_ORDER_MSB_FIRST;
  layout.bitmapUnit = setup->bitmap_format_scanline_unit;
  // A depth the server lists no format for: Xlib's guess.
  layout.bitsPerPixel = depth <= 4 ? 4 : depth <= 8 ? 8 : depth <= 16 ? 16 : 32;
  int pad = setup->bitmap_format_scanline_pad;
  const xcb_format_t* formats = xcb_setup_pixmap_formats(setup);
  for (int i = 0; i < xcb_setup_pixmap_formats_length(setup); ++i) {
    if (formats[i].depth == depth) {
      layout.bitsPerPixel = formats[i].bits_per_pixel;
      pad = formats[i].scanline_pad;
      break;
    }
  }
  layout.bytesPerLine = bytesPerLine(layout.bitsPerPixel, pad, width);
  for (xcb_screen_iterator_t s = xcb_setup_roots_iterator(setup); s.rem > 0; xcb_screen_next(&s)) {
    for (xcb_depth_iterator_t d = xcb_screen_allowed_depths_iterator(s.data); d.rem > 0; xcb_depth_next(&d)) {
      for (xcb_visualtype_iterator_t v = xcb_depth_visuals_iterator(d.data); v.rem > 0; xcb_visualtype_next(&v)) {
        if (v.data->visual_id == visual) {
          layout.redMask = v.data->red_mask;
          layout.greenMask = v.data->green_mask;
          layout.blueMask = v.data->blue_mask;
          return layout;
        }
      }
    }
  }
  return layout;
}

std::optional<std::int64_t> askActiveWindowProcessIdentifier(const std::string& displayName, Deadline deadline) {
  XcbConnection c(displayName, deadline);
  if (!c.isOpen()) return std::nullopt;
  const auto active = firstPropertyItem(c, chosenScreen(c)->root, "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW);
  if (!active || *active == XCB_WINDOW_NONE) return std::nullopt;
  const auto pid = firstPropertyItem(c, *active, "_NET_WM_PID", XCB_ATOM_CARDINAL);
  if (!pid || *pid == 0 || *pid > 0x7fffffffu) return std::nullopt;
  return static_cast<std::int64_t>(*pid);
}

std::optional<std::vector<X11Area>> askMonitorAreas(const std::string& displayName, Deadline deadline) {
  XcbConnection c(displayName, deadline);
  if (!c.isOpen()) return std::nullopt;
  auto areas = monitorAreas(c);
  if (!c.isOpen()) return std::nullopt;
  return areas;
}

std::optional<DisplayImage> askCaptureMonitor(const std::string& displayName, std::uint32_t index, Deadline deadline) {
  XcbConnection c(displayName, deadline);
  if (!c.isOpen()) return std::nullopt;
  const auto areas = monitorAreas(c);
  if (index >= areas.size() || !c.isOpen()) return std::nullopt;
  const X11Area& area = areas[index];
  const auto width = static_cast<std::uint16_t>(area.width);
  const auto height = static_cast<std::uint16_t>(area.height);
  const auto image = c.reply<xcb_get_image_reply_t>(
      xcb_get_image(c.get(), XCB_IMAGE_FORMAT_Z_PIXMAP, chosenScreen(c)->root, static_cast<std::int16_t>(area.x),
                    static_cast<std::int16_t>(area.y), width, height, 0xffffffffu)
          .sequence);
  if (!image || image->length == 0) return std::nullopt;
  const PixelLayout layout = pixelLayout(xcb_get_setup(c.get()), image->depth, image->visual, width);
  return imageFromData(layout, xcb_get_image_data(image.get()),
                       static_cast<std::size_t>(xcb_get_image_data_length(image.get())), width, height);
}

// Each question waits on a thread of its own: a server that stops
// answering holds that thread, not the caller (see server_calls.h). The
// thread's waits for answers end with the caller's.
desktop_internal::ServerCalls& serverCalls() {
  static NoDestructor<desktop_internal::ServerCalls> calls;
  return *calls;
}

}  // namespace

std::optional<std::int64_t> activeWindowProcessIdentifier(const std::string& displayName) {
  const Deadline deadline = deadlineAfter(desktop_internal::kServerAnswerLimit);
  return serverCalls()
      .ask([displayName, deadline] { return askActiveWindowProcessIdentifier(displayName, deadline); },
           desktop_internal::kServerAnswerLimit)
      .value_or(std::nullopt);
}

std::optional<std::vector<X11Area>> x11MonitorAreas(const std::string& displayName) {
  const Deadline deadline = deadlineAfter(desktop_internal::kServerAnswerLimit);
  return serverCalls()
      .ask([displayName, deadline] { return askMonitorAreas(displayName, deadline); },
           desktop_internal::kServerAnswerLimit)
      .value_or(std::nullopt);
}

std::optional<DisplayImage> x11CaptureMonitor(const std::string& displayName, std::uint32_t index) {
  const Deadline deadline = deadlineAfter(desktop_internal::kServerAnswerLimit);
  return serverCalls()
      .ask([displayName, index, deadline] { return askCaptureMonitor(displayName, index, deadline); },
           desktop_internal::kServerAnswerLimit)
      .value_or(std::nullopt);
}

#else

std::optional<std::int64_t> activeWindowProcessIdentifier(const std::string&) { return std::nullopt; }
std::optional<std::vector<X11Area>> x11MonitorAreas(const std::string&) { return std::nullopt; }
std::optional<DisplayImage> x11CaptureMonitor(const std::string&, std::uint32_t) { return std::nullopt; }

#endif

}  // namespace vantrel::kit_internal
