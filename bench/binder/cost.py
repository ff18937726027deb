#!/usr/bin/python3
"""Exact cost per operation from zelk_cost_bench's callgrind profiles (bench/binder/cost.sh makes
them): instructions and binder calls per operation, each the difference between the longest and
the shortest run divided by the difference of their lengths, so that start-up cancels.

Writes OUT/figures.tsv, prints the cost table against both baselines, the goals, and the
library's own share of a delivered hint by function (callgrind_annotate).

    cost.py OUT                          measure and report
    cost.py OUT --check FIGURES [--tolerance 0.03]
        fails when an instruction count grows more than the tolerance above FIGURES, or when a
        count of binder calls differs from FIGURES or from its baseline's
    cost.py OUT ... --against OTHER
        also reports each library operation against another platform version's figures: the
        instruction ratio and the binder calls. Neither is judged there: each version's own
        figures guard it (--check), and its binder calls must equal its own bare work's
"""
import argparse
import glob
import os
import re
import subprocess
import sys

GOAL = 1.05
# Operation, label, goal against the bare work plus lines ("lines") or the bare work ("bare").
OPERATIONS = [
    ("hint", "delivered hint, nothing held between hints", "lines"),
    ("hint_held", "delivered hint, the service's proxy held", "lines"),
    ("hint_serving", "delivered hint, on a binder thread serving a call", "lines"),
    ("hint_no_service", "hint, no service registered", None),
    ("hint_switch_off", "hint, switch off", None),
    ("hint_bluetooth", "hint, Bluetooth package", None),
    ("set_app_info", "`setAppInfo` on a held interface", None),
    ("temperature/16", "`getTemperatureValues`, N = 16", None),
    ("temperature/1024", "`getTemperatureValues`, N = 1,024", "bare"),
    ("temperature/65536", "`getTemperatureValues`, N = 65,536", "bare"),
]
FAMILIES = ("lib", "base", "base+lines")


def read_profiles(out):
    """{run length: {operation: (instructions, profile path)}} and {length: {operation: calls}}."""
    instructions, calls = {}, {}
    for path in glob.glob(os.path.join(out, "*-*.[0-9]*")):
        length = int(re.match(r".*-(\d+)\.\d+$", path).group(1))
        with open(path) as f:
            header = f.read(4096)
        name = re.search(r"^desc: Trigger: Client Request: (\S+)$", header, re.M).group(1)
        summary = int(re.search(r"^summary: (\d+)$", header, re.M).group(1))
        instructions.setdefault(length, {})[name] = (summary, path)
    for path in glob.glob(os.path.join(out, "*-*.calls")):
        length = int(re.match(r".*-(\d+)\.calls$", path).group(1))
        with open(path) as f:
            for line in f:
                name, count = line.split()
                calls.setdefault(length, {})[name] = int(count)
    return instructions, calls


def per_operation(instructions, calls):
    short, long_ = min(instructions), max(instructions)
    if short == long_:
        sys.exit("cost.py: profiles of two run lengths are needed")
    figures = {}
    for name, (count, _) in instructions[long_].items():
        figures[name] = ((count - instructions[short][name][0]) / (long_ - short),
                         (calls[long_][name] - calls[short][name]) / (long_ - short))
    return figures, short, long_


def by_function(path):
    """Instructions per function in one profile (callgrind_annotate, self cost), the lines of
    code inlined from other files folded into the function: {name: (instructions, object)}."""
    text = subprocess.run(["callgrind_annotate", "--threshold=100", "--auto=no", path],
                          check=True, capture_output=True, text=True).stdout
    costs = {}
    for line in text.splitlines():
        m = re.match(r"^\s*([\d,]+) \(\s*[\d.]+%\)\s+[^:]*:(.*?)(?: \[(.*)\])?$", line)
        if not m:
            continue
        count, obj = costs.get(m.group(2), (0, None))
        costs[m.group(2)] = (count + int(m.group(1).replace(",", "")), obj or m.group(3))
    return costs


def breakdown(instructions, short, long_, library, baseline):
    """Per function: library minus baseline instructions per operation, and its object."""
    objects = {}

    def per_op(name):
        a, b = by_function(instructions[long_][name][1]), by_function(instructions[short][name][1])
        total = instructions[long_][name][0]
        for fn, (_, obj) in list(a.items()) + list(b.items()):
            objects[fn] = objects.get(fn) or obj
        # The frames active during the run (main and below) carry the whole profile: left out.
        return {fn: (a.get(fn, (0,))[0] - b.get(fn, (0,))[0]) / (long_ - short)
                for fn in set(a) | set(b) if a.get(fn, (0,))[0] < total}
    lib, base = per_op(library), per_op(baseline)
    diff = {fn: lib.get(fn, 0) - base.get(fn, 0) for fn in set(lib) | set(base)}
    return sorted(((d, fn, objects[fn]) for fn, d in diff.items() if abs(d) >= 10), reverse=True)


def fmt(value):
    return "-" if value is None else f"{value:,.0f}"


