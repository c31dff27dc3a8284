#include "vantrel/platform/kit/screen_provider.h"

#include <mutex>

#include "vantrel/core/first_use.h"
#include "vantrel/core/internal/fork_generation.h"
#include "vantrel/platform/kit/internal/x11_queries.h"

namespace vantrel {
namespace {

struct ProviderSlot {
  ProviderSlot() = default;
  explicit ProviderSlot(const std::shared_ptr<ScreenProvider>& set) : carried(set) {}

  std::mutex mutex;
  Carried<std::shared_ptr<ScreenProvider>> carried;  // the provider the host set; null: the system's
};

ProviderSlot& providerSlot() {
  // Per process: a thread of the parent may have held the lock at the fork.
  // A child keeps the provider the host set.
  static constinit PerProcess<ProviderSlot> slot;
  return slot.getCarrying();
}

const std::shared_ptr<ScreenProvider>& systemScreenProvider() {
  static constinit FirstUse<std::shared_ptr<ScreenProvider>> provider;
  return provider.get([] { return std::shared_ptr<ScreenProvider>(X11ScreenProvider::create()); });
}

}  // namespace

std::shared_ptr<ScreenProvider> screenProvider() {
  ProviderSlot& slot = providerSlot();
  {
    std::lock_guard lock(slot.mutex);
    if (const std::shared_ptr<ScreenProvider>& provider = *slot.carried) return provider;
  }
  return systemScreenProvider();
}

void setScreenProvider(std::shared_ptr<ScreenProvider> provider) {
  std::shared_ptr<ScreenProvider> previous;  // released after the lock is
  ProviderSlot& slot = providerSlot();
  std::lock_guard lock(slot.mutex);
  previous = slot.carried.exchange(std::move(provider));
}

ScopedScreenProvider::ScopedScreenProvider(std::shared_ptr<ScreenProvider> provider) {
  ProviderSlot& slot = providerSlot();
  std::lock_guard lock(slot.mutex);
  previous_ = slot.carried.exchange(std::move(provider));
}

ScopedScreenProvider::~ScopedScreenProvider() { setScreenProvider(std::move(previous_)); }

std::shared_ptr<X11ScreenProvider> X11ScreenProvider::create(std::string displayName) {
  return std::shared_ptr<X11ScreenProvider>(new X11ScreenProvider(std::move(displayName)));
}

std::vector<Screen::Ptr> X11ScreenProvider::screens() {
  const auto areas = kit_internal::x11MonitorAreas(displayName_);
  if (!areas || areas->empty()) return {};
  std::size_t mainIndex = 0;
  for (std::size_t i = 0; i < areas->size(); ++i) {
    if ((*areas)[i].primary) {
      mainIndex = i;
      break;
    }
  }
  const kit_internal::X11Area& main = (*areas)[mainIndex];
  const auto frameOf = [&main](const kit_internal::X11Area& a) {
    // X counts y down from the top of the root window; screens count it up
    // from the lower-left corner of the main screen.
    return Rect(a.x - main.x, (main.y + main.height) - (a.y + a.height), a.width, a.height);
  };
  std::vector<Screen::Ptr> result;
  result.reserve(areas->size());
  const auto add = [&](std::size_t index) {
    const Rect frame = frameOf((*areas)[index]);
    result.push_back(Screen::create(frame, frame, 1.0, static_cast<std::uint32_t>(index)));
  };
  add(mainIndex);
  for (std::size_t i = 0; i < areas->size(); ++i) {
    if (i != mainIndex) add(i);
  }
  return result;
}

std::optional<DisplayImage> X11ScreenProvider::createDisplayImage(std::uint32_t displayNumber) {
  return kit_internal::x11CaptureMonitor(displayName_, displayNumber);
}

}  // namespace vantrel
