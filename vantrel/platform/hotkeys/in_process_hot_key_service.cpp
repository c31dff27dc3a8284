#include "vantrel/platform/hotkeys/in_process_hot_key_service.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <utility>

#include "vantrel/core/internal/fork_generation.h"
#include "vantrel/core/internal/kept_closure.h"

namespace vantrel::hotkeys {
namespace {

// Only the four standard modifiers tell combinations apart, as in the mask
// the callers build.
constexpr std::uint32_t kStandardModifierBits = 0x1B00;

}  // namespace

struct InProcessHotKeyService::State {
  struct Handler {
    EventHandlerRef ref;
    EventTypeSpec type;
    std::shared_ptr<const EventHandler> handler;
  };
  // What the program set, which a forked child goes on with.
  struct Set {
    std::vector<Handler> handlers;
    std::vector<Registration> registrations;
    std::uint64_t lastRef = 0;
    bool refusesRegistrations = false;
    bool refusesHandlers = false;
    std::size_t staleReferences = 0;
  };
  struct Part {
    Part() = default;
    explicit Part(const Set& parents) : carried(parents) {}

    std::mutex mutex;
    Carried<Set> carried;
  };
  PerProcessPart<Part> part;

  // This process's part. A forked child's first call makes its own with
  // what the parent's held at the fork; it never waits for the parent's
  // lock.
  Part& own() { return part.getCarrying(); }
};

std::shared_ptr<InProcessHotKeyService> InProcessHotKeyService::create() {
  return std::make_shared<InProcessHotKeyService>();
}

InProcessHotKeyService::InProcessHotKeyService() : state_(std::make_unique<State>()) {}

InProcessHotKeyService::~InProcessHotKeyService() = default;

HotKeyStatus InProcessHotKeyService::installEventHandler(EventTypeSpec type, EventHandler handler,
                                                         EventHandlerRef& outRef) {
  auto kept = std::make_shared<const EventHandler>(core_internal::keepingCode(std::move(handler)));
  State::Part& p = state_->own();
  std::lock_guard lock(p.mutex);
  if (p.carried->refusesHandlers) return HotKeyStatus::unavailable;
  outRef = p.carried.change([&kept, type](State::Set& set) {
    const EventHandlerRef ref{set.lastRef + 1};
    set.handlers.push_back(State::Handler{ref, type, kept});
    set.lastRef = ref.value;
    return ref;
  });
  return HotKeyStatus::success;
}

HotKeyStatus InProcessHotKeyService::removeEventHandler(EventHandlerRef ref) {
  std::shared_ptr<const EventHandler> gone;  // destroyed after the lock is released
  State::Part& p = state_->own();
  std::lock_guard lock(p.mutex);
  // Found once, in the copy in use: both copies hold the same entries in
  // the same order.
  const std::vector<State::Handler>& handlers = p.carried->handlers;
  const auto held =
      std::find_if(handlers.begin(), handlers.end(), [&](const State::Handler& h) { return h.ref == ref; });
  if (held == handlers.end()) {
    p.carried.change([](State::Set& set) { ++set.staleReferences; });
    return HotKeyStatus::unknownReference;
  }
  gone = held->handler;
  const auto index = held - handlers.begin();
  p.carried.change([index](State::Set& set) { set.handlers.erase(set.handlers.begin() + index); });
  return HotKeyStatus::success;
}

HotKeyStatus InProcessHotKeyService::registerEventHotKey(std::uint32_t keyCode, std::uint32_t modifiers,
                                                         EventHotKeyID id, EventHotKeyRef& outRef) {
  State::Part& p = state_->own();
  std::lock_guard lock(p.mutex);
  const State::Set& set = *p.carried;
  if (set.refusesRegistrations) return HotKeyStatus::refused;
  const std::uint32_t standard = modifiers & kStandardModifierBits;
  const bool taken = std::any_of(set.registrations.begin(), set.registrations.end(), [&](const Registration& r) {
    return r.keyCode == keyCode && (r.modifiers & kStandardModifierBits) == standard;
  });
  if (taken) return HotKeyStatus::alreadyRegistered;
  outRef = p.carried.change([keyCode, modifiers, id](State::Set& changed) {
    const EventHotKeyRef ref{changed.lastRef + 1};
    changed.registrations.push_back(Registration{ref, keyCode, modifiers, id});
    changed.lastRef = ref.value;
    return ref;
  });
  return HotKeyStatus::success;
}

HotKeyStatus InProcessHotKeyService::unregisterEventHotKey(EventHotKeyRef ref) {
  State::Part& p = state_->own();
  std::lock_guard lock(p.mutex);
  const std::vector<Registration>& registrations = p.carried->registrations;
  const auto held = std::find_if(registrations.begin(), registrations.end(),
                                 [&](const Registration& r) { return r.ref == ref; });
  if (held == registrations.end()) {
    p.carried.change([](State::Set& set) { ++set.staleReferences; });
    return HotKeyStatus::unknownReference;
  }
  const auto index = held - registrations.begin();
  p.carried.change([index](State::Set& set) { set.registrations.erase(set.registrations.begin() + index); });
  return HotKeyStatus::success;
}

bool InProcessHotKeyService::press(std::uint32_t keyCode, std::uint32_t modifiers) {
  std::optional<EventHotKeyID> id;
  {
    State::Part& p = state_->own();
    std::lock_guard lock(p.mutex);
    const std::uint32_t standard = modifiers & kStandardModifierBits;
    for (const Registration& r : p.carried->registrations) {
      if (r.keyCode == keyCode && (r.modifiers & kStandardModifierBits) == standard) id = r.id;
    }
  }
  if (!id) return false;
  deliver(HotKeyEvent{kEventClassKeyboard, kEventHotKeyPressed, id});
  return true;
}

void InProcessHotKeyService::deliver(const HotKeyEvent& event) {
  // Handlers run outside the lock: they may register, unregister or remove
  // themselves, which would otherwise deadlock.
  std::vector<std::shared_ptr<const EventHandler>> targets;
  {
    State::Part& p = state_->own();
    std::lock_guard lock(p.mutex);
    for (const State::Handler& h : p.carried->handlers) {
      if (h.type.eventClass == event.eventClass && h.type.eventKind == event.eventKind) targets.push_back(h.handler);
    }
  }
  // A throw keeps no later handler from the event; the first one reaches
  // the caller once they have all run.
  std::exception_ptr firstThrow;
  for (const auto& handler : targets) {
    try {
      (*handler)(event);
    } catch (...) {
      if (!firstThrow) firstThrow = std::current_exception();
    }
  }
  if (firstThrow) std::rethrow_exception(firstThrow);
}

void InProcessHotKeyService::setRefusesRegistrations(bool refuses) {
  State::Part& p = state_->own();
  std::lock_guard lock(p.mutex);
  p.carried.change([refuses](State::Set& set) { set.refusesRegistrations = refuses; });
}

void InProcessHotKeyService::setRefusesHandlers(bool refuses) {
  State::Part& p = state_->own();
  std::lock_guard lock(p.mutex);
  p.carried.change([refuses](State::Set& set) { set.refusesHandlers = refuses; });
}

std::vector<InProcessHotKeyService::Registration> InProcessHotKeyService::registrations() const {
  State::Part& p = state_->own();
  std::lock_guard lock(p.mutex);
  return p.carried->registrations;
}

std::size_t InProcessHotKeyService::handlerCount() const {
  State::Part& p = state_->own();
  std::lock_guard lock(p.mutex);
  return p.carried->handlers.size();
}

std::size_t InProcessHotKeyService::staleReferenceCount() const {
  State::Part& p = state_->own();
  std::lock_guard lock(p.mutex);
  return p.carried->staleReferences;
}

}  // namespace vantrel::hotkeys
