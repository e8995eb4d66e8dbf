#!/usr/bin/env python3
"""Medians, ratios and target checks from the runs that run.sh recorded.

Usage: summarize.py RESULTS_DIR
Reads peers-SIZE.json and floor-SIZE-ROUND.json (hyperfine exports) and peak_rss.txt; writes
times.csv (median seconds per tool), ratios.csv (each tool's median over
age_report's), floor.csv (both builds over the floor, and the CPU time of the
portable build over the vector build's) and targets.txt, and prints the tables
as Markdown.
"""
import glob
import json
import os
import statistics
import sys

TOOLS = ["age_report", "portable", "floor", "datamash", "awk", "python", "duckdb", "wc", "cat"]
PEERS = TOOLS[3:]
TARGET_SIZE = 20_000_000
SMALL, LARGE = 1_000_000, 100_000_000
FIXED_MEMORY_KIB = 8 * 1024


def final_capacity(ages):
    capacity = 2
    while capacity < ages:
        capacity *= 2
    return capacity


def main(results):
    samples = {}
    for path in glob.glob(os.path.join(results, "peers-*.json")):
        size = int(os.path.basename(path).split("-")[1].split(".")[0])
        for result in json.load(open(path))["results"]:
            samples.setdefault(size, {}).setdefault(result["command"], []).extend(result["times"])
    sizes = sorted(samples)
    median = {s: {t: statistics.median(samples[s][t]) for t in TOOLS} for s in sizes}

    # Both builds and the floor, run back to back: median wall time, and the
    # mean CPU time (user + system) that hyperfine reports.
    # Rounds of the same size are pooled: every run's time, and each round's
    # mean CPU time weighed by its runs.
    pooled = {}
    for path in glob.glob(os.path.join(results, "floor-*.json")):
        size = int(os.path.basename(path).split("-")[1].split(".")[0])
        for r in json.load(open(path))["results"]:
            times, cpu = pooled.setdefault(size, {}).setdefault(r["command"], ([], []))
            times.extend(r["times"])
            cpu.extend([r["user"] + r["system"]] * len(r["times"]))
    floor_runs = {size: {command: (statistics.median(times), statistics.mean(cpu), len(times))
                         for command, (times, cpu) in commands.items()}
                  for size, commands in pooled.items()}
    floor_sizes = sorted(floor_runs)
    runs = min(len(v) for s in sizes for v in samples[s].values())

    with open(os.path.join(results, "times.csv"), "w") as out:
        out.write("ages," + ",".join(TOOLS) + "\n")
        for s in sizes:
            out.write(f"{s}," + ",".join(f"{median[s][t]:.6f}" for t in TOOLS) + "\n")
    with open(os.path.join(results, "ratios.csv"), "w") as out:
        out.write("ages," + ",".join(TOOLS) + "\n")
        for s in sizes:
            ours = median[s]["age_report"]
            out.write(f"{s}," + ",".join(f"{median[s][t] / ours:.3f}" for t in TOOLS) + "\n")

    def floor_row(s):
        f = floor_runs[s]
        return (f["age_report"][0] / f["floor"][0], f["portable"][0] / f["floor"][0],
                f["portable"][1] / f["age_report"][1])

    with open(os.path.join(results, "floor.csv"), "w") as out:
        out.write("ages,age_report/floor,portable/floor,portable cpu/age_report cpu\n")
        for s in floor_sizes:
            out.write(f"{s}," + ",".join(f"{x:.3f}" for x in floor_row(s)) + "\n")

    print(f"Median whole-process time of {runs} runs back to back, after a warm-up (ms)\n")
    print("| ages | " + " | ".join(TOOLS) + " |")
    print("|---:|" + "---:|" * len(TOOLS))
    for s in sizes:
        print(f"| {s:,} | " + " | ".join(f"{median[s][t] * 1000:.1f}" for t in TOOLS) + " |")
    if floor_sizes:
        n = floor_runs[floor_sizes[0]]["floor"][2]
        print(f"\nBoth builds and the floor, {n} runs each in rounds back to back: median time (ms), "
              "mean CPU time (user + system, ms), and the ratios\n")
        print("| ages | floor | age_report | portable | age_report / floor | portable / floor "
              "| age_report CPU | portable CPU | portable CPU / age_report CPU |")
        print("|---:|---:|---:|---:|---:|---:|---:|---:|---:|")
        for s in floor_sizes:
            f = floor_runs[s]
            over_floor, portable_over_floor, cpu_ratio = floor_row(s)
            print(f"| {s:,} | {f['floor'][0] * 1000:.1f} | {f['age_report'][0] * 1000:.1f} | "
                  f"{f['portable'][0] * 1000:.1f} | {over_floor:.2f} | {portable_over_floor:.2f} | "
                  f"{f['age_report'][1] * 1000:.1f} | {f['portable'][1] * 1000:.1f} | {cpu_ratio:.2f} |")
    print("\nEach peer's time over age_report's\n")
    print("| ages | " + " | ".join(PEERS) + " |")
    print("|---:|" + "---:|" * len(PEERS))
    for s in sizes:
        ours = median[s]["age_report"]
        print(f"| {s:,} | " + " | ".join(f"{median[s][t] / ours:.2f}" for t in PEERS) + " |")

    checks = []
    if TARGET_SIZE in median:
        m = median[TARGET_SIZE]
        ours = m["age_report"]
        checks += [
            ("datamash time / age_report time >= 40", m["datamash"] / ours, m["datamash"] / ours >= 40),
            ("DuckDB time / age_report time >= 5", m["duckdb"] / ours, m["duckdb"] / ours >= 5),
            ("age_report time / wc -w time <= 0.5", ours / m["wc"], ours / m["wc"] <= 0.5),
            ("age_report time / cat time (reported)", ours / m["cat"], True),
        ]
    if TARGET_SIZE in floor_runs:
        over_floor, portable_over_floor, cpu_ratio = floor_row(TARGET_SIZE)
        checks += [
            ("age_report time / floor time <= 1.1", over_floor, over_floor <= 1.1),
            ("portable time / floor time <= 1.2", portable_over_floor, portable_over_floor <= 1.2),
            ("portable CPU time / age_report CPU time <= 1.3", cpu_ratio, cpu_ratio <= 1.3),
        ]
    if SMALL in median and LARGE in median:
        per_age = (median[LARGE]["age_report"] / LARGE) / (median[SMALL]["age_report"] / SMALL)
        checks.append(("time per age at 10^8 / at 10^6 <= 1.5", per_age, per_age <= 1.5))
    rss_path = os.path.join(results, "peak_rss.txt")
    if os.path.exists(rss_path):
        for line in open(rss_path):
            size, kib = (int(x) for x in line.split())
            design_kib = 4 * (final_capacity(size) // 2 + final_capacity(size)) // 1024
            checks.append((f"peak RSS at {size:,} ages: {kib} KiB <= {design_kib} KiB + 8 MiB",
                           kib / 1024, kib <= design_kib + FIXED_MEMORY_KIB))

    lines = [f"{'met' if ok else 'MISSED'}  {name}: {value:.3f}" for name, value, ok in checks]
    open(os.path.join(results, "targets.txt"), "w").write("\n".join(lines) + "\n")
    print("\nTargets\n")
    print("\n".join(lines))
    return 0 if all(ok for _, _, ok in checks) else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
