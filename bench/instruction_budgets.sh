#!/usr/bin/env bash
# Holds the tool's speed by counts that do not vary from run to run: the
# instructions its own code executes for each integer of generated files of
# every shape users make (callgrind; libc, libstdc++ and the loader are left
# out, since which of their routines runs depends on the processor and its
# caches), and the page faults of a large run, against the budgets in
# bench/instruction_budgets.txt. Once for each kernel that valgrind runs on
# this processor: the build as it ships (build/release, on the AVX2 kernel,
# which it must pick here: valgrind has no AVX-512), the SSE2 build and the
# portable build; once on the AVX-512 kernel compiled over portable
# intrinsics, which holds that kernel's path, not its real cost; and once as
# the archive for 32-bit x86 Linux is built (static, for i686), on the SSE2
# kernel that it picks where the processor has SSE2, as valgrind's has. A figure
# above its budget fails, with both figures; one well below it says that the
# budget can come down. doc/performance.md says what each file holds and why.
# Installs with apt-get first what it needs and the machine lacks.
#
#   bash bench/instruction_budgets.sh                 check, as CI does
#   bash bench/instruction_budgets.sh --measure       print the figures as budget lines
#   bash bench/instruction_budgets.sh --where BUILD FILE
#                                                     where one figure's instructions go
#   bash bench/instruction_budgets.sh --install-only  only the installs
#   bash bench/instruction_budgets.sh --print-packages  what it would install, and nothing else
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
source scripts/jobs.sh

budgets=bench/instruction_budgets.txt
work=build/budgets
integers=1000000
fault_ages=20000000
# A budget is the measured figure and this much more, in per cent: for the
# instructions, enough for a compiler's reshuffle, not for a kernel left out or
# a slower one picked; for the page faults, which move by a few from run to
# run, enough for a moment's shortage of huge pages, not for huge pages of the
# wrong size or none.
instruction_margin=2
fault_margin=25

fail() {
    echo "$0: $*" >&2
    exit 1
}

