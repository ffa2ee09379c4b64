#!/usr/bin/env bash
# Sets up and starts Borvina on this machine with the embedded database
# engine: installs what is missing, builds the programs, creates the data
# root with its databases when it does not exist, starts the server service
# BorvinaSvc unless it runs, and starts the main program. A second run
# reuses all of it.
#
#   BORVINA_ROOT  the data root (default /var/lib/borvina for root, else
#                 $XDG_DATA_HOME/borvina)
#   BORVINA_BUILD_DIR  the build folder (default build)
set -euo pipefail
cd "$(dirname "$0")/.."

echo "Checking the Debian packages Borvina needs (scripts/deps.sh; a fresh machine installs them now)"
scripts/deps.sh
BUILD_DIR="${BORVINA_BUILD_DIR:-build}"
if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
  echo "Configuring the build in $BUILD_DIR (CMake, Ninja)"
fi
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="${BORVINA_BUILD_TYPE:-Release}" >/dev/null
echo "Building Borvina, BorvinaSvc and BorvinaCreateDb in $BUILD_DIR (a first build takes a while; a later one only what changed):"
cmake --build "$BUILD_DIR" --target Borvina BorvinaSvc BorvinaCreateDb
BIN="$(cd "$BUILD_DIR/bin" && pwd)"

if [ -n "${BORVINA_ROOT:-}" ]; then
  ROOT="$BORVINA_ROOT"
elif [ "$(id -u)" -eq 0 ]; then
  ROOT=/var/lib/borvina
else
  ROOT="${XDG_DATA_HOME:-$HOME/.local/share}/borvina"
fi
export BORVINA_ROOT="$ROOT"

# The databases of a fresh installation: the users database with the
# built-in administrator, the normative database with the sample
# collections and the projects database.
if [ ! -f "$ROOT/ServerInfo2.gdb" ]; then
  echo "Creating the databases in $ROOT"
  "$BIN/BorvinaCreateDb" "$ROOT"
fi

# The service, unless it runs (it holds its pid file while it does).
running=""
if [ -f "$ROOT/BorvinaSvc.pid" ]; then
  pid="$(tr -dc '0-9' 2>/dev/null <"$ROOT/BorvinaSvc.pid" || true)"
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    running="$pid"
  fi
fi
if [ -z "$running" ]; then
  echo "Starting BorvinaSvc (log: $ROOT/BorvinaSvc.log)"
  nohup "$BIN/BorvinaSvc" >"$ROOT/BorvinaSvc.out" 2>&1 </dev/null &
  svc=$!
  # The program looks for the service once, at its start: wait until this
  # service holds its pid file and listens.
  echo "Waiting until BorvinaSvc listens"
  for _ in $(seq 1 300); do
    # The pid file appears once the service runs: until then nothing is read.
    if [ -f "$ROOT/BorvinaSvc.pid" ] && [ "$(tr -dc '0-9' 2>/dev/null <"$ROOT/BorvinaSvc.pid" || true)" = "$svc" ] \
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
  echo "No desktop here (neither DISPLAY nor WAYLAND_DISPLAY is set): Borvina is not started."
  echo "Run it on a desktop, or without one on Qt's offscreen platform (which shows no window):"
  # The settings this run used, so that the program finds the same data
  # root, service and engine lock folder.
  settings="BORVINA_ROOT=$(printf '%q' "$ROOT")"
  for name in BORVINA_SVC_PORT BORVINA_ETC FIREBIRD_LOCK BORVINA_DEFAULTS_DIR XDG_CONFIG_HOME; do
    if [ -n "${!name:-}" ]; then
      settings="$settings $name=$(printf '%q' "${!name}")"
    fi
  done
  echo "  $settings QT_QPA_PLATFORM=offscreen $(printf '%q' "$BIN/Borvina") /LOCAL"
  exit 0
fi

echo "Starting Borvina"


# The databases are files of this machine: the main program opens them
# with the embedded engine (/LOCAL), as the service does.
exec "$BIN/Borvina" /LOCAL "$@"
