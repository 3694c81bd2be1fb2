#!/usr/bin/env bash
# Installs the Debian packages that bench/colour_quality.py needs (the
# photographs, the game's palette, the two peers and the measuring
# libraries), only those missing, then runs it.
#
# usage: bench/colour_quality.sh [BUILD-FOLDER]   (default: build)
set -euo pipefail

packages=(python3-skimage python3-scipy python3-numpy python3-pil freedoom imagemagick)
missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  echo "colour_quality: installing ${missing[*]}" >&2
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
# Debian's Python, which those packages are for, whatever python3 is first
# on the path.
exec /usr/bin/python3 "$(dirname "$0")/colour_quality.py" "${1:-build}"
