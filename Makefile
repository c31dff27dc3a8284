# Two entry points for a fresh machine: `make tour` and `make test`.
# Each installs what it needs from Debian's packages first.

JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 5
CMAKE_GEN := -G Ninja

# intercept_tls_get_addr=0: g++ 12's leak check, left to follow the dynamic
# thread-local blocks of libraries loaded with dlopen (the plugin tests')
# itself, may take one for a block with a header, read outside it and crash
# at exit ("Tracer caught signal 11"); glibc's own record of the blocks,
# which the check scans as it scans every thread's, reaches them as well.
export ASAN_OPTIONS ?= detect_leaks=1:abort_on_error=0:strict_string_checks=1:intercept_tls_get_addr=0
export UBSAN_OPTIONS ?= print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS ?= halt_on_error=1:second_deadlock_stack=1

.PHONY: deps tour test test-asan test-tsan test-opt test-fuzz bench docs clean \
  build-asan build-tsan build-opt build-fuzz check-asan check-tsan check-opt check-fuzz

deps:
	bash scripts/install-deps.sh

# A release build of the library and the tour, then the tour itself.
tour: deps
	cmake -S . -B build/release $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTREL_BUILD_TESTS=OFF
	cmake --build build/release --target tour -j $(JOBS)
	./build/release/examples/tour

# The whole suite (scripts/run-suite.sh): AddressSanitizer +
# UndefinedBehaviorSanitizer build of every test (each test program one
# CTest test running all its cases in one process, the fuzz corpora
# replayed, the installed libraries checked), ThreadSanitizer build of the
# concurrency tests (the same way), an optimised build of every test with
# -Werror (each case its own CTest test and process, as in a build with the
# tests on), a few seconds of each fuzz target. The builds after the first
# run at the lowest priority beside the earlier stages' checks.
test:
	@bash scripts/run-suite.sh

# Each stage alone: test-<stage> is build-<stage> then check-<stage>.
test-asan test-tsan test-opt test-fuzz: test-%:
	$(MAKE) --no-print-directory build-$*
	$(MAKE) --no-print-directory check-$*

build-asan:
	cmake -S . -B build/asan $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-g1 -O0" \
	  -DVANTREL_BUILD_TESTS=ON -DVANTREL_SANITIZE=address,undefined -DVANTREL_UNITY_LIBS=ON \
	  -DVANTREL_UNITY_TEST_BATCH_SIZE=0 -DVANTREL_SOURCE_CHECKS=OFF -DVANTREL_TEST_CASES_APART=OFF
	cmake --build build/asan -j $(JOBS)

check-asan:
	bash scripts/run-ctest.sh build/asan $(JOBS)

build-tsan:
	cmake -S . -B build/tsan $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-g1 -O0" \
	  -DVANTREL_BUILD_TESTS=ON -DVANTREL_SANITIZE=thread -DVANTREL_CONCURRENCY_ONLY=ON -DVANTREL_UNITY_LIBS=ON \
	  -DVANTREL_UNITY_TEST_BATCH_SIZE=0 -DVANTREL_TEST_CASES_APART=OFF
	cmake --build build/tsan -j $(JOBS)

check-tsan:
	bash scripts/run-ctest.sh build/tsan $(JOBS) -L concurrency

# -O2 with assertions (no NDEBUG, libstdc++'s checks on), no debug
# information: warnings and undefined behaviour that only optimisation
# brings out. The package tests run here too: programs built as users
# build them (Release, --as-needed, g++ and clang++) against optimised
# libraries without a sanitizer, where a use of freed memory at exit shows
# as the crash a user meets. The test files compile in the default batches,
# as in the build the README gives (the sanitizer stages put each program's
# files in one unit, where one file's include hides another's missing one).
build-opt:
	cmake -S . -B build/opt $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g0 -D_GLIBCXX_ASSERTIONS" -DVANTREL_WERROR=ON \
	  -DVANTREL_BUILD_TESTS=ON -UVANTREL_UNITY_TEST_BATCH_SIZE
	cmake --build build/opt -j $(JOBS)

check-opt:
	bash scripts/run-ctest.sh build/opt $(JOBS)

# Line tables only: a crash's stack names its files and lines, and the
# build takes a fifth less time than with full debug information.
build-fuzz:
	cmake -S . -B build/fuzz $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -gline-tables-only -DNDEBUG" \
	  -DCMAKE_CXX_COMPILER=clang++-14 -DVANTREL_FUZZ=ON -DVANTREL_UNITY_LIBS=ON
	cmake --build build/fuzz -j $(JOBS)

check-fuzz:
	JOBS=$(JOBS) bash scripts/run-fuzzers.sh build/fuzz/fuzz $(FUZZ_SECONDS)

# Every benchmark program, its results in build/bench/results; then the
# instruction counts and peak memory of the writes to what a program set in
# the per-process states, checked against their counts before those states
# were kept twice (bench/carried/count_instructions.sh, under valgrind).
bench: deps
	bash scripts/install-deps.sh --bench
	cmake -S . -B build/bench $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DVANTREL_BUILD_TESTS=OFF \
	  -DVANTREL_BUILD_EXAMPLES=OFF -DVANTREL_BUILD_BENCH=ON
	cmake --build build/bench -j $(JOBS)
	@mkdir -p build/bench/results; failed=""; \
	for b in build/bench/bench/*_bench; do \
	  [ -x "$$b" ] || continue; name=$$(basename "$$b"); out="build/bench/results/$$name.json"; \
	  "$$b" --benchmark_out="$$out" --benchmark_out_format=json || failed="$$failed $$name"; \
	  if grep -q '"error_occurred": true' "$$out" 2>/dev/null; then failed="$$failed $$name(errors)"; fi; \
	done; \
	if [ -n "$$failed" ]; then echo "benchmarks failed:$$failed"; exit 1; fi
	bash bench/carried/count_instructions.sh build/bench/bench/carried_writes_bench

# The API reference from the header comments: build/docs/html/index.html.
docs:
	bash scripts/install-deps.sh --docs
	doxygen Doxyfile
	@echo "docs: build/docs/html/index.html"

clean:
	rm -rf build
