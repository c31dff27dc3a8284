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
  struct Part {
    Part() = default;
    // A forked child's: what the parent's part held, read under its lock.
    explicit Part(const Part& parents)
        : handlers(parents.handlers),
          registrations(parents.registrations),
          lastRef(parents.lastRef),
          refusesRegistrations(parents.refusesRegistrations),
          refusesHandlers(parents.refusesHandlers),
          staleReferences(parents.staleReferences) {}

    std::mutex mutex;
    std::vector<Handler> handlers;
    std::vector<Registration> registrations;
    std::uint64_t lastRef = 0;
    bool refusesRegistrations = false;
    bool refusesHandlers = false;
    std::size_t staleReferences = 0;
  };
  PerProcessPart<Part> part;

  // This process's part. A forked child's first call copies the parent's
  // when no thread of the parent was inside (its lock is free), else starts
  // empty; it never waits for the parent's lock.
  Part& own() {
    return part.getCarrying([](const Part& parents) {
      return Part(parents);
    });
  }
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
  if (p.refusesHandlers) return HotKeyStatus::unavailable;
  const EventHandlerRef ref{++p.lastRef};
  p.handlers.push_back(State::Handler{ref, type, std::move(kept)});
  outRef = ref;
  return HotKeyStatus::success;
}

HotKeyStatus InProcessHotKeyService::removeEventHandler(EventHandlerRef ref) {
  std::shared_ptr<const EventHandler> gone;  // destroyed after the lock is released
  State::Part& p = state_->own();
  std::lock_guard lock(p.mutex);
  const auto it =
      std::find_if(p.handlers.begin(), p.handlers.end(), [&](const State::Handler& h) { return h.ref == ref; });
  if (it == p.handlers.end()) {
    ++p.staleReferences;
    return HotKeyStatus::unknownReference;
  }
  gone = std::move(it->handler);
  p.handlers.erase(it);
  return HotKeyStatus::success;
}

HotKeyStatus InProcessHotKeyService::registerEventHotKey(std::uint32_t keyCode, std::uint32_t modifiers,
                                                         EventHotKeyID id, EventHotKeyRef& outRef) {
  State::Part& p = state_->own();
  std::lock_guard lock(p.mutex);
  if (p.refusesRegistrations) return HotKeyStatus::refused;
  const std::uint32_t standard = modifiers & kStandardModifierBits;
  const bool taken = std::any_of(p.registrations.begin(), p.registrations.end(), [&](const Registration& r) {
    return r.keyCode == keyCode && (r.modifiers & kStandardModifierBits) == standard;
  });
  if (taken) return HotKeyStatus::alreadyRegistered;
  const EventHotKeyRef ref{++p.lastRef};
  p.registrations.push_back(Registration{ref, keyCode, modifiers, id});
  outRef = ref;
  return HotKeyStatus::success;
}

HotKeyStatus InProcessHotKeyService::unregisterEventHotKey(EventHotKeyRef ref) {
  State::Part& p = state_->own();
  std::lock_guard lock(p.mutex);
  const auto it = std::find_if(p.registrations.begin(), p.registrations.end(),
                               [&](const Registration& r) { return r.ref == ref; });
  if (it == p.registrations.end()) {
    ++p.staleReferences;
    return HotKeyStatus::unknownReference;
  }
  p.registrations.erase(it);
  return HotKeyStatus::success;
}

bool InProcessHotKeyService::press(std::uint32_t keyCode, std::uint32_t modifiers) {
  std::optional<EventHotKeyID> id;
  {
    State::Part& p = state_->own();
    std::lock_guard lock(p.mutex);
    const std::uint32_t standard = modifiers & kStandardModifierBits;
    for (const Registration& r : p.registrations) {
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
    for (const State::Handler& h : p.handlers) {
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
  p.refusesRegistrations = refuses;
}

void InProcessHotKeyService::setRefusesHandlers(bool refuses) {
  State::Part& p = state_->own();
  std::lock_guard lock(p.mutex);
  p.refusesHandlers = refuses;
}

std::vector<InProcessHotKeyService::Registration> InProcessHotKeyService::registrations() const {
  State::Part& p = state_->own();
  std::lock_guard lock(p.mutex);
  return p.registrations;
}

std::size_t InProcessHotKeyService::handlerCount() const {
  State::Part& p = state_->own();
  std::lock_guard lock(p.mutex);
  return p.handlers.size();
}

std::size_t InProcessHotKeyService::staleReferenceCount() const {
  State::Part& p = state_->own();
  std::lock_guard lock(p.mutex);
  return p.staleReferences;
}

}  // namespace vantrel::hotkeys
