#!/usr/bin/python3
"""Fails when a service's init .rc file or its shape's file_contexts names another path than the
one where Android.bp installs the service's binary.

    check-service-paths.py SOURCE_DIR

For each cc_binary with init_rc, the binary installs on its module's partition (vendor: true:
/vendor; no partition property: /system) as bin/STEM. Each of its .rc files must start that path,
and the shape's file_contexts (sepolicy/vendor/ or sepolicy/platform/private/) must give that path
the service's exec type; init runs it in its domain only then.
"""
import os
import re
import sys

from mini_soong.parser import soong
from mini_soong.model import Module

EXEC_TYPE = "zelksvc_exec"
# partition property -> (install root, the file_contexts that labels it)
PARTITIONS = {
    "vendor": ("/vendor", "sepolicy/vendor/file_contexts"),
    None: ("/system", "sepolicy/platform/private/file_contexts"),
}
OTHER_PARTITIONS = ["proprietary", "soc_specific", "device_specific", "product_specific",
                    "product_services_specific"]


def partition_of(arguments):
    others = [p for p in OTHER_PARTITIONS if arguments.get(p)]
    if others:
        return others[0]
    return "vendor" if arguments.get("vendor") else None


def labels(file_contexts):
    """(regex, type) of each line; file_contexts entries are regular expressions, matched whole."""
    for line in open(file_contexts, encoding="utf-8"):
        fields = line.split("#", 1)[0].split()
        if len(fields) >= 2:
            yield fields[0], fields[-1].split(":")[2]


def rc_services(rc):
    for line in open(rc, encoding="utf-8"):
        fields = line.split()
        if len(fields) >= 3 and fields[0] == "service":
            yield fields[1], fields[2]


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: check-service-paths.py SOURCE_DIR")
    top = sys.argv[1]
    with open(os.path.join(top, "Android.bp"), encoding="utf-8") as bp:
        parsed = soong.parseString(bp.read(), parseAll=True)
    problems, checked = [], 0
    for module in parsed:
        if not isinstance(module, Module) or module.name != "cc_binary":
            continue
        arguments = module.arguments
        if not arguments.get("init_rc"):
            continue
        name = arguments["name"]
        partition = partition_of(arguments)
        if partition not in PARTITIONS:
            problems.append(f'"{name}": {partition}: no file_contexts known for that partition')
            continue
        root, file_contexts = PARTITIONS[partition]
        path = f"{root}/bin/{arguments.get('stem', name)}"
        for rc in arguments["init_rc"]:
            services = list(rc_services(os.path.join(top, rc)))
            if not services:
                problems.append(f'"{name}": {rc} starts no service')
            for service, started in services:
                if started != path:
                    problems.append(f'"{name}": {rc} starts service {service} as {started}, '
                                    f"but the module installs {path}")
        types = [t for regex, t in labels(os.path.join(top, file_contexts))
                 if re.fullmatch(regex, path)]
        if types != [EXEC_TYPE]:
            problems.append(f'"{name}": {file_contexts} labels {path} '
                            f"{' and '.join(types) or 'not at all'}, not {EXEC_TYPE}")
        checked += 1
    for problem in problems:
        print(f"check-service-paths.py: {problem}", file=sys.stderr)
    if problems:
        sys.exit(1)
    if checked == 0:
        sys.exit("check-service-paths.py: no cc_binary in Android.bp has init_rc")
    print(f"check-service-paths.py: {checked} services' .rc files and labels name their binaries")


main()
