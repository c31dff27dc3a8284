#include "vantrel/platform/kit/internal/x11_queries.h"

#if VANTREL_WITH_X11
#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstring>

#include "vantrel/core/deadline.h"
#include "vantrel/core/no_destructor.h"
#include "vantrel/platform/desktop/internal/server_calls.h"
#include "vantrel/platform/desktop/internal/xcb_connection.h"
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

// RandR's active monitors in its order (a reply whose lengths do not add up
// lists none), else the root window as the one area.
std::vector<X11Area> monitorAreas(XcbConnection& c) {
  const xcb_screen_t* screen = chosenScreen(c);
  std::vector<X11Area> areas;
  if (c.extension(xcb_randr_id) != nullptr) {
    const auto monitors = c.reply<xcb_randr_get_monitors_reply_t>(
        xcb_randr_get_monitors(c.get(), screen->root, 1).sequence);
    if (monitors) {
      const auto* bytes = reinterpret_cast<const std::uint8_t*>(monitors.get());
      const std::size_t end = sizeof(xcb_randr_get_monitors_reply_t) + std::size_t{monitors->length} * 4;
      std::size_t at = sizeof(xcb_randr_get_monitors_reply_t);
      std::vector<X11Area> listed;
      bool whole = true;
      for (std::uint32_t i = 0; i < monitors->nMonitors && whole; ++i) {
        xcb_randr_monitor_info_t m;
        whole = end - at >= sizeof m;
        if (!whole) break;
        std::memcpy(&m, bytes + at, sizeof m);
        const std::size_t size = sizeof m + std::size_t{m.nOutput} * 4;
        whole = end - at >= size;
        at += size;
        if (whole && m.width != 0 && m.height != 0) {
          listed.push_back(X11Area{m.x, m.y, m.width, m.height, m.primary != 0});
        }
      }
      if (whole) areas = std::move(listed);
    }
  }
  if (areas.empty() && c.isOpen()) {
    areas.push_back(X11Area{0, 0, screen->width_in_pixels, screen->height_in_pixels, true});
  }
  return areas;
}

// How a ZPixmap image of the root window's depth is laid out, and how Xlib
// reads its pixels (XGetImage, XGetPixel): the pixmap format of the depth,
// the server's byte and bit order, and the channel masks of the image's
// visual (none for a visual without them, such as a colour map's).
struct PixelLayout {
  int depth = 0;
  int bitsPerPixel = 0;
  std::size_t bytesPerLine = 0;
  bool msbBytes = false;
  bool msbBits = false;
  int bitmapUnit = 8;
  std::uint64_t redMask = 0;
  std::uint64_t greenMask = 0;
  std::uint64_t blueMask = 0;
};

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
  if (pad <= 0) pad = 8;
  const std::size_t bits = std::size_t{width} * static_cast<std::size_t>(layout.bitsPerPixel);
  layout.bytesPerLine = (bits + static_cast<std::size_t>(pad) - 1) / static_cast<std::size_t>(pad) *
                        static_cast<std::size_t>(pad) / 8;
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

// The pixel at `x` of a row, as XGetPixel reads it (32-bit pixels as they
// are, others cut to the depth).
std::uint64_t pixelAt(const PixelLayout& layout, const std::uint8_t* row, int x) {
  const auto column = static_cast<std::size_t>(x);
  if (layout.bitsPerPixel == 32) {
    const std::uint8_t* p = row + column * 4;
    return layout.msbBytes ? std::uint64_t{p[3]} | (std::uint64_t{p[2]} << 8) | (std::uint64_t{p[1]} << 16) |
                                 (std::uint64_t{p[0]} << 24)
                           : std::uint64_t{p[0]} | (std::uint64_t{p[1]} << 8) | (std::uint64_t{p[2]} << 16) |
                                 (std::uint64_t{p[3]} << 24);
  }
  if ((layout.bitsPerPixel | layout.depth) == 1) {
    // One bit a pixel, in units of `bitmapUnit` bits.
    const auto unitBits = static_cast<std::size_t>(layout.bitmapUnit);
    const std::size_t unitBytes = unitBits / 8;
    const std::size_t bit = column % unitBits;
    std::size_t byte = bit / 8;
    if (layout.msbBytes != layout.msbBits) byte = unitBytes - 1 - byte;
    const std::size_t shift = layout.msbBits ? 7 - bit % 8 : bit % 8;
    return (row[column / unitBits * unitBytes + byte] >> shift) & 1u;
  }
  const int bits = layout.bitsPerPixel;
  const int bytes = (bits + 7) / 8;
  const std::uint8_t* p = row + column * static_cast<std::size_t>(bits) / 8;
  const bool reversed = layout.msbBytes && (bits == 16 || bits == 24);
  std::uint64_t pixel = 0;
  for (int i = 0; i < bytes; ++i) pixel |= std::uint64_t{p[reversed ? bytes - 1 - i : i]} << (8 * i);
  if (bits == 4) {
    if (layout.msbBytes) pixel = ((pixel >> 4) & 0xf) | ((pixel << 4) & 0xf0);
    pixel = (x & 1) != 0 ? pixel >> 4 : pixel & 0xf;
  }
  if (bits != layout.depth && layout.depth < 64) pixel &= (std::uint64_t{1} << layout.depth) - 1;
  return pixel;
}

// The 8-bit value of the channel that `mask` selects.
std::uint8_t channel(std::uint64_t pixel, std::uint64_t mask) {
  if (mask == 0) return 0;
  int shift = 0;
  while (((mask >> shift) & 1u) == 0) ++shift;
  const std::uint64_t bits = mask >> shift;
  const std::uint64_t value = (pixel & mask) >> shift;
  return static_cast<std::uint8_t>(value * 255u / bits);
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
  const auto* data = xcb_get_image_data(image.get());
  if (layout.depth == 0 || layout.depth > 32 ||
      static_cast<std::size_t>(xcb_get_image_data_length(image.get())) < layout.bytesPerLine * height) {
    return std::nullopt;
  }
  DisplayImage result;
  result.width = width;
  result.height = height;
  result.rgba.resize(static_cast<std::size_t>(result.width) * static_cast<std::size_t>(result.height) * 4);
  std::uint8_t* out = result.rgba.data();
  for (std::size_t y = 0; y < height; ++y) {
    const std::uint8_t* row = data + y * layout.bytesPerLine;
    for (int x = 0; x < width; ++x) {
      const std::uint64_t pixel = pixelAt(layout, row, x);
      *out++ = channel(pixel, layout.redMask);
      *out++ = channel(pixel, layout.greenMask);
      *out++ = channel(pixel, layout.blueMask);
      *out++ = 255;
    }
  }
  return result;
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
