# Sourced by the CI scripts that run Windows programs under Wine.

# One Wine prefix and one wineserver for all the runs of a script that follow:
# a cold start of Wine takes seconds, a start with the server running a
# fraction of one. Each script, and each CI step, has a prefix of its own,
# PREFIX, made anew from nothing (whatever an earlier run left there goes),
# so that steps side by side never share a wineserver.
#
# Making a prefix has failed now and then on a busy machine, with nothing
# said but what a prefix made well says too (seen once in many runs, on 2
# processors): a prefix that fails is made again from nothing, up to three
# times, and each failure is said in a line.
start_wine() {
    export WINEPREFIX=$1 WINEDEBUG=-all
    local wine=/usr/lib/wine attempt
    trap '/usr/lib/wine/wineserver --kill' EXIT
    for attempt in 1 2 3; do
        "$wine/wineserver" --kill 2> /dev/null || true
        "$wine/wineserver" --wait 2> /dev/null || true
        rm -rf "$WINEPREFIX"
        mkdir -p "$WINEPREFIX"
        "$wine/wineserver" --persistent
        # What Wine says as it makes a new prefix is kept in a log beside it.
        "$wine/wine64" wineboot --init > "$WINEPREFIX.log" 2>&1 && return 0
        echo "$0: Wine's making of the prefix $WINEPREFIX failed (attempt $attempt of 3)"
    done
    cat "$WINEPREFIX.log"
    echo "$0: Wine could not make its prefix $WINEPREFIX" >&2
    return 1
}

# The same for Windows on Arm, under Arm Wine (.ci/arm-wine, whose root must
# be made first): WINEPREFIX set to a copy of the root's prefix for NAME, its
# server kept running for every run that follows (a cold start of Wine under
# the emulator takes seconds), and Wine's own services started before any
# program, whose output they would otherwise hold open to its end. What
# wineboot says goes to LOG; its status is the function's.
start_arm_wine() {
    local name=$1 log=$2
    WINEPREFIX=$(bash .ci/arm-wine prefix "$name")
    export WINEPREFIX
    .ci/arm-wine run wineserver --persistent
    trap '.ci/arm-wine run wineserver --kill' EXIT
    .ci/arm-wine run wineboot > "$log" 2>&1
}
