#!/usr/bin/python3
"""Prints the include folders that Android 10's Soong gives a module of Android.bp, one a line.

    include-folders.py EXPORTS CACHE MODULE ANDROID_BP...
    include-folders.py EXPORTS CACHE MODULE ANDROID_BP... --needs HEADER

A module gets its own folder, its local_include_dirs and include_dirs, a library also its own
export_include_dirs, and of each module it lists in shared_libs, static_libs or header_libs
only what that module exports: its export_include_dirs and, again only through export_*, what
the modules named in its export_shared_lib_headers, export_static_lib_headers and
export_header_lib_headers export. Nothing else of a dependency reaches it. The platform
modules' exports are EXPORTS (platform-exports.txt), in the variant of the module's partition,
with folders under CACHE. With --needs, it prints nothing and fails when a header that HEADER
includes by a folder-qualified name (binder/IInterface.h) is in none of the module's folders.
"""
import os
import re
import sys

from mini_soong.parser import soong
from mini_soong.model import Module

DEPENDENCIES = ["shared_libs", "static_libs", "header_libs"]
RE_EXPORTS = ["export_shared_lib_headers", "export_static_lib_headers",
              "export_header_lib_headers"]
VENDOR_PARTITIONS = ["vendor", "proprietary", "soc_specific", "device_specific"]


def read_platform(path, cache):
    """{(module, variant): (folders, re-exported modules)}"""
    platform = {}
    for line in open(path, encoding="utf-8"):
        line = line.split("#", 1)[0].strip()
        if not line:
            continue
        head, _, rest = line.partition(":")
        module, variant = head.split()
        folders, _, again = rest.partition(" re-exports ")
        entry = ([os.path.join(cache, f) for f in folders.split()], again.split())
        for v in (["core", "vendor"] if variant == "both" else [variant]):
            platform[(module, v)] = entry
    return platform


def read_modules(android_bps):
    """{name: (module type, properties with their defaults merged, the Android.bp's folder)}"""
    found = {}
    for android_bp in android_bps:
        with open(android_bp, encoding="utf-8") as bp:
            parsed = soong.parseString(bp.read(), parseAll=True)
        for module in (m for m in parsed if isinstance(m, Module)):
            found[module.arguments["name"]] = (module.name, module.arguments,
                                               os.path.dirname(os.path.abspath(android_bp)))

    def merged(arguments):
        properties = {}
        for default in arguments.get("defaults", []):
            for key, value in merged(found[default][1]).items():
                properties[key] = properties.get(key, []) + value if isinstance(value, list) \
                    else value
        for key, value in arguments.items():
            if isinstance(value, list) and key in properties:
                properties[key] = properties[key] + value
            else:
                properties[key] = value
        return properties

    return {name: (kind, merged(arguments), folder)
            for name, (kind, arguments, folder) in found.items()}


def variant_of(properties):
    return "vendor" if any(properties.get(p) for p in VENDOR_PARTITIONS) else "core"


def exported(name, variant, modules, platform):
    if name in modules:
        _, properties, folder = modules[name]
        folders = [os.path.join(folder, d) for d in properties.get("export_include_dirs", [])]
        again = [d for key in RE_EXPORTS for d in properties.get(key, [])]
    elif (name, variant) in platform:
        folders, again = platform[(name, variant)]
    else:
        sys.exit(f"include-folders.py: {name} ({variant}) is neither in Android.bp nor in the "
                 "platform's exports")
    for other in again:
        folders = folders + exported(other, variant, modules, platform)
    return folders


def include_folders(name, modules, platform):
    kind, properties, folder = modules[name]
    variant = variant_of(properties)
    folders = [folder]
    folders += [os.path.join(folder, d) for d in properties.get("local_include_dirs", [])]
    folders += properties.get("include_dirs", [])
    if kind.startswith("cc_library"):
        folders += [os.path.join(folder, d) for d in properties.get("export_include_dirs", [])]
    for dependency in (d for key in DEPENDENCIES for d in properties.get(key, [])):
        folders += exported(dependency, variant, modules, platform)
    return list(dict.fromkeys(os.path.normpath(f) for f in folders))


def main():
    args = sys.argv[1:]
    header = None
    if len(args) >= 2 and args[-2] == "--needs":
        header, args = args[-1], args[:-2]
    if len(args) < 4:
        sys.exit("usage: include-folders.py EXPORTS CACHE MODULE ANDROID_BP... [--needs HEADER]")
    exports, cache, name, android_bps = args[0], args[1], args[2], args[3:]
    modules = read_modules(android_bps)
    if name not in modules:
        sys.exit(f"include-folders.py: no module {name} in {' '.join(android_bps)}")
    folders = include_folders(name, modules, read_platform(exports, cache))
    if header is None:
        print("\n".join(folders))
        return
    included = re.findall(r'^\s*#\s*include\s*[<"]([^>"]+/[^>"]+)[>"]',
                          open(header, encoding="utf-8").read(), re.MULTILINE)
    missing = [h for h in included if not any(os.path.isfile(os.path.join(f, h)) for f in folders)]
    for h in missing:
        print(f"include-folders.py: {name}: {h}, which {header} includes, is in none of the "
              f"folders Soong gives it ({' '.join(folders)})", file=sys.stderr)
    if missing:
        sys.exit(1)


main()
