# What the programs of this machine share before one of them starts:
# installs what is missing, builds <program> with the service and the
# database maker, creates the data root with its databases when it does not
# exist, and starts the server service BorvinaSvc unless it runs. Sets BIN
# and ROOT. Sourced by run.sh and admin.sh from the repository's root.
borvina_prepare() {
  echo "Checking the Debian packages Borvina needs (scripts/deps.sh; a fresh machine installs them now)"
  scripts/deps.sh
  BUILD_DIR="${BORVINA_BUILD_DIR:-build}"
  if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
    echo "Configuring the build in $BUILD_DIR (CMake, Ninja)"
  fi
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="${BORVINA_BUILD_TYPE:-Release}" >/dev/null
  echo "Building $1, BorvinaSvc and BorvinaCreateDb in $BUILD_DIR (a first build takes a while; a later one only what changed):"
  cmake --build "$BUILD_DIR" --target "$1" BorvinaSvc BorvinaCreateDb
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
}
