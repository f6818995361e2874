#!/usr/bin/env bash
# The desktop tells a protected file by its first bytes (and a .rzv name) once
# packaging/rozorav-mime.xml is in a private data folder's mime database.
# Usage: file_type.sh MIME_XML
set -euo pipefail
xml=$1
command -v update-mime-database >/dev/null || { echo "SKIP: no update-mime-database"; exit 0; }
if command -v xdg-mime >/dev/null; then
    filetype() { xdg-mime query filetype "$1"; }
elif command -v gio >/dev/null; then
    filetype() { gio info -a standard::content-type "$1" | sed -n 's/^ *standard::content-type: //p'; }
else
    echo "SKIP: neither xdg-mime nor gio"
    exit 0
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

export XDG_DATA_HOME=$work/data XDG_DATA_DIRS=/usr/share
mkdir -p "$XDG_DATA_HOME/mime/packages"
cp "$xml" "$XDG_DATA_HOME/mime/packages/"
update-mime-database "$XDG_DATA_HOME/mime"

# The strong format's magic, 89 52 5A 56 53 0D 0A 1A, then bytes of no meaning.
printf '\x89RZVS\r\n\x1a\x01\x00\x00\x00somebytes' >"$work/photo-protected"
printf 'not protected at all\n' >"$work/photo.rzv"
printf 'plain text\n' >"$work/notes.txt"
for case in "photo-protected application/x-rozorav" "photo.rzv application/x-rozorav" \
    "notes.txt text/plain"; do
    set -- $case
    got=$(filetype "$work/$1")
    [[ $got == "$2" ]] || fail "$1 is $got, expected $2"
done
echo "file type test passed"
