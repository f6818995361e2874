#!/bin/bash
# The Debian package as a user gets it: made with cpack from the build tree,
# unpacked into a scratch root, its files and metadata checked, then the
# program started from the command on the PATH on a private Xvfb display. With kcore.rtl
# taken away, the user sees the error dialog and the exit status is 255.
#
#   package_test.sh CPACK BUILD_DIR with-cli|without-cli    (as ctest runs it)
# Exits 77 (skipped) when a tool it needs is missing. With ROZORAV_ARTIFACT_DIR
# set, the screenshots of both runs are kept there (package-*.png), and on a
# failure the display as it was and the programs' output.
set -euo pipefail

cpack=$1
build=$2
cli=$3

fail() {
    echo "FAIL: $*" >&2
    if [[ -n ${ROZORAV_ARTIFACT_DIR:-} && -n ${XVFB_PID:-} ]] && mkdir -p "$ROZORAV_ARTIFACT_DIR"; then
        import -window root "$ROZORAV_ARTIFACT_DIR/package-failure.png" 2>/dev/null &&
            echo "screenshot: $ROZORAV_ARTIFACT_DIR/package-failure.png" >&2
        for log in run.out fail.out openbox.log xvfb.log; do
            [[ -s $work/$log ]] && cp "$work/$log" "$ROZORAV_ARTIFACT_DIR/package-failure-$log"
        done
    fi
    exit 1
}

. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/xvfb.sh"

# ---- Part run on the display ------------------------------------------------

# Waits up to 60 s for a condition (a command), polling; the time is a bound
# for a test gone wrong, never a pause.
await() {
    local what=$1 deadline=$((SECONDS + 60))
    shift
    until "$@"; do
        ((SECONDS < deadline)) || fail "$what"
        sleep 0.05
    done
}

# The installed command, as a user of this display starts it: its own HOME,
# and the package's folders first on the PATH.
start_installed() {
    start_owned env HOME="$root/home" XDG_CONFIG_HOME="$root/home/.config" \
        XDG_RUNTIME_DIR="$work/runtime" PATH="$root/usr/bin:/usr/bin:/bin" rozorav \
        >"$1" 2>&1
    program=$OWNED_PID
}
# A window search fails now and then while a window it looks at goes away:
# each try stands alone, until one finds the window.
find_window() {
    window=$(xdotool search --onlyvisible "$@" 2>/dev/null | head -n1)
    [[ -n $window ]]
}

run_on_display() {
    # A user's desktop: the program must open a real window on this display.
    unset QT_QPA_PLATFORM WAYLAND_DISPLAY
    mkdir -p "$root/home" "$work/runtime"
    chmod 700 "$work/runtime"
    start_window_manager "$work/openbox.log" || fail "the window manager did not start"

    # Starts: the command on the PATH shows a window and keeps running.
    start_installed "$work/run.out"
    await "the installed program showed no window: $(cat "$work/run.out")" \
        find_window --pid "$program"
    kill -0 "$program" 2>/dev/null || fail "the installed program ended at once"
    echo "window $window of the installed program is up"
    import -window root "$work/started.png" 2>/dev/null || true
    stop_group "$program"

    # Without its kernel library: the error dialog, closed as a user would.
    rm "$root/usr/lib/rozorav/kcore.rtl"
    start_installed "$work/fail.out"
    await "no error dialog appeared: $(cat "$work/fail.out")" find_window --name '^Error$'
    import -window root "$work/failed.png" 2>/dev/null || true
    xdotool windowactivate --sync "$window" key Return
    status=0
    wait "$program" || status=$?
    [[ $status == 255 ]] || fail "exit status $status without the kernel library, 255 expected"
    grep -qx 'Error: Not found the kernel library or the kernel library is invalid!' "$work/fail.out" ||
        fail "no failure message on standard error: $(cat "$work/fail.out")"
    echo "without kcore.rtl: error dialog shown, status 255"
    if [[ -n ${ROZORAV_ARTIFACT_DIR:-} ]]; then
        mkdir -p "$ROZORAV_ARTIFACT_DIR"
        cp "$work/started.png" "$ROZORAV_ARTIFACT_DIR/package-started.png" 2>/dev/null || true
        cp "$work/failed.png" "$ROZORAV_ARTIFACT_DIR/package-failed.png" 2>/dev/null || true
    fi
}

# ---- Part run first: make, unpack and inspect the package ----------------------

for tool in dpkg-deb Xvfb xdotool openbox xprop zenity readelf; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/rozorav-package.XXXXXX")
# Whatever happens, the display and all that runs on it end, then the
# scratch folder goes.
trap 'stop_display; rm -rf "$work"' EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack failed"; }
deb=$(ls "$work"/out/rozorav_*.deb)
echo "made $(basename "$deb")"

field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == rozorav ]] || fail "package name $(field Package)"
[[ $(field Version) == 1.0.0.0 ]] || fail "package version $(field Version)"
for needed in libqt6widgets6 libgif7 fonts-wqy-microhei shared-mime-info; do
    [[ $(field Depends) == *"$needed"* ]] || fail "Depends lacks $needed: $(field Depends)"
done

root=$work/root
dpkg-deb -x "$deb" "$root"
expect_file() { [[ -f $root/$1 ]] || fail "the package lacks /$1"; }
expect_file usr/lib/rozorav/rozorav
expect_file usr/lib/rozorav/kcore.rtl
[[ $(readlink "$root/usr/bin/rozorav") == ../lib/rozorav/rozorav ]] ||
    fail "/usr/bin/rozorav is not a link to the program"
if [[ $cli == with-cli ]]; then
    expect_file usr/lib/rozorav/rozorav-cli
    [[ $(readlink "$root/usr/bin/rozorav-cli") == ../lib/rozorav/rozorav-cli ]] ||
        fail "/usr/bin/rozorav-cli is not a link to the command-line tool"
    expect_file usr/share/man/man1/rozorav-cli.1.gz
    [[ $(field Depends) == *libsodium* ]] || fail "Depends lacks libsodium: $(field Depends)"
fi

desktop=$root/usr/share/applications/rozorav.desktop
expect_file usr/share/applications/rozorav.desktop
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$desktop" || fail "the desktop entry does not validate"
fi
for line in 'Exec=rozorav %F' 'Icon=rozorav' 'Categories=Graphics;Utility;' \
    'MimeType=application/x-rozorav;' 'X-Rozorav-Version=1.0.0.0'; do
    grep -qxF "$line" "$desktop" || fail "the desktop entry lacks $line"
done
expect_file usr/share/mime/packages/rozorav-mime.xml
for size in 16 32 48; do
    icon=usr/share/icons/hicolor/${size}x${size}/apps/rozorav.png
    expect_file "$icon"
    # PNG: width and height are the big-endian words at bytes 16 and 20.
    dims=$(od -An -tu1 -j16 -N8 "$root/$icon" | awk '{print $3*256+$4 "x" $7*256+$8}')
    [[ $dims == "${size}x${size}" ]] || fail "$icon is $dims"
done

readelf -p .rozorav.version "$root/usr/lib/rozorav/rozorav" | grep -q 'FileVersion=1.0.0.0' ||
    fail "the program carries no version record"

start_xvfb "$work" || fail "Xvfb did not start"
run_on_display
echo "package test passed"
