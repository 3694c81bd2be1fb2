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
# Timed with hyperfine when it is installed (script/bootstrap bench), else
# with a loop of whole-process timings in bash. Either way each run starts
# from an empty, flushed output folder. hyperfine also gives the processor
# time (user and system), which a busy machine changes far less than the
# wall time: it is printed too.
set -euo pipefail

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

if command -v hyperfine >/dev/null; then
  hyperfine --warmup 3 --runs "$runs" --prepare "$prepare" --export-json times.json \
    -n pelvane-convert "$convert_cmd" -n "cp + sync -f" "$cp_cmd"
  mapfile -t medians < <(grep -o '"median": *[0-9.e-]*' times.json | grep -o '[0-9.e-]*$')
  mapfile -t users < <(grep -o '"user": *[0-9.e-]*' times.json | grep -o '[0-9.e-]*$')
  mapfile -t systems < <(grep -o '"system": *[0-9.e-]*' times.json | grep -o '[0-9.e-]*$')
else
  # Whole-process times, the two commands taking turns so that both see
  # the same load; then the median of each, in seconds.
  elapsed() {  # COMMAND
    local start end
    bash -c "$prepare"
    start=$(date +%s%N)
    bash -c "$1"
    end=$(date +%s%N)
    echo $((end - start))
  }
  median() { sort -n | awk '{ t[NR] = $1 } END { printf "%.4f\n", t[int((NR + 1) / 2)] / 1e9 }'; }
  convert_times=() cp_times=()
  for ((i = 0; i < runs; i++)); do
    convert_times+=("$(elapsed "$convert_cmd")")
    cp_times+=("$(elapsed "$cp_cmd")")
  done
  medians=("$(printf '%s\n' "${convert_times[@]}" | median)" "$(printf '%s\n' "${cp_times[@]}" | median)")
fi

# What was timed wrote the same bytes as cp.
bash -c "$prepare && $convert_cmd"
diff -r out bitmaps >/dev/null || { echo "convert_bench: pelvane-convert wrote other bytes" >&2; exit 1; }
awk -v c="${medians[0]}" -v p="${medians[1]}" 'BEGIN {
  printf "median pelvane-convert to-bmp: %.4f s\nmedian cp + sync -f:          %.4f s\nratio:                        %.2f x (goal <= 1.1)\n", c, p, c / p
}'
if [ -n "${users[*]:-}" ]; then
  awk -v u="${users[*]}" -v s="${systems[*]}" 'BEGIN {
    split(u, user, " "); split(s, kernel, " ")
    c = user[1] + kernel[1]; p = user[2] + kernel[2]
    printf "processor time (user + system, means): %.4f s against %.4f s, %.2f x\n", c, p, c / p
  }'
fi
