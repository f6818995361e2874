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

# Help and version, in both languages.
expect 0 zh_CN.UTF-8 --help
grep -q '用法：rozorav-cli protect' windows.out || fail "the Chinese help is not Chinese: $(head -1 windows.out)"
expect 0 C.UTF-8 --help
grep -q '^Usage: rozorav-cli protect' windows.out || fail "the English help is not English"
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

if ((failures > 0)); then
    echo "$failures failures"
    exit 1
fi
echo "all checks passed"
