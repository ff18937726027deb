#!/usr/bin/python3
"""Fails when a service's init .rc file or its shape's file_contexts names another path than the
one where Android.bp installs the service's binary.

    check-service-paths.py SOURCE_DIR

For each cc_binary with init_rc, the binary installs on its module's partition (vendor: true:
/vendor; product_specific: /product, which is /system/product on a product without its own
partition) as bin/STEM. Each of its .rc files must start that path, and the shape's file_contexts
(sepolicy/vendor/ or sepolicy/platform/private/) must give each real path of it the service's exec
type and no other; init runs it in its domain only then. As SELinux does, a file_contexts
regular expression is matched against the whole path.
"""
import os
import re
import sys

from install_paths import finish, installed_files, modules

EXEC_TYPE = "zelksvc_exec"
# installed folder -> (the paths the binary has on a device, the file_contexts that labels it)
PARTITIONS = {
    "vendor": (["/vendor"], "sepolicy/vendor/file_contexts"),
    "product": (["/product", "/system/product"], "sepolicy/platform/private/file_contexts"),
}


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
    problems, checked = [], 0
    for module in modules(os.path.join(top, "Android.bp")):
        arguments = module.arguments
        if module.name != "cc_binary" or not arguments.get("init_rc"):
            continue
        name = arguments["name"]
        binary = next(path for path, kind in installed_files(module) if kind == "bin")
        partition, _, rest = binary.partition("/")
        if partition not in PARTITIONS:
            problems.append(f'"{name}": /{binary}: no file_contexts known for that partition')
            continue
        roots, file_contexts = PARTITIONS[partition]
        paths = [f"{root}/{rest}" for root in roots]
        for rc in arguments["init_rc"]:
            services = list(rc_services(os.path.join(top, rc)))
            if not services:
                problems.append(f'"{name}": {rc} starts no service')
            for service, started in services:
                if started != paths[0]:
                    problems.append(f'"{name}": {rc} starts service {service} as {started}, '
                                    f"but the module installs {paths[0]}")
        lines = list(labels(os.path.join(top, file_contexts)))
        for path in paths:
            types = [t for regex, t in lines if re.fullmatch(regex, path)]
            if types != [EXEC_TYPE]:
                problems.append(f'"{name}": {file_contexts} labels {path} '
                                f"{' and '.join(types) or 'not at all'}, not {EXEC_TYPE} alone")
        checked += 1
    finish("check-service-paths.py", problems, checked, "no cc_binary in Android.bp has init_rc",
           f"{checked} services' .rc files and labels name their binaries")

main()
