#include "vantrel/core/internal/kept_closure.h"

#include <dlfcn.h>
#include <elf.h>
#include <link.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>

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
// A record is of no object while `users` is zero: the hold that needs one
// for an object that has none claims a free record (`users` from zero to
// `kClaimed`, which no other hold joins or claims), writes the object's
// addresses and handle, and then sets `users` to one. Those stay as written
// while `users` is above zero; the hold that brings it back to zero has read
// the handle before, and the record is free again for whichever object
// comes next. A hold that joins through the addresses (read while another
// may be writing them) checks them again once it has joined, when no other
// hold can write them. Two holds that find no record for one object at the
// same moment may each claim one: both count right, each with a reference
// of its own.
struct alignas(64) Record {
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
constexpr std::size_t kClaimed = SIZE_MAX;

// The records, in blocks: the first is static, each further one is made
// when every record before it is in use (by as many objects held at once),
// and none is ever freed: any thread may be reading one, also at exit and
// in a forked child, where a record a parent's thread was claiming at the
// fork stays claimed and the child uses others.
constexpr std::size_t kRecordsPerBlock = 32;
struct RecordBlock {
  Record records[kRecordsPerBlock];
  std::atomic<RecordBlock*> next{nullptr};
};
constinit RecordBlock gFirstRecords;
constinit std::atomic<std::size_t> gRecordBlocks{1};

// Where the holds of a page's code were counted last: a record to try
// first, one compare away whichever number of objects has records. Only a
// guess: a record is joined through it only when it spans the address, as
// it does when looked for among all. Any hold may overwrite any entry.
constexpr std::size_t kHintBits = 9;
constinit std::atomic<Record*> gHints[std::size_t{1} << kHintBits]{};

std::atomic<Record*>& hintFor(std::uintptr_t address) {
  const std::uint64_t page = address >> 12;
  return gHints[(page * 0x9E3779B97F4A7C15ull) >> (64 - kHintBits)];
}

bool joinIfUsed(Record& record) {
  std::size_t users = record.users.load(std::memory_order_relaxed);
  while (users > 0 && users != kClaimed) {
    if (record.users.compare_exchange_weak(users, users + 1, std::memory_order_acq_rel)) return true;
  }
  return false;
}

// Gives back `count` holds of `record`; the last one gives back its
// reference. Its handle is read before: once the count is zero, another
// object may claim the record.
void leave(Record& record, std::size_t count) {
  void* handle = record.handle.load(std::memory_order_relaxed);
  if (record.users.fetch_sub(count, std::memory_order_acq_rel) != count) return;
  ::dlclose(handle);
}

// Joins `record` when its object spans `address` and has users.
bool joinIfSpanning(Record& record, std::uintptr_t address) {
  if (!record.spans(address) || !joinIfUsed(record)) return false;
  if (record.spans(address)) return true;
  leave(record, 1);  // the range read before joining was of another object
  return false;
}

// The record whose object spans `address` and has users, joined (null when
// there is none).
Record* joinSpanning(std::uintptr_t address) {
  for (RecordBlock* block = &gFirstRecords; block != nullptr; block = block->next.load(std::memory_order_acquire)) {
    for (Record& record : block->records) {
      if (joinIfSpanning(record, address)) return &record;
    }
  }
  return nullptr;
}

// A free record, claimed (`kClaimed`); a new block when none is free (null
// only when there is no memory for one: such holds keep a `dlopen` handle
// each).
Record* claimFree() {
  RecordBlock* block = &gFirstRecords;
  for (;;) {
    for (Record& record : block->records) {
      std::size_t users = record.users.load(std::memory_order_relaxed);
      if (users == 0 && record.users.compare_exchange_strong(users, kClaimed, std::memory_order_acq_rel)) {
        return &record;
      }
    }
    RecordBlock* next = block->next.load(std::memory_order_acquire);
    if (next == nullptr) {
      auto* made = new (std::nothrow) RecordBlock;
      if (made == nullptr) return nullptr;
      if (block->next.compare_exchange_strong(next, made, std::memory_order_acq_rel)) {
        gRecordBlocks.fetch_add(1, std::memory_order_relaxed);
        next = made;
      } else {
        delete made;  // another thread added one: use that
      }
    }
    block = next;
  }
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
  std::atomic<Record*>& hint = hintFor(place);
  if (Record* hinted = hint.load(std::memory_order_acquire); hinted != nullptr && joinIfSpanning(*hinted, place)) {
    return ClosureCode(hinted);
  }
  if (Record* record = joinSpanning(place)) {
    hint.store(record, std::memory_order_release);
    return ClosureCode(record);
  }
  dl_find_object found{};
  if (::_dl_find_object(const_cast<void*>(address), &found) != 0 || found.dlfo_link_map == nullptr) return {};
  const link_map* map = found.dlfo_link_map;
  if (neverUnloaded(map)) {
    rememberLasting(map, found.dlfo_map_start, found.dlfo_map_end);
    return {};
  }
  // The caller is running code of that object (or holds a closure made
  // there), so it is loaded: this only counts one more user of it.
  void* handle = ::dlopen(map->l_name, RTLD_LAZY | RTLD_NOLOAD);
  if (handle == nullptr) return {};
  Record* record = claimFree();
  if (record == nullptr) return ClosureCode(asHandleHold(handle));
  record->start.store(reinterpret_cast<std::uintptr_t>(found.dlfo_map_start), std::memory_order_relaxed);
  record->end.store(reinterpret_cast<std::uintptr_t>(found.dlfo_map_end), std::memory_order_relaxed);
  record->handle.store(handle, std::memory_order_relaxed);
  record->users.store(1, std::memory_order_release);  // the record's reference is this one
  hint.store(record, std::memory_order_release);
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

std::size_t ClosureCode::countedRecords() noexcept {
  return gRecordBlocks.load(std::memory_order_relaxed) * kRecordsPerBlock;
}

bool ClosureCode::holdAtSharesCount(const void* address) noexcept { return at(address).sharesCount(); }

}  // namespace vantrel::core_internal