measure=false
[[ ${1-} == --measure ]] && measure=true
where=()
if [[ ${1-} == --where ]]; then
    (($# == 3)) || fail "usage: $0 --where BUILD FILE (the second and fourth words of a budget line)"
    where=("$2" "$3")
fi

# The budgets are for the x86-64 processors with AVX2, BMI1, BMI2 and POPCNT,
# on which valgrind presents the same processor whatever the host: every one
# from 2015 on.
flags=" $(grep -m 1 '^flags' /proc/cpuinfo 2> /dev/null | cut -d : -f 2) "
for flag in avx2 bmi1 bmi2 popcnt; do
    if [[ $(uname -m) != x86_64 || $flags != *" $flag "* ]]; then
        echo "$0: the budgets are for x86-64 processors with AVX2, BMI1, BMI2 and POPCNT, and this one lacks $flag: nothing to check"
        exit 0
    fi
done

# valgrind runs 32-bit x86 programs too, and the i686 build is static: it
# needs no 32-bit library on this machine.
need_packages "${build_packages[@]}" "${budget_packages[@]}"
installs_done
[[ ${1-} == --install-only ]] && exit 0
for preset in release bench-sse2 bench-portable bench-i686; do
    cmake --workflow --preset "$preset" > /dev/null
done
cmake --preset bench > /dev/null
cmake --build --preset bench --target make_ages age_report_emulated_avx512 huge_page_probe > /dev/null

# The compiler that made the build in BUILD_DIR, as CMake found it, and its
# major version: "g++ 12", say, for the cross compiler too.
compiler_of() {
    awk -F '"' '/CMAKE_CXX_COMPILER_ID / { id = $2 } /CMAKE_CXX_COMPILER_VERSION / { version = $2 }
        END { sub(/\..*/, "", version); print (id == "GNU" ? "g++" : id == "Clang" ? "clang++" : id) " " version }' \
        "$1"/CMakeFiles/*/CMakeCXXCompiler.cmake
}

# Each file: its name, then make_ages's arguments before the count and after
# the seed.
files=(
    "lines::lines"
    "mixed::mixed"
    "crlf::crlf"
    "signed::signed"
    "utf16le:--utf-16:lines"
    "utf16be:--utf-16be:lines"
)
mkdir -p "$work/faults"
for entry in "${files[@]}"; do
    IFS=: read -r file option kind <<< "$entry"
    mkdir -p "$work/$file"
    build/bench/bench/make_ages $option "$integers" 20261218 "$kind" > "$work/$file/ages.dat"
done

# The instructions that BINARY itself executed, from the callgrind output file
# OUT, by function and by source line: a line "function COST NAME" or "line
# COST FILE:LINE" each: the cost lines under the binary's object (ob=, whose
# name an earlier ob= or cob= may give), leaving out the inclusive costs of
# calls (the line after calls=). Names are given once with a number, "(N)
# name", and by the number alone after that, each kind (object, file,
# function) numbered apart. A cost line's position is its source line, given
# whole or relative to the one before (+N, -N, * for the same); fi= and fe=
# name the file of inlined code until the next fn=, which goes back to the
# file that fl= named.
instructions_by_place() {
    local binary=$1 out=$2
    awk -v binary="$binary" '
        function name(kind, field,    id) {
            if (match(field, /^\([0-9]+\)/)) {
                id = kind substr(field, 1, RLENGTH)
                field = substr(field, RLENGTH + 1)
                sub(/^ /, "", field)
                if (field != "") names[id] = field
                return names[id]
            }
            return field
        }
        /^ob=/ { object = name("ob", substr($0, 4)); next }
        /^cob=/ { name("ob", substr($0, 5)); next }
        /^fl=/ { file = name("fl", substr($0, 4)); here = file; next }
        /^f[ie]=/ { here = name("fl", substr($0, 4)); next }
        /^cf[il]=/ { name("fl", substr($0, 5)); next }
        /^fn=/ { function_name = name("fn", substr($0, 4)); here = file; next }
        /^cfn=/ { name("fn", substr($0, 5)); next }
        /^calls=/ { call_cost = 1; next }
        /^[0-9+*-]/ {
            position = $1
            if (position ~ /^\+/) line += substr(position, 2)
            else if (position ~ /^-/) line -= substr(position, 2)
            else if (position != "*") line = position
            if (call_cost) { call_cost = 0; next }
            if (object != binary) next
            by_function[function_name] += $2
            by_line[here ":" line] += $2
        }
        END {
            for (f in by_function) printf "function %d %s\n", by_function[f], f
            for (l in by_line) printf "line %d %s\n", by_line[l], l
        }
    ' "$out"
}

# The instructions that the functions of BINARY itself executed, from the
# callgrind output file OUT: the sum of its functions' (instructions_by_place).
own_instructions() {
    instructions_by_place "$1" "$2" | awk '$1 == "function" { own += $2 } END { printf "%d\n", own }'
}

# The budget line for KIND (instructions or page_faults) and the rest of its key.
budget_of() {
    awk -v key="$*" '!/^#/ && NF { line = $0; n = split(key, k, " ");
        for (i = 1; i <= n; i++) if ($i != k[i]) next; print $(NF - 1), $NF; exit }' "$budgets"
}

# Whether the budgets name COMPILER ("g++ 12", say) in any line of instructions.
budgets_for_compiler() {
    awk -v c="$1" '/^instructions / && ($(NF - 3) " " $(NF - 2)) == c { found = 1 } END { exit !found }' "$budgets"
}

# Checks the figure MEASURED for KEY against its budget, with MARGIN. A figure
# that moves from run to run (MOVES, for the page faults) is printed only when
# it is out of its budget, so that the log of a run that passes is the same
# every time; the figure is in $work anyway.
over=0
unbudgeted=()
report() {
    local key=$1 measured=$2 margin=$3 moves=${4-} figures budget recorded
    figures=$(budget_of "$key") || true
    if $measure; then
        budget=$(awk -v m="$measured" -v p="$margin" 'BEGIN { printf "%.3f", m * (1 + p / 100) }')
        echo "$key $measured $budget"
        return
    fi
    if [[ -z $figures && $key == instructions* ]] && ! budgets_for_compiler "${key#* * * * }"; then
        # Once for the compiler: a figure of a compiler without budgets says nothing.
        [[ " ${unbudgeted[*]-} " == *" ${key#* * * * } "* ]] && return
        unbudgeted+=("${key#* * * * }")
        echo "not checked: the instructions of ${key#* * * * }, for which there are no budgets, only for" \
            "$(awk '/^instructions / { print $(NF - 3), $(NF - 2) }' "$budgets" | LC_ALL=C sort -u | paste -sd , |
                sed 's/,/, /g') ($budgets says why)"
        return
    fi
    [[ -n $figures ]] || fail "no budget for \"$key\" in $budgets (measured: $measured); add one with --measure"
    read -r recorded budget <<< "$figures"
    if awk -v m="$measured" -v b="$budget" 'BEGIN { exit !(m > b) }'; then
        echo "OVER   $key: $measured, above the budget of $budget (measured $recorded when it was set)"
        over=$((over + 1))
    elif awk -v m="$measured" -v r="$recorded" -v p="$margin" 'BEGIN { exit !(m < r * (1 - p / 100)) }'; then
        echo "UNDER  $key: $measured, below the $recorded the budget of $budget was set from: lower it (bash $0 --measure)"
    elif [[ -n $moves ]]; then
        echo "within $key: under the budget of $budget ($work/${key// /_}.txt has the figure)"
        echo "$measured" > "$work/${key// /_}.txt"
    else
        echo "within $key: $measured (budget $budget)"
    fi
}

