#!/usr/bin/env bash
# The Windows build under Wine, driven like a user with xdotool on a private
# Xvfb display without a window manager (Wine draws its windows itself): a
# picture protected in the window in the legacy format (the preset Chinese
# password) and in the strong format (a typed password; Wine's edit boxes drop
# typed Chinese characters), each restored in the window; the window's files
# restored by the Linux rozorav-cli, and the Linux tool's files of both
# formats, with a Chinese password, restored by rozorav-cli.exe. The window's
# picture is kept as windows-window.png among the artifacts.
#
# Usage: windows_round_trip.sh WINDOWS_BIN LINUX_CLI
#   WINDOWS_BIN  folder of rozorav.exe, kcore.rtl and rozorav-cli.exe
set -u
BIN=$(realpath "$1")
LINUX_CLI=$(realpath "$2")
E2E_NAME=windows
. "$(dirname "$0")/wine_session.sh"
e2e_failure_details() {
  [ -s "$WORK/rozorav.log" ] && { echo "rozorav.exe said:"; cat "$WORK/rozorav.log"; }
}
start_xvfb "$WORK" || fail "Xvfb did not start"
wine_prefix_start "${WINE_PREFIX_DIR:-$ROOT/build-windows/wine}" || fail "no Wine prefix"
wine reg delete 'HKCU\Software\Rozorav' /f >/dev/null 2>&1 # no place or type from an earlier run

head -c 40001 /dev/urandom >"$WORK/photo.gif"
printf '%s' '青岚竹影松风' >"$WORK/chinese-password"
printf '%s' 'wine-e2e-pass' >"$WORK/typed-password"
linux_cli() { LC_ALL=C.UTF-8 "$LINUX_CLI" "$@"; }
windows_cli() { LANG=C.UTF-8 wine "$BIN/rozorav-cli.exe" "$@"; }
is_strong() { [ "$(head -c 4 "$1" | od -An -tx1 | tr -d ' ')" = 89525a56 ]; }

# Clicks a label and waits for the file dialog; answers it with a path typed
# as a user would (Wine's Z: drive is the root of the file system). Without a
# window manager the keys reach Wine, which hands them to its active window.
choose_file() {
  click_at "$1" "$2"
  await "no file dialog after a click at $1,$2" has_at_least 2
  DIALOG=$(visible_windows | grep -vx "$MAIN_WIN" | head -n1)
  xdotool key End shift+Home # Wine's edit boxes take no Ctrl+A
  xdotool type --delay 5 "$(wine_path "$3")"
  xdotool key Return
  # The message box that may follow must not be taken for this dialog.
  await "the file dialog did not close" gone "$DIALOG"
}
gone() { ! visible_windows | grep -qx "$1"; }

# Waits for the message box that ends a command (a strong one derives its key
# first) and closes it.
close_message() {
  await "no message box" has_at_least 2
  xdotool key Return
  await "the message box did not close" has_windows 1
}

# Types a password into the password box (编辑框3, left 132 and top 270 after
# the first layout), replacing what it holds.
type_password() {
  click_at 180 281
  xdotool key End shift+Home # Wine's edit boxes take no Ctrl+A
  xdotool type --delay 5 "$1"
}

# The remembered file type of the encrypt command's save dialog: 0 the strong
# format, 1 the legacy one. The value name is "type-" and the 20-byte BLAKE2b
# of the offered types' GBK text in hex; set for the types in both of the
# window's languages (Wine's interface language decides which it speaks).
remember_save_type() {
  local name types
  for types in '加密格式（推荐） (*.rzv);;旧格式（不加密：密码以明文存于文件中，仅供旧版程序读取） (*)' \
    'Encrypted format (recommended) (*.rzv);;Old format (not encrypted: the password is kept in the file in plain text; only for the old program) (*)'; do
    name=type-$(printf '%s' "$types" |
      python3 -c 'import hashlib, sys; print(hashlib.blake2b(sys.stdin.buffer.read().decode().encode("gbk"), digest_size=20).hexdigest())')
    wine reg add 'HKCU\Software\Rozorav\rozorav\dialogs' /v "$name" /t REG_DWORD /d "$1" /f >/dev/null ||
      fail "could not set the remembered file type"
  done
}

# The first frame is drawn once the window shows more than its background.
painted() {
  import -window "$MAIN_WIN" "$WORK/window.png" 2>/dev/null &&
    [ "$(identify -format %k "$WORK/window.png")" -gt 100 ]
}

