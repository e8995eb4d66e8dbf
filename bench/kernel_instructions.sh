#!/usr/bin/env bash
# Counts the instructions the reader executes for one typical 64-byte chunk
# (ages one per line) on each kernel: classifying it, as the scanner does in
# such a file and as the kernel's classify does for any whitespace, and taking
# the chunk's ages into a buffer (bench/kernel_probe.cpp), as compiled for each
# processor with the release build's optimisation, run once under qemu-user
# with one instruction per translation block and every executed block logged.
# Emulators say nothing about speed, so this is how the NEON kernel, and the
# portable kernel on other processors, compare with the SSE2 kernel here.
# The probes of the kernels that only some x86-64 processors run, AVX2 and
# AVX-512, run natively instead, stepped one instruction at a time under gdb,
# where this processor has their instructions: qemu-user has no AVX-512, and
# both are counted the same way.
#
#   bench/kernel_instructions.sh
#
# Needs the cross compilers and qemu-user-static of the test matrix, which
# `bash .ci/platform test-aarch64 test-s390x` installs, and gdb.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# processor, compiler prefix, how to run it, kernel type, kernel name, and for
# a kernel run natively its target attribute and the processor flags it needs
targets=(
    "x86-64 x86_64-linux-gnu- qemu-x86_64-static sse2_kernel sse2"
    "x86-64 x86_64-linux-gnu- gdb avx2_kernel avx2 AGE_REPORT_AVX2_TARGET avx2,bmi2"
    "x86-64 x86_64-linux-gnu- gdb avx512_kernel avx512 AGE_REPORT_AVX512_TARGET avx512bw,avx512_vbmi2"
    "x86-64 x86_64-linux-gnu- qemu-x86_64-static swar_kernel portable"
    "aarch64 aarch64-linux-gnu- qemu-aarch64-static neon_kernel neon"
    "aarch64 aarch64-linux-gnu- qemu-aarch64-static swar_kernel portable"
    "s390x s390x-linux-gnu- qemu-s390x-static swar_kernel portable"
)

echo "| processor | kernel | classify, lines | classify, any whitespace | storing the ages | per chunk of lines |"
echo "|---|---|---:|---:|---:|---:|"
for target in "${targets[@]}"; do
    read -r processor prefix runner kernel name probe_target needs <<< "$target"
    program=$work/$processor-$name
    target_flags=()
    if [[ $runner == gdb ]]; then
        lacking=()
        for flag in ${needs//,/ }; do
            grep -qw "$flag" /proc/cpuinfo || lacking+=("$flag")
        done
        if ((${#lacking[@]})); then
            echo "| $processor | $name | this processor lacks ${lacking[*]} | | | |"
            continue
        fi
        target_flags=(-DPROBE_TARGET="$probe_target")
    fi
    "${prefix}g++" -std=c++20 -O3 -DNDEBUG -I"$repo/src" -DKERNEL="$kernel" "${target_flags[@]}" \
        -static "$repo/bench/kernel_probe.cpp" -o "$program"
    if [[ $runner == gdb ]]; then
        "$program" && gdb -batch -ex "python log_path = '$program.log'" \
            -x "$repo/bench/trace_probes.py" "$program" > /dev/null
    else
        "$runner" -singlestep -d exec,nochain -D "$program.log" "$program"
    fi || { echo "$processor $name: the chunk did not take the digits-and-whitespace path" >&2; exit 1; }
    read -r lines classify store < <(python3 - "$program.log" <("${prefix}nm" -S "$program") <<'PY'
import re, sys
log, symbols = sys.argv[1], sys.argv[2]
ranges = {}
for line in open(symbols):
    fields = line.split()
    if len(fields) == 4 and fields[3] in ("probe_classify_lines", "probe_classify", "probe_store"):
        start = int(fields[0], 16)
        ranges[fields[3]] = (start, start + int(fields[1], 16))
counts = dict.fromkeys(ranges, 0)
for line in open(log):
    # qemu's log of blocks of one instruction, or trace_probes.py's addresses
    found = re.search(r"\[[0-9a-f]+/([0-9a-f]+)/", line) or re.match(r"pc ([0-9a-f]+)$", line)
    if found:
        pc = int(found.group(1), 16)
        for name, (start, end) in ranges.items():
            counts[name] += start <= pc < end
print(counts["probe_classify_lines"], counts["probe_classify"], counts["probe_store"])
PY
)
    echo "| $processor | $name | $lines | $classify | $store | $((lines + store)) |"
done
