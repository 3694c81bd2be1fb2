#!/bin/bash
# A stand-in paint program: sets one byte of each bitmap it is given and
# saves it the way its first argument says, as paint programs do. It is
# given whole paths only, as a desktop's file:/// URL gives them.
#   paint_program.sh MODE OFFSET VALUE BITMAP...
#   in-place  writes over the file itself
#   rename    writes another file and renames it over the bitmap
#   twice     saves in place twice in a row, VALUE then VALUE + 1
#   paint_program.sh log LOGFILE BITMAP...
#   log       paints nothing: appends a line with its bitmaps to LOGFILE
set -eu
if [ "$1" = log ]; then
    log=$2
    shift 2
    echo "$*" >>"$log"
    exit 0
fi
mode=$1 offset=$2 value=$3
shift 3

put() {  # FILE VALUE
    printf "\\$(printf %03o "$2")" | dd of="$1" bs=1 seek="$offset" conv=notrunc status=none
}

for bitmap in "$@"; do
    case $bitmap in
    /*) ;;
    *) echo "paint_program.sh: $bitmap is not a whole path" >&2; exit 3 ;;
    esac
    case $mode in
    in-place) put "$bitmap" "$value" ;;
    rename)
        cp "$bitmap" "$bitmap.saving~"
        put "$bitmap.saving~" "$value"
        mv "$bitmap.saving~" "$bitmap"
        ;;
    twice)
        put "$bitmap" "$value"
        put "$bitmap" $((value + 1))
        ;;
    *) echo "paint_program.sh: unknown mode $mode" >&2; exit 2 ;;
    esac
done