# Each build: its name in the budgets, its binary and the kernel it runs here.
builds=(
    release:build/release/age_report:avx2
    bench-sse2:build/bench-sse2/age_report:sse2
    bench-portable:build/bench-portable/age_report:portable
    bench-emulated:build/bench/bench/age_report_emulated_avx512:avx512-emulated
    bench-i686:build/bench-i686/age_report:sse2
)
# Every build on every file under callgrind, $jobs at a time, each run's
# output and log in files of its own; then the figures, in a fixed order.
callgrind_run() {
    local binary=$1 file=$2 out=$3
    cd "$work/$file" && valgrind --tool=callgrind --callgrind-out-file="$out" \
        "$binary" > /dev/null 2> "$out.log" || echo "$binary under callgrind failed on $work/$file" > "$out.failed"
}


# --where BUILD FILE: the build of that name run under callgrind on that file,
# and where its own instructions go, per integer: the functions and the source
# lines with the most, each line with its text. Its output is kept with the
# debug information's paths, which name the files from the build directory
# (./build/BUILD/./src/...), made to name them in the source tree, so that
# callgrind_annotate, run here, finds every source.
if ((${#where[@]})); then
    binary=
    for entry in "${builds[@]}"; do
        IFS=: read -r build path kernel <<< "$entry"
        [[ $build == "${where[0]}" ]] && binary=$PWD/$path
    done
    [[ -n $binary ]] || fail "no build ${where[0]}: one of $(printf '%s ' "${builds[@]%%:*}")"
    [[ -d $work/${where[1]} ]] || fail "no file ${where[1]}: one of $(printf '%s ' "${files[@]%%:*}")"
    out=$PWD/$work/where.${where[0]}.${where[1]}
    rm -f "$out.failed"
    (callgrind_run "$binary" "${where[1]}" "$out")
    [[ ! -e $out.failed ]] || fail "$(cat "$out.failed")"
    sed -i -E 's#^((c?f[lie]|fl)=(\([0-9]+\) )?)\./build/[^/]+/\./#\1#' "$out"
    places=$(instructions_by_place "$binary" "$out")
    per_integer() { awk -v i="$1" -v n="$integers" 'BEGIN { printf "%8.3f", i / n }'; }
    total=$(own_instructions "$binary" "$out")
    echo "${where[0]} on ${where[1]}: $(per_integer "$total") instructions of its own code per integer, of which"
    echo "by function, the 12 with the most:"
    grep '^function ' <<< "$places" | sort -k 2,2nr | head -n 12 | while read -r _ cost name; do
        echo "  $(per_integer "$cost")  $name" | cut -c 1-160
    done
    echo "by source line, the 20 with the most:"
    grep '^line ' <<< "$places" | sort -k 2,2nr | head -n 20 | while read -r _ cost place; do
        file=${place%:*} line=${place##*:}
        [[ $file == /* ]] || file=$(realpath --canonicalize-missing --relative-to=. "$file")
        text=$(sed -n "${line}{s/^ *//;p}" "$file" 2> /dev/null || true)
        echo "  $(per_integer "$cost")  $file:$line  $text" | cut -c 1-160
    done
    echo "every line of every file: callgrind_annotate --auto=yes ${out#"$PWD"/}"
    exit 0
fi

running=0
for entry in "${builds[@]}"; do
    IFS=: read -r build binary kernel <<< "$entry"
    for file_entry in "${files[@]}"; do
        file=${file_entry%%:*}
        out=$PWD/$work/callgrind.$build.$file
        rm -f "$out.failed"
        callgrind_run "$PWD/$binary" "$file" "$out" &
        running=$((running + 1))
        if ((running >= jobs)); then
            wait -n
            running=$((running - 1))
        fi
    done
done
wait
for entry in "${builds[@]}"; do
    IFS=: read -r build binary kernel <<< "$entry"
    compiler=$(compiler_of "$(cut -d / -f 1-2 <<< "$binary")")
    for file_entry in "${files[@]}"; do
        file=${file_entry%%:*}
        out=$PWD/$work/callgrind.$build.$file
        [[ ! -e $out.failed ]] || fail "$(cat "$out.failed")"
        instructions=$(own_instructions "$PWD/$binary" "$out")
        per_integer=$(awk -v i="$instructions" -v n="$integers" 'BEGIN { printf "%.3f", i / n }')
        report "instructions $build $kernel $file $compiler" "$per_integer" "$instruction_margin"
    done
done

# Page faults: with huge pages for the large buffers, a run of 20 million ages
# takes under a thousand; with none, or of the wrong size, several thousand.
# Whether the machine had huge pages to give is told apart from whether the
# tool asked for them: before and after each run, a probe of its own asks
# as the tool asks (bench/huge_page_probe.cpp), and a run counts only where
# both probes got them, so that the tool's figure is held to its budget only
# when the machine could have met it. The fewest faults of the runs that
# count, of up to three: over the budget then, the tool did not get its huge
# pages where the machine gave them (it stopped asking, or asked for the wrong
# range), and the check fails. Where no run counts, the machine had none to
# give: that says nothing of the tool, so the check neither fails nor passes
# it, and says so; --measure then keeps the page-fault budget as it is.
probe=build/bench/bench/huge_page_probe
# The probe touches 64 MiB: about 32 faults with huge pages, 16,384 without.
probe_most_faults=1024
machine_gives_huge_pages() {
    local faults
    faults=$("$probe") || fail "$probe failed"
    ((faults <= probe_most_faults))
}
build/bench/bench/make_ages "$fault_ages" 20261218 lines > "$work/faults/ages.dat"
tool=$PWD/build/release/age_report
fewest='' counted=0
for run in 1 2 3; do
    machine_gives_huge_pages || continue
    (cd "$work/faults" && /usr/bin/time -f %R -o faults.txt "$tool" > /dev/null) ||
        fail "$tool failed on $work/faults"
    machine_gives_huge_pages || continue
    faults=$(cat "$work/faults/faults.txt")
    counted=$((counted + 1))
    [[ -z $fewest || $faults -lt $fewest ]] && fewest=$faults
done
key="page_faults release lines_20M"
if ((counted > 0)); then
    report "$key" "$fewest" "$fault_margin" moves
elif $measure; then
    echo "# $key: not measured, the machine gave no huge pages to $probe in three tries; the budget kept as it was:"
    echo "$key $(budget_of "$key")"
else
    echo "not checked: $key, since the machine gave no huge pages to $probe in three tries" \
        "($(cat /sys/kernel/mm/transparent_hugepage/enabled 2> /dev/null || echo "no transparent huge pages"))"
fi

((over == 0)) || fail "$over figure(s) above their budgets (above)"
if ! $measure; then
    if ((counted > 0 && ${#unbudgeted[@]} == 0)); then
        echo "Every figure is within its budget."
    else
        echo "Every figure checked is within its budget; the rest were not checked (above)."
    fi
fi
