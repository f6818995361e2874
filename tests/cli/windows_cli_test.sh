#!/usr/bin/env bash
# The Windows rozorav-cli under Wine beside the Linux one: the same statuses,
# messages and output files, and protected files of either restored byte for
# byte by the other. Skipped (77) without the Windows build or Wine.
# Usage: windows_cli_test.sh LINUX_CLI WINDOWS_CLI_EXE
set -uo pipefail

linux_cli=$(realpath "$1")
windows_cli=$(realpath -m "$2")
[[ -f $windows_cli ]] || { echo "no Windows build at $windows_cli: skipped"; exit 77; }
command -v wine >/dev/null || { echo "no wine: skipped"; exit 77; }

export WINEDEBUG=-all
export WINEPREFIX=${WINEPREFIX:-$(dirname "$(dirname "$windows_cli")")/wine}
export WINEDLLOVERRIDES="mscoree,mshtml="
# Started apart, the server keeps no pipe of ours open, so each run ends when
# the tool does; it leaves by itself a few seconds after the last program.
wineserver -p5 </dev/null >/dev/null 2>&1
# Wine's services start with the first program and keep its output open: let
# one with no output of ours start them.
wine cmd.exe /c exit </dev/null >/dev/null 2>&1
trap 'rm -rf "$scratch"' EXIT

scratch=$(mktemp -d)
cd "$scratch" || exit 1
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# run SYSTEM LANG ARGS...: runs one tool in the scratch folder with standard
# input from /dev/null; its status, standard output and standard error land
# in SYSTEM.status, SYSTEM.out and SYSTEM.err.
run() {
    local system=$1 lang=$2
    shift 2
    if [[ $system == linux ]]; then
        LC_ALL=$lang "$linux_cli" "$@" </dev/null >linux.out 2>linux.err
    else
        LC_ALL=$lang wine "$windows_cli" "$@" </dev/null >windows.out 2>windows.err
    fi
    echo $? >"$system.status"
}

# expect STATUS LANG ARGS...: both tools end with STATUS and say the same.
expect() {
    local status=$1 lang=$2
    shift 2
    run linux "$lang" "$@"
    run windows "$lang" "$@"
    [[ $(cat linux.status) == "$status" ]] || fail "linux $* ended with $(cat linux.status), not $status"
    [[ $(cat windows.status) == "$status" ]] ||
        fail "windows $* ended with $(cat windows.status), not $status: $(cat windows.err)"
    cmp -s linux.out windows.out || fail "$*: standard output differs: $(diff linux.out windows.out | head -5)"
    cmp -s linux.err windows.err || fail "$*: standard error differs: $(diff linux.err windows.err | head -5)"
}

# Pictures and passwords.
head -c 100000 /dev/urandom >picture.jpg
printf 'GIF89a small picture' >'图片.gif'
printf 'secret\n' >pw.txt
printf '密码\r\n' >pw-chinese.txt
printf 'wrong\n' >wrong.txt
printf 'a@#$---@#$b\n' >marker.txt

# Help and version, in both languages. The help speaks of the system it runs
# on: on Windows no FIFOs, sockets or manual page, and examples for cmd and
# PowerShell.
run windows zh_CN.UTF-8 --help
[[ $(cat windows.status) == 0 ]] || fail "the Chinese help ended with $(cat windows.status)"
grep -q '用法：rozorav-cli protect' windows.out || fail "the Chinese help is not Chinese: $(head -1 windows.out)"
grep -qF '.\rozorav-cli.exe protect --each "C:\Pictures\*.png"' windows.out ||
    fail "the Chinese help on Windows has no Windows example"
run windows C.UTF-8 --help
[[ $(cat windows.status) == 0 ]] || fail "the help ended with $(cat windows.status)"
grep -q '^Usage: rozorav-cli protect' windows.out || fail "the English help is not English"
grep -qF '  .\rozorav-cli.exe restore --each "C:\Pictures" --recursive' windows.out ||
    fail "the help on Windows has no Windows example"
grep -qiE 'fifo|socket|rozorav-cli\(1\)|terminal' windows.out && fail "the help on Windows speaks of POSIX: $(grep -iE 'fifo|socket|\(1\)|terminal' windows.out)"
grep -q '  --                    ends the options' windows.out || fail "the help on Windows has no --"
expect 0 C.UTF-8 --version

# Statuses 0 to 4, each for a reason both tools must share.
for system in linux windows; do
    run "$system" C.UTF-8 protect picture.jpg "$system.rzv" --password-file pw.txt
    [[ $(cat "$system.status") == 0 ]] || fail "$system protect: $(cat "$system.err")"
    run "$system" C.UTF-8 protect --legacy '图片.gif' "$system-legacy.rzv" --password-file pw-chinese.txt
    [[ $(cat "$system.status") == 0 ]] || fail "$system legacy protect: $(cat "$system.err")"
done
# The legacy format is the same bytes whoever writes it.
cmp -s linux-legacy.rzv windows-legacy.rzv || fail "the legacy files differ"
expect 1 C.UTF-8 protect --legacy picture.jpg marked.rzv --password-file marker.txt
expect 2 C.UTF-8 protect picture.jpg
expect 2 C.UTF-8 --no-such-option
expect 3 C.UTF-8 restore missing.rzv out.jpg --password-file pw.txt
head -c 2000 linux.rzv >cut.rzv
expect 4 C.UTF-8 restore cut.rzv out.jpg --password-file pw.txt
expect 1 zh_CN.UTF-8 restore linux.rzv out.jpg --password-file wrong.txt
expect 2 C.UTF-8 protect picture.jpg linux.rzv --password-file pw.txt
[[ -e out.jpg ]] && fail "a failed restore left out.jpg"

