#!/usr/bin/env bash
# Removing the original from the window, driven like a user: a PNG protected
# in the strong format with a typed password, then 删除原图片 chosen beside OK
# in the message that follows. The picture is gone, and the protected file
# restores with rozorav-cli to the picture's bytes.
set -u
export LC_ALL=C.UTF-8 # xdotool types the names by this locale
ROZORAV="$1"
CLI="$2"
. "$(dirname "$0")/session.sh"
mkdir -p "$WORK/home/.config/Rozorav"

# A PNG signature and header, then bytes of no meaning: only its bytes count.
{
  printf '\211PNG\r\n\032\n\000\000\000\rIHDR'
  head -c 200001 /dev/urandom
} >"$WORK/photo.png"
cp "$WORK/photo.png" "$WORK/original"
printf '%s' 'own e2e password' >"$WORK/password"
cli() { LC_ALL=C.UTF-8 "$CLI" "$@" --password-file "$WORK/password"; }

start_display
start_program
type_password "$(cat "$WORK/password")"

# 标签1 at (25, 268), 80 by 24, after the first layout.
click_for_dialog 60 280; answer_dialog "$WORK/photo.png"; wait_windows 1
click_for_dialog 60 280; answer_dialog "$WORK/photo.rzv"
# The real derivation takes seconds; then 加密完成！ with OK (focused, the
# default) and 删除原图片: Tab moves to the choice, Space presses it.
await "no message after the protect" at_least_windows 2
wait_keyboard_on dialog
take_dialog
[ -f "$WORK/photo.png" ] || fail "the picture went before the choice"
import -window root "$ARTIFACTS/remove-original-offer.png"
close_dialog_with Tab space
# 原图片已删除。
close_message

[ ! -e "$WORK/photo.png" ] || fail "the picture is still there after 删除原图片"
cli restore "$WORK/photo.rzv" "$WORK/back.png" || fail "rozorav-cli could not restore the protected file"
cmp "$WORK/original" "$WORK/back.png" || fail "the protected file restores to other bytes"
echo "remove original: the picture removed from the window, its protected file restores byte for byte"
