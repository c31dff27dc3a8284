// Arbitrary bytes as the X server's replies the kit reads itself: RandR's
// monitor list, a window property's first item, the answer to the
// connection set-up (and an image layout from it), or the data of a
// GetImage reply under a layout the first bytes choose. No crash, no read
// outside the input; monitors have a width and a height; a set-up's screen
// has a size that fits 16 bits; an image has 4 opaque bytes a pixel.
//
// The first byte chooses: odd, an image; even, by its top two bits: 00
// monitors, 01 a property (of type CARDINAL or WINDOW by its bit 2), 1x a
// set-up (read for screen 0 or 1 by its bit 2).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "vantrel/platform/kit/internal/x11_replies.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vantrel::kit_internal;
  if (size < 1) return 0;
  if ((data[0] & 1) == 0 && (data[0] & 0xc0) == 0) {
    if (const auto monitors = monitorsFromReply(data + 1, size - 1)) {
      for (const X11Area& area : *monitors) {
        if (area.width <= 0 || area.height <= 0) std::abort();
      }
    }
    return 0;
  }
  if ((data[0] & 1) == 0 && (data[0] & 0xc0) == 0x40) {
    (void)firstPropertyItemFromReply(data + 1, size - 1, (data[0] & 4) != 0 ? 33 : 6);
    return 0;
  }
  if ((data[0] & 1) == 0) {
    if (const auto setup = setupFromReply(data + 1, size - 1, (data[0] >> 2) & 1)) {
      if (setup->width < 0 || setup->width > 0xffff || setup->height < 0 || setup->height > 0xffff) std::abort();
      // The layout of an image of the first visual it lists (none: 0), at
      // the last byte's depth.
      const std::uint32_t visual = setup->visuals.empty() ? 0 : setup->visuals.front().id;
      const PixelLayout layout = pixelLayout(*setup, data[size - 1] % 33, visual, 16);
      if (layout.bitsPerPixel < 0) std::abort();
    }
    return 0;
  }
  // depth, bits a pixel, orders, unit, pad, width, height, then three
  // 4-byte masks; the rest is the image's data.
  constexpr std::size_t kHeader = 8 + 12;
  if (size < kHeader) return 0;
  static constexpr int kBits[] = {1, 4, 8, 16, 24, 32, 12};
  static constexpr int kUnits[] = {8, 16, 32, 64};
  PixelLayout layout;
  layout.depth = data[1] % 34;
  layout.bitsPerPixel = kBits[data[2] % 7];
  layout.msbBytes = (data[3] & 1) != 0;
  layout.msbBits = (data[3] & 2) != 0;
  layout.bitmapUnit = kUnits[data[4] % 4];
  const int width = data[6] % 80;
  const int height = data[7] % 8;
  layout.bytesPerLine = bytesPerLine(layout.bitsPerPixel, kUnits[data[5] % 4], static_cast<std::size_t>(width));
  std::uint32_t masks[3];
  std::memcpy(masks, data + 8, sizeof masks);
  layout.redMask = masks[0];
  layout.greenMask = masks[1];
  layout.blueMask = masks[2];
  if (const auto image = imageFromData(layout, data + kHeader, size - kHeader, width, height)) {
    if (image->width != width || image->height != height ||
        image->rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
      std::abort();
    }
    for (std::size_t i = 3; i < image->rgba.size(); i += 4) {
      if (image->rgba[i] != 255) std::abort();
    }
  }
  return 0;
}
