// Arbitrary bytes as the X server's replies the kit reads itself: RandR's
// monitor list, or the data of a GetImage reply under a layout the first
// bytes choose. No crash, no read outside the input; monitors have a width
// and a height; an image has 4 opaque bytes a pixel.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "vantrel/platform/kit/internal/x11_replies.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vantrel::kit_internal;
  if (size < 1) return 0;
  if ((data[0] & 1) == 0) {
    if (const auto monitors = monitorsFromReply(data + 1, size - 1)) {
      for (const X11Area& area : *monitors) {
        if (area.width <= 0 || area.height <= 0) std::abort();
      }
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
