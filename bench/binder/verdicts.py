#!/usr/bin/python3
"""Judges the benchmarks on the real driver: reads zelk_bench_binder's JSON (one run, base/X and
lib/X side by side), lets Google Benchmark's own comparison (gbench.report, the module behind
compare.py, U test included) work out each lib/base ratio, and writes one row per figure, with
its goal and verdict, as zelk_bench_table prints them (tab-separated).

    verdicts.py RESULTS.json > rows.tsv
"""
import json
import sys

sys.path.insert(0, "/usr/share/benchmark")  # Debian's libbenchmark-tools
from gbench import report  # noqa: E402

# The delivered hint and setAppInfo are reported as measured: under TCG their ratios move by
# about 10% between runs, so the exact costs (cost.py) judge them instead.
TEMPERATURE_GOAL = 1.10  # for N >= 1024
SCALING_GOAL = 0.90  # the library's scaling over the baseline's
THREADS = (1, 2, 4, 8)


def fmt_time(ns):
    for scale, unit in ((1e6, "ms"), (1e3, "us"), (1, "ns")):
        if ns >= scale:
            return f"{ns / scale:.3g} {unit}"
    return f"{ns:.3g} ns"


def at_most(ratio, goal):
    return "met" if ratio <= goal else f"MISSED by {(ratio / goal - 1) * 100:.0f}%"


def main(path):
    with open(path) as f:
        results = json.load(f)
    failed = [b["name"] for b in results["benchmarks"] if b.get("error_occurred")]
    if failed:
        sys.exit("verdicts.py: benchmarks failed: " + ", ".join(failed))
    diff = report.get_difference_report(report.filter_benchmark(results, "^base/"),
                                        report.filter_benchmark(results, "^lib/"), utest=True)
    # name -> (baseline ns, library ns, ratio): the median, or the only run when there is one
    # repetition; name -> U test p-value.
    medians, pvalues = {}, {}
    for entry in diff:
        ns = report._TIME_UNIT_TO_SECONDS_MULTIPLIER.get(entry["time_unit"], 0) * 1e9
        m = entry["measurements"][0]
        figure = (m["real_time"] * ns, m["real_time_other"] * ns, 1 + m["time"])
        if entry["aggregate_name"] == "median":
            medians[entry["name"][: -len("_median")]] = figure
        elif entry["run_type"] == "iteration":
            medians.setdefault(entry["name"], figure)
            if entry["utest"]:
                pvalues[entry["name"]] = entry["utest"]["time_pvalue"]

    rows = []

    def row(group, label, name, goal="-", verdict="-"):
        base, lib, ratio = medians[name]
        p = pvalues.get(name)
        rows.append([group, label, fmt_time(lib), fmt_time(base),
                     f"{ratio:.2f}x" + (f" (U p={p:.2f})" if p is not None else ""), goal, verdict])
        return base, lib, ratio

    row("hint", "delivered, log lines dropped (vs bare platform work)", "hint/real_time",
        "report")
    row("hint", "delivered, log lines written to a file (same baseline)",
        "hint_logged/real_time", "report")
    def alone(name):
        return next(b["real_time"] * report._TIME_UNIT_TO_SECONDS_MULTIPLIER[b["time_unit"]] * 1e9
                    for b in results["benchmarks"]
                    if b["name"] in (name + "/real_time_median", name + "/real_time"))
    rows.append(["hint", "the three log lines alone, written to the file / dropped",
                 f"{fmt_time(alone('lines/written'))} / {fmt_time(alone('lines/dropped'))}",
                 "-", "-", "report", "-"])
    row("setAppInfo", "held interface (vs raw transact)", "set_app_info/real_time", "report")
    per_value = {}
    for n in (16, 1024, 65536):
        name = f"temperature/{n}/real_time"
        ratio = medians[name][2]
        goal, verdict = (f"<= {TEMPERATURE_GOAL:.2f}x", at_most(ratio, TEMPERATURE_GOAL)) \
            if n >= 1024 else ("-", "-")
        _, lib, _ = row("temperature", f"N = {n}", name, goal, verdict)
        per_value[n] = lib / n
    # Linear in N: from 1,024 to 65,536 values the time grows at most in proportion.
    growth = per_value[65536] / per_value[1024]
    rows.append(["temperature", "per value, N = 1024 -> 65536",
                 f"{per_value[1024]:.1f} -> {per_value[65536]:.1f} ns", "-", f"{growth:.2f}x",
                 "<= 1.10x (linear)", at_most(growth, 1.10)])
    one = medians["threads/real_time/threads:1"]
    for t in THREADS:
        base, lib, ratio = medians[f"threads/real_time/threads:{t}"]
        lib_scaling, base_scaling = one[1] / lib, one[0] / base
        rows.append(["threads", f"{t} host thread{'s' if t > 1 else ''}",
                     f"{1e9 / lib:.0f} hints/s, x{lib_scaling:.2f}",
                     f"{1e9 / base:.0f} hints/s, x{base_scaling:.2f}",
                     f"{ratio:.2f}x", f"scaling >= {SCALING_GOAL:.2f}x base's",
                     "met" if lib_scaling >= SCALING_GOAL * base_scaling else
                     f"MISSED: {lib_scaling / base_scaling:.2f}x"])
    for r in rows:
        print("\t".join(r))


if __name__ == "__main__":
    main(sys.argv[1])
