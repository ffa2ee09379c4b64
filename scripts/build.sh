#!/usr/bin/env bash
# Configures and builds the tree into build/ (or $BORVINA_BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${BORVINA_BUILD_DIR:-build}"
start=$(date +%s)
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="${BORVINA_BUILD_TYPE:-Release}" "$@"
cmake --build "$BUILD_DIR"
elapsed=$(( $(date +%s) - start ))
printf 'Build finished in %d min %02d s\n' $((elapsed / 60)) $((elapsed % 60))
