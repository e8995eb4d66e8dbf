#!/usr/bin/env bash
# Counts the instructions of each kernel's two functions (classify and
# short_values) as compiled for each processor, with the release build's
# optimisation: the work per 64-byte chunk, since both are free of loops and
# branches once compiled (checked here). Emulators say nothing about speed, so
# this is how the NEON kernel and the portable kernel on other processors
# compare with the SSE2 kernel here.
#
#   bench/kernel_instructions.sh
#
# Needs the cross compilers of the test matrix (g++-aarch64-linux-gnu,
# g++-s390x-linux-gnu), which `bash .ci/platform test-aarch64 test-s390x`
# installs.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# processor, compiler, objdump, kernel type, kernel name, conditional-branch mnemonics
targets=(
    "x86-64 g++ objdump sse2_kernel sse2 ^j"
    "x86-64 g++ objdump swar_kernel portable ^j"
    "aarch64 aarch64-linux-gnu-g++ aarch64-linux-gnu-objdump neon_kernel neon ^(b\\.|cbn?z|tbn?z)"
    "aarch64 aarch64-linux-gnu-g++ aarch64-linux-gnu-objdump swar_kernel portable ^(b\\.|cbn?z|tbn?z)"
    "s390x s390x-linux-gnu-g++ s390x-linux-gnu-objdump swar_kernel portable ^(j|br[^a-z]|brc|brct|cij|cgij|clij|clgij)"
)

echo "| processor | kernel | classify | short_values | per chunk |"
echo "|---|---|---:|---:|---:|"
for target in "${targets[@]}"; do
    read -r processor compiler objdump kernel name branches <<< "$target"
    object=$work/$processor-$name.o
    "$compiler" -std=c++20 -O3 -DNDEBUG -I"$repo/src" -DKERNEL="$kernel" \
        -c "$repo/bench/kernel_probe.cpp" -o "$object"
    counts=$("$objdump" -d --no-show-raw-insn "$object" | awk -v branches="$branches" '
        /^[0-9a-f]+ <probe_/ { name = $2; next }
        /^ +[0-9a-f]+:/ && name != "" {
            count[name]++
            if ($2 ~ branches) branched[name]++
        }
        END {
            for (n in branched) { print "a loop or branch in " n > "/dev/stderr"; exit 1 }
            printf "%d %d\n", count["<probe_classify>:"], count["<probe_short_values>:"]
        }')
    read -r classify short_values <<< "$counts"
    echo "| $processor | $name | $classify | $short_values | $((classify + short_values)) |"
done
