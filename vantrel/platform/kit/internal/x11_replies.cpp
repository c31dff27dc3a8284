#include "vantrel/platform/kit/internal/x11_replies.h"

#include <cstring>
#include <limits>

namespace vantrel::kit_internal {

namespace {

template <typename T>
T readAt(const std::uint8_t* bytes, std::size_t at) {
  T value;
  std::memcpy(&value, bytes + at, sizeof value);
  return value;
}

// RandR's GetMonitors reply: nMonitors at 12, the monitors from 32; each
// monitor 24 bytes (primary at 4, its output count at 6, x, y, width and
// height at 8, 10, 12 and 14), then 4 bytes an output.
constexpr std::size_t kMonitorsReplyHeader = 32;
constexpr std::size_t kMonitorCountAt = 12;
constexpr std::size_t kMonitorInfoSize = 24;

// A GetProperty reply: format at 1, type at 8, the item count at 16, the
// items from 32.
constexpr std::size_t kReplyHeader = 32;
constexpr std::size_t kPropertyFormatAt = 1;
constexpr std::size_t kPropertyTypeAt = 8;
constexpr std::size_t kPropertyCountAt = 16;

// The set-up answer: its fixed part of 40 bytes (the vendor's length at 24,
// the screen and format counts at 28 and 29, the byte order, bit order,
// scanline unit and pad at 30 to 33), the vendor padded to 4 bytes, the
// formats of 8 bytes (depth, bits a pixel, pad), then the screens. A screen:
// 40 bytes (root at 0, width and height at 20 and 22, the depth count at
// 39), then its depths: 8 bytes (the visual count at 2), then its visuals
// of 24 bytes (id at 0, the red, green and blue masks at 8, 12 and 16).
constexpr std::size_t kSetupFixedSize = 40;
constexpr std::size_t kFormatSize = 8;
constexpr std::size_t kScreenSize = 40;
constexpr std::size_t kDepthSize = 8;
constexpr std::size_t kVisualSize = 24;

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
  if (bits != layout.depth) pixel &= (std::uint64_t{1} << layout.depth) - 1;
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

}  // namespace

std::optional<std::uint32_t> firstPropertyItemFromReply(const std::uint8_t* reply, std::size_t size,
                                                       std::uint32_t type) {
  if (size < kReplyHeader || reply[kPropertyFormatAt] != 32 || readAt<std::uint32_t>(reply, kPropertyTypeAt) != type) {
    return std::nullopt;
  }
  const auto count = readAt<std::uint32_t>(reply, kPropertyCountAt);
  // The items the count says must be in the data, the one read included.
  if (count < 1 || (size - kReplyHeader) / 4 < count) return std::nullopt;
  return readAt<std::uint32_t>(reply, kReplyHeader);
}

std::optional<X11Setup> setupFromReply(const std::uint8_t* setup, std::size_t size, int screen) {
  if (size < kSetupFixedSize) return std::nullopt;
  const std::size_t vendorLength = readAt<std::uint16_t>(setup, 24);
  const std::size_t screens = setup[28];
  const std::size_t formats = setup[29];
  if (screen < 0 || static_cast<std::size_t>(screen) >= screens) return std::nullopt;
  X11Setup result;
  result.msbBytes = setup[30] != 0;
  result.msbBits = setup[31] != 0;
  result.bitmapUnit = setup[32];
  result.scanlinePad = setup[33];
  std::size_t at = kSetupFixedSize + (vendorLength + 3) / 4 * 4;
  if (size < at || (size - at) / kFormatSize < formats) return std::nullopt;
  for (std::size_t i = 0; i < formats; ++i, at += kFormatSize) {
    result.formats.push_back(X11Setup::Format{setup[at], setup[at + 1], setup[at + 2]});
  }
  for (std::size_t s = 0; s < screens; ++s) {
    if (size - at < kScreenSize) return std::nullopt;
    if (s == static_cast<std::size_t>(screen)) {
      result.root = readAt<std::uint32_t>(setup, at);
      result.width = readAt<std::uint16_t>(setup, at + 20);
      result.height = readAt<std::uint16_t>(setup, at + 22);
    }
    const std::size_t depths = setup[at + 39];
    at += kScreenSize;
    for (std::size_t d = 0; d < depths; ++d) {
      if (size - at < kDepthSize) return std::nullopt;
      const std::size_t visuals = readAt<std::uint16_t>(setup, at + 2);
      at += kDepthSize;
      if ((size - at) / kVisualSize < visuals) return std::nullopt;
      for (std::size_t v = 0; v < visuals; ++v, at += kVisualSize) {
        result.visuals.push_back(X11Setup::Visual{readAt<std::uint32_t>(setup, at),
                                                  readAt<std::uint32_t>(setup, at + 8),
                                                  readAt<std::uint32_t>(setup, at + 12),
                                                  readAt<std::uint32_t>(setup, at + 16)});
      }
    }
  }
  return result;
}

PixelLayout pixelLayout(const X11Setup& setup, int depth, std::uint32_t visual, std::size_t width) {
  PixelLayout layout;
  layout.depth = depth;
  layout.msbBytes = setup.msbBytes;
  layout.msbBits = setup.msbBits;
  layout.bitmapUnit = setup.bitmapUnit;
  // A depth the server lists no format for: Xlib's guess.
  layout.bitsPerPixel = depth <= 4 ? 4 : depth <= 8 ? 8 : depth <= 16 ? 16 : 32;
  int pad = setup.scanlinePad;
  for (const X11Setup::Format& format : setup.formats) {
    if (format.depth == depth) {
      layout.bitsPerPixel = format.bitsPerPixel;
      pad = format.scanlinePad;
      break;
    }
  }
  layout.bytesPerLine = bytesPerLine(layout.bitsPerPixel, pad, width);
  for (const X11Setup::Visual& v : setup.visuals) {
    if (v.id == visual) {
      layout.redMask = v.redMask;
      layout.greenMask = v.greenMask;
      layout.blueMask = v.blueMask;
      break;
    }
  }
  return layout;
}

std::optional<std::vector<X11Area>> monitorsFromReply(const std::uint8_t* reply, std::size_t size) {
  if (size < kMonitorsReplyHeader) return std::nullopt;
  const auto count = readAt<std::uint32_t>(reply, kMonitorCountAt);
  std::vector<X11Area> areas;
  std::size_t at = kMonitorsReplyHeader;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (size - at < kMonitorInfoSize) return std::nullopt;
    const auto outputs = readAt<std::uint16_t>(reply, at + 6);
    const std::size_t length = kMonitorInfoSize + std::size_t{outputs} * 4;
    if (size - at < length) return std::nullopt;
    const auto width = readAt<std::uint16_t>(reply, at + 12);
    const auto height = readAt<std::uint16_t>(reply, at + 14);
    if (width != 0 && height != 0) {
      areas.push_back(X11Area{readAt<std::int16_t>(reply, at + 8), readAt<std::int16_t>(reply, at + 10), width, height,
                              reply[at + 4] != 0});
    }
    at += length;
  }
  return areas;
}

