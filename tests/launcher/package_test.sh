#!/bin/bash
# The Debian package as a user gets it: made with cpack from the build tree,
# checked by lintian, unpacked into a scratch root, its files and metadata
# checked (desktop-file-validate, appstreamcli), installed, removed and purged
# by dpkg in a database of its own, --help and --version answered without a
# window, then the program started from the command on the PATH on a private
# Xvfb display. With kcore.rtl taken away, the user sees the error dialog and
# the exit status is 255.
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
    rm "$root/usr/libexec/rozorav/kcore.rtl"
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

for tool in dpkg dpkg-deb lintian desktop-file-validate appstreamcli Xvfb xdotool openbox xprop \
    zenity readelf; do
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
[[ $(field Recommends) == xdg-utils ]] || fail "Recommends is '$(field Recommends)', not xdg-utils"
[[ $(field Maintainer) == *' <'*@*'>' && $(field Maintainer) != *@localhost* ]] ||
    fail "no real maintainer: $(field Maintainer)"
# No maintainer script: nothing to leave behind after a removal.
control=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | sed 's,^\./,,' | grep . | sort | tr '\n' ' ')
[[ $control == 'control md5sums ' ]] || fail "control files: $control"

# Debian's own checks, every error and warning a failure; the notes about
# hardening and unneeded sections too.
# lintian leaves a file of its own (mldbm-elf-*) in the temporary folder: it
# gets one inside the scratch folder, removed with it.
mkdir -p "$work/lintian-tmp"
TMPDIR="$work/lintian-tmp" lintian --fail-on error,warning --display-info --no-tag-display-limit \
    "$deb" >"$work/lintian.log" 2>&1 ||
    { cat "$work/lintian.log"; fail "lintian found errors or warnings"; }
if grep -E '^I: .*(hardening-|binary-has-unneeded-section)' "$work/lintian.log"; then
    fail "lintian's notes on hardening or unneeded sections"
fi
echo "lintian: $(grep -c '^[EWI]:' "$work/lintian.log" || true) tags of error, warning or note"

root=$work/root
dpkg-deb -x "$deb" "$root"
expect_file() { [[ -f $root/$1 ]] || fail "the package lacks /$1"; }
expect_file usr/libexec/rozorav/rozorav
expect_file usr/libexec/rozorav/kcore.rtl
[[ $(readlink "$root/usr/bin/rozorav") == ../libexec/rozorav/rozorav ]] ||
    fail "/usr/bin/rozorav is not a link to the program"
expect_file usr/share/man/man1/rozorav.1.gz
expect_file usr/share/doc/rozorav/copyright
expect_file usr/share/doc/rozorav/changelog.gz
if [[ $cli == with-cli ]]; then
    expect_file usr/libexec/rozorav/rozorav-cli
    [[ $(readlink "$root/usr/bin/rozorav-cli") == ../libexec/rozorav/rozorav-cli ]] ||
        fail "/usr/bin/rozorav-cli is not a link to the command-line tool"
    expect_file usr/share/man/man1/rozorav-cli.1.gz
    expect_file usr/libexec/rozorav/rozorav-view
    [[ $(field Depends) == *libsodium* ]] || fail "Depends lacks libsodium: $(field Depends)"
fi

desktop=$root/usr/share/applications/rozorav.desktop
expect_file usr/share/applications/rozorav.desktop
# Hints count as failures too.
validation=$(desktop-file-validate "$desktop" 2>&1) && [[ -z $validation ]] ||
    fail "the desktop entry does not validate: $validation"
for line in 'Exec=rozorav %F' 'Icon=rozorav' 'Categories=Graphics;' \
    'MimeType=application/x-rozorav;' 'X-Rozorav-Version=1.0.0.0'; do
    grep -qxF "$line" "$desktop" || fail "the desktop entry lacks $line"
