# Sourced by the scripts that run the Windows build under Wine (its tests, the
# end-to-end runs, the benchmarks). Needs wine.

# Uses (and makes, the first time) the Wine prefix in FOLDER (default
# build-windows/wine of the repository), with Windows' Chinese font names
# mapped to WenQuanYi Micro Hei so that Chinese text is drawn, and starts its
# server with its output detached: a server that holds a test runner's pipe
# makes the runner wait for it after every test. The server is stopped when
# the sourcing shell exits (before the EXIT trap set earlier runs; a trap set
# later must call wine_prefix_stop). A server the prefix already had is ended
# first: nothing else may be using the prefix meanwhile. Exports WINEPREFIX, WINEDEBUG and WINEDLLOVERRIDES.
# Returns 1, with a message on standard error, when the prefix cannot be made.
wine_prefix_start() {
  local root
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  export WINEPREFIX
  WINEPREFIX=$(realpath -m "${1:-$root/build-windows/wine}")
  export WINEDEBUG=-all
  # No prompt to install Wine's .NET and HTML engines, which nothing here uses.
  export WINEDLLOVERRIDES="mscoree,mshtml="
  mkdir -p "$WINEPREFIX"
  # A server left by an earlier run keeps Wine's desktop on the display it
  # began with, which may be gone by now (windows then never show): end it
  # and wait, so the server and desktop started here belong to this display.
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  if wineserver -p </dev/null >/dev/null 2>&1; then
    WINE_SERVER_STARTED=1
    local previous=
    [ -n "$(trap -p EXIT)" ] && { eval "set -- $(trap -p EXIT)"; previous=$3; }
    # shellcheck disable=SC2064 # the earlier trap's text is kept now
    trap "wine_prefix_stop; $previous" EXIT
  fi
  # The first program starts Wine's services, which keep the output they
  # inherit open: started here with none, so that no caller waits on them.
  wine cmd.exe /c exit </dev/null >/dev/null 2>&1
  [ -f "$WINEPREFIX/.rozorav-fonts" ] && return 0
  local name
  for name in SimSun 'Microsoft YaHei' 'Microsoft YaHei UI'; do
    wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$name" \
      /d 'WenQuanYi Micro Hei' /f >/dev/null 2>"$WINEPREFIX/setup.log" ||
      { echo "could not set up the Wine prefix $WINEPREFIX:" >&2; cat "$WINEPREFIX/setup.log" >&2; return 1; }
  done
  touch "$WINEPREFIX/.rozorav-fonts"
}

# Stops the prefix's server if wine_prefix_start started it; waits until it
# has written the registry and ended.
wine_prefix_stop() {
  if [ -n "${WINE_SERVER_STARTED:-}" ]; then
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
    WINE_SERVER_STARTED=
  fi
  return 0
}

# Prints the Windows form of a Unix path (Wine's Z: drive is the root).
wine_path() {
  local path
  path=$(realpath -m "$1")
  printf 'Z:%s\n' "${path//\//\\}"
}
