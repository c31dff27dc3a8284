// Time zone rules from outside files: a TZif file (the local zone's, or one
// TZ names) or a POSIX TZ rule. The first byte picks which, the next eight
// the instant; never a crash, and an offset from a rule stays within the
// day and a half a rule can state. The seed zone files are copies of
// Debian's tzdata (/usr/share/zoneinfo, public domain) behind the two
// leading fields.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "vantrel/core/internal/local_time_zone.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 9 || size > 100000) return 0;
  std::uint64_t bits = 0;
  std::memcpy(&bits, data + 1, sizeof bits);
  // Instants within some 34,000 years of 1970: the dates the library holds.
  const std::int64_t utcSeconds = static_cast<std::int64_t>(bits % (std::uint64_t{1} << 41)) - (std::int64_t{1} << 40);
  const std::string_view rest(reinterpret_cast<const char*>(data + 9), size - 9);
  if (data[0] % 2 == 0) {
    (void)vantrel::core_internal::zoneFileUtcOffsetSeconds(rest, utcSeconds);
    return 0;
  }
  if (rest.size() > 200) return 0;
  if (const auto offset = vantrel::core_internal::posixRuleUtcOffsetSeconds(rest, utcSeconds)) {
    // At most 24 hours, 59 minutes and 59 seconds either way, an hour more
    // for daylight time without an offset of its own.
    if (*offset >= 26 * 3600 || *offset <= -26 * 3600) std::abort();
  }
  return 0;
}
