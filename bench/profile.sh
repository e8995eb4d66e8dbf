#!/usr/bin/env bash
# Where a whole run of age_report spends its time: samples of the CPU clock
# (perf record), grouped by what the code does.
#
#   bench/profile.sh TOOL DIRECTORY     DIRECTORY holds the ages.dat to read
set -euo pipefail
tool=$1
cd "$2"
data=$(mktemp)
trap 'rm -f "$data"' EXIT
perf record --quiet -e cpu-clock -F 10000 -o "$data" "$tool" > /dev/null
perf report -i "$data" --no-children --sort dso,symbol --stdio 2> /dev/null | python3 -c '
import re, sys
groups = {}
order = ["page faults: the system zeroing and mapping fresh pages of the buffer",
         "reading: the system copying the file into the read block",
         "finding the ages and storing them in the buffer",
         "growth copies: moving the buffer into the next, larger one",
         "sort: counting the ages and writing them back in order",
         "the most frequent age: a search for the end of each run of the sorted ages",
         "the rest: starting, opening the file, writing the line"]
for line in sys.stdin:
    m = re.match(r"\s+([\d.]+)%\s+(\S+)\s+\[(.)\]\s+(.*\S)", line)
    if not m:
        continue
    share, kind, symbol = float(m.group(1)), m.group(3), m.group(4)
    if kind == "k":
        group = order[1] if re.search(r"copy_to_iter|copy_page_to_iter|filemap|_read|readahead", symbol) else order[0]
    elif "read_ages" in symbol:
        group = order[2]
    elif "memmove" in symbol or "memcpy" in symbol:
        group = order[3]
    elif "sort_ages" in symbol:
        group = order[4]
    elif "most_frequent_age" in symbol:
        group = order[5]
    else:
        group = order[6]
    groups[group] = groups.get(group, 0) + share
print("| share of the run | what |")
print("|---:|---|")
for group in order:
    print(f"| {groups.get(group, 0):.0f} % | {group} |")
'
