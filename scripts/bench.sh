#!/usr/bin/env bash
# Builds in Release and runs every benchmark under bench/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
BORVINA_BUILD_DIR=build-release BORVINA_BUILD_TYPE=Release scripts/build.sh
for b in build-release/bin/bench_*; do
  echo "== $b"
  "$b" "$@"
done
