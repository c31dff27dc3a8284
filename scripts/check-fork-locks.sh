#!/usr/bin/env bash
# Fails on a lock in library state that a forked child shares with its
# parent. A child has only the thread that forked: a mutex a parent thread
# held at the fork stays held in the child for ever, and a condition
# variable keeps waiters that will never wake. So every lock the library
# keeps for the process (a global, a static, an object built on first use,
# a member of an object the library keeps for the process) lives with the
# state it guards in a struct held by `PerProcess<S>` or `PerProcessPart<S>`
# (vantrel/core/internal/fork_generation.h): the child's first use makes
# its own.
#
# A lock declaration (std::mutex and the other standard mutexes, the
# condition variables, pthread mutexes, conditions and read-write locks) in
# vantrel/** passes when it is
#   - a member of a struct or class S (or of one nested in it) that is named
#     in `PerProcess<…S…>` or `PerProcessPart<…S…>` in the same file, its
#     .h/.cpp sibling, or a file that includes it;
#   - a member of a struct that keeps its process by hand, as PerProcess
#     does: it records `forkGeneration()` of the process that made it in a
#     `std::uint64_t generation` member, and a child replaces it;
#   - a member of a struct declared inside a function (state of one call);
#   - a local of a function that is not static (on the caller's stack);
#   - marked as the lock of an object the program owns and shares across
#     its threads (a queue, a logger, a store it made), with a comment
#     holding "program-owned" on its line or the line before: such objects
#     are the program's to use across a fork, as the README says. A class
#     of which the library keeps an instance for the process does not
#     qualify;
#   - marked "one process's" the same way: the lock of an object that only
#     the process that made it uses (a forked child that meets it checks
#     the fork generation first and leaves it alone).
# A lock at namespace scope, a static or thread_local one, and `FirstUse`
# of a lock are always findings.
#
#   scripts/check-fork-locks.sh     # checks the tree, exit 1 on findings
#
# Before the tree, the checker runs on a built-in sample and stops if it
# misses a known case or flags a sound one.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

