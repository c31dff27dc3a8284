// File: vantrel/core/internal/local_time_zone.h
//
// Internal to the library (core's local dates, and foundation's stamps,
// formatters and calendars in the local zone): the process's local time
// zone, converted by the library's own code and never through the C
// library's zone functions.
//
// `localtime_r` and its kin hold the C library's process-wide zone lock; a
// child forked while a thread of the parent held it (a log writer dating a
// record) waits for that lock for ever at its first local date, or at exit.
// Here the zone's rules are read into an immutable table, published without
// a lock, and every conversion reads that table: no lock is taken, so a
// child forked at any moment converts as its parent did.
//
// When a change is seen: TZ, TZDIR and the identity of the zone file they
// name (device, inode, size, modification time; for TZ unset that of
// /etc/localtime's target) are looked at on first use and then at most once
// a second, by one thread at a time, at a date made a second or more after
// the last look. So a change of TZ, or of /etc/localtime (a desktop's date
// settings), is followed within about a second, and every local date of the
// process, whichever call makes it, follows it at the same moment: a date
// asked for on any thread while a look is in progress waits for that look
// (it takes microseconds) and takes the zone it finds, so no date begun
// after a look has seen a change carries the old zone, and once a date has
// shown the new zone no date begun after it shows the old one. The wait is
// bounded: past a second (a zone file on a stalled file system) a date
// takes the zone in force; only the very first zone is waited for until it
// is read. A child forked while its parent's thread looked looks itself.
// TZ and TZDIR are read only at a look, at most once a second, not at
// every date: a thread that calls setenv while other threads date is no
// more exposed than with the C library's localtime_r, which reads TZ at
// every call, yet not safe either: a look can read the environment while
// setenv changes it.
//
// What is kept: the tables of at most 8 zones (the current one and those
// used before it). A slot is reused for a new zone, the one used longest
// ago first, only when no thread is reading it (each conversion counts
// itself in its slot's readers); a zone needed again after its slot was
// reused is read again. A date costs the same however many values TZ had.
//
// The zone is found as the C library finds it: TZ unset is /etc/localtime;
// TZ empty is UTC; a leading ':' is dropped; a name is a TZif file (absolute,
// or under $TZDIR, else /usr/share/zoneinfo), else a POSIX TZ rule
// ("CET-1CEST,M3.5.0,M10.5.0/3"; a daylight name without rules follows the
// US rules, M3.2.0,M11.1.0); what is neither is UTC. A TZif file's rule
// (its footer) covers the instants after its last transition. A file with
// an offset beyond -24:59:59...+25:59:59 (RFC 8536's range) is damaged and
// no zone file. A rule part read wrong is read as the C library reads it:
// the offsets read before it stay, a change cut short keeps what was read
// of it (its time 00:00 when the fault came before it), what follows a
// whole end change is ignored ("AAA3BBB,M3.2.0,M11.1.0/2x" is the whole
// rule); changes at one instant ("J1/0,J1/1" at -3/-2) give no daylight time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "vantrel/api.h"
namespace vantrel VANTREL_API {
namespace core_internal {

// Seconds east of UTC of local time at `utcSeconds` (seconds since 1970 UTC),
// in the current zone.
[[nodiscard]] int localUtcOffsetSeconds(std::int64_t utcSeconds);

// The current zone's name under a zone folder ("Europe/Paris": TZ naming a
// zone file by a relative name, a link or an absolute path into a zoneinfo
// folder, or a copy of the zone /etc/timezone names), or "" when it has none
// (a POSIX TZ rule, UTC, an unknown file).
[[nodiscard]] std::string localZoneName();

// The rest is for the library's own tests and fuzzing, kept out of the
// library's exports.

// Looks at TZ, TZDIR and the zone file at once, rather than within the
// second: for tests that change TZ and date at once.
[[gnu::visibility("hidden")]] void lookAtLocalZoneNow();

// Makes the next local date look at TZ, TZDIR and the zone file, as if a
// second had passed since the last look: for tests of dates made at a look.
[[gnu::visibility("hidden")]] void makeLocalZoneLookDue();

// `hook` (nullptr: none) is called in every look on the looking thread,
// after TZ and the zone file were looked at and before their zone is made
// current: for tests that hold a look while other threads date. The hook
// must not make a local date itself.
[[gnu::visibility("hidden")]] void setLocalZoneLookHook(void (*hook)());

// How many threads wait now for another thread's look, for tests.
[[gnu::visibility("hidden")]] [[nodiscard]] int threadsAwaitingLocalZoneLook();

// How many zones' tables are kept now (at most 8), for tests.
[[gnu::visibility("hidden")]] [[nodiscard]] int keptLocalZoneCount();

// Seconds east of UTC at `utcSeconds` in the zone that the bytes of a TZif
// file describe (nullopt: they are none), or that a POSIX TZ rule describes
// (nullopt: it is none).
// The readers of outside text behind the zone, for tests and fuzzing.
[[gnu::visibility("hidden")]] [[nodiscard]] std::optional<int> zoneFileUtcOffsetSeconds(std::string_view bytes, std::int64_t utcSeconds);
[[gnu::visibility("hidden")]] [[nodiscard]] std::optional<int> posixRuleUtcOffsetSeconds(std::string_view rule, std::int64_t utcSeconds);

}  // namespace core_internal
}  // namespace vantrel
