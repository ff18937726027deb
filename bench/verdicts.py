#!/usr/bin/python3
"""Judges the wall-time benchmarks: reads Google Benchmark's JSON output (base/X and lib/X side
by side in one run), lets Google Benchmark's own comparison (gbench.report, the module behind
compare.py, U test included) work out each lib/base ratio, and prints one row per figure with
its goal and verdict.

    verdicts.py binder RESULTS.json        zelk_bench_binder, on the real driver
    verdicts.py inprocess RESULTS.json...  the in-process programs (bench/), together

Fails when a benchmark reported an error or a figure is missing; a missed goal is reported.
"""
import json
import sys

sys.path.insert(0, "/usr/share/benchmark")  # Debian's libbenchmark-tools
from gbench import report  # noqa: E402

THREADS = (1, 2, 4, 8)
# In process: the goals of the comparisons, lib/base at most.
INPROCESS_GOALS = {"switch_off": 1.2, "delivered": 1.3, "tokenizer": 2.0, "temperature": 1.5}
# On the real driver. The delivered hint and setAppInfo are reported as measured: under TCG
# their ratios move by about 10% between runs, so their exact costs (cost.py) are judged instead.
TEMPERATURE_GOAL = 1.10  # for N >= 1024, in process and on the driver
SCALING_GOAL = 0.90  # the library's scaling over the baseline's, judged on the driver


def fmt_time(ns):
    for scale, unit in ((1e6, "ms"), (1e3, "us"), (1, "ns")):
        if ns >= scale:
            return f"{ns / scale:.3g} {unit}"
    return f"{ns:.3g} ns"


def fmt_rate(per_second, unit):
    for scale, prefix in ((1e6, "M"), (1e3, "k"), (1, "")):
        if per_second >= scale:
            return f"{per_second / scale:.3g} {prefix}{unit}"
    return f"{per_second:.3g} {unit}"


def at_most(ratio, goal):
    return "met" if ratio <= goal else f"MISSED by {(ratio / goal - 1) * 100:.0f}%"


def load(paths):
    results = {"benchmarks": [], "context": {}}
    for path in paths:
        with open(path) as f:
            one = json.load(f)
        results["context"] = one["context"]
        results["benchmarks"] += one["benchmarks"]
    failed = [b["name"] for b in results["benchmarks"] if b.get("error_occurred")]
    if failed:
        sys.exit("verdicts.py: benchmarks failed: " + ", ".join(failed))
    return results


def compare(results, field):
    """name -> (baseline ns, library ns, ratio, U test p or None): the median, or the only run
    when there is one repetition. `field` is real_time or cpu_time."""
    diff = report.get_difference_report(report.filter_benchmark(results, "^base/"),
                                        report.filter_benchmark(results, "^lib/"), utest=True)
    figures, pvalues = {}, {}
    for entry in diff:
        ns = report._TIME_UNIT_TO_SECONDS_MULTIPLIER.get(entry["time_unit"], 0) * 1e9
        m = entry["measurements"][0]
        base, lib = m[field] * ns, m[field + "_other"] * ns
        if entry["aggregate_name"] == "median":
            figures[entry["name"][: -len("_median")]] = (base, lib, lib / base)
        elif entry["run_type"] == "iteration":
            figures.setdefault(entry["name"], (base, lib, lib / base))
            if entry["utest"]:
                pvalues[entry["name"]] = entry["utest"]["time_pvalue"]
    return {name: figure + (pvalues.get(name),) for name, figure in figures.items()}


def alone(results, name):
    """The median (or only) wall time of one benchmark outside the two families, in ns."""
    runs = {b["name"]: b for b in results["benchmarks"]}
    run = runs.get(name + "_median") or runs[name]
    return run["real_time"] * report._TIME_UNIT_TO_SECONDS_MULTIPLIER[run["time_unit"]] * 1e9


class Table:
    def __init__(self):
        self.rows = [["group", "case", "library", "baseline", "lib/base", "goal", "verdict"]]

    def compared(self, group, label, figure, goal=None):
        base, lib, ratio, p = figure
        self.rows.append([group, label, fmt_time(lib), fmt_time(base),
                          f"{ratio:.2f}x" + (f" (U p={p:.2f})" if p is not None else ""),
                          f"<= {goal:.2f}x" if goal else "report",
                          at_most(ratio, goal) if goal else "-"])
        return figure

    def add(self, *cells):
        self.rows.append(list(cells))

    def print(self):
        widths = [max(len(row[i]) for row in self.rows) for i in range(len(self.rows[0]))]
        self.rows.insert(1, ["-" * w for w in widths])
        for row in self.rows:
            print("  ".join(cell.ljust(w) for cell, w in zip(row, widths)).rstrip())


