#!/usr/bin/env bash
# Configures and builds the tree into build/ (or $BORVINA_BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${BORVINA_BUILD_DIR:-build}"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="${BORVINA_BUILD_TYPE:-Release}" "$@"
cmake --build "$BUILD_DIR"
