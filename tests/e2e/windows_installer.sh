#!/usr/bin/env bash
# The Windows installer under Wine, as a user meets it: installed silently,
# for this user only; the programs, the kernel library's registry value, the
# Start-menu entry and the .rzv file type in place; a protected file opened
# with the command registered for it, as a double-click opens it, and
# restored in the window; a lone copy of rozorav.exe finding the kernel
# library through the registry; then uninstalled silently, leaving no file, folder,
# registry key or Start-menu entry of its own. The package's own tables are
# read first with msiinfo. Runs in a copy of the Wine prefix, so that nothing
# installed here reaches the prefix the other tests share.
#
# Usage: windows_installer.sh MSI ZIP VERSION
#   MSI      rozorav-windows-x64.msi
#   ZIP      rozorav-windows-x64.zip, whose files the installer must install
#   VERSION  the project's version, a.b.c.d
set -u
MSI=$(realpath "$1")
ZIP=$(realpath "$2")
VERSION=$3
E2E_NAME=windows-installer
. "$(dirname "$0")/wine_session.sh"
e2e_failure_details() {
  [ -s "$WORK/msiexec.log" ] && { echo "msiexec's log ends:"; tail -n 30 "$WORK/msiexec.log" | tr -d '\r'; }
}

[ -f "$MSI" ] || fail "no $MSI (scripts/package-windows makes it when wixl is installed)"

# 1. The package's tables.
property() { msiinfo export "$MSI" Property | tr -d '\r' | awk -F '\t' -v p="$1" '$1 == p {print $2}'; }
[ "$(property ProductName)" = Rozorav ] || fail "ProductName is '$(property ProductName)'"
[ "$(property ProductVersion)" = "$VERSION" ] || fail "ProductVersion is '$(property ProductVersion)', not $VERSION"
# Per-user: no ALLUSERS (an empty one installs for the current user), and
# the summary's word count says that no elevation is needed (bit 8).
msiinfo export "$MSI" Property | grep -q '^ALLUSERS' && fail "the package sets ALLUSERS"
word_count=$(msiinfo suminfo "$MSI" | sed -n 's/^Source: \([0-9]*\).*/\1/p')
[ -n "$word_count" ] && [ $((word_count & 8)) -ne 0 ] || fail "the package asks for elevation (word count '$word_count')"
PRODUCT_CODE=$(property ProductCode)
[ -n "$PRODUCT_CODE" ] || fail "no ProductCode"

# 2. A copy of the shared prefix (it is not in use: the tests that use it
# hold a lock), and Wine's own menu and file-type export kept out of this
# machine's desktop.
unzip -q "$ZIP" -d "$WORK/zip" || fail "cannot unpack $ZIP"
SHARED_PREFIX=${WINE_PREFIX_DIR:-$ROOT/build-windows/wine}
[ -f "$SHARED_PREFIX/.rozorav-fonts" ] || fail "no Wine prefix in $SHARED_PREFIX (run scripts/build-windows)"
cp -a "$SHARED_PREFIX" "$WORK/prefix" || fail "cannot copy the Wine prefix"
start_xvfb "$WORK" || fail "Xvfb did not start"
wine_prefix_start "$WORK/prefix" || fail "no Wine prefix"
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winemenubuilder.exe=d"
# Without address randomness: see cmake/mingw-w64-x86_64.cmake.
wine() { setarch x86_64 -R wine "$@"; }
windows_text() { wine cmd.exe /c "echo $1" </dev/null 2>/dev/null | tr -d '\r'; }
reg_value() { # KEY NAME (empty for the default value): the value's data
  local query=(/v "$2")
  [ -z "$2" ] && query=(/ve)
  wine reg query "$1" "${query[@]}" 2>/dev/null | tr -d '\r' |
    sed -n 's/^    .*    REG_[A-Z_]*    //p'
}
unix_path() { wine winepath.exe -u "$1" 2>/dev/null | tr -d '\r'; }

