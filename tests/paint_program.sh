#!/bin/bash
# A stand-in paint program: sets one byte of the bitmap it is given and
# saves it the way its first argument says, as paint programs do.
#   paint_program.sh MODE OFFSET VALUE BITMAP
#   in-place  writes over the file itself
#   rename    writes another file and renames it over the bitmap
#   twice     saves in place twice in a row, VALUE then VALUE + 1
set -eu
mode=$1 offset=$2 value=$3 bitmap=$4

put() {  # FILE VALUE
    printf "\\$(printf %03o "$2")" | dd of="$1" bs=1 seek="$offset" conv=notrunc status=none
}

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