# Prints "<file>:<line>: <finding>" for each finding among the named files
# (the files of the tree given after "--" are searched for PerProcess uses).
scan() {
  perl -e '
    use strict; use warnings;
    my (@files, @tree, $seen);
    for (@ARGV) { if ($_ eq "--") { $seen = 1; next; } if ($seen) { push @tree, $_ } else { push @files, $_ } }
    my $lock = qr/(?:std::(?:recursive_timed_mutex|recursive_mutex|timed_mutex|shared_timed_mutex|shared_mutex|mutex|condition_variable_any|condition_variable)|pthread_(?:mutex|cond|rwlock)_t)/;
    my (%text, %raw);
    sub load {
      my ($file) = @_;
      return if exists $text{$file};
      open(my $in, "<", $file) or die "$file: $!";
      local $/; my $t = <$in>; close $in;
      $raw{$file} = $t;
      # Comments and literals become blanks (line breaks kept).
      $t =~ s{("(?:[^"\\\n]|\\.)*")|(\x27(?:[^\x27\\\n]|\\.)*\x27)|(//[^\n]*)|(/\*.*?\*/)}{
        my $m = $&; defined $1 || defined $2 ? "\"" . (" " x (length($m) - 2)) . "\"" : do { (my $c = $m) =~ s/[^\n]/ /g; $c }
      }gse;
      $text{$file} = $t;
    }
    load($_) for @files, @tree;
    # The names given to PerProcess / PerProcessPart in each file.
    my %kept;
    for my $file (keys %text) {
      my %names;
      while ($text{$file} =~ /\bPerProcess(?:Part)?\s*<([^;{}]*?)>\s*\w/g) {
        $names{$_} = 1 for ($1 =~ /(\w+)/g);
      }
      $kept{$file} = \%names;
    }
    # The files whose PerProcess uses count for a file: itself, its sibling,
    # and the files that include it.
    my %includers;
    for my $file (keys %text) {
      while ($raw{$file} =~ /^\s*#\s*include\s+"([^"]+)"/mg) { push @{$includers{$1}}, $file; }
    }
    # Structs that keep their process by hand: each records the fork
    # generation of the process that made it (a `generation` member set
    # from `forkGeneration()`), and a child replaces it with its own.
    my %selfKept;
    for my $file (keys %text) {
      next unless $text{$file} =~ /\bforkGeneration\s*\(/;
      while ($text{$file} =~ /\b(?:struct|class)\s+(?:\w+::)*(\w+)[^;{}()]*(\{(?:[^{}]++|(?2))*\})/g) {
        my ($name, $body) = ($1, $2);
        $selfKept{$file}{$name} = 1 if $body =~ /\bstd::uint64_t\s+generation\b/;
      }
    }
    sub keptIn {
      my ($file, $name) = @_;
      return 1 if $selfKept{$file}{$name};
      (my $stem = $file) =~ s/\.(?:h|cpp)$//;
      for my $f ($file, "$stem.h", "$stem.cpp", @{$includers{$file} || []}) {
        return 1 if exists $kept{$f} && $kept{$f}{$name};
      }
      return 0;
    }
    for my $file (@files) {
      my $t = $text{$file};
      my @rawLines = split /\n/, $raw{$file}, -1;
      my $line = sub { 1 + (substr($t, 0, $_[0]) =~ tr/\n//) };
      my $marked = sub {
        my $n = $_[0];
        return ($rawLines[$n - 1] // "") =~ /program-owned|one process\x27s/ || ($n >= 2 && ($rawLines[$n - 2] // "") =~ /program-owned|one process\x27s/);
      };
      while ($t =~ /\bFirstUse\s*<\s*(?:const\s+)?$lock\s*>/g) {
        printf "%s:%d: FirstUse of a lock: keep it in PerProcess state\n", $file, $line->($-[0]);
      }
      # The scopes: each brace opens a namespace, a struct (by name), or a
      # block (a function body, a lambda, an initialiser).
      my @scopes;
      my $last = 0;
      my @events;
      while ($t =~ /[{}]|(?<![\w:<,]\s)(?<![\w:<,])((?:(?:static|mutable|inline|constinit|thread_local|extern)\s+)*)$lock\s+(\w+)\s*(?:;|\{|=|\[)/g) {
        push @events, [$-[0], $&, $1];
      }
      for my $e (@events) {
        my ($at, $what, $qualifiers) = @$e;
        if ($what eq "{") {
          my $before = substr($t, $last, $at - $last);
          $before =~ s/.*[;{}]//s;
          my $kind = ["block", ""];
          if ($before =~ /\bnamespace\b[^()]*$/s || $before =~ /\bextern\s+"\s*"\s*$/s) {
            $kind = ["namespace", ""];
          } elsif ($before !~ /\benum\b/ && $before =~ /\b(?:struct|class|union)\s+(?:\[\[.*?\]\]\s*)?(?:[A-Z_]+\s+)?((?:\w+::)*\w+)\s*(?:final\s*)?(?::(?!:)[^()]*)?$/s) {
            $kind = ["struct", $1];
            # The last struct or class keyword names it (a template head has one too).
            my @names = ($before =~ /\b(?:struct|class|union)\s+(?:\[\[.*?\]\]\s*)?(?:[A-Z_]+\s+)?(?:\w+::)*(\w+)/gs);
            $kind = ["struct", $names[-1]] if @names;
          }
          push @scopes, $kind;
          $last = $at + 1;
          next;
        }
        if ($what eq "}") { pop @scopes; $last = $at + 1; next; }
        my $n = $line->($at);
        my $static = ($qualifiers // "") =~ /\b(?:static|thread_local|extern)\b/;
        my @structs = map { $_->[1] } grep { $_->[0] eq "struct" } @scopes;
        my $inner = @scopes ? $scopes[-1][0] : "namespace";
        my $inFunction = grep { $_->[0] eq "block" } @scopes;
        if ($static) {
          printf "%s:%d: a static lock: keep it in PerProcess state\n", $file, $n;
        } elsif ($inner eq "namespace") {
          printf "%s:%d: a lock at namespace scope: keep it in PerProcess state\n", $file, $n;
        } elsif ($inner eq "block") {
          # a local of a function: on the caller s stack
        } elsif ($inFunction) {
          # a member of a struct of one call
        } elsif (grep { keptIn($file, $_) } @structs) {
          # kept per process
        } elsif ($marked->($n)) {
          # the program s own object
        } else {
          printf "%s:%d: a lock in %s, which no PerProcess or PerProcessPart keeps (mark the lock of an object the program owns \"program-owned\")\n",
                 $file, $n, join("::", @structs);
        }
      }
    }
  ' "$@"
}

# The checker's own check: each "// finding" line of `bad` is one finding,
# `good` none.
sample=$(mktemp -d)
trap 'rm -rf "$sample"' EXIT
cat >"$sample/bad.cpp" <<'EOF'
namespace vantrel {
namespace {
std::mutex gLock;  // finding
struct Cache {
  std::mutex mutex;  // finding
  int value = 0;
};
Cache& cache() {
  static constinit FirstUse<Cache> made;
  return made.get();
}
std::mutex& pathMutex() {
  static constinit FirstUse<std::mutex> mutex;  // finding
  return mutex.get();
}
int count() {
  static std::mutex guard;  // finding
  return 0;
}
}  // namespace
class [[gnu::visibility("hidden")]] Center final : public Base<Center> {
 public:
  void post();
 private:
  mutable std::mutex mutex_;  // finding
  std::condition_variable changed_;  // finding
};
struct Center::Part {
  std::mutex mutex;  // finding
};
template <class T>
class Holder {
  pthread_mutex_t raw;  // finding
};
}  // namespace vantrel
EOF
cat >"$sample/good.cpp" <<'EOF'
// std::mutex gone;  in a comment does not count
namespace vantrel {
namespace {
struct State {
  std::mutex mutex;
  std::condition_variable changed;
  struct Inner {
    std::mutex inner;
  } inner;
};
constinit PerProcess<State> gState;
constinit PerProcess<std::mutex> gTurn;
const char* text = "std::mutex notOne;";
void wait() {
  std::mutex local;
  std::unique_lock<std::mutex> lock(local);
  struct Shared {
    std::mutex mutex;
  };
  auto shared = std::make_shared<Shared>();
  auto writer = std::make_unique<Writer>(forkGeneration());
  auto run = [&] {
    std::condition_variable done;
  };
}
}  // namespace
struct Queue::Model {
  std::mutex mutex;
};
struct Writer {
  explicit Writer(std::uint64_t made) : generation(made) {}
  const std::uint64_t generation;  // forkGeneration() of the process that made it
  std::mutex mutex;
};
class Queue {
  PerProcessPart<Model> model;
  struct Part {
    std::mutex mutex;
  };
  PerProcessPart<Part> part;
  // program-owned: guards the two fields below
  mutable std::mutex mutex_;
  std::recursive_mutex changeMutex_;  // program-owned: one change at a time
  std::mutex threadMutex_;  // one process's: its thread's commands
};
}  // namespace vantrel
EOF
expected=$(grep -c '// finding' "$sample/bad.cpp")
found=$(scan "$sample/bad.cpp" | wc -l)
wrong=$(scan "$sample/good.cpp")
if [ "$found" -ne "$expected" ] || [ -n "$wrong" ]; then
  echo "check-fork-locks: the checker itself is broken: $found of $expected sample findings" >&2
  scan "$sample/bad.cpp" >&2 || true
  [ -z "$wrong" ] || printf 'flagged by mistake:\n%s\n' "$wrong" >&2
  exit 2
fi

mapfile -d '' files < <(find vantrel -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
findings=$(scan "${files[@]}" -- "${files[@]}")
if [ -n "$findings" ]; then
  echo "$findings"
  echo "check-fork-locks: a lock in state a forked child shares with its parent is kept in PerProcess or PerProcessPart state (vantrel/core/internal/fork_generation.h)" >&2
  exit 1
fi
echo "check-fork-locks: ${#files[@]} files, every lock the library keeps for the process is made afresh in a forked child"
