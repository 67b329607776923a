#!/bin/sh
# Prepares the Wine session of the Windows tests: creates the prefix once and starts one Wine
# server with its services, which stays while the tests start their programs one by one.
# Wine settings (WINEPREFIX, WINEDEBUG, ...) come from the environment.
set -u
: "${WINEPREFIX:?WINEPREFIX must name the prefix of the tests}"

mkdir -p "$WINEPREFIX" || exit 1
# Persistent, so that each test program starts in a fraction of a second instead of starting
# a server and its services anew; it ends by itself 10 s after the last program. When a
# server already runs for this prefix, that one serves. Its output and that of the services
# it starts go nowhere: a test runner waits for every holder of its pipes.
wineserver -p10 </dev/null >/dev/null 2>&1
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot -i </dev/null >/dev/null 2>&1 || { echo "wineboot -i failed in $WINEPREFIX"; exit 1; }
fi
wine cmd /c exit </dev/null >/dev/null 2>&1 || { echo "wine cannot start programs in $WINEPREFIX"; exit 1; }
