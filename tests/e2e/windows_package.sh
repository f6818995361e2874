#!/usr/bin/env bash
# The Windows zip holds what a user needs and nothing else, and its four
# programs start on a bare Windows: they import no DLL beyond Windows' own
# (no MinGW runtime, libsodium or giflib DLL beside them).
set -u
ZIP="$1"
WORK=$(mktemp -d "${TMPDIR:-/tmp}/rozorav-windows-package.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

expected="rozorav-windows-x64/README.txt
rozorav-windows-x64/kcore.rtl
rozorav-windows-x64/licenses/giflib.txt
rozorav-windows-x64/licenses/libsodium.txt
rozorav-windows-x64/licenses/mingw-w64-runtime.txt
rozorav-windows-x64/rozorav-cli.exe
rozorav-windows-x64/rozorav-view.exe
rozorav-windows-x64/rozorav.exe"
listed=$(unzip -Z1 "$ZIP" | grep -v '/$' | LC_ALL=C sort) || fail "cannot read $ZIP"
[ "$listed" = "$expected" ] || fail "the zip holds:
$listed"
unzip -q "$ZIP" -d "$WORK" || fail "cannot unpack $ZIP"
dir=$WORK/rozorav-windows-x64

grep -q '加密格式' "$dir/README.txt" && grep -q 'rozorav-cli restore' "$dir/README.txt" ||
  fail "the README lacks its Chinese or English part"
grep -q 'ISC' "$dir/licenses/libsodium.txt" || fail "libsodium's licence is not its ISC licence"
grep -q 'Eric S. Raymond' "$dir/licenses/giflib.txt" || fail "giflib's licence is not its own"

# Windows' own DLLs that the programs may import.
system_dlls=" $(echo advapi32.dll bcrypt.dll comctl32.dll comdlg32.dll crypt32.dll dwmapi.dll gdi32.dll imm32.dll \
  kernel32.dll msimg32.dll msvcrt.dll shcore.dll winmm.dll \
  ole32.dll oleaut32.dll shell32.dll shlwapi.dll user32.dll uxtheme.dll version.dll ws2_32.dll) "
for program in rozorav.exe kcore.rtl rozorav-cli.exe rozorav-view.exe; do
  imports=$(x86_64-w64-mingw32-objdump -p "$dir/$program" | awk '/DLL Name:/ {print tolower($3)}')
  [ -n "$imports" ] || fail "$program imports nothing: not a Windows program?"
  for dll in $imports; do
    case $system_dlls in
    *" $dll "*) ;;
    *) case $dll in api-ms-win-*) ;; *) fail "$program needs $dll, which Windows does not have" ;; esac ;;
    esac
  done
done
# The kernel library is a DLL; the window program starts without a console,
# the command-line tool in one.
header() { x86_64-w64-mingw32-objdump -p "$dir/$1"; }
is_dll() { header "$1" | awk '/^Characteristics/,/^$/' | grep -q $'^\tDLL$'; }
is_dll kcore.rtl || fail "kcore.rtl is not a DLL"
is_dll rozorav.exe && fail "rozorav.exe is a DLL"
is_dll rozorav-cli.exe && fail "rozorav-cli.exe is a DLL"
header rozorav.exe | grep -q '^Subsystem.*(Windows GUI)' || fail "rozorav.exe is not a window program"
header rozorav-cli.exe | grep -q '^Subsystem.*(Windows CUI)' || fail "rozorav-cli.exe is not a console program"
header rozorav-view.exe | grep -q '^Subsystem.*(Windows GUI)' || fail "rozorav-view.exe is not a window program"
echo "windows package: $(echo "$expected" | wc -l) files, the programs import Windows' own DLLs only"
