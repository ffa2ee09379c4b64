#!/usr/bin/env bash
# Builds in Release and runs every benchmark under bench/, then prints one
# table of their goals (bench/goals.tsv): figure, peer, ratio, goal, held.
#   scripts/bench.sh [--repetitions N] [--only PROGRAM ...] [--busy] [benchmark options]
# Exits non-zero when a goal is missed.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
BORVINA_BUILD_DIR=build-release BORVINA_BUILD_TYPE=Release scripts/build.sh
exec python3 bench/goals.py build-release/bin "$@"
