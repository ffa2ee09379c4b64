#!/usr/bin/env bash
# Sets up and starts the administrator program BorvinaAdmin on this machine:
# installs what is missing, builds the programs, creates the data root with
# its databases when it does not exist, starts the server service BorvinaSvc
# unless it runs (as scripts/run.sh does), and starts BorvinaAdmin on the
# same data root. A second run reuses all of it; a second BorvinaAdmin of
# the same user brings the running one to the front.
#
#   BORVINA_ROOT  the data root (default /var/lib/borvina for root, else
#                 $XDG_DATA_HOME/borvina)
#   BORVINA_BUILD_DIR  the build folder (default build)
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh
BUILD_DIR="${BORVINA_BUILD_DIR:-build}"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="${BORVINA_BUILD_TYPE:-Release}" >/dev/null
cmake --build "$BUILD_DIR" --target BorvinaAdmin BorvinaSvc BorvinaCreateDb
BIN="$(cd "$BUILD_DIR/bin" && pwd)"

if [ -n "${BORVINA_ROOT:-}" ]; then
  ROOT="$BORVINA_ROOT"
elif [ "$(id -u)" -eq 0 ]; then
  ROOT=/var/lib/borvina
else
  ROOT="${XDG_DATA_HOME:-$HOME/.local/share}/borvina"
fi
export BORVINA_ROOT="$ROOT"

if [ ! -f "$ROOT/ServerInfo2.gdb" ]; then
  echo "Creating the databases in $ROOT"
  "$BIN/BorvinaCreateDb" "$ROOT"
fi

# The service, unless it runs (it holds its pid file while it does).
running=""
if [ -f "$ROOT/BorvinaSvc.pid" ]; then
  pid="$(tr -dc '0-9' <"$ROOT/BorvinaSvc.pid" || true)"
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    running="$pid"
  fi
fi
if [ -z "$running" ]; then
  echo "Starting BorvinaSvc (log: $ROOT/BorvinaSvc.log)"
  nohup "$BIN/BorvinaSvc" >"$ROOT/BorvinaSvc.out" 2>&1 </dev/null &
  svc=$!
  # The program probes the service once, at its start: wait until it
  # listens.
  for _ in $(seq 1 300); do
    if [ "$(tr -dc '0-9' <"$ROOT/BorvinaSvc.pid" 2>/dev/null || true)" = "$svc" ] \
      && grep -qs "Listening on" "$ROOT/BorvinaSvc.log"; then
      break
    fi
    kill -0 "$svc" 2>/dev/null || { cat "$ROOT/BorvinaSvc.out" >&2; echo "BorvinaSvc ended" >&2; exit 1; }
    sleep 0.2
  done
else
  echo "BorvinaSvc runs (pid $running)"
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No desktop here (neither DISPLAY nor WAYLAND_DISPLAY is set): BorvinaAdmin is not started."
  echo "Run it on a desktop, or without one on Qt's offscreen platform:"
  echo "  BORVINA_ROOT=$ROOT QT_QPA_PLATFORM=offscreen $BIN/BorvinaAdmin"
  exit 0
fi

exec "$BIN/BorvinaAdmin" "$@"
