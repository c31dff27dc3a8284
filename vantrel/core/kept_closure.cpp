#include "vantrel/core/internal/kept_closure.h"

#include <dlfcn.h>
#include <elf.h>
#include <link.h>

#include <algorithm>
#include <atomic>
#include <cstdint>

namespace vantrel::core_internal {

constinit ProgramCodeRange programCodeRange{0, 0};

namespace {

// Whether the object can never be unloaded: the program (its map has no
// name) or an object linked with -z nodelete. Read from the object's own
// dynamic section.
bool neverUnloaded(const link_map* map) {
  if (map->l_name == nullptr || map->l_name[0] == '\0') return true;
  for (const ElfW(Dyn)* entry = map->l_ld; entry != nullptr && entry->d_tag != DT_NULL; ++entry) {
    if (entry->d_tag == DT_FLAGS_1) return (entry->d_un.d_val & DF_1_NODELETE) != 0;
  }
  return false;
}

bool isProgram(const link_map* map) { return map->l_name == nullptr || map->l_name[0] == '\0'; }

// ---- objects that stay: their address ranges --------------------------------

// Filled once each, never emptied: an object that can never be unloaded
// keeps its range for the life of the process, so a range found here is
// always right. The program has a slot of its own (`programCodeRange`,
// which inline code reads too), looked at first; the others are claimed in
// order, and a slot whose size is still zero is being written. Plain
// atomics, no lock: sound in a forked child too.
struct Range {
  std::atomic<std::uintptr_t> start{0};
  std::atomic<std::uintptr_t> size{0};

  [[nodiscard]] bool holds(std::uintptr_t address) const {
    const std::uintptr_t length = size.load(std::memory_order_acquire);
    return address - start.load(std::memory_order_relaxed) < length;
  }
  void set(const void* from, const void* to) {
    start.store(reinterpret_cast<std::uintptr_t>(from), std::memory_order_relaxed);
    size.store(reinterpret_cast<std::uintptr_t>(to) - reinterpret_cast<std::uintptr_t>(from),
               std::memory_order_release);
  }
};
constexpr std::size_t kRanges = 32;
constinit Range gRanges[kRanges];
constinit std::atomic<std::size_t> gRangesClaimed{0};

bool inLastingObject(std::uintptr_t address) {
  if (programCodeRange.holds(reinterpret_cast<const void*>(address))) [[likely]] return true;
  const std::size_t claimed = std::min(gRangesClaimed.load(std::memory_order_acquire), kRanges);
  for (std::size_t i = 0; i < claimed; ++i) {
    if (gRanges[i].holds(address)) return true;
  }
  return false;
}

void rememberLasting(const link_map* map, const void* start, const void* end) {
  if (isProgram(map)) {
    // The same values from every thread that gets here.
    programCodeRange.start.store(reinterpret_cast<std::uintptr_t>(start), std::memory_order_relaxed);
    programCodeRange.size.store(reinterpret_cast<std::uintptr_t>(end) - reinterpret_cast<std::uintptr_t>(start),
                                std::memory_order_release);
    return;
  }
  if (gRangesClaimed.load(std::memory_order_relaxed) >= kRanges) return;  // full: looked up each time
  const std::size_t slot = gRangesClaimed.fetch_add(1, std::memory_order_acq_rel);
  if (slot < kRanges) gRanges[slot].set(start, end);
}

// ---- objects that may go: one count per object -------------------------------

// The holds of one object that may be unloaded. `users` counts them; while
// it is above zero the object holds one `dlopen` reference (taken by the
// hold that raised it from zero, given back with `dlclose` by the one that
// brings it back to zero). Joining an object that already has users is a
// compare-and-swap, leaving one a subtraction; the count has a cache line of
// its own, apart from what every look-up reads.
//
// A record's `map` never changes once set: a record with users is of a
// loaded object, whose link map no other loaded object shares, and one
// without users is only raised from zero after a `dlopen` of the object the
// caller is running code of (or holds a closure made by). `start` and `end`
// (the object's addresses) are written by the hold that raises the count,
// before it does: a hold that joins through them checks them again once it
// has joined, when no other hold can raise the count and write them.
struct alignas(64) Record {
  std::atomic<const link_map*> map{nullptr};
  std::atomic<std::uintptr_t> start{0};
  std::atomic<std::uintptr_t> end{0};
  // A `dlopen` handle of the object (glibc answers the same one, its link
  // map, to every `dlopen` of it).
  std::atomic<void*> handle{nullptr};
  alignas(64) std::atomic<std::size_t> users{0};

