#!/usr/bin/env python3
"""Medians, ratios and target checks from the rounds that run.sh recorded.

Usage: summarize.py RESULTS_DIR
Reads round-SIZE-ROUND.json (hyperfine exports) and peak_rss.txt; writes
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
    cpu_samples = {}  # user + system seconds of each run
    for path in glob.glob(os.path.join(results, "round-*-*.json")):
        size = int(os.path.basename(path).split("-")[1])
        for result in json.load(open(path))["results"]:
            samples.setdefault(size, {}).setdefault(result["command"], []).extend(result["times"])
            cpu_samples.setdefault(size, {}).setdefault(result["command"], []).append(
                result["user"] + result["system"])
    sizes = sorted(samples)
    median = {s: {t: statistics.median(samples[s][t]) for t in TOOLS} for s in sizes}
    cpu = {s: {t: statistics.median(cpu_samples[s][t]) for t in TOOLS} for s in sizes}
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

    with open(os.path.join(results, "floor.csv"), "w") as out:
        out.write("ages,age_report/floor,portable/floor,portable cpu/age_report cpu\n")
        for s in sizes:
            m, c = median[s], cpu[s]
            out.write(f"{s},{m['age_report'] / m['floor']:.3f},{m['portable'] / m['floor']:.3f},"
                      f"{c['portable'] / c['age_report']:.3f}\n")

    print(f"Median whole-process time of {runs} alternating runs (ms)\n")
    print("| ages | " + " | ".join(TOOLS) + " |")
    print("|---:|" + "---:|" * len(TOOLS))
    for s in sizes:
        print(f"| {s:,} | " + " | ".join(f"{median[s][t] * 1000:.1f}" for t in TOOLS) + " |")
    print("\nEach build's time over the floor's, and CPU time (user + system, median) of the two builds\n")
    print("| ages | age_report / floor | portable / floor | age_report CPU ms | portable CPU ms | portable CPU / age_report CPU |")
    print("|---:|---:|---:|---:|---:|---:|")
    for s in sizes:
        m, c = median[s], cpu[s]
        print(f"| {s:,} | {m['age_report'] / m['floor']:.2f} | {m['portable'] / m['floor']:.2f} | "
              f"{c['age_report'] * 1000:.1f} | {c['portable'] * 1000:.1f} | "
              f"{c['portable'] / c['age_report']:.2f} |")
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
        c = cpu[TARGET_SIZE]
        checks += [
            ("age_report time / floor time <= 1.1", ours / m["floor"], ours / m["floor"] <= 1.1),
            ("portable time / floor time <= 1.2", m["portable"] / m["floor"],
             m["portable"] / m["floor"] <= 1.2),
            ("portable CPU time / age_report CPU time <= 1.3", c["portable"] / c["age_report"],
             c["portable"] / c["age_report"] <= 1.3),
            ("datamash time / age_report time >= 40", m["datamash"] / ours, m["datamash"] / ours >= 40),
            ("DuckDB time / age_report time >= 5", m["duckdb"] / ours, m["duckdb"] / ours >= 5),
            ("age_report time / wc -w time <= 0.5", ours / m["wc"], ours / m["wc"] <= 0.5),
            ("age_report time / cat time (reported)", ours / m["cat"], True),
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