done
expect_file usr/share/mime/packages/rozorav-mime.xml
for size in 16 32 48 64 128 256; do
    icon=usr/share/icons/hicolor/${size}x${size}/apps/rozorav.png
    expect_file "$icon"
    # PNG: width and height are the big-endian words at bytes 16 and 20.
    dims=$(od -An -tu1 -j16 -N8 "$root/$icon" | awk '{print $3*256+$4 "x" $7*256+$8}')
    [[ $dims == "${size}x${size}" ]] || fail "$icon is $dims"
done
expect_file usr/share/icons/hicolor/scalable/apps/rozorav.svg

# Software centres' metadata, alone and against the files it names (the
# desktop entry, the icons); every issue but the pedantic ones a failure.
metainfo=usr/share/metainfo/io.github.rozorav.rozorav.metainfo.xml
expect_file "$metainfo"
appstreamcli validate --no-net --strict "$root/$metainfo" >"$work/appstream.log" 2>&1 ||
    { cat "$work/appstream.log"; fail "appstreamcli does not accept the metadata"; }
appstreamcli validate-tree --no-net --strict "$root" >"$work/appstream.log" 2>&1 ||
    { cat "$work/appstream.log"; fail "appstreamcli does not accept the installed tree"; }
grep -qF '<launchable type="desktop-id">rozorav.desktop</launchable>' "$root/$metainfo" ||
    fail "the metadata does not name the desktop entry"

readelf -p .rozorav.version "$root/usr/libexec/rozorav/rozorav" | grep -q 'FileVersion=1.0.0.0' ||
    fail "the program carries no version record"

# --help and --version are answered on standard output, without a window.
# A launcher that went on to the window would run offscreen until stopped.
installed_option() {
    timeout 60 env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen \
        PATH="$root/usr/bin:/usr/bin:/bin" rozorav "$1" >"$work/option.out" 2>"$work/option.err"
}
installed_option --version || fail "rozorav --version failed"
[[ $(cat "$work/option.out") == 'rozorav 1.0.0.0' && ! -s $work/option.err ]] ||
    fail "rozorav --version said: $(cat "$work/option.out" "$work/option.err")"
installed_option --help || fail "rozorav --help failed"
[[ $(head -n1 "$work/option.out") == 'Usage: rozorav [--] [FILE]...' && ! -s $work/option.err ]] ||
    fail "rozorav --help said: $(cat "$work/option.out" "$work/option.err")"

# Installed, removed and purged by dpkg in a database and a root of their
# own: removal leaves neither a file nor the package's name behind ("rc").
dpkg_root=$work/dpkg
mkdir -p "$dpkg_root/admin/info" "$dpkg_root/admin/updates" "$dpkg_root/admin/triggers" \
    "$dpkg_root/root"
touch "$dpkg_root/admin/status"
private_dpkg() {
    dpkg --admindir="$dpkg_root/admin" --instdir="$dpkg_root/root" --log=/dev/null \
        --force-not-root --force-depends --force-script-chrootless "$@" \
        >>"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg $*"; }
}
package_state() {
    dpkg-query --admindir="$dpkg_root/admin" -W -f='${db:Status-Abbrev}' rozorav 2>/dev/null || true
}
private_dpkg --install "$deb"
[[ $(package_state) == 'ii ' ]] || fail "after installing, the package is '$(package_state)'"
[[ -x $dpkg_root/root/usr/libexec/rozorav/rozorav ]] || fail "dpkg did not install the program"
for step in --remove --purge; do
    [[ $step == --purge ]] && private_dpkg --install "$deb"
    private_dpkg "$step" rozorav
    [[ -z $(package_state) ]] || fail "after $step, the package is '$(package_state)'"
    left=$(find "$dpkg_root/root" -mindepth 1 ! -type d)
    [[ -z $left ]] || fail "after $step, files are left: $left"
done
echo "dpkg: installed, removed and purged, nothing left"

start_xvfb "$work" || fail "Xvfb did not start"
run_on_display
echo "package test passed"
