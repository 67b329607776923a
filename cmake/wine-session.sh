#!/bin/sh
# Starts (start) or ends (stop) the Wine session of the Windows tests: creates the prefix once
# and keeps one Wine server with its services running while the tests start their programs.
# Wine settings (WINEPREFIX, WINEDEBUG, ...) come from the environment.
set -u
: "${WINEPREFIX:?WINEPREFIX must name the prefix of the tests}"

case "${1:-}" in
start)
    mkdir -p "$WINEPREFIX" || exit 1
    # Persistent, so that each test program starts in a fraction of a second instead of
    # starting a server and its services anew; it ends by itself 30 s after the last
    # program if "stop" never comes. Its output and that of the services it starts go
    # nowhere: a test runner waits for every holder of its pipes.
    wineserver -p30 </dev/null >/dev/null 2>&1
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        wineboot -i </dev/null >/dev/null 2>&1 || { echo "wineboot -i failed in $WINEPREFIX"; exit 1; }
    fi
    wine cmd /c exit </dev/null >/dev/null 2>&1 || { echo "wine cannot start programs in $WINEPREFIX"; exit 1; }
    ;;
stop)
    wineserver -k </dev/null >/dev/null 2>&1
    exit 0
    ;;
*)
    echo "usage: wine-session.sh start|stop" >&2
    exit 2
    ;;
esac