cd "$WORK" || fail "no scratch folder"
start_owned wine "$BIN/rozorav.exe" >"$WORK/rozorav.log" 2>&1
APP_PID=$OWNED_PID
await "the window did not appear" main_window
await "the window was not painted" painted
cp "$WORK/window.png" "$ARTIFACTS/windows-window.png"
[ "$(identify -format %wx%h "$WORK/window.png")" = 440x303 ] ||
  fail "the window is $(identify -format %wx%h "$WORK/window.png"), not 440x303"

# 标签1 at (25, 268) and 标签2 at (335, 268), 80 by 24, after the first layout.
remember_save_type 1
choose_file 60 280 "$WORK/photo.gif"
choose_file 60 280 "$WORK/window-legacy.rzv"
close_message
[ "$(stat -c %s "$WORK/window-legacy.rzv" 2>/dev/null)" = $((40001 + 18 + 12)) ] ||
  fail "no legacy file of the right size was written"
choose_file 370 280 "$WORK/window-legacy.rzv"
choose_file 370 280 "$WORK/back-legacy.gif"
close_message
cmp "$WORK/photo.gif" "$WORK/back-legacy.gif" || fail "the window restored other bytes (legacy)"

type_password "$(cat "$WORK/typed-password")"
remember_save_type 0
choose_file 60 280 "$WORK/photo.gif"
choose_file 60 280 "$WORK/window-strong.rzv"
close_message
is_strong "$WORK/window-strong.rzv" || fail "the window did not write the strong format"
choose_file 370 280 "$WORK/window-strong.rzv"
choose_file 370 280 "$WORK/back-strong.gif" # the save dialog comes after the key derivation
close_message
cmp "$WORK/photo.gif" "$WORK/back-strong.gif" || fail "the window restored other bytes (strong)"

# The close button: 图形按钮3 at 120, 6 in the panel at the window's right end.
click_at $((440 - 143 + 128)) 12
await "the close button did not end the program" eval '! kill -0 "$APP_PID" 2>/dev/null'
wait "$APP_PID"
code=$?
APP_PID=
[ "$code" -eq 0 ] || fail "rozorav.exe ended with status $code"

# The window's files in the Linux tool.
linux_cli restore "$WORK/window-legacy.rzv" "$WORK/linux-legacy.gif" --password-file "$WORK/chinese-password" ||
  fail "the Linux tool could not restore the window's legacy file"
cmp "$WORK/photo.gif" "$WORK/linux-legacy.gif" || fail "the Linux tool restored other bytes (legacy)"
linux_cli restore "$WORK/window-strong.rzv" "$WORK/linux-strong.gif" --password-file "$WORK/typed-password" ||
  fail "the Linux tool could not restore the window's strong file"
cmp "$WORK/photo.gif" "$WORK/linux-strong.gif" || fail "the Linux tool restored other bytes (strong)"

# The Linux tool's files in rozorav-cli.exe, with the Chinese password.
linux_cli protect --legacy "$WORK/photo.gif" "$WORK/linux.rzv" --password-file "$WORK/chinese-password" &&
  linux_cli protect "$WORK/photo.gif" "$WORK/linux-strong.rzv" --password-file "$WORK/chinese-password" ||
  fail "the Linux tool could not protect"
cmp "$WORK/window-legacy.rzv" "$WORK/linux.rzv" || fail "the window and the Linux tool protect differently"
for format in linux linux-strong; do
  windows_cli restore "$(wine_path "$WORK/$format.rzv")" "$(wine_path "$WORK/exe-$format.gif")" \
    --password-file "$(wine_path "$WORK/chinese-password")" >"$WORK/cli.log" 2>&1 ||
    fail "rozorav-cli.exe could not restore $format.rzv: $(cat "$WORK/cli.log")"
  cmp "$WORK/photo.gif" "$WORK/exe-$format.gif" || fail "rozorav-cli.exe restored other bytes ($format.rzv)"
done
windows_cli protect --legacy "$(wine_path "$WORK/photo.gif")" "$(wine_path "$WORK/exe.rzv")" \
  --password-file "$(wine_path "$WORK/chinese-password")" >"$WORK/cli.log" 2>&1 ||
  fail "rozorav-cli.exe could not protect: $(cat "$WORK/cli.log")"
cmp "$WORK/linux.rzv" "$WORK/exe.rzv" || fail "rozorav-cli.exe and the Linux tool protect differently"
echo "windows round trip: both formats through the window under Wine, and across the Linux and Windows tools"
