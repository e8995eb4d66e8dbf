#!/usr/bin/env python3
"""Medians, ratios and target checks from the runs that run.sh recorded.

Usage: summarize.py RESULTS_DIR
Reads floor-SIZE-ROUND.json and pair-SIZE-PEER-ROUND.json (hyperfine exports) and
peak_rss.txt; writes times.csv (median seconds per tool), ratios.csv (each
tool's median over age_report's: for a peer, age_report's in its pair),
floor.csv (each build over the floor, and the CPU time of the portable build
over the SSE2 build's). The builds: age_report as it ships, avx2 without the
AVX-512 kernel, sse2 on the SSE2 kernel alone, portable on the portable kernel. and targets.txt, and prints the tables as Markdown.
"""
import glob
import json
import os
import statistics
import sys

BUILDS = ["age_report", "avx2", "sse2", "portable", "floor"]
PEERS = ["datamash", "awk", "python", "duckdb", "wc", "cat"]
TOOLS = BUILDS + PEERS
TARGET_SIZE = 20_000_000
SMALL, LARGE = 1_000_000, 100_000_000
FIXED_MEMORY_KIB = 8 * 1024


def final_capacity(ages):
    capacity = 2
    while capacity < ages:
        capacity *= 2
    return capacity


def size_of(path):
    return int(os.path.basename(path).split("-")[1].split(".")[0])


