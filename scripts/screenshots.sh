#!/usr/bin/env bash
# Pictures of the running program for the README, on Qt's offscreen
# platform: the main window after the first login (docs/main-window.png),
# then a new user's first estimate - the project manager with a folder and
# a project (docs/project-manager.png), the project's form-2-П estimate with
# rates of the sample normative base (docs/estimate-editor.png) and its
# print preview (docs/print-preview.png), consequence-class calculations in
# their calculator windows (docs/buildclass-*.png), the contract price in
# its two windows (docs/contract-price*.png); the administrator
# program's main window (docs/admin-main.png), its status page with two
# workstations (docs/admin-status.png), the users window
# (docs/admin-users.png), its import dialog (docs/admin-import.png) and its
# databases (docs/admin-domains.png). It works in a data root and a home
# folder of its own (fresh databases, a service on a free port), so an
# installation on this machine is untouched.
set -euo pipefail
cd "$(dirname "$0")/.."
REPO="$(pwd)"
BUILD_DIR="${BORVINA_BUILD_DIR:-build}"
echo "screenshots: building BorvinaShot, BorvinaAdminShot, BorvinaSvc and BorvinaCreateDb in $BUILD_DIR"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="${BORVINA_BUILD_TYPE:-Release}" >/dev/null
cmake --build "$BUILD_DIR" --target BorvinaShot BorvinaAdminShot BorvinaSvc BorvinaCreateDb
BIN="$(cd "$BUILD_DIR/bin" && pwd)"

WORK="$(mktemp -d)"
svc=""
cleanup() {
  if [ -n "$svc" ] && kill -0 "$svc" 2>/dev/null; then
    kill "$svc" 2>/dev/null || true
    for _ in $(seq 1 50); do kill -0 "$svc" 2>/dev/null || break; sleep 0.2; done
  fi
  rm -rf "$WORK"
}
trap cleanup EXIT

export BORVINA_ROOT="$WORK/root" BORVINA_ETC="$WORK/etc" HOME="$WORK/home"
export XDG_CONFIG_HOME="$WORK/home/.config" XDG_DATA_HOME="$WORK/home/.local/share"
export XDG_RUNTIME_DIR="$WORK/runtime" QT_QPA_PLATFORM=offscreen
mkdir -p "$BORVINA_ETC" "$HOME" "$XDG_RUNTIME_DIR"
chmod 0700 "$XDG_RUNTIME_DIR"
# A first port away from an installed service's 41000; the service takes
# the next free one when it is busy, and the program probes ten from it.
export BORVINA_SVC_PORT=$((20000 + RANDOM % 20000))

echo "screenshots: fresh databases and a service of their own in $WORK"
"$BIN/BorvinaCreateDb" >/dev/null
"$BIN/BorvinaSvc" >"$WORK/svc.out" 2>&1 </dev/null &
svc=$!
# The program looks for the service once, at its start: wait until it
# listens.
for _ in $(seq 1 300); do
  grep -qs "Listening on" "$BORVINA_ROOT/BorvinaSvc.log" && break
  kill -0 "$svc" 2>/dev/null || { cat "$WORK/svc.out" >&2; echo "BorvinaSvc ended" >&2; exit 1; }
  sleep 0.2
done
grep -qs "Listening on" "$BORVINA_ROOT/BorvinaSvc.log" || { echo "BorvinaSvc does not listen" >&2; exit 1; }

mkdir -p docs
shot() {
  # Numbers and dates as a Ukrainian desktop shows them. Every step of the
  # scene has its own time limit (the program names a step that overruns
  # and ends); the whole scene gets at most three minutes.
  local rc=0
  LANG=uk_UA.UTF-8 \
  timeout -s KILL 180 "$BIN/BorvinaShot" /LOCAL 2> >(grep -v -e 'propagateSizeHints' -e 'This plugin does not support' >&2) || rc=$?
  if [ "$rc" -ne 0 ]; then
    if [ "$rc" -eq 137 ]; then
      echo "screenshots: the scene \"$BORVINA_SHOT_SCENE\" did not end within 180 s (its last finished step is above)" >&2
    else
      echo "screenshots: the scene \"$BORVINA_SHOT_SCENE\" failed (exit code $rc)" >&2
    fi
    exit 1
  fi
}
echo "screenshots: the main window after the first login"
BORVINA_SHOT_SCENE=main BORVINA_SHOT_FILE="$REPO/docs/main-window.png" shot
echo "screenshots: a first estimate (project manager, estimate, preview)"
BORVINA_SHOT_SCENE=road BORVINA_SHOT_DIR="$REPO/docs" shot
BORVINA_SHOT_SCENE=buildclass BORVINA_SHOT_DIR="$REPO/docs" shot
echo "screenshots: the contract-price windows"
BORVINA_SHOT_SCENE=contract BORVINA_SHOT_DIR="$REPO/docs" shot

# The administrator program on the same data root.
admin_shot() {
  local rc=0
  LANG=uk_UA.UTF-8 \
  timeout -s KILL 180 "$BIN/BorvinaAdminShot" 2> >(grep -v -e 'propagateSizeHints' -e 'This plugin does not support' >&2) || rc=$?
  if [ "$rc" -ne 0 ]; then
    echo "screenshots: the administrator program's picture failed (exit code $rc)" >&2
    exit 1
  fi
}
echo "screenshots: the administrator program's main window"
BORVINA_SHOT_SCENE=main BORVINA_SHOT_FILE="$REPO/docs/admin-main.png" admin_shot
echo "screenshots: the administrator program's status page"
BORVINA_SHOT_SCENE=status BORVINA_SHOT_FILE="$REPO/docs/admin-status.png" admin_shot
echo "screenshots: the administrator program's users window and import dialog"
BORVINA_SHOT_SCENE=users BORVINA_SHOT_FILE="$REPO/docs/admin-users.png" admin_shot
BORVINA_SHOT_SCENE=import BORVINA_SHOT_FILE="$REPO/docs/admin-import.png" admin_shot
BORVINA_SHOT_SCENE=domains BORVINA_SHOT_FILE="$REPO/docs/admin-domains.png" admin_shot
echo "screenshots: done"
