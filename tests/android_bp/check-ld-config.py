#!/usr/bin/python3
"""Fails when Android 10's dynamic linker would not find a library of Android.bp for a program
that needs it, on the partitions where the modules install.

    check-ld-config.py SOURCE_DIR LD_CONFIG

LD_CONFIG is Android 10's ld.config.txt (system/core rootdir/etc). A program's folder picks its
section (`dir.SECTION = FOLDER`, the longest folder that holds it); that section's default
namespace loads libraries from its `namespace.default.search.paths` only (${LIB}: lib on 32-bit
Arm; %PRODUCT%, %PRODUCT_SERVICES%: product, product_services). Each binary of Android.bp must
find each library of Android.bp it links, and each library must be found by a program in its
own partition's bin folder, as a host there loads it with dlopen.
"""
import os
import sys

from mini_soong.parser import soong
from mini_soong.model import Module

LIB = "lib"  # the device's: 32-bit Arm
# partition property -> install root; none: /system
PARTITIONS = [("vendor", "/vendor"), ("proprietary", "/vendor"), ("soc_specific", "/vendor"),
              ("device_specific", "/odm"), ("product_specific", "/product"),
              ("product_services_specific", "/product_services")]
VARIABLES = {"${LIB}": LIB, "%PRODUCT%": "product", "%PRODUCT_SERVICES%": "product_services"}


def expand(path):
    for name, value in VARIABLES.items():
        path = path.replace(name, value)
    return path.rstrip("/")


def read_ld_config(path):
    """({folder: section}, {section: [search path]}) of the default namespaces."""
    folders, search, section = {}, {}, None
    for line in open(path, encoding="utf-8"):
        line = line.split("#", 1)[0].strip()
        if line.startswith("[") and line.endswith("]"):
            section = line[1:-1]
            continue
        for operator in ("+=", "="):
            if operator in line:
                key, value = (part.strip() for part in line.split(operator, 1))
                break
        else:
            continue
        if section is None and key.startswith("dir."):
            folders[expand(value)] = key[len("dir."):]
        elif section is not None and key == "namespace.default.search.paths":
            search.setdefault(section, []).append(expand(value))
    return folders, search


def section_of(folder, folders):
    holders = [f for f in folders if folder == f or folder.startswith(f + "/")]
    return folders[max(holders, key=len)] if holders else None


def install_root(arguments):
    for prop, root in PARTITIONS:
        if arguments.get(prop):
            return root
    return "/system"


def install_folder(kind, arguments):
    sub = "bin" if kind == "cc_binary" else LIB
    folder = f"{install_root(arguments)}/{sub}"
    relative = arguments.get("relative_install_path")
    return f"{folder}/{relative}" if relative else folder


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: check-ld-config.py SOURCE_DIR LD_CONFIG")
    top, ld_config = sys.argv[1:]
    folders, search = read_ld_config(ld_config)
    with open(os.path.join(top, "Android.bp"), encoding="utf-8") as bp:
        parsed = soong.parseString(bp.read(), parseAll=True)
    modules = {m.arguments["name"]: m for m in parsed
               if isinstance(m, Module) and m.name in ("cc_binary", "cc_library_shared")}
    libraries = {n: install_folder(m.name, m.arguments) for n, m in modules.items()
                 if m.name == "cc_library_shared"}
    problems, lines = [], []

    def check(program, folder, library):
        section = section_of(folder, folders)
        if section is None:
            problems.append(f"{program} in {folder}: no dir. entry of {ld_config} holds it")
            return
        paths = search.get(section, [])
        if libraries[library] not in paths:
            problems.append(f"{program} in {folder} ([{section}]) cannot load {library} from "
                            f"{libraries[library]}: its search paths are {', '.join(paths)}")
            return
        lines.append(f"{program} in {folder} loads {library} from {libraries[library]} "
                     f"([{section}])")

    for name, module in modules.items():
        if module.name != "cc_binary":
            continue
        for library in module.arguments.get("shared_libs", []):
            if library in libraries:
                check(name, install_folder("cc_binary", module.arguments), library)
    for name, module in modules.items():
        if module.name == "cc_library_shared":
            check(f"a host of {name}'s partition", f"{install_root(module.arguments)}/bin", name)
    for line in lines:
        print(line)
    if problems:
        for problem in problems:
            print(f"check-ld-config.py: {problem}", file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
