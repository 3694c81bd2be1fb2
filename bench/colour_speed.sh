#!/usr/bin/env bash
# pelvane-convert to-texture of a 256x256 photograph onto our palette
# against ImageMagick's convert -remap of the same file onto the same
# palette, in one run: --match-colours beside -dither None, and --dither
# beside -dither FloydSteinberg. Prints each median and the ratios.
#
# usage: bench/colour_speed.sh [BUILD-FOLDER] [RUNS]
#   BUILD-FOLDER  where pelvane-convert and pelvane-header are (default: build)
#   RUNS          timed runs of each (default: 20)
#
# Needs imagemagick and python3-skimage (for the photograph): script/bootstrap
# bench installs them. The four commands take turns (bench/taking_turns.sh).
set -euo pipefail
source "$(dirname "$0")/taking_turns.sh"

build=$(cd "${1:-build}" && pwd)
runs=${2:-20}
command -v convert >/dev/null || { echo "colour_speed: no convert; sudo apt-get install imagemagick" >&2; exit 1; }
photo=/usr/lib/python3/dist-packages/skimage/data/astronaut.png
[ -f "$photo" ] || { echo "colour_speed: no $photo; sudo apt-get install python3-skimage" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/pelvane-colour-speed.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

# The photograph's middle as a 24-bit bitmap; the header template; and for
# ImageMagick the same palette as a picture: a texture holding every entry
# once, put into a bitmap by our own to-bmp.
convert "$photo" -gravity center -crop 256x256+0+0 +repage -type TrueColor BMP3:photo.bmp
"$build/pelvane-header" header2
for ((i = 0; i < 256; i++)); do printf "\\x$(printf %02x $i)"; done > row
for ((i = 0; i < 256; i++)); do cat row; done > palette.r8
"$build/pelvane-convert" to-bmp --template header2 palette.r8

# The textures that each run replaces are kept in a history of the run's
# own, not the user's.
export XDG_STATE_HOME=$work/state
pelvane="'$build/pelvane-convert' to-texture --template header2 -o out.r8"
take_turns "$runs" : \
  "nearest=$pelvane --match-colours photo.bmp" \
  "nearest-im=convert photo.bmp -dither None -remap palette.r8.bmp out.bmp" \
  "dithered=$pelvane --dither photo.bmp" \
  "dithered-im=convert photo.bmp -dither FloydSteinberg -remap palette.r8.bmp out.bmp"
awk -v a="$(median nearest.times 1)" -v b="$(median nearest-im.times 1)" \
    -v c="$(median dithered.times 1)" -v d="$(median dithered-im.times 1)" 'BEGIN {
  printf "median pelvane-convert --match-colours:      %.4f s\n", a
  printf "median convert -dither None -remap:          %.4f s\n", b
  printf "median pelvane-convert --dither:             %.4f s\n", c
  printf "median convert -dither FloydSteinberg -remap: %.4f s\n", d
  printf "nearest:  %.2f x ImageMagick (goal <= 1.0)\ndithered: %.2f x ImageMagick (goal <= 1.0)\n", a / b, c / d
}'
# The processor time (user and system, means) too: on a busy machine the
# wall time mostly measures waiting.
awk -v a="$(processor nearest.times)" -v b="$(processor nearest-im.times)" \
    -v c="$(processor dithered.times)" -v d="$(processor dithered-im.times)" 'BEGIN {
  printf "processor time, nearest:  %.4f s against %.4f s, %.2f x\n", a, b, a / b
  printf "processor time, dithered: %.4f s against %.4f s, %.2f x\n", c, d, c / d
}'
