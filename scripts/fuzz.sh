#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer into build-fuzz/ and runs each for a while.
#   scripts/fuzz.sh [seconds per target, default 60] [extra libFuzzer options]
# Findings (crash-*, leak-*, timeout-*) are left in build-fuzz/findings/.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_PER_TARGET="${1:-60}"
shift || true
scripts/deps.sh clang libclang-rt-14-dev
BUILD_DIR="${BORVINA_FUZZ_BUILD_DIR:-build-fuzz}"
. scripts/sanitizer-flags.sh
SAN="$SANITIZER_FLAGS"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS="$SAN -fsanitize=fuzzer-no-link" \
  -DCMAKE_EXE_LINKER_FLAGS="$SAN" \
  -DBORVINA_BUILD_TESTS=OFF -DBORVINA_BUILD_BENCH=OFF -DBORVINA_BUILD_FUZZ=ON
cmake --build "$BUILD_DIR" --target fuzz_ecl fuzz_ecl_seeds fuzz_dispatch fuzz_stored fuzz_stored_seeds fuzz_formula fuzz_formula_seeds \
  fuzz_archiv fuzz_archiv_seeds
# Run inside the build folder: parallel jobs (-jobs=N) leave their logs there.
cd "$BUILD_DIR"
mkdir -p corpus/ecl corpus/dispatch corpus/stored corpus/formula corpus/archiv findings
bin/fuzz_ecl_seeds corpus/ecl
bin/fuzz_ecl corpus/ecl \
  -max_total_time="$SECONDS_PER_TARGET" -max_len=65536 -timeout=20 -rss_limit_mb=2048 \
  -artifact_prefix=findings/ -print_final_stats=1 "$@"
# Requests: no seeds needed, the header is four bytes and a few strings.
bin/fuzz_dispatch corpus/dispatch \
  -max_total_time="$SECONDS_PER_TARGET" -max_len=4096 -timeout=20 -rss_limit_mb=2048 \
  -artifact_prefix=findings/ -print_final_stats=1 "$@"
# Stored forms of the persistent objects, from the built-in ones.
bin/fuzz_stored_seeds corpus/stored
bin/fuzz_stored corpus/stored \
  -max_total_time="$SECONDS_PER_TARGET" -max_len=65536 -timeout=20 -rss_limit_mb=2048 \
  -artifact_prefix=findings/ -print_final_stats=1 "$@"
# Formulas: the evaluator, the rewriting of old formulas, the script calculator.
bin/fuzz_formula_seeds corpus/formula
bin/fuzz_formula corpus/formula \
  -max_total_time="$SECONDS_PER_TARGET" -max_len=4096 -timeout=20 -rss_limit_mb=2048 \
  -artifact_prefix=findings/ -print_final_stats=1 "$@"
# Normative-base archives, from a sample archive, its body and sections.
bin/fuzz_archiv_seeds corpus/archiv
bin/fuzz_archiv corpus/archiv \
  -max_total_time="$SECONDS_PER_TARGET" -max_len=65536 -timeout=20 -rss_limit_mb=2048 \
  -artifact_prefix=findings/ -print_final_stats=1 "$@"
