#!/usr/bin/env bash
# usage: translations_test.sh LUPDATE CATALOGUE.ts INCLUDE_DIR SOURCE...
# Brings a copy of the catalogue up to date with the sources, as the target
# update_translations does, and fails on any text left without its
# translation, naming it.
set -euo pipefail
lupdate=$1 catalogue=$2 include=$3
shift 3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$catalogue" "$work/catalogue.ts"
"$lupdate" -silent -no-obsolete -locations none -tr-function-alias QT_TRANSLATE_NOOP+=PELVANE_LATER \
  -I "$include" "$@" -ts "$work/catalogue.ts"
if grep -q 'type="unfinished"' "$work/catalogue.ts"; then
  echo "Texts without their translation in $catalogue (run the target update_translations and translate them):"
  grep -B2 'type="unfinished"' "$work/catalogue.ts" | grep '<source>' || true
  exit 1
fi
echo "every text has its translation"
