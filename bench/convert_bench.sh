#!/usr/bin/env bash
# pelvane-convert to-bmp of 1000 textures of 64 KiB into a folder, against
# cp of the same bitmaps into a folder followed by sync -f on it: the same
# bytes written, flushed to the disk alike. Prints the median of each and
# their ratio.
#
# usage: bench/convert_bench.sh [BUILD-FOLDER] [RUNS]
#   BUILD-FOLDER  where pelvane-convert and pelvane-header are (default: build)
#   RUNS          timed runs of each (default: 15)
#
# The two commands take turns (bench/taking_turns.sh). Each run starts from
# an empty, flushed output folder. The processor time (user and system) is
# printed too: a busy machine changes it far less than the wall time.
set -euo pipefail
source "$(dirname "$0")/taking_turns.sh"

build=$(cd "${1:-build}" && pwd)
runs=${2:-15}
convert=$build/pelvane-convert
[ -x "$convert" ] || { echo "convert_bench: no $convert; build first" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/pelvane-convert-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

# 1000 textures of 64 KiB (random bytes, which no bitmap begins with), the
# header template, and the bitmaps that to-bmp makes of them, for cp.
"$build/pelvane-header" header2
mkdir textures bitmaps
head -c $((1000 * 65536)) /dev/urandom | (cd textures && split -b 65536 -a 3 -d - t)
for f in textures/t*; do mv "$f" "$f.r8"; done
"$convert" to-bmp -o bitmaps textures/*.r8
sync

convert_cmd="'$convert' to-bmp -o out textures/*.r8"
cp_cmd="cp bitmaps/*.bmp out/ && sync -f out"
prepare="rm -rf out && mkdir out && sync"
take_turns "$runs" "$prepare" "convert=$convert_cmd" "cp=$cp_cmd"
medians=("$(median convert.times 1)" "$(median cp.times 1)")
processor=("$(processor convert.times)" "$(processor cp.times)")

# What was timed wrote the same bytes as cp.
bash -c "$prepare && $convert_cmd"
diff -r out bitmaps >/dev/null || { echo "convert_bench: pelvane-convert wrote other bytes" >&2; exit 1; }
awk -v c="${medians[0]}" -v p="${medians[1]}" 'BEGIN {
  printf "median pelvane-convert to-bmp: %.4f s\nmedian cp + sync -f:          %.4f s\nratio:                        %.2f x (goal <= 1.3: the program loads Qt at each start)\n", c, p, c / p
}'
awk -v c="${processor[0]}" -v p="${processor[1]}" 'BEGIN {
  printf "processor time (user + system, means): %.4f s against %.4f s, %.2f x\n", c, p, c / p
}'
