#include "vantrel/platform/kit/screen.h"

#include <algorithm>
#include <mutex>
#include <optional>

#include <fmt/format.h>

#include "vantrel/core/internal/fork_generation.h"
#include "vantrel/platform/kit/screen_provider.h"

namespace vantrel {
namespace {

struct ScreenList {
  // A list set, shared and never changed: a child's copy of it and a new
  // list set cost no copy of the screens.
  using Set = std::shared_ptr<const std::vector<Screen::Ptr>>;
  ScreenList() = default;
  explicit ScreenList(const Set& set) : carried(set) {}

  std::mutex mutex;
  // The screens the host set; null: the screen provider answers.
  Carried<Set> carried;
};

ScreenList& screenList() {
  // Per process: a thread of the parent may have held the lock at the fork.
  // A child keeps the screens the host set.
  static constinit PerProcess<ScreenList> list;
  return list.getCarrying();
}

}  // namespace

Screen::Ptr Screen::create(Rect frame, Rect visibleFrame, double backingScaleFactor, std::uint32_t displayNumber) {
  return Ptr(new Screen(frame, visibleFrame, backingScaleFactor, displayNumber));
}

ScreenDeviceDescription Screen::deviceDescription() const {
  const double dpi = 72.0 * backingScaleFactor_;
  return ScreenDeviceDescription{displayNumber_, frame_.size, Size(dpi, dpi), true};
}

Rect Screen::convertRectFromBacking(Rect rect) const {
  const double f = backingScaleFactor_;
  return Rect(rect.origin.x / f, rect.origin.y / f, rect.size.width / f, rect.size.height / f);
}

std::string Screen::description() const {
  return fmt::format("<Screen: 0x{:016x}; display = {}; frame = {}>", reinterpret_cast<std::uintptr_t>(this),
                     displayNumber_, frame_.description());
}

namespace {

std::optional<std::vector<Screen::Ptr>> exchangeScreenList(std::optional<std::vector<Screen::Ptr>> screens) {
  ScreenList::Set set;
  if (screens) {
    std::erase(*screens, nullptr);
    set = std::make_shared<std::vector<Screen::Ptr>>(*std::move(screens));  // not const: see below
  }
  ScreenList::Set previous;  // freed after the lock is let go
  {
    ScreenList& list = screenList();
    std::lock_guard lock(list.mutex);
    previous = list.carried.exchange(std::move(set));
  }
  if (!previous) return std::nullopt;
  // No one else holds the list once it is no longer set (a child's copy is
  // the child's): its screens are moved out, the list having been made
  // non-const above.
  if (previous.use_count() == 1) return std::move(const_cast<std::vector<Screen::Ptr>&>(*previous));
  return *previous;
}

}  // namespace

std::vector<Screen::Ptr> Screen::screens() {
  {
    ScreenList& list = screenList();
    std::lock_guard lock(list.mutex);
    if (const ScreenList::Set& screens = *list.carried) return *screens;
  }
  // Outside the lock: the provider may take a while (an X server).
  auto provided = screenProvider()->screens();
  std::erase(provided, nullptr);
  return provided;
}

Screen::Ptr Screen::mainScreen() {
  const auto all = screens();
  return all.empty() ? nullptr : all.front();
}

void Screen::setScreens(std::vector<Ptr> screens) {
  // The old list is freed after the lock is let go; screens are plain values.
  (void)exchangeScreenList(std::move(screens));
}

ScopedScreens::ScopedScreens(std::vector<Screen::Ptr> screens) : previous_(exchangeScreenList(std::move(screens))) {}

ScopedScreens::~ScopedScreens() { (void)exchangeScreenList(std::move(previous_)); }

}  // namespace vantrel