# Everything in the prefix's registry that names this product: its keys, the
# installer's records of it, its uninstall entry. The window's own settings
# (Software\Rozorav\rozorav) and Windows' lists of recent files are not the
# installer's. Read from the files once the server has written them and
# ended (restart_server starts it again).
product_traces() {
  wineserver -k 2>/dev/null
  wineserver -w 2>/dev/null
  local packed
  packed=$(packed_guid "$PRODUCT_CODE")
  awk -v code="$PRODUCT_CODE" -v packed="$packed" '
    /^\[/ {section = $0}
    {line = toupper($0)}
    (index(line, "ROZORAV") || index(line, "RAVODIR") || index(line, code) || index(line, packed) || index(line, ".RZV")) &&
      section !~ /^\[Software\\\\Rozorav\\\\rozorav[]\\]/ && section !~ /MRU/ && section !~ /RecentDocs/ {
      print FILENAME ": " section ": " $0
    }' "$WINEPREFIX/user.reg" "$WINEPREFIX/system.reg"
}
# As wine_prefix_start starts it: its services holding no output.
restart_server() {
  wineserver -p </dev/null >/dev/null 2>&1
  wine cmd.exe /c exit </dev/null >/dev/null 2>&1
}
# A GUID as Windows Installer keys it: its first three groups reversed, then
# each later byte's two digits swapped.
packed_guid() {
  local g=${1//[\{\}-]/}
  local out="" i
  out+=$(rev <<<"${g:0:8}")$(rev <<<"${g:8:4}")$(rev <<<"${g:12:4}")
  for i in 16 18 20 22 24 26 28 30; do out+=${g:i+1:1}${g:i:1}; done
  echo "$out"
}
files_of_prefix() { (cd "$WINEPREFIX/drive_c" && find . | LC_ALL=C sort); }

files_of_prefix >"$WORK/files-before"

# 3. Installed silently, for this user.
cp "$MSI" "$WORK/rozorav.msi"
wine msiexec /i "$(wine_path "$WORK/rozorav.msi")" /qn /l*v "$(wine_path "$WORK/msiexec.log")" </dev/null ||
  fail "msiexec /i ended with status $?"
local_app_data=$(windows_text '%LOCALAPPDATA%')
install_dir="$local_app_data\\Programs\\Rozorav"
INSTALLED=$(unix_path "$install_dir")
[ -d "$INSTALLED" ] || fail "nothing in $install_dir"
for file in rozorav.exe kcore.rtl rozorav-cli.exe rozorav-view.exe README.txt licenses/libsodium.txt licenses/giflib.txt \
  licenses/mingw-w64-runtime.txt; do
  cmp -s "$WORK/zip/rozorav-windows-x64/$file" "$INSTALLED/$file" || fail "$file is not installed as the zip holds it"
done
cmp -s "$INSTALLED/kcore.rtl" "$INSTALLED/kcore.rtx" || fail "no kcore.rtx, the kernel library the registry leads to"
[ "$(reg_value 'HKCU\Software\Ravodir\Runtime\Install' Path)" = "$install_dir\\" ] ||
  fail "the kernel library's install folder reads '$(reg_value 'HKCU\Software\Ravodir\Runtime\Install' Path)'"
[ "$(reg_value 'HKCU\Software\Classes\.rzv' '')" = Rozorav.ProtectedFile ] || fail ".rzv is not Rozorav's type"
[ "$(reg_value 'HKCU\Software\Classes\Rozorav.ProtectedFile\shell\open\command' '')" = \
  "\"$install_dir\\rozorav.exe\" \"%1\"" ] ||
  fail "the open command reads '$(reg_value 'HKCU\Software\Classes\Rozorav.ProtectedFile\shell\open\command' '')'"
[ "$(reg_value 'HKCU\Software\Classes\Rozorav.ProtectedFile\shell\view\command' '')" = \
  "\"$install_dir\\rozorav.exe\" --view \"%1\"" ] ||
  fail "the view command reads '$(reg_value 'HKCU\Software\Classes\Rozorav.ProtectedFile\shell\view\command' '')'"
[ "$(reg_value 'HKCU\Software\Classes\Rozorav.ProtectedFile\DefaultIcon' '')" = "\"$install_dir\\rozorav.exe\",0" ] ||
  fail "the type's icon reads '$(reg_value 'HKCU\Software\Classes\Rozorav.ProtectedFile\DefaultIcon' '')'"
shortcut=$(unix_path "$(windows_text '%APPDATA%')\\Microsoft\\Windows\\Start Menu\\Programs\\Rozorav.lnk")
[ -f "$shortcut" ] || fail "no Start-menu entry"
# The target's path, in the link's ANSI or UTF-16 text.
{ strings "$shortcut"; strings -e l "$shortcut"; } | grep -qixF "$install_dir\\rozorav.exe" ||
  fail "the Start-menu entry leads elsewhere"
traces=$(product_traces)
restart_server
[ -n "$traces" ] || fail "the registry search finds nothing even while Rozorav is installed"

# 4. Used: the installed tool protects a picture in the legacy format with
# the window's preset password, and the file (in a folder with a space and
# Chinese in its name) is opened with the registered command, as a
# double-click opens it: the window starts with it ready to restore. Wine's
# shell does not see per-user file types (its HKEY_CLASSES_ROOT leaves out
# HKCU\Software\Classes), so the command is read here and run as the shell
# runs it: "%1" replaced by the file's path, the program started with it.
folder="$WORK/图片 集"
mkdir -p "$folder"
head -c 20001 /dev/urandom >"$WORK/photo.gif"
printf '%s' '青岚竹影松风' >"$WORK/password"
LANG=C.UTF-8 wine "$INSTALLED/rozorav-cli.exe" protect --legacy "$(wine_path "$WORK/photo.gif")" \
  "$(wine_path "$folder/my photo.rzv")" --password-file "$(wine_path "$WORK/password")" >"$WORK/cli.log" 2>&1 ||
  fail "the installed rozorav-cli.exe could not protect: $(cat "$WORK/cli.log")"
prog_id=$(reg_value 'HKCU\Software\Classes\.rzv' '')
command=$(reg_value 'HKCU\Software\Classes\'"$prog_id"'\shell\open\command' '')
file=$(wine_path "$folder/my photo.rzv")
command=${command//%1/"$file"}
[[ $command =~ ^\"([^\"]+)\"\ \"([^\"]+)\"$ ]] || fail "the open command is not a quoted program and file: $command"
cd "$WORK" || fail "no scratch folder"
start_owned env LANG=C.UTF-8 setarch x86_64 -R wine "${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}" >"$WORK/rozorav.log" 2>&1
await "no window after opening a .rzv file" main_window
[ "$(xdotool getwindowgeometry --shell "$MAIN_WIN" | sed -n 's/^WIDTH=//p')" = 440 ] ||
  fail "what opened is not Rozorav's window"
import -window root "$ARTIFACTS/windows-installer-opened.png" 2>/dev/null
# 标签2 at (335, 268), 80 by 24, already reads 解密图片: one click asks where to save.
click_at 370 280
await "no save dialog: the file was not loaded" has_at_least 2
xdotool key End shift+Home # Wine's edit boxes take no Ctrl+A
xdotool type --delay 5 "$(wine_path "$WORK/back.gif")"
xdotool key Return
await "the restored picture was not written" test -s "$WORK/back.gif"
await "no message box after the restore" has_at_least 2
xdotool key Return
cmp -s "$WORK/photo.gif" "$WORK/back.gif" || fail "the window restored other bytes"
# The close button: 图形按钮3 at 120, 6 in the panel at the window's right end.
await "the message box did not close" eval '[ "$(window_count)" -eq 1 ]'
click_at $((440 - 143 + 128)) 12
await "the close button did not end the program" eval '[ "$(window_count)" -eq 0 ]'
stop_owned

# A copy of rozorav.exe alone in another folder finds the installed kernel
# library through the registry value.
mkdir -p "$WORK/elsewhere"
cp "$INSTALLED/rozorav.exe" "$WORK/elsewhere/"
start_owned setarch x86_64 -R wine "$WORK/elsewhere/rozorav.exe" >"$WORK/rozorav.log" 2>&1
await "no window from a copy of rozorav.exe" main_window
[ "$(xdotool getwindowgeometry --shell "$MAIN_WIN" | sed -n 's/^WIDTH=//p')" = 440 ] ||
  fail "a copy of rozorav.exe did not find its kernel library (a message instead of the window?)"
stop_owned

# 5. Uninstalled silently: nothing of the installer's is left.
wine msiexec /x "$(wine_path "$WORK/rozorav.msi")" /qn /l*v "$(wine_path "$WORK/msiexec.log")" </dev/null ||
  fail "msiexec /x ended with status $?"
files_of_prefix >"$WORK/files-after"
# New since before the install: nothing but Windows' own (the recent-files
# list, temporary files, and Windows Installer's own folders, made empty on
# its first use and kept as on Windows).
left=$(LC_ALL=C comm -13 "$WORK/files-before" "$WORK/files-after" | grep -v -E '/Recent/|/Temp/' |
  grep -v -x -E '\./windows/Installer|\./users/[^/]+/AppData/Roaming/Microsoft/Installer')
[ -z "$left" ] || fail "left behind: $left"
traces=$(product_traces)
[ -z "$traces" ] || fail "left in the registry:
$traces"
echo "windows installer: installed for this user, opened a .rzv file with its registered command, uninstalled without a trace"
