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
# Needs imagemagick and python3-skimage (for the photograph), and times with
# hyperfine: script/bootstrap bench installs them.
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
runs=${2:-20}
for tool in convert hyperfine; do
  command -v "$tool" >/dev/null || { echo "colour_speed: no $tool; sudo apt-get install imagemagick hyperfine" >&2; exit 1; }
done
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

pelvane="'$build/pelvane-convert' to-texture --template header2 -o out.r8"
hyperfine -N --warmup 3 --runs "$runs" --export-json times.json \
  -n "pelvane-convert --match-colours" "$pelvane --match-colours photo.bmp" \
  -n "convert -dither None -remap" "convert photo.bmp -dither None -remap palette.r8.bmp out.bmp" \
  -n "pelvane-convert --dither" "$pelvane --dither photo.bmp" \
  -n "convert -dither FloydSteinberg -remap" "convert photo.bmp -dither FloydSteinberg -remap palette.r8.bmp out.bmp" \
  >/dev/null
mapfile -t medians < <(grep -o '"median": *[0-9.e-]*' times.json | grep -o '[0-9.e-]*$')
# The processor time (user and system, means) too: on a busy machine the
# wall time mostly measures waiting.
mapfile -t users < <(grep -o '"user": *[0-9.e-]*' times.json | grep -o '[0-9.e-]*$')
mapfile -t systems < <(grep -o '"system": *[0-9.e-]*' times.json | grep -o '[0-9.e-]*$')
awk -v a="${medians[0]}" -v b="${medians[1]}" -v c="${medians[2]}" -v d="${medians[3]}" 'BEGIN {
  printf "median pelvane-convert --match-colours:      %.4f s\n", a
  printf "median convert -dither None -remap:          %.4f s\n", b
  printf "median pelvane-convert --dither:             %.4f s\n", c
  printf "median convert -dither FloydSteinberg -remap: %.4f s\n", d
  printf "nearest:  %.2f x ImageMagick (goal <= 1.0)\ndithered: %.2f x ImageMagick (goal <= 1.0)\n", a / b, c / d
}'
awk -v u="${users[*]}" -v s="${systems[*]}" 'BEGIN {
  split(u, user, " "); split(s, kernel, " ")
  for (i = 1; i <= 4; i++) t[i] = user[i] + kernel[i]
  printf "processor time, nearest:  %.4f s against %.4f s, %.2f x\n", t[1], t[2], t[1] / t[2]
  printf "processor time, dithered: %.4f s against %.4f s, %.2f x\n", t[3], t[4], t[3] / t[4]
}'