  [[nodiscard]] bool spans(std::uintptr_t address) const {
    return address >= start.load(std::memory_order_relaxed) && address < end.load(std::memory_order_relaxed);
  }
};
constexpr std::size_t kRecords = 32;
constinit Record gRecords[kRecords];

bool joinIfUsed(Record& record) {
  std::size_t users = record.users.load(std::memory_order_relaxed);
  while (users > 0) {
    if (record.users.compare_exchange_weak(users, users + 1, std::memory_order_acq_rel)) return true;
  }
  return false;
}

// Gives back `count` holds of `record`; the last one gives back its
// reference. A hold that raises the count from zero meanwhile has taken a
// reference of its own first.
void leave(Record& record, std::size_t count) {
  if (record.users.fetch_sub(count, std::memory_order_acq_rel) != count) return;
  ::dlclose(record.handle.load(std::memory_order_relaxed));
}

// The record whose object spans `address` and has users, joined (null when
// there is none).
Record* joinSpanning(std::uintptr_t address) {
  for (Record& record : gRecords) {
    if (record.map.load(std::memory_order_acquire) == nullptr) return nullptr;  // claimed in order
    if (!record.spans(address) || !joinIfUsed(record)) continue;
    if (record.spans(address)) return &record;
    leave(record, 1);  // the range read before joining was of an earlier load
    return nullptr;
  }
  return nullptr;
}

// The record of `map`, claimed when there is none (null when all are taken:
// such holds keep a `dlopen` handle each).
Record* recordOf(const link_map* map) {
  for (Record& record : gRecords) {
    const link_map* seen = record.map.load(std::memory_order_acquire);
    if (seen == map) return &record;
    if (seen == nullptr) {
      if (record.map.compare_exchange_strong(seen, map, std::memory_order_acq_rel)) return &record;
      if (seen == map) return &record;  // another thread claimed it for the same object
    }
  }
  return nullptr;
}

// A hold is a pointer to its record, or a `dlopen` handle with its lowest
// bit set (records and handles are aligned; see `isCounted`).
constexpr std::uintptr_t kHandleBit = 1;
static_assert(alignof(Record) > kHandleBit);

void* asHandleHold(void* handle) { return reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(handle) | kHandleBit); }

void* handleOf(void* held) { return reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(held) & ~kHandleBit); }

}  // namespace

ClosureCode ClosureCode::of(const std::type_info& type) noexcept {
  if (type == typeid(void)) return {};  // empty, or made without type information
  return at(&type);
}

ClosureCode ClosureCode::at(const void* address) noexcept {
  const auto place = reinterpret_cast<std::uintptr_t>(address);
  if (address == nullptr || inLastingObject(place)) return {};
  if (Record* record = joinSpanning(place)) return ClosureCode(record);
  dl_find_object found{};
  if (::_dl_find_object(const_cast<void*>(address), &found) != 0 || found.dlfo_link_map == nullptr) return {};
  const link_map* map = found.dlfo_link_map;
  if (neverUnloaded(map)) {
    rememberLasting(map, found.dlfo_map_start, found.dlfo_map_end);
    return {};
  }
  Record* record = recordOf(map);
  if (record != nullptr && joinIfUsed(*record)) return ClosureCode(record);
  // The caller is running code of that object (or holds a closure made
  // there), so it is loaded: this only counts one more user of it.
  void* handle = ::dlopen(map->l_name, RTLD_LAZY | RTLD_NOLOAD);
  if (handle == nullptr) return {};
  if (record == nullptr) return ClosureCode(asHandleHold(handle));
  record->start.store(reinterpret_cast<std::uintptr_t>(found.dlfo_map_start), std::memory_order_relaxed);
  record->end.store(reinterpret_cast<std::uintptr_t>(found.dlfo_map_end), std::memory_order_relaxed);
  record->handle.store(handle, std::memory_order_relaxed);
  std::size_t users = 0;
  if (record->users.compare_exchange_strong(users, 1, std::memory_order_acq_rel)) {
    return ClosureCode(record);  // the record's reference is this one
  }
  // Another hold raised it first: join that one and give this reference back
  // (not the last: the record holds one).
  record->users.fetch_add(1, std::memory_order_acq_rel);
  ::dlclose(handle);
  return ClosureCode(record);
}

ClosureCode ClosureCode::copyHeld() const noexcept {
  if (!isCounted(held_)) {
    link_map* map = nullptr;
    if (::dlinfo(handleOf(held_), RTLD_DI_LINKMAP, &map) != 0 || map == nullptr) return {};
    void* handle = ::dlopen(map->l_name, RTLD_LAZY | RTLD_NOLOAD);
    return handle != nullptr ? ClosureCode(asHandleHold(handle)) : ClosureCode();
  }
  // This hold counts, so the count is above zero and stays so.
  static_cast<Record*>(held_)->users.fetch_add(1, std::memory_order_acq_rel);
  return ClosureCode(held_);
}

void ClosureCode::releaseHeld(void* held, std::size_t count) noexcept {
  if (!isCounted(held)) {
    ::dlclose(handleOf(held));  // never gathered: one hold
    return;
  }
  leave(*static_cast<Record*>(held), count);
}

}  // namespace vantrel::core_internal
