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
# The script calculator beside Python 3 running the same statements.
if command -v python3 >/dev/null; then
  echo "== bench/script_vs_python.py"
  python3 bench/script_vs_python.py build-release/bin/bench_script
fi
