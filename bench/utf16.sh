#!/usr/bin/env bash
# Times age_report on a file of ages in UTF-16, as Windows PowerShell 5.1
# writes text, beside the same ages in UTF-8 and the floor, side by side in
# rounds, each round in the other order:
#
#   bench/utf16.sh TOOL FLOOR MAKE_AGES DATA_DIR RESULTS_DIR
#
# DATA_DIR/COUNT/ages.dat is the UTF-8 file of COUNT ages (UTF16_AGES, 20
# million unless set), which make_ages writes there if it is missing; the UTF-16
# file goes to DATA_DIR/COUNT-utf16/. UTF16_ROUNDS rounds (5) of UTF16_RUNS
# runs (10) each. Writes utf16-ROUND.json and utf16.md, the medians and the
# ratios, to RESULTS_DIR.
set -euo pipefail

tool=$(realpath "$1") floor=$(realpath "$2") make_ages=$(realpath "$3")
data=$(realpath -m "$4") results=$(realpath -m "$5")
ages=${UTF16_AGES:-20000000}
rounds=${UTF16_ROUNDS:-5}
runs=${UTF16_RUNS:-10}
utf8_dir=$data/$ages
utf16_dir=$data/$ages-utf16
mkdir -p "$utf8_dir" "$utf16_dir" "$results"
for dir in "$utf8_dir" "$utf16_dir"; do
    if [[ ! -s $dir/ages.dat ]]; then
        options=()
        [[ $dir == "$utf16_dir" ]] && options=(--utf-16)
        "$make_ages" "${options[@]}" "$ages" > "$dir/ages.dat.part" && mv "$dir/ages.dat.part" "$dir/ages.dat"
    fi
    echo "== $dir: $(cd "$dir" && "$tool")" >&2
    cat "$dir/ages.dat" > /dev/null  # the page cache is warm for both
done

# `env -C` starts each program in the directory of its file, and costs every
# command the same.
rm -f "$results"/utf16-*.json
for ((round = 1; round <= rounds; round++)); do
    commands=(--command-name utf8 "env -C $utf8_dir $tool"
              --command-name utf16 "env -C $utf16_dir $tool"
              --command-name floor "env -C $utf8_dir $floor $ages")
    if ((round % 2 == 0)); then
        commands=(--command-name floor "env -C $utf8_dir $floor $ages"
                  --command-name utf16 "env -C $utf16_dir $tool"
                  --command-name utf8 "env -C $utf8_dir $tool")
    fi
    hyperfine -N --warmup 3 --runs "$runs" --style none \
        --export-json "$results/utf16-$round.json" "${commands[@]}"
done

python3 - "$results" "$ages" << 'EOF' | tee "$results/utf16.md"
import glob, json, os, statistics, sys

results, ages = sys.argv[1], int(sys.argv[2])
rows = []
for path in sorted(glob.glob(os.path.join(results, "utf16-*.json")),
                   key=lambda p: int(p.rsplit("-", 1)[1].split(".")[0])):
    median = {r["command"]: statistics.median(r["times"]) * 1000
              for r in json.load(open(path))["results"]}
    rows.append(median)
print(f"Median times in ms of {ages:,} ages, each round's runs:\n")
print("| round | floor | utf8 | utf16 | utf8 / floor | utf16 / floor | utf16 / utf8 |")
print("| ---: | ---: | ---: | ---: | ---: | ---: | ---: |")
def line(name, m):
    print(f"| {name} | {m['floor']:.1f} | {m['utf8']:.1f} | {m['utf16']:.1f} | "
          f"{m['utf8'] / m['floor']:.3f} | {m['utf16'] / m['floor']:.3f} | "
          f"{m['utf16'] / m['utf8']:.3f} |")
for i, m in enumerate(rows, 1):
    line(str(i), m)
line("median", {k: statistics.median(m[k] for m in rows) for k in ("floor", "utf8", "utf16")})
EOF
