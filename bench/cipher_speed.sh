#!/usr/bin/env bash
# Runs the cipher benchmark and sets its MB/s beside `openssl speed` of the
# same cipher in ECB mode (Blowfish and CAST-128 come from OpenSSL's legacy
# provider; Debian's OpenSSL has no IDEA, so IDEA gets no ratio).
# Usage: bench/cipher_speed.sh [build dir, default build-release]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${1:-build-release}"
BENCH="$BUILD_DIR/bin/bench_ciphers"
if [ ! -x "$BENCH" ]; then
  BORVINA_BUILD_DIR="$BUILD_DIR" BORVINA_BUILD_TYPE=Release scripts/build.sh >/dev/null
fi

ours=$("$BENCH" --benchmark_format=csv 2>/dev/null | awk -F, '/^"/ { gsub(/"/, "", $1); sub(/\/min_time.*/, "", $1); print $1, $6 }')

openssl_mbs() {
  openssl speed -elapsed -seconds 2 -bytes 16384 -provider legacy -provider default -evp "$1" 2>/dev/null |
    awk -v name="$2" 'toupper($1) == name { v = $2; sub(/k$/, "", v); printf "%.1f", v / 1000 }'
}
bf=$(openssl_mbs bf-ecb BF-ECB)
cast=$(openssl_mbs cast5-ecb CAST5-ECB)

printf "%-20s %10s %14s %8s\n" "cipher" "MB/s" "openssl MB/s" "ratio"
while read -r name bps; do
  mbs=$(awk -v b="$bps" 'BEGIN { printf "%.1f", b / 1e6 }')
  case "$name" in
    Blowfish/*) ref="$bf" ;;
    CAST-128/*) ref="$cast" ;;
    *) ref="" ;;
  esac
  if [ -n "$ref" ]; then
    ratio=$(awk -v a="$mbs" -v b="$ref" 'BEGIN { printf "%.2f", a / b }')
  else
    ref="-"; ratio="-"
  fi
  printf "%-20s %10s %14s %8s\n" "$name" "$mbs" "$ref" "$ratio"
done <<< "$ours"