def scaling(table, figures, name, judged):
    """Rows of hints per second from 1 to 8 threads, each side's factor over its one thread;
    `judged`: the library's factor must be at least SCALING_GOAL times the baseline's."""
    one = figures[f"{name}/threads:1"]
    for t in THREADS:
        base, lib, ratio, _ = figures[f"{name}/threads:{t}"]
        lib_scaling, base_scaling = one[1] / lib, one[0] / base
        verdict = "met" if lib_scaling >= SCALING_GOAL * base_scaling else \
            f"MISSED: {lib_scaling / base_scaling:.2f}x"
        table.add("threads", f"{t} thread{'s' if t > 1 else ''}",
                  f"{fmt_rate(1e9 / lib, 'hints/s')}, x{lib_scaling:.2f}",
                  f"{fmt_rate(1e9 / base, 'hints/s')}, x{base_scaling:.2f}", f"{ratio:.2f}x",
                  f"scaling >= {SCALING_GOAL:.2f}x base's" if judged else "report scaling",
                  verdict if judged else "-")


def binder(results, table):
    figures = compare(results, "real_time")
    table.compared("hint", "delivered, log lines dropped (vs bare platform work)",
                   figures["hint/real_time"])
    table.compared("hint", "delivered, log lines written to a file (same baseline)",
                   figures["hint_logged/real_time"])
    table.add("hint", "the three log lines alone, written to the file / dropped",
              f"{fmt_time(alone(results, 'lines/written/real_time'))} / "
              f"{fmt_time(alone(results, 'lines/dropped/real_time'))}", "-", "-", "report", "-")
    table.compared("setAppInfo", "held interface (vs raw transact)",
                   figures["set_app_info/real_time"])
    per_value = {}
    for n in (16, 1024, 65536):
        _, lib, _, _ = table.compared("temperature", f"N = {n}",
                                      figures[f"temperature/{n}/real_time"],
                                      TEMPERATURE_GOAL if n >= 1024 else None)
        per_value[n] = lib / n
    # Linear in N: from 1,024 to 65,536 values the time grows at most in proportion.
    growth = per_value[65536] / per_value[1024]
    table.add("temperature", "per value, N = 1024 -> 65536",
              f"{per_value[1024]:.1f} -> {per_value[65536]:.1f} ns", "-", f"{growth:.2f}x",
              "<= 1.10x (linear)", at_most(growth, 1.10))
    scaling(table, figures, "threads/real_time", judged=True)


def inprocess(results, table):
    cpu, real = compare(results, "cpu_time"), compare(results, "real_time")
    table.compared("hint", "switch off (vs its log line)", cpu["hint/switch_off"],
                   INPROCESS_GOALS["switch_off"])
    table.compared("hint", "switch on, delivered (vs DirectHint)", cpu["hint/delivered"],
                   INPROCESS_GOALS["delivered"])
    # "tokenizer/bytes:S/token:T" as (T, S): the package info (0, 0) first, then by token size.
    inputs = sorted(tuple(int(part.split(":")[1]) for part in reversed(name.split("/")[1:]))
                    for name in cpu if name.startswith("tokenizer/"))
    for token, size in inputs:
        label = "package info" if size == 0 else f"{size} B, {token}-byte tokens"
        table.compared("tokenizer", label, cpu[f"tokenizer/bytes:{size}/token:{token}"],
                       INPROCESS_GOALS["tokenizer"])
    for n in (0, 1, 16, 1024, 1048576):
        table.compared("temperature", f"N = {n}", cpu[f"temperature/{n}"],
                       INPROCESS_GOALS["temperature"] if n >= 1024 else None)
    scaling(table, real, "threads/hints/real_time", judged=False)
    for part in ("log_line", "lookups", "service_manager", "service_reference"):
        times = [alone(results, f"part/threads/{part}/real_time/threads:{t}") for t in THREADS]
        table.add("threads", f"{part} alone", f"{fmt_rate(1e9 / times[0], '/s')} at 1T",
                  " ".join(f"{t}T x{times[0] / x:.2f}" for t, x in zip(THREADS[1:], times[1:])),
                  "-", "-", "-")


def main(mode, paths):
    results, table = load(paths), Table()
    {"binder": binder, "inprocess": inprocess}[mode](results, table)
    table.print()


if __name__ == "__main__":
    if len(sys.argv) < 3 or sys.argv[1] not in ("binder", "inprocess"):
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2:])
