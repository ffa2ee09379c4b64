#!/usr/bin/env bash
# Installs the Debian packages that building and testing Borvina need.
# Skips apt entirely when everything is present already.
set -euo pipefail
PACKAGES=(
  g++ cmake ninja-build pkg-config mold
  qt6-base-dev libgl-dev
  firebird-dev libfbclient2 firebird3.0-server-core firebird3.0-utils
  # the tests of several workstations start a Firebird server of their own
  firebird3.0-server
  zlib1g-dev libbz2-dev libssl-dev
  libpugixml-dev nlohmann-json3-dev libzip-dev
  gettext
  googletest libgtest-dev libbenchmark-dev
  fonts-liberation2 fonts-dejavu-core
  # Qt's own dialogs (printing, files) in Ukrainian and Russian
  qt6-translations-l10n
  # pdftotext: the tests read printed pages back from PDF files
  poppler-utils
  # the tests read written workbooks back: xlrd for Excel 97-2003 files,
  # LibreOffice converting .xls, .xlsx and .ods; the report engine's
  # documents (.docx, .odt, .rtf, .html) are read back by LibreOffice Writer
  python3-xlrd libreoffice-calc-nogui libreoffice-writer-nogui
  # a desktop of the tests' own (an X server) where the titles a real
  # desktop shows are read back (xprop)
  xvfb x11-utils
)
# Extra packages a caller needs besides (scripts/fuzz.sh: clang).
PACKAGES+=("$@")
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
  # The package starts and enables the system's Firebird server; the tests
  # need only its program, and a machine becomes the office's server only
  # when it is set up as one (README, "Several machines").
  if printf '%s\n' "${missing[@]}" | grep -qx firebird3.0-server && [ -d /run/systemd/system ]; then
    $SUDO systemctl disable --now firebird3.0.service || true
  fi
fi
