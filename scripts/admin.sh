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

. scripts/prepare.sh
borvina_prepare BorvinaAdmin

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No desktop here (neither DISPLAY nor WAYLAND_DISPLAY is set): BorvinaAdmin is not started."
  echo "Run it on a desktop, or without one on Qt's offscreen platform:"
  echo "  BORVINA_ROOT=$ROOT QT_QPA_PLATFORM=offscreen $BIN/BorvinaAdmin"
  exit 0
fi

exec "$BIN/BorvinaAdmin" "$@"
