// Internal to the library (exported for the kit, never installed): how
// often the host has registered the main bundle's identifier, so that what
// was read of the main bundle can be kept until the next registration.
#pragma once

#include <cstdint>

#include "vantrel/api.h"
namespace vantrel VANTREL_API {
namespace foundation_internal {

// The number of `registerMainBundleIdentifier` calls so far (a forked
// child goes on from its parent's). Read before the identifier: what was
// read at a count stands while the count stays the same. A load.
[[nodiscard]] std::uint64_t mainBundleRegistrations() noexcept;

}  // namespace foundation_internal
}  // namespace vantrel
