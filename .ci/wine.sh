# Sourced by the CI scripts that run Windows programs under Wine.

# One Wine prefix and one wineserver for all the runs of a script that follow:
# a cold start of Wine takes seconds, a start with the server running a
# fraction of one. Each script, and each CI step, has a prefix of its own,
# PREFIX, so that steps side by side never share a wineserver.
start_wine() {
    export WINEPREFIX=$1 WINEDEBUG=-all
    local wine=/usr/lib/wine
    mkdir -p "$WINEPREFIX"
    "$wine/wineserver" --kill 2> /dev/null || true
    "$wine/wineserver" --wait 2> /dev/null || true
    "$wine/wineserver" --persistent
    trap '/usr/lib/wine/wineserver --kill' EXIT
    # What Wine says as it makes a new prefix is kept in a log beside it.
    "$wine/wine64" wineboot --init > "$WINEPREFIX.log" 2>&1 ||
        { cat "$WINEPREFIX.log"; echo "$0: Wine could not make its prefix $WINEPREFIX" >&2; return 1; }
}
