#!/usr/bin/python3
"""Fails when an Android.bp uses a module type or a property that the allowlist does not name.

    check-soong10.py ALLOWLIST ANDROID_BP...

The allowlist (soong10-properties.txt) holds what Android 10's Soong has. Android.bp is parsed by
Debian's mini-soong, the parser of the device stage; a map-valued property is checked as
"outer.inner" names, so a nested property must be named in full.
"""
import sys

from mini_soong.parser import soong
from mini_soong.model import Module


def read_allowlist(path):
    groups, modules = {}, {}
    for number, line in enumerate(open(path, encoding="utf-8"), 1):
        line = line.split("#", 1)[0].strip()
        if not line:
            continue
        head, _, names = line.partition(":")
        words = head.split()
        if words[0] == "group" and len(words) == 4:
            groups[words[1]] = set(names.split())
        elif words[0] == "module" and len(words) == 3:
            unknown = [g for g in names.split() if g not in groups]
            if unknown:
                sys.exit(f"{path}:{number}: no group {', '.join(unknown)} above this line")
            modules[words[1]] = set().union(*(groups[g] for g in names.split()))
        else:
            sys.exit(f"{path}:{number}: neither 'group NAME FILE STRUCT: ...' nor "
                     "'module TYPE FILE: ...'")
    return modules


def property_names(arguments, prefix=""):
    for key, value in arguments.items():
        if isinstance(value, dict):
            yield from property_names(value, prefix + key + ".")
        else:
            yield prefix + key


def check(android_bp, allowlist, allowed):
    with open(android_bp, encoding="utf-8") as bp:
        parsed = soong.parseString(bp.read(), parseAll=True)
    problems = []
    for module in (m for m in parsed if isinstance(m, Module)):
        label = f'{module.name} "{module.arguments.get("name", "?")}"'
        if module.name not in allowed:
            problems.append(f"{label}: module type {module.name} is not one of Android 10's "
                            f"Soong in {allowlist}")
            continue
        for name in property_names(module.arguments):
            if name not in allowed[module.name]:
                problems.append(f'{label}: property "{name}" is not one that Android 10\'s '
                                f"Soong gives {module.name} in {allowlist}")
    return [f"{android_bp}: {problem}" for problem in problems]



def main():
    if len(sys.argv) < 3:
        sys.exit("usage: check-soong10.py ALLOWLIST ANDROID_BP...")
    allowed = read_allowlist(sys.argv[1])
    problems = [problem for android_bp in sys.argv[2:]
                for problem in check(android_bp, sys.argv[1], allowed)]
    for problem in problems:
        print(problem, file=sys.stderr)
    if problems:
        sys.exit(1)
    print(f"{' '.join(sys.argv[2:])}: every module type and property is Android 10's")


main()
