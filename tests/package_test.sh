#!/usr/bin/env bash
# Builds the Debian package into a temporary folder and checks what it holds:
# its files, its dependencies, that lintian and appstreamcli find nothing to
# warn of, the desktop entry, MIME type and icon, and that the packed
# programs run.
# usage: package_test.sh BUILD/CPackConfig.cmake CONVERT_BUILT(ON|OFF)
set -euo pipefail

config=$1
convert_built=$2

work=$(mktemp -d "${TMPDIR:-/tmp}/pelvane-package.XXXXXX")
trap 'rm -rf "$work"' EXIT

fail() {
  echo "package: $*" >&2
  exit 1
}

cpack --config "$config" -B "$work/cpack" >"$work/cpack.log" 2>&1 || {
  cat "$work/cpack.log" >&2
  fail "cpack failed"
}
deb=$work/cpack/pelvane_0.1-1_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "cpack wrote no $(basename "$deb"): $(ls "$work/cpack")"

# Exactly these files (directories aside), owned by root.
expected=(
  ./usr/bin/pelvane
  ./usr/bin/pelvane-header
  ./usr/share/applications/pelvane.desktop
  ./usr/share/doc/pelvane/README.md
  ./usr/share/doc/pelvane/changelog.Debian.gz
  ./usr/share/doc/pelvane/copyright
  ./usr/share/icons/hicolor/scalable/apps/pelvane.svg
  ./usr/share/lintian/overrides/pelvane
  ./usr/share/man/man1/pelvane-header.1.gz
  ./usr/share/man/man1/pelvane.1.gz
  ./usr/share/metainfo/io.github.pelvane.Pelvane.metainfo.xml
  ./usr/share/mime/packages/pelvane.xml
  ./usr/share/pelvane/header2
)
if [ "$convert_built" = ON ]; then
  expected+=(./usr/bin/pelvane-convert ./usr/share/man/man1/pelvane-convert.1.gz)
fi
dpkg-deb -c "$deb" >"$work/contents"
diff -u <(printf '%s\n' "${expected[@]}" | sort) \
        <(awk '$1 !~ /^d/ { print $6 }' "$work/contents" | sort) ||
  fail "the package holds other files than expected"
awk '$2 != "root/root" { print; bad = 1 } END { exit bad }' "$work/contents" ||
  fail "files not owned by root"
awk '$1 !~ /^d/ && $6 ~ /^\.\/usr\/bin\// && $1 != "-rwxr-xr-x" { print; bad = 1 } END { exit bad }' "$work/contents" ||
  fail "programs not executable"

# The control fields.
[ "$(dpkg-deb -f "$deb" Package)" = pelvane ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = 0.1-1 ] || fail "version"
[ "$(dpkg-deb -f "$deb" Section)" = graphics ] || fail "section"
depends=$(dpkg-deb -f "$deb" Depends)
for dependency in libqt6widgets6 libqt6gui6 libqt6core6 fonts-liberation; do
  [[ ", $depends," == *", $dependency "[\(,]* || ", $depends," == *", $dependency,"* ]] ||
    fail "Depends lacks $dependency: $depends"
done

root=$work/root
dpkg-deb -x "$deb" "$root"

# lintian as Debian's archive runs it: no error, no warning, none of the
# hardening notes (given at the info level) on our programs, and no
# override left that nothing needs (which would hide a later hint). lintian takes
# longest, so it runs while the checks below do.
lintian --fail-on none --display-info --tag-display-limit 0 "$deb" >"$work/lintian" 2>&1 &
lintian_pid=$!

# The AppStream entry, as a software centre reads it.
report=$(appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml 2>&1) ||
  fail "appstreamcli validate: $report"

# The desktop entry: no errors and no warnings.
report=$(desktop-file-validate "$root/usr/share/applications/pelvane.desktop" 2>&1) ||
  fail "desktop-file-validate: $report"
[ -z "$report" ] || fail "desktop-file-validate: $report"
# Only our own file type: claiming image/bmp would make Pelvane the program
# that opens every bitmap on the machine.
mime_types=$(sed -n 's/^MimeType=//p' "$root/usr/share/applications/pelvane.desktop")
[ "$mime_types" = "image/x-fs98-texture;" ] || fail "the desktop entry claims $mime_types"

# The MIME type: shared-mime-info builds its database from our package file.
cp -r "$root/usr/share/mime" "$work/mime"
update-mime-database "$work/mime"
[ -f "$work/mime/image/x-fs98-texture.xml" ] || fail "update-mime-database made no image/x-fs98-texture"
for glob in '*.r8' '*.[0-9]af'; do
  grep -qxF "50:image/x-fs98-texture:$glob" "$work/mime/globs2" || fail "globs2 lacks $glob"
done

xmllint --noout "$root/usr/share/icons/hicolor/scalable/apps/pelvane.svg"

# Programs are stripped; the manual pages are readable.
for program in "$root"/usr/bin/*; do
  file -b "$program" | grep -q ', stripped' || fail "$(basename "$program") is not stripped"
done
for page in "$root"/usr/share/man/man1/*.1.gz; do
  warnings=$(zcat "$page" | groff -man -Tutf8 -ww -z 2>&1) || fail "groff failed on $page"
  [ -z "$warnings" ] || fail "$(basename "$page"): $warnings"
done

# The packed template and the packed pelvane-header write the same kind of
# header: "BM", the file size (header plus pixels), the width and height.
le32() { od -An -t u4 -j "$2" -N 4 "$1" | tr -d ' '; }
check_header() {  # FILE WIDTH HEIGHT
  [ "$(stat -c %s "$1")" = 1078 ] || fail "$1 is not 1078 bytes"
  [ "$(head -c 2 "$1")" = BM ] || fail "$1 does not begin with BM"
  [ "$(le32 "$1" 2)" = $((1078 + $2 * $3)) ] || fail "$1: file size $(le32 "$1" 2)"
  [ "$(le32 "$1" 18)x$(le32 "$1" 22)" = "$2x$3" ] || fail "$1: size $(le32 "$1" 18)x$(le32 "$1" 22)"
}
check_header "$root/usr/share/pelvane/header2" 256 256
(cd "$work" && "$root/usr/bin/pelvane-header" --size 64x64 out)
check_header "$work/out" 64 64

if [ "$convert_built" = ON ]; then
  version=$("$root/usr/bin/pelvane-convert" --version)
  [ "$version" = "pelvane-convert 0.1" ] || fail "pelvane-convert --version: $version"
  # The packed program turns a texture into a bitmap and back.
  { printf x; head -c 4095 /dev/urandom; } >"$work/t.r8"
  (cd "$work" && "$root/usr/bin/pelvane-header" --size 64x64 h64 &&
    "$root/usr/bin/pelvane-convert" to-bmp --template h64 t.r8 &&
    XDG_STATE_HOME="$work/state" "$root/usr/bin/pelvane-convert" to-texture --template h64 -o back t.r8.bmp) ||
    fail "the packed pelvane-convert cannot turn a bitmap back into a texture"
  cmp "$work/t.r8" "$work/back" || fail "the packed pelvane-convert gave another texture back"
fi

wait "$lintian_pid" || { cat "$work/lintian" >&2; fail "lintian failed to run"; }
if grep -E '^(E|W): |^I: [^ ]+: (hardening-|unused-override )' "$work/lintian" >&2; then
  fail "lintian finds fault with the package"
fi
