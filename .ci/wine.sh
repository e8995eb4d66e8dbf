# Sourced by the CI scripts that run Windows programs under Wine.

# One Wine prefix and one wineserver for all the runs that follow: a cold start
# of Wine takes seconds, a start with the server running a fraction of one.
start_wine() {
    export WINEPREFIX=$PWD/build/wine-prefix WINEDEBUG=-all
    local wine=/usr/lib/wine
    mkdir -p "$WINEPREFIX"
    "$wine/wineserver" --kill 2> /dev/null || true
    "$wine/wineserver" --wait 2> /dev/null || true
    "$wine/wineserver" --persistent
    trap '/usr/lib/wine/wineserver --kill' EXIT
    "$wine/wine64" wineboot --init
}
