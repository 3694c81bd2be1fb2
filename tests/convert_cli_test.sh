#!/usr/bin/env bash
# Runs the built pelvane-convert as a shell user would, with no display and
# no Qt platform named: a texture to a bitmap and back.
# usage: convert_cli_test.sh PELVANE-CONVERT PELVANE-HEADER PELVANE-SAMPLES
set -euo pipefail

convert=$1
header=$2
samples=$3

work=$(mktemp -d "${TMPDIR:-/tmp}/pelvane-convert.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

fail() {
  echo "convert: $*" >&2
  exit 1
}

"$header" header2
"$samples" .
run() {
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$convert" "$@" 2>"$work/stderr" ||
    fail "pelvane-convert $* failed: $(cat "$work/stderr")"
  [ ! -s "$work/stderr" ] || fail "pelvane-convert $* said: $(cat "$work/stderr")"
}

run to-bmp demo.0af
cat header2 demo.0af | cmp - demo.0af.bmp || fail "demo.0af.bmp is not the template and the texture"
mv demo.0af demo.0af.orig
run to-texture demo.0af.bmp
cmp demo.0af.orig demo.0af || fail "demo.0af did not come back"
[ "$(env -u DISPLAY -u QT_QPA_PLATFORM "$convert" --version)" = "pelvane-convert 0.1" ] || fail "--version"

# A batch killed part way leaves no temporary file, and every output there is
# whole: each is the template and its texture, or is not there at all.
mkdir batch
for i in $(seq 1 600); do ln demo.r8 "batch/t$i.r8"; done
whole=$(cat header2 demo.r8 | md5sum | cut -d' ' -f1)
for signal in TERM KILL; do
  rm -f batch/*.bmp
  "$convert" to-bmp batch/*.r8 2>/dev/null &
  pid=$!
  sleep 0.3
  kill -"$signal" "$pid" 2>/dev/null || true
  wait "$pid" || true
  leftovers=$(find batch -name '.pelvane-*' | wc -l)
  [ "$leftovers" -eq 0 ] || fail "killed with SIG$signal, the batch left $leftovers temporary files"
  sums=$(find batch -name '*.bmp' -exec md5sum {} + | cut -d' ' -f1 | sort -u)
  [ -z "$sums" ] || [ "$sums" = "$whole" ] || fail "killed with SIG$signal, an output is not whole"
done