std::size_t bytesPerLine(int bitsPerPixel, int pad, std::size_t width) {
  const std::size_t bits = width * static_cast<std::size_t>(bitsPerPixel);
  const auto unit = static_cast<std::size_t>(pad > 0 ? pad : 8);
  return (bits + unit - 1) / unit * unit / 8;
}

std::optional<DisplayImage> imageFromData(const PixelLayout& layout, const std::uint8_t* data, std::size_t size,
                                          int width, int height) {
  const int bits = layout.bitsPerPixel;
  if (width < 0 || height < 0 || layout.depth <= 0 || layout.depth > 32 ||
      (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) ||
      (layout.bitmapUnit != 8 && layout.bitmapUnit != 16 && layout.bitmapUnit != 32)) {
    return std::nullopt;
  }
  const auto columns = static_cast<std::size_t>(width);
  const auto rows = static_cast<std::size_t>(height);
  // The bytes a row's pixels are read from: whole bitmap units at one bit a
  // pixel.
  const auto unit = static_cast<std::size_t>(layout.bitmapUnit);
  const std::size_t rowBytes = (bits | layout.depth) == 1 ? (columns + unit - 1) / unit * unit / 8
                                                          : (columns * static_cast<std::size_t>(bits) + 7) / 8;
  if (layout.bytesPerLine < rowBytes ||
      (rows != 0 && layout.bytesPerLine > std::numeric_limits<std::size_t>::max() / rows) ||
      size < layout.bytesPerLine * rows) {
    return std::nullopt;
  }
  DisplayImage result;
  result.width = width;
  result.height = height;
  result.rgba.resize(columns * rows * 4);
  std::uint8_t* out = result.rgba.data();
  for (std::size_t y = 0; y < rows; ++y) {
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

}  // namespace vantrel::kit_internal
