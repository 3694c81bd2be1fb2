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
# The history of replaced textures goes here, not into the user's own.
export XDG_STATE_HOME="$work/state"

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
# whole: each is the template and its texture, or is not there at all. The
# batch is held in its middle, at an input that is a pipe nobody writes, and
# killed there only once some outputs have taken their names and others wait
# for theirs, so that a kill before or after the batch cannot pass for one
# during it. A batch keeps at most a quarter of its descriptors' limit
# waiting (at most 1024): the first outputs are in place by the pipe.
ulimit -n 1024
mkdir batch
for i in $(seq 1 600); do printf -v name 'batch/t%03d.r8' "$i"; ln demo.r8 "$name"; done
rm batch/t300.r8
mkfifo batch/t300.r8
exec 3<>batch/t300.r8  # a writer that never writes: reading it waits
whole=$(cat header2 demo.r8 | md5sum | cut -d' ' -f1)
for signal in TERM KILL; do
  rm -f batch/*.bmp
  "$convert" to-bmp batch/*.r8 2>/dev/null 3>&- &
  pid=$!
  # Until it reads the pipe; it waits there for two seconds at most.
  for _ in $(seq 1 3000); do
    ls -l "/proc/$pid/fd" 2>/dev/null | grep -q '/batch/t300\.r8$' && break
    sleep 0.01
  done
  waiting=$(ls -l "/proc/$pid/fd" 2>/dev/null | grep -c '/batch/#.* (deleted)$' || true)
  placed=$(find batch -name '*.bmp' | wc -l)
  kill -"$signal" "$pid" 2>/dev/null || fail "the batch ended before SIG$signal could stop it"
  status=0
  wait "$pid" || status=$?
  [ "$status" -eq "$((128 + $(kill -l "$signal")))" ] ||
    fail "SIG$signal did not end the batch while it read the pipe (status $status)"
  [ "$placed" -gt 0 ] && [ "$waiting" -gt 0 ] ||
    fail "SIG$signal came with $placed outputs in place and $waiting waiting, not in the middle of the batch"
  leftovers=$(find batch -name '.pelvane-*' | wc -l)
  [ "$leftovers" -eq 0 ] || fail "killed with SIG$signal, the batch left $leftovers temporary files"
  after=$(find batch -name '*.bmp' | wc -l)
  [ "$after" -eq "$placed" ] || fail "killed with SIG$signal, $placed outputs were in place and $after are"
  sums=$(find batch -name '*.bmp' -exec md5sum {} + | cut -d' ' -f1 | sort -u)
  [ "$sums" = "$whole" ] || fail "killed with SIG$signal, an output is not whole"
done
exec 3>&-