def report(figures):
    print("| operation | library: instructions | binder calls | bare work: instructions | "
          "binder calls | library / bare | bare work + log lines: instructions | "
          "library / (bare + lines) | goal | verdict |")
    print("|---|---|---|---|---|---|---|---|---|---|")
    verdicts = []
    for op, label, judged in OPERATIONS:
        lib, base, lines = (figures.get(f"{family}/{op}") for family in FAMILIES)
        if lib is None:
            continue
        ratio_base = lib[0] / base[0] if base else None
        ratio_lines = lib[0] / lines[0] if lines else None
        calls_base = (base or lines)[1]
        goals, met = [f"binder calls = {calls_base:g}"], lib[1] == calls_base
        if judged:
            ratio = ratio_lines if judged == "lines" else ratio_base
            goals.append(f"<= {GOAL:.2f}x {'bare + lines' if judged == 'lines' else 'bare'}")
            met &= ratio <= GOAL
        verdicts.append(met)
        print(f"| {label} | {fmt(lib[0])} | {lib[1]:g} | {fmt(base and base[0])} | "
              f"{f'{base[1]:g}' if base else '-'} | "
              f"{f'{ratio_base:.3f}x' if ratio_base else '-'} | {fmt(lines and lines[0])} | "
              f"{f'{ratio_lines:.3f}x' if ratio_lines else '-'} | {'; '.join(goals)} | "
              f"{'met' if met else 'MISSED'} |")
    return all(verdicts)


def write_figures(figures, path):
    with open(path, "w") as f:
        f.write("# operation\tinstructions\tbinder_calls\n")
        for name in sorted(figures):
            f.write(f"{name}\t{figures[name][0]:.0f}\t{figures[name][1]:g}\n")


def read_figures(path):
    with open(path) as f:
        rows = [line.split() for line in f if line.strip() and not line.startswith("#")]
    return {name: (float(count), float(calls)) for name, count, calls in rows}


def check(figures, committed, tolerance):
    failures = []
    for name, (count, calls) in sorted(committed.items()):
        if name not in figures:
            failures.append(f"{name}: not measured")
            continue
        measured, measured_calls = figures[name]
        change = measured / count - 1 if count else 0
        line = f"{name}: {measured:,.0f} instructions ({change:+.2%} on {count:,.0f})"
        if change > tolerance:
            failures.append(f"{line}, more than {tolerance:.0%} above the committed figure")
        elif change < -tolerance:
            print(f"{line}: below the committed figure, refresh it (scripts/cost-baseline.sh)")
        if measured_calls != calls:
            failures.append(f"{name}: {measured_calls:g} binder calls, committed {calls:g}")
    for op, _, _ in OPERATIONS:
        lib = figures.get(f"lib/{op}")
        base = figures.get(f"base/{op}") or figures.get(f"base+lines/{op}")
        if lib and base and lib[1] != base[1]:
            failures.append(f"lib/{op}: {lib[1]:g} binder calls, its baseline {base[1]:g}")
    return failures


def against(figures, other):
    """Prints the library's operations against another version's figures."""
    print("\n| operation | instructions | other version | ratio | binder calls | other version |")
    print("|---|---|---|---|---|---|")
    for op, label, _ in OPERATIONS:
        mine, theirs = figures.get(f"lib/{op}"), other.get(f"lib/{op}")
        if mine is None or theirs is None:
            continue
        print(f"| {label} | {fmt(mine[0])} | {fmt(theirs[0])} | {mine[0] / theirs[0]:.3f}x | "
              f"{mine[1]:g} | {theirs[1]:g} |")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("out")
    parser.add_argument("--check", metavar="FIGURES")
    parser.add_argument("--tolerance", type=float, default=0.03)
    parser.add_argument("--against", metavar="OTHER")
    args = parser.parse_args()
    instructions, calls = read_profiles(args.out)
    figures, short, long_ = per_operation(instructions, calls)
    write_figures(figures, os.path.join(args.out, "figures.tsv"))
    print(f"Per operation: runs of {long_} less runs of {short}, divided by {long_ - short}.\n")
    goals_met = report(figures)
    print("\nThe library's own share of a delivered hint with the proxy held, by function "
          "(lib/hint_held less base+lines/hint_held, instructions per hint):\n")
    rows = breakdown(instructions, short, long_, "lib/hint_held", "base+lines/hint_held")
    print("| instructions | function (object) |\n|---|---|")
    for d, fn, obj in rows:
        print(f"| {d:+,.0f} | `{fn}` ({os.path.basename(obj or '?')}) |")
    print(f"| {sum(d for d, _, _ in rows):+,.0f} | all functions of 10 or more |")
    print(f"\ngoals: {'all met' if goals_met else 'not all met'}")
    if args.against:
        print(f"\nAgainst {args.against}:")
        against(figures, read_figures(args.against))
    if args.check:
        failures = check(figures, read_figures(args.check), args.tolerance)
        for failure in failures:
            print("FAIL:", failure)
        if failures:
            sys.exit(1)
        print(f"figures within {args.tolerance:.0%} of {args.check}, binder calls as committed")


if __name__ == "__main__":
    main()
