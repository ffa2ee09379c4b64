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
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
start=$(date +%s)
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS="$SANITIZER_FLAGS" \
  -DCMAKE_CXX_FLAGS="$SANITIZER_FLAGS" \
  -DCMAKE_EXE_LINKER_FLAGS="$SANITIZER_FLAGS" \
  -DCMAKE_SHARED_LINKER_FLAGS="$SANITIZER_FLAGS" \
  -DBORVINA_BUILD_TESTS=ON -DBORVINA_BUILD_BENCH=OFF -DBORVINA_BUILD_FUZZ=OFF
cmake --build "$BUILD_DIR" -j "$JOBS"
built=$(date +%s)
printf 'Sanitized build finished in %d min %02d s\n' $(((built - start) / 60)) $(((built - start) % 60))
# Sanitized tests run several times slower than the Release ones.
status=0
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$JOBS" --timeout 1800 "$@" || status=$?
if [ "$status" -ne 0 ]; then
  # The leak checker's tracer can crash at a process's exit when one of its
  # threads is ending (scripts/lsan_tracer_crashes.py). Those tests, and only
  # those, run again; they must pass then.
  log="$BUILD_DIR/Testing/Temporary/LastTest.log"
  crashed=$(python3 scripts/lsan_tracer_crashes.py --regex "$log")
  if [ -n "$crashed" ]; then
    failed=$(grep -c . "$BUILD_DIR/Testing/Temporary/LastTestsFailed.log" || true)
    again=$(python3 scripts/lsan_tracer_crashes.py "$log" | wc -l)
    echo "The leak checker itself crashed in $again test(s); running them again:"
    python3 scripts/lsan_tracer_crashes.py "$log"
    rerun=0
    ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$JOBS" --timeout 1800 \
      --repeat until-pass:3 -R "$crashed" || rerun=$?
    if [ "$rerun" -eq 0 ] && [ "$again" -eq "$failed" ]; then
      status=0
    fi
  fi
fi
done_at=$(date +%s)
printf 'Sanitized tests finished in %d min %02d s\n' $(((done_at - built) / 60)) $(((done_at - built) % 60))
exit "$status"
