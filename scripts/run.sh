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

. scripts/prepare.sh
borvina_prepare Borvina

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
