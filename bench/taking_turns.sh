# Sourced by the benchmark scripts that time commands against a peer's:
# the commands take turns, run after run, so that a busy moment of the
# machine falls on all of them alike. Timing each in a block of its own (as
# hyperfine does) let the ratio swing from 1.03 to 1.35 on a shared
# machine, as whichever block met the busy moment lost.
#
#   take_turns RUNS PREPARE NAME=COMMAND...
# runs PREPARE and then each COMMAND (through bash), three times to warm up
# and RUNS times timed, and writes each run's "wall user system" in seconds
# to NAME.times in the current folder. A command that fails stops it.
#   median FILE COLUMN   the median of a column of a .times file
#   processor FILE       the mean processor time (user + system) of one

take_turns() {  # RUNS PREPARE NAME=COMMAND...
  local runs=$1 prepare=$2 i named
  shift 2
  for named in "$@"; do : >"${named%%=*}.times"; done
  for ((i = -3; i < runs; i++)); do
    for named in "$@"; do
      bash -c "$prepare"
      local TIMEFORMAT='%3R %3U %3S' times
      times=$({ time bash -c "${named#*=}" >/dev/null 2>&1; } 2>&1) ||
        { echo "${named%%=*} failed: ${named#*=}" >&2; return 1; }
      if ((i >= 0)); then echo "$times" >>"${named%%=*}.times"; fi
    done
  done
}

median() {  # FILE COLUMN
  cut -d' ' -f"$2" "$1" | sort -n | awk '{ t[NR] = $1 } END { printf "%.4f\n", t[int((NR + 1) / 2)] }'
}

processor() {  # FILE
  awk '{ s += $2 + $3 } END { printf "%.4f\n", s / NR }' "$1"
}
