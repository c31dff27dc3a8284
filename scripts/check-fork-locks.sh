#!/usr/bin/env bash
# Fails on a lock in library state that a forked child shares with its
# parent. A child has only the thread that forked: a mutex a parent thread
# held at the fork stays held in the child for ever, a condition variable
# or a semaphore keeps waiters that will never wake. So every lock the
# library keeps for the process lives with the state it guards in a struct
# held by `PerProcess<S>` or `PerProcessPart<S>`
# (vantrel/core/internal/fork_generation.h): the child's first use makes
# its own.
#
# The check reads the library as the compiler does (libclang, over the
# build's compile database) and finds locks by their type, however they
# are spelled (aliases, using-declarations, macros, `::std::`, templates).
#
# The places it looks at: every variable of static storage declared in
# vantrel/** (namespace scope, inline, `static` and `thread_local` locals
# and members, `FirstUse<...>` statics, in templates too: a class
# template's pattern, its specialisations, a function template's body),
# in the library's sources and in every header, included or not. A
# template's static whose type a template parameter gives (a function
# template's `static T` or `static constinit FirstUse<T>`, a class
# template's `static inline T`, a CRTP base's `static Derived`) is looked
# at in each instantiation the library's code names (a call, a use of the
# member), and in the instantiations those name in turn, with that
# instantiation's types; one only programs instantiate holds the program's
# types, and only what does not depend on them is looked at.
#
# A finding: such a variable whose type reaches a lock through its members,
# bases, array elements, template arguments (`FirstUse<T>`, containers,
# `std::optional`, `std::unique_ptr`, `std::atomic<T*>`), raw pointers,
# references, `std::shared_ptr` and `std::weak_ptr`, and again through the
# members of what it reaches: the library keeps all of that for the
# process. A pointer or reference to a class (raw, `unique_ptr`,
# `shared_ptr`, `weak_ptr`) reaches every class of the library deriving
# from it, in any file, a function's local classes too: an interface's
# implementations. The walk stops at a `PerProcess<...>` or
# `PerProcessPart<...>`: what it holds is per process. A record a file
# only declares (a pimpl's `struct Impl;`) is followed where another file
# defines it. Types only named (a function's parameter type, as in
# `std::function<void(std::mutex&)>`) are not followed, nor what a
# type-erased holder hides (`std::function`, `std::any`, `void*`), nor the
# statics of a template's instantiation that only the standard library's
# code names (a `std::make_shared<Impl<T>>`'s constructor call) or that is
# a virtual function called only through its base. A variable template
# that is not constexpr is a finding unless marked: libclang does not show
# its type.
#
# The locks: std::mutex, recursive_mutex, timed_mutex,
# recursive_timed_mutex, shared_mutex, shared_timed_mutex,
# condition_variable(_any), counting_semaphore (binary_semaphore),
# atomic_flag, latch and barrier; pthread_mutex_t, pthread_cond_t,
# pthread_rwlock_t, pthread_spinlock_t, pthread_barrier_t and sem_t. A flag
# that is no lock is a `std::atomic<bool>`, not a `std::atomic_flag`.
# `std::once_flag` and `pthread_once_t` are not locks here: glibc's once
# control carries the fork generation, and a child forked while a parent
# thread is inside `std::call_once` runs the call itself.
#
# Marks: a comment holding the mark on a declaration's own lines, or in the
# comment block right above it, marks that declaration alone (a comment
# after the code of the line above belongs to that line's declaration).
#   - "one process's" on any declaration of the path from the variable to
#     the lock excuses that path: the object there is used only by the
#     process that made it (it records `forkGeneration()`, and a child
#     that finds another generation leaves it alone and makes its own).
#   - "program-owned" on a declaration excuses what it refers to: the
#     objects reached through its own pointers, references, shared or weak
#     pointers (or containers of them) are the program's, to use across a
#     fork as the README says. It excuses nothing held by value: a
#     "program-owned" lock inside a class (a `DispatchSemaphore`, a
#     `RuntimeObject`) does not excuse a library static holding such an
#     object, nor a `FirstUse` of it.
#   - "one thread's" on a `thread_local` variable excuses it: no other
#     thread reaches its object, and the one thread a child has was not
#     inside it at the fork.
#
#   scripts/check-fork-locks.sh [build dir [jobs]]   # exit 1 on findings, 2 when it cannot check
#
# The build dir's compile_commands.json names the library's sources and
# their flags (CTest `check_fork_locks` passes its build's); without one, a
# scratch configuration (cmake, Ninja) makes the database. Paths are
# compared in their canonical form, each symbolic link resolved: a checkout
# reached through a link, and a build configured through one, name the
# sources through it. Exit 2, with the reason, when it cannot check: no
# build folder, no database and no cmake able to make one, a database it
# cannot read or that names no source of vantrel/, no libclang bindings, a
# library or sample that does not parse (CTest
# `check_fork_locks_cannot_check` runs the first ones). The checker
# (scripts/check-fork-locks/checker.py, /usr/bin/python3 with Debian's
# python3-clang-14) parses the sources a batch at a time in `jobs`
# processes (default: every processor it may use). Its sample (scripts/check-fork-locks/sample) is
# checked in the same run and first, read through a compile database that
# names it through symbolic links: each line marked "finding:" must be
# reported under each name it lists, and nothing else; a miss or a false
# finding stops the check.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build=${1:-}
jobs=${2:-}
if [ -n "$build" ] && ! build=$(cd "$build" 2>/dev/null && pwd); then
  echo "check-fork-locks: no build folder $1: nothing was checked" >&2
  exit 2
fi
if ! /usr/bin/python3 -c 'import clang.cindex' 2>/dev/null; then
  echo "check-fork-locks: libclang's Python bindings are missing (Debian: python3-clang-14; scripts/install-deps.sh installs them)" >&2
  exit 2
fi
exec /usr/bin/python3 scripts/check-fork-locks/checker.py --root "$root" ${build:+--build "$build"} ${jobs:+--jobs "$jobs"}