def main(results):
    # The builds and the floor, run back to back in rounds of the same size,
    # pooled: every run's time, and each round's mean CPU time (user + system)
    # weighed by its runs.
    pooled = {}
    for path in glob.glob(os.path.join(results, "floor-*.json")):
        for r in json.load(open(path))["results"]:
            times, cpu = pooled.setdefault(size_of(path), {}).setdefault(r["command"], ([], []))
            times.extend(r["times"])
            cpu.extend([r["user"] + r["system"]] * len(r["times"]))
    floor_runs = {size: {command: (statistics.median(times), statistics.mean(cpu), len(times))
                         for command, (times, cpu) in commands.items()}
                  for size, commands in pooled.items()}
    # Each peer with the runs of age_report beside its own, pooled over the
    # rounds: the median of each side.
    paired = {}
    for path in glob.glob(os.path.join(results, "pair-*.json")):
        results_of = {r["command"]: r["times"] for r in json.load(open(path))["results"]}
        ours = results_of.pop("age_report")
        (peer, theirs), = results_of.items()
        both = paired.setdefault(size_of(path), {}).setdefault(peer, ([], []))
        both[0].extend(ours)
        both[1].extend(theirs)
    pairs = {size: {peer: (statistics.median(ours), statistics.median(theirs), len(theirs))
                    for peer, (ours, theirs) in peers.items()}
             for size, peers in paired.items()}
    sizes = sorted(set(floor_runs) & set(pairs))
    median = {s: {**{t: floor_runs[s][t][0] for t in BUILDS},
                  **{t: pairs[s][t][1] for t in PEERS}} for s in sizes}
    # A peer over age_report within its pair; a build over age_report in the rounds.
    ratio = {s: {**{t: floor_runs[s][t][0] / floor_runs[s]["age_report"][0] for t in BUILDS},
                 **{t: pairs[s][t][1] / pairs[s][t][0] for t in PEERS}} for s in sizes}
    floor_sizes = sorted(floor_runs)
    runs = min(v[2] for s in sizes for v in pairs[s].values()) if sizes else 0

    with open(os.path.join(results, "times.csv"), "w") as out:
        out.write("ages," + ",".join(TOOLS) + "\n")
        for s in sizes:
            out.write(f"{s}," + ",".join(f"{median[s][t]:.6f}" for t in TOOLS) + "\n")
    with open(os.path.join(results, "ratios.csv"), "w") as out:
        out.write("ages," + ",".join(TOOLS) + "\n")
        for s in sizes:
            out.write(f"{s}," + ",".join(f"{ratio[s][t]:.3f}" for t in TOOLS) + "\n")

    # Each build over the floor, and the portable build's CPU time over that of
    # the build on the SSE2 kernel.
    def floor_row(s):
        f = floor_runs[s]
        return (f["age_report"][0] / f["floor"][0], f["avx2"][0] / f["floor"][0],
                f["sse2"][0] / f["floor"][0], f["portable"][0] / f["floor"][0],
                f["portable"][1] / f["sse2"][1])

    with open(os.path.join(results, "floor.csv"), "w") as out:
        out.write("ages,age_report/floor,avx2/floor,sse2/floor,portable/floor,"
                  "portable cpu/sse2 cpu\n")
        for s in floor_sizes:
            out.write(f"{s}," + ",".join(f"{x:.3f}" for x in floor_row(s)) + "\n")

    print("Median whole-process time (ms): the builds and the floor from their rounds, "
          "each peer from its pair\n")
    print("| ages | " + " | ".join(TOOLS) + " |")
    print("|---:|" + "---:|" * len(TOOLS))
    for s in sizes:
        print(f"| {s:,} | " + " | ".join(f"{median[s][t] * 1000:.1f}" for t in TOOLS) + " |")
    if floor_sizes:
        n = floor_runs[floor_sizes[0]]["floor"][2]
        print()
        print(f"The builds and the floor, {n} runs each in rounds back to back: median time (ms), "
              "mean CPU time (user + system, ms), and the ratios\n")
        print("| ages | floor | age_report | avx2 | sse2 | portable | age_report / floor "
              "| avx2 / floor | sse2 / floor | portable / floor | sse2 CPU | portable CPU "
              "| portable CPU / sse2 CPU |")
        print("|---:|" + "---:|" * 12)
        for s in floor_sizes:
            f = floor_runs[s]
            ratios = " | ".join(f"{x:.3f}" for x in floor_row(s)[:4])
            print(f"| {s:,} | " + " | ".join(f"{f[t][0] * 1000:.1f}" for t in
                                            ("floor", "age_report", "avx2", "sse2", "portable")) +
                  f" | {ratios} | {f['sse2'][1] * 1000:.1f} | {f['portable'][1] * 1000:.1f} | "
                  f"{floor_row(s)[4]:.3f} |")
    print(f"\nEach peer beside age_report: median time of {runs} runs of each, in rounds in "
          "which age_report ran right before or right after the peer (ms)\n")
    print("| ages | " + " | ".join(f"age_report | {t}" for t in PEERS) + " |")
    print("|---:|" + "---:|" * (2 * len(PEERS)))
    for s in sizes:
        print(f"| {s:,} | " + " | ".join(f"{pairs[s][t][0] * 1000:.1f} | {pairs[s][t][1] * 1000:.1f}"
                                         for t in PEERS) + " |")
    print("\nEach peer's time over age_report's in its pair\n")
    print("| ages | " + " | ".join(PEERS) + " |")
    print("|---:|" + "---:|" * len(PEERS))
    for s in sizes:
        print(f"| {s:,} | " + " | ".join(f"{ratio[s][t]:.2f}" for t in PEERS) + " |")

    checks = []
    if TARGET_SIZE in ratio:
        r = ratio[TARGET_SIZE]
        checks += [
            ("datamash time / age_report time >= 40", r["datamash"], r["datamash"] >= 40),
            ("DuckDB time / age_report time >= 5", r["duckdb"], r["duckdb"] >= 5),
            ("age_report time / wc -w time <= 0.5", 1 / r["wc"], 1 / r["wc"] <= 0.5),
            ("age_report time / cat time (reported)", 1 / r["cat"], True),
        ]
    if TARGET_SIZE in floor_runs:
        over_floor, avx2_over_floor, sse2_over_floor, portable_over_floor, cpu_ratio = \
            floor_row(TARGET_SIZE)
        checks += [
            ("age_report time / floor time <= 1.1", over_floor, over_floor <= 1.1),
            ("avx2 time / floor time <= 1.1", avx2_over_floor, avx2_over_floor <= 1.1),
            ("sse2 time / floor time <= 1.1", sse2_over_floor, sse2_over_floor <= 1.1),
            ("portable time / floor time <= 1.2", portable_over_floor, portable_over_floor <= 1.2),
            ("portable CPU time / sse2 CPU time <= 1.3", cpu_ratio, cpu_ratio <= 1.3),
        ]
    if SMALL in floor_runs and LARGE in floor_runs:
        per_age = ((floor_runs[LARGE]["age_report"][0] / LARGE) /
                   (floor_runs[SMALL]["age_report"][0] / SMALL))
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