# Each restores what either protected, byte for byte.
for maker in linux windows; do
    for reader in linux windows; do
        rm -f back.jpg back.gif
        run "$reader" C.UTF-8 restore "$maker.rzv" back.jpg --password-file pw.txt
        cmp -s picture.jpg back.jpg || fail "$reader did not restore $maker's strong file: $(cat "$reader.err")"
        run "$reader" C.UTF-8 restore "$maker-legacy.rzv" back.gif --password-file pw-chinese.txt
        cmp -s '图片.gif' back.gif || fail "$reader did not restore $maker's legacy file: $(cat "$reader.err")"
    done
done

# A Chinese file name travels inside a strong file and comes back as it was.
mkdir each
cp '图片.gif' each/
run windows C.UTF-8 protect --each 'each/图片.gif' --password-file pw.txt
[[ -f 'each/图片.gif.rzv' ]] || fail "protect --each wrote no 图片.gif.rzv: $(cat windows.err)"
rm 'each/图片.gif'
run linux C.UTF-8 restore --each 'each/图片.gif.rzv' --password-file pw.txt
cmp -s '图片.gif' 'each/图片.gif' || fail "the stored Chinese name did not come back: $(cat linux.err)"

# The command-line conventions, alike on both systems: "-" as standard input
# and output, "--", folders for --each, a skip that names its input.
printf 'dash picture' >-dash.jpg
expect 2 C.UTF-8 protect --legacy -dash.jpg dash.rzv --password-file pw.txt
grep -qF 'put "--" before it or write "./-dash.jpg"' windows.err || fail "no hint of --: $(cat windows.err)"
expect 2 C.UTF-8 restore linux.rzv out.jpg -- --password-file pw.txt
expect 2 C.UTF-8 restore - out.jpg --password-file pw.txt
expect 2 C.UTF-8 protect --each picture.jpg - --password-file pw.txt
expect 2 C.UTF-8 protect --recursive picture.jpg out.rzv --password-file pw.txt
expect 0 C.UTF-8 restore linux.rzv - --password-file pw.txt
cmp -s windows.out picture.jpg || fail "restore to - did not write the picture to standard output"
[[ -e - ]] && fail "restore to - made a file named -"
expect 4 C.UTF-8 restore cut.rzv - --password-file pw.txt
for system in linux windows; do
    run "$system" C.UTF-8 protect --legacy --password-file pw.txt -- -dash.jpg "$system-dash.rzv"
    [[ $(cat "$system.status") == 0 ]] || fail "$system -- -dash.jpg: $(cat "$system.err")"
done
cmp -s linux-dash.rzv windows-dash.rzv || fail "-- -dash.jpg gave different files"
LC_ALL=C.UTF-8 wine "$windows_cli" protect - stdin.rzv --password-file pw.txt <picture.jpg >windows.out 2>windows.err ||
    fail "windows protect from standard input: $(cat windows.err)"
run linux C.UTF-8 restore stdin.rzv - --password-file pw.txt
cmp -s linux.out picture.jpg || fail "what Windows protected from standard input did not come back: $(cat linux.err)"

mkdir -p album/sub
cp picture.jpg album/a.jpg
cp '图片.gif' album/sub/
for system in linux windows; do
    rm -rf "$system-album" && cp -r album "$system-album"
    run "$system" C.UTF-8 protect --each "$system-album" --recursive --password-file pw.txt
    [[ $(cat "$system.status") == 0 ]] || fail "$system protect --each FOLDER: $(cat "$system.err")"
    [[ -f $system-album/a.jpg.rzv && -f $system-album/sub/图片.gif.rzv ]] ||
        fail "$system protect --each FOLDER --recursive missed a file: $(cat "$system.out")"
    run "$system" zh_CN.UTF-8 protect --each "$system-album" --password-file pw.txt
    grep -qF "$system-album" "$system.err" && grep -qF 'a.jpg：“' "$system.err" ||
        fail "$system: the skip does not name its input: $(cat "$system.err")"
done

# Wildcards: the Windows tool matches them itself, in the last part only.
mkdir -p '图片 集'
printf 'one' >'图片 集/a.png'
printf 'two' >'图片 集/b.png'
printf 'three' >'图片 集/c.txt'
run windows C.UTF-8 protect --each '图片 集\*.png' --password-file pw.txt
[[ $(cat windows.status) == 0 ]] || fail "protect --each with a wildcard: $(cat windows.err)"
[[ -f '图片 集/a.png.rzv' && -f '图片 集/b.png.rzv' && ! -e '图片 集/c.txt.rzv' ]] ||
    fail "the wildcard matched the wrong files: $(ls '图片 集')"
grep -qx '2 protected, 0 skipped, 0 failed' windows.out || fail "wildcard summary: $(cat windows.out)"
run windows C.UTF-8 restore --each '图片 集\?.png.rzv' --password-file pw.txt --force
[[ $(cat windows.status) == 0 ]] || fail "restore --each with ?: $(cat windows.err)"
run windows C.UTF-8 protect --each 'none\*.gif' --password-file pw.txt
[[ $(cat windows.status) == 3 ]] || fail "a pattern that matches nothing ended with $(cat windows.status)"
grep -qF '"none\*.gif" matches no file' windows.err || fail "no message names the pattern: $(cat windows.err)"
run windows C.UTF-8 protect '图片 集\*.png' out.rzv --password-file pw.txt
[[ $(cat windows.status) == 2 ]] || fail "a wildcard without --each ended with $(cat windows.status)"

if ((failures > 0)); then
    echo "$failures failures"
    exit 1
fi
echo "all checks passed"
