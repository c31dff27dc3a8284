// Readers of the X server's replies that the kit's questions take apart
// themselves (x11_queries.cpp): the answer to the connection set-up, a
// window property's first item, RandR's monitor list and the pixels of a
// GetImage reply. They take the bytes as libxcb hands them over (in this
// machine's byte order, the length the reply gave), answer nullopt for a
// reply whose lengths or counts do not add up (a count that says more than
// the reply holds, whatever the server or a proxy sent), and never read
// outside their input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "vantrel/platform/kit/internal/x11_queries.h"

namespace vantrel::kit_internal {

// The first item of a GetProperty reply (`size` bytes: 32 and the reply's
// length in 4-byte words) holding a property of type `type` in 32-bit
// items; nullopt for another type or format, no item, or items that the
// reply's data does not hold.
[[nodiscard]] std::optional<std::uint32_t> firstPropertyItemFromReply(const std::uint8_t* reply, std::size_t size,
                                                                      std::uint32_t type);

// What the kit reads of the server's answer to the connection set-up.
struct X11Setup {
  // The chosen screen's root window and its size in pixels.
  std::uint32_t root = 0;
  int width = 0;
  int height = 0;
  // The image orders and the bitmap format of the server.
  bool msbBytes = false;
  bool msbBits = false;
  int bitmapUnit = 8;
  int scanlinePad = 8;
  struct Format {
    int depth = 0;
    int bitsPerPixel = 0;
    int scanlinePad = 0;
  };
  std::vector<Format> formats;  // the pixmap formats, in the server's order
  struct Visual {
    std::uint32_t id = 0;
    std::uint32_t redMask = 0;
    std::uint32_t greenMask = 0;
    std::uint32_t blueMask = 0;
  };
  std::vector<Visual> visuals;  // of every screen, in the server's order
};

// The set-up answer of `size` bytes (8 and its length in 4-byte words),
// read for screen number `screen`; nullopt when the server has no such
// screen, or when the vendor, a format, a screen, a depth or a visual does
// not fit in the answer.
[[nodiscard]] std::optional<X11Setup> setupFromReply(const std::uint8_t* setup, std::size_t size, int screen);

// The monitors of a RandR GetMonitors reply (`size` bytes: 32 and the
// reply's length in 4-byte words), in the reply's order, those of no
// width or height left out; nullopt when a monitor does not fit in the
// reply.
[[nodiscard]] std::optional<std::vector<X11Area>> monitorsFromReply(const std::uint8_t* reply, std::size_t size);

// How a ZPixmap image is laid out, and how Xlib reads its pixels (XGetImage,
// XGetPixel): the pixmap format of the image's depth, the server's byte and
// bit order, and the channel masks of the image's visual (none for a visual
// without them, such as a colour map's).
struct PixelLayout {
  int depth = 0;
  int bitsPerPixel = 0;
  std::size_t bytesPerLine = 0;
  bool msbBytes = false;
  bool msbBits = false;
  int bitmapUnit = 8;  // 8, 16 or 32
  std::uint64_t redMask = 0;
  std::uint64_t greenMask = 0;
  std::uint64_t blueMask = 0;
};

// The layout of a ZPixmap image of that depth and visual, as XGetImage
// made it: the depth's pixmap format (Xlib's guess for a depth the server
// lists none for), the server's orders and unit, the visual's masks (none
// for a visual the set-up does not list).
[[nodiscard]] PixelLayout pixelLayout(const X11Setup& setup, int depth, std::uint32_t visual, std::size_t width);

// The bytes of a row of `width` pixels: bits a pixel times the width,
// rounded up to the scanline pad (bits).
[[nodiscard]] std::size_t bytesPerLine(int bitsPerPixel, int pad, std::size_t width);

// The opaque RGBA pixels of a `width` x `height` image from the `size`
// bytes of its data: each channel the visual's mask selects, scaled to 8
// bits (0 without a mask). nullopt when the data is shorter than the
// layout needs, or the layout cannot be read (a depth over 32 or of no
// bits, a bitmap unit other than 8, 16 or 32, bits a pixel other than 1, 4,
// 8, 16, 24 or 32).
[[nodiscard]] std::optional<DisplayImage> imageFromData(const PixelLayout& layout, const std::uint8_t* data,
                                                       std::size_t size, int width, int height);

}  // namespace vantrel::kit_internal
