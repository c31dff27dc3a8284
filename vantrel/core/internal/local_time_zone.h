// File: vantrel/core/internal/local_time_zone.h
//
// Internal to core: the process's local time zone, converted by the
// library's own code and never through the C library's zone functions.
//
// `localtime_r` and its kin hold the C library's process-wide zone lock; a
// child forked while a thread of the parent held it (a log writer dating a
// record) waits for that lock for ever at its first local date, or at exit.
// Here the zone's rules are read once per value of TZ (TZDIR counts when
// they are read) into an immutable table, published without a lock and
// never freed, and every conversion reads that table: no lock is taken, so
// a child forked at any moment converts as its parent did.
//
// The zone is found as the C library finds it: TZ unset is /etc/localtime;
// TZ empty is UTC; a leading ':' is dropped; a name is a TZif file (absolute,
// or under $TZDIR, else /usr/share/zoneinfo), else a POSIX TZ rule
// ("CET-1CEST,M3.5.0,M10.5.0/3"; a daylight name without rules follows the
// US rules, M3.2.0,M11.1.0); what is neither is UTC. A TZif file's rule
// (its footer) covers the instants after its last transition.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vantrel::core_internal {

// Seconds east of UTC of local time at `utcSeconds` (seconds since 1970 UTC),
// in the zone that TZ names at the call.
[[nodiscard]] int localUtcOffsetSeconds(std::int64_t utcSeconds);

// The same, in the zone that the bytes of a TZif file describe (nullopt:
// they are none), or that a POSIX TZ rule describes (nullopt: it is none).
// The readers of outside text behind the zone, for tests and fuzzing.
[[nodiscard]] std::optional<int> zoneFileUtcOffsetSeconds(std::string_view bytes, std::int64_t utcSeconds);
[[nodiscard]] std::optional<int> posixRuleUtcOffsetSeconds(std::string_view rule, std::int64_t utcSeconds);

}  // namespace vantrel::core_internal
