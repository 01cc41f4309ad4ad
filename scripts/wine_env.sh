#!/usr/bin/env bash
# scripts/wine_env.sh -- the Wine prefix in which the Windows programs of a
# test run are started (64-bit Wine from Debian's wine and wine64 packages).
#
#   eval "$(scripts/wine_env.sh start [--display])"
#       Makes a new prefix for this run under ${TMPDIR:-/tmp} and prints the
#       export lines for it: WINEPREFIX, WINEDEBUG (-all unless set),
#       WINEDLLOVERRIDES (no Mono, no Gecko) and PAGLOOM_WINE_RUN (the run's
#       folder, for stop). The prefix is made with wineboot -i while DISPLAY
#       is empty, uses Wine's virtual desktop of 1280x800 (HKCU\Software\
#       Wine\Explorer Desktop=Default, ...\Desktops Default=1280x800), and has
#       marlett.ttf from fonts-wine, so that captions draw their buttons. A
#       persistent wineserver and Wine's services are left running, so that
#       every program of the run starts quickly and no service holds on to a
#       program's output. With --display, Xvfb is started as well (screen
#       1280x800x24), DISPLAY is exported and the virtual desktop is up;
#       without it DISPLAY is exported empty, so nothing can open a window
#       by mistake. Takes 6-9 s; only the export lines go to standard
#       output.
#   scripts/wine_env.sh stop
#       With the variables that start exported: stops the wineserver and
#       Xvfb and deletes the run's folder with the prefix (1-2 s).
#   scripts/wine_env.sh run PROGRAM.exe [ARGUMENTS...]
#       Runs a Windows program under Wine in $WINEPREFIX and gives its exit
#       code; this is ctest's cross-compiling emulator (see
#       cmake/mingw-w64-x86_64.cmake). When WINEPREFIX is not set, the prefix
#       build/wine-prefix of this checkout is used, made on first use (once,
#       under a lock), so that `ctest --preset mingw` also works on its own.
#
# A program started this way sees its current folder as Z:\... (Wine's
# drive Z: is the host's root folder), %TEMP% inside the prefix, and file
# names mapped to the host as UTF-8, so test fixtures use ASCII names.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
marlett=/usr/share/wine/fonts/marlett.ttf

wine_defaults() {
    export WINEDEBUG="${WINEDEBUG:--all}"
    export WINEDLLOVERRIDES="mscoree,mshtml="
}

# Makes the prefix $WINEPREFIX: wineboot without a display, the virtual
# desktop keys, Marlett; then stops the server, which writes the registry.
make_prefix() {
    mkdir -p "$WINEPREFIX"
    DISPLAY="" wineboot -i >/dev/null 2>&1 </dev/null
    local keys="$WINEPREFIX/pagloom-desktop.reg"
    printf '%s\r\n' 'REGEDIT4' '' \
        '[HKEY_CURRENT_USER\Software\Wine\Explorer]' '"Desktop"="Default"' '' \
        '[HKEY_CURRENT_USER\Software\Wine\Explorer\Desktops]' '"Default"="1280x800"' '' >"$keys"
    DISPLAY="" wine regedit /S "$keys" >/dev/null 2>&1 </dev/null
    rm -f "$keys"
    mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
    [ -f "$marlett" ] && cp "$marlett" "$WINEPREFIX/drive_c/windows/Fonts/"
    wineserver -k >/dev/null 2>&1 || true
    touch "$WINEPREFIX/.pagloom-ready"
}

# Starts Wine's services (and, with a display, the virtual desktop) with
# their output sent nowhere. The first program of a prefix starts them, and
# they inherit its standard output and error: a caller that waits for the
# end of a program's output, as ctest does, would wait for them too.
start_services() {
    wine cmd.exe /c exit >/dev/null 2>&1 </dev/null || true
}

start_xvfb() {
    local run="$1"
    local numberFile="$run/display"
    : >"$numberFile"
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$numberFile" >/dev/null 2>&1 </dev/null &
    echo $! >"$run/xvfb.pid"
    for _ in $(seq 1 100); do
        if [ -s "$numberFile" ]; then
            echo ":$(tr -d '\n' <"$numberFile")"
            return 0
        fi
        kill -0 "$(cat "$run/xvfb.pid")" 2>/dev/null || break
        sleep 0.1
    done
    echo "wine_env.sh: Xvfb did not start" >&2
    return 1
}

command_start() {
    local display=""
    [ "${1:-}" = "--display" ] && display=yes
    local run
    run="$(mktemp -d "${TMPDIR:-/tmp}/pagloom-wine.XXXXXX")"
    export WINEPREFIX="$run/prefix"
    wine_defaults
    make_prefix
    wineserver -p >/dev/null 2>&1 </dev/null
    local shown=""
    [ -n "$display" ] && shown="$(start_xvfb "$run")"
    DISPLAY="$shown" start_services
    printf 'export WINEPREFIX=%q\n' "$WINEPREFIX"
    printf 'export WINEDEBUG=%q\n' "$WINEDEBUG"
    printf 'export WINEDLLOVERRIDES=%q\n' "$WINEDLLOVERRIDES"
    printf 'export PAGLOOM_WINE_RUN=%q\n' "$run"
    printf 'export DISPLAY=%q\n' "$shown"
}

command_stop() {
    local run="${PAGLOOM_WINE_RUN:-}"
    if [ -z "$run" ] || [ ! -d "$run" ]; then return 0; fi
    case "$run" in
        */pagloom-wine.*) ;;
        *) echo "wine_env.sh: $run is not a run folder" >&2; return 1 ;;
    esac
    WINEPREFIX="$run/prefix" wineserver -k >/dev/null 2>&1 || true
    if [ -f "$run/xvfb.pid" ]; then
        kill "$(cat "$run/xvfb.pid")" 2>/dev/null || true
    fi
    rm -rf "$run"
}

command_run() {
    if [ -z "${WINEPREFIX:-}" ]; then
        export WINEPREFIX="$root/build/wine-prefix"
        wine_defaults
        mkdir -p "$root/build"
        (
            flock 9
            # The lock is released when this subshell ends; what Wine leaves
            # running must not inherit it.
            [ -f "$WINEPREFIX/.pagloom-ready" ] || make_prefix 9>&-
            # A server kept 60 s after the last program; when this call
            # started it, the services are started here as well.
            if wineserver -p60 >/dev/null 2>&1 </dev/null 9>&-; then start_services 9>&-; fi
        ) 9>"$root/build/wine-prefix.lock"
    fi
    wine_defaults
    exec wine "$@"
}

case "${1:-}" in
    start) shift; command_start "$@" ;;
    stop) command_stop ;;
    run) shift; command_run "$@" ;;
    *) sed -n '2,/^set -euo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//' >&2; exit 2 ;;
esac
