#include "vantrel/shortcuts/recorder/internal/internal_localization.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <utility>

#include "vantrel/core/internal/fork_generation.h"
#include "vantrel/platform/foundation/bundles/bundle.h"

namespace vantrel {

struct InternalLocalizationMaker {
  static VantrelInternalLocalization* make(const std::vector<std::string>& preferredLocalizations) {
    return new VantrelInternalLocalization(preferredLocalizations);
  }
};

namespace {

struct SharedTable {
  using Source = recorder_internal::PreferredLocalizationsSource;
  // What a forked child goes on with.
  struct Chosen {
    VantrelInternalLocalization* table = nullptr;  // made on first use
    std::shared_ptr<const Source> source;          // a test's; null: the main bundle's
  };
  SharedTable() = default;
  explicit SharedTable(const Chosen& parents) : carried(parents), instance(parents.table) {}

  std::mutex mutex;  // guards making, retiring and the source
  Carried<Chosen> carried;
  // `carried->table`, for readers that take no lock.
  std::atomic<VantrelInternalLocalization*> instance{nullptr};
  // Tables replaced by a test's reset; kept so that references stay valid.
  std::vector<VantrelInternalLocalization*> retired;
};

SharedTable& sharedTable() {
  // Per process: a thread of the parent may have held the lock at the fork,
  // making the table (which reads the main bundle's languages). A child
  // goes on with the parent's table and source as they were at the fork;
  // when the parent's table was still being made, the child makes its own
  // on first use (the parent's tables stay reachable, never destroyed).
  static constinit PerProcess<SharedTable> table;
  return table.getCarrying();
}

}  // namespace

VantrelInternalLocalization& VantrelInternalLocalization::si() {
  SharedTable& shared = sharedTable();
  if (VantrelInternalLocalization* existing = shared.instance.load(std::memory_order_acquire)) return *existing;
  std::lock_guard lock(shared.mutex);
  if (VantrelInternalLocalization* existing = shared.carried->table) return *existing;
  const std::shared_ptr<const SharedTable::Source>& source = shared.carried->source;
  const std::vector<std::string> preferred = source ? (*source)() : Bundle::main()->preferredLocalizations();
  VantrelInternalLocalization* made = InternalLocalizationMaker::make(preferred);
  shared.carried.change([made](SharedTable::Chosen& chosen) { chosen.table = made; });
  shared.instance.store(made, std::memory_order_release);
  return *made;
}

VantrelInternalLocalization::VantrelInternalLocalization(const std::vector<std::string>& preferredLocalizations)
    : language_(!preferredLocalizations.empty() && preferredLocalizations.front() == "de"
                    ? VantrelInternalLocalizationLanguage::german
                    : VantrelInternalLocalizationLanguage::english),
      code2string_(commonLocalizationsMap(language_)) {}

void VantrelInternalLocalization::registerMap(const LocalizationMap& map, std::string_view prefix) {
  if (registeredPrefixes_.contains(prefix)) return;
  for (const auto& [key, text] : map) {
    code2string_.insert_or_assign(std::string(prefix) + "_" + key, text);
  }
  registeredPrefixes_.emplace(prefix);
}

std::string VantrelInternalLocalization::localize(std::string_view key) const {
  if (const auto found = code2string_.find(key); found != code2string_.end()) return found->second;
  return "$$" + std::string(key) + "$$";
}

LocalizationMap commonLocalizationsMap(VantrelInternalLocalizationLanguage language) {
  switch (language) {
    case VantrelInternalLocalizationLanguage::german:
      return {{"Cancel", "Abbrechen"}, {"OK", "OK"}};
    case VantrelInternalLocalizationLanguage::english:
      break;
  }
  return {{"Cancel", "Cancel"}, {"OK", "OK"}};
}

namespace recorder_internal {

void resetInternalLocalizationForTesting(PreferredLocalizationsSource source) {
  std::shared_ptr<const PreferredLocalizationsSource> next;
  if (source) next = std::make_shared<const PreferredLocalizationsSource>(std::move(source));
  std::shared_ptr<const PreferredLocalizationsSource> previous;  // destroyed after the lock is released
  SharedTable& shared = sharedTable();
  std::lock_guard lock(shared.mutex);
  if (VantrelInternalLocalization* old = shared.carried->table) shared.retired.push_back(old);
  previous = shared.carried->source;
  shared.carried.set(SharedTable::Chosen{nullptr, next});
  shared.instance.store(nullptr, std::memory_order_release);
}

}  // namespace recorder_internal

}  // namespace vantrel
