#!/usr/bin/env bash
# Builds the tree with GCC's AddressSanitizer and UndefinedBehaviorSanitizer
# into build-asan/ (or $BORVINA_ASAN_BUILD_DIR) and runs every test there.
#   scripts/sanitize.sh [extra ctest arguments, e.g. -R Editor]
# $BORVINA_ASAN_JOBS sets the parallel jobs of the build and the tests
# (default: the number of processors). Leaks are reported, except those of the
# Firebird client library (scripts/lsan.supp).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/sanitizer-flags.sh
BUILD_DIR="${BORVINA_ASAN_BUILD_DIR:-build-asan}"
JOBS="${BORVINA_ASAN_JOBS:-$(nproc)}"
# The build runs sanitized programs too (the test databases are made by one).
# use_tls=0: the leak checker's tracer reads the threads' dynamic storage
# wrongly once a library with thread storage has been opened at run time, and
# crashes ("Tracer caught signal 11"); with that storage not scanned, what
# the system's libraries keep only there is suppressed in lsan.supp.
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0:use_tls=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
start=$(date +%s)
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS="$SANITIZER_FLAGS" \
  -DCMAKE_CXX_FLAGS="$SANITIZER_FLAGS" \
  -DCMAKE_EXE_LINKER_FLAGS="$SANITIZER_FLAGS" \
  -DCMAKE_SHARED_LINKER_FLAGS="$SANITIZER_FLAGS" \
  -DBORVINA_BUILD_TESTS=ON -DBORVINA_BUILD_BENCH=OFF -DBORVINA_BUILD_FUZZ=OFF \
  -DBORVINA_TEST_TIMEOUT_SCALE=6
cmake --build "$BUILD_DIR" -j "$JOBS"
built=$(date +%s)
printf 'Sanitized build finished in %d min %02d s\n' $(((built - start) / 60)) $(((built - start) % 60))
# Sanitized tests run several times slower than the Release ones: every
# test's time limit is six times its own (BORVINA_TEST_TIMEOUT_SCALE).
status=0
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$JOBS" --timeout 1800 "$@" || status=$?
done_at=$(date +%s)
printf 'Sanitized tests finished in %d min %02d s\n' $(((done_at - built) / 60)) $(((done_at - built) % 60))
exit "$status"
