#!/usr/bin/python3
"""Fails when a module of Android.bp installs where an Android 10 product would refuse it, or
where Android 10's linker would not run or find it.

    check-install-paths.py SOURCE_DIR BUILD_MAKE LD_CONFIG [--product-folder FOLDER]

BUILD_MAKE is Android 10's build/make. Its core/main.mk refuses, on a product that inherits
target/product/mainline_system.mk and enforces its artifact path requirement, every file of
another module inside the paths that mainline_system.mk lists: each path, resolved to a folder
under the product's output, becomes a make pattern PATH% and a file matching one is refused
unless the product lists it as an exception. The same rule runs here over every module's files.

LD_CONFIG is Android 10's rootdir/etc/ld.config.txt, with %PRODUCT% and %PRODUCT_SERVICES% put in
as the build puts them in. Each binary's folder must select, by the first dir.* line that holds
it (the linker's rule), the section of its shape: vendor for a vendor module, system for the
others; each library's folder must be in that section's default namespace search paths. A test
runs from where its tradefed config puts it, which must select its shape's section likewise.

FOLDER is where the product installs /product's modules: product (its own partition, the
default) or system/product (none).
"""
import os
import re
import sys

from install_paths import (finish, installed_files, ld_config_sections, modules, partition_folder,
                           run_path, section_of)

# core/main.mk's check, the lines that this script reproduces.
MAIN_MK_RULE = [
    "$(eval path_patterns := $(call resolve-product-relative-paths,$(requirements),%))",
    "$(eval files_in_requirement := $(filter $(path_patterns),$(extra_files)))",
]


def make_filter(pattern, word):
    """make's $(filter): one % matches any run of characters."""
    if "%" not in pattern:
        return pattern == word
    prefix, suffix = pattern.split("%", 1)
    return (len(word) >= len(prefix) + len(suffix) and word.startswith(prefix)
            and word.endswith(suffix))


def make_list(text, variable):
    """The words of `variable := ...`, continuation lines included."""
    match = re.search(rf"^{re.escape(variable)}\s*:=((?:.*\\\n)*.*)$", text, re.MULTILINE)
    if not match:
        sys.exit(f"check-install-paths.py: no '{variable} :=' found")
    return match.group(1).replace("\\\n", " ").split()


def artifact_patterns(build_make, product_folder):
    main_mk = open(os.path.join(build_make, "core/main.mk"), encoding="utf-8").read()
    lines = {line.strip().rstrip("\\").strip() for line in main_mk.splitlines()}
    for rule in MAIN_MK_RULE:
        if rule not in lines:
            sys.exit(f"check-install-paths.py: core/main.mk has no '{rule}': its artifact path "
                     "check is not the one reproduced here")
    envsetup = open(os.path.join(build_make, "core/envsetup.mk"), encoding="utf-8").read()
    copy_out = dict(re.findall(r"^(TARGET_COPY_OUT_\w+) := (\S+)$", envsetup, re.MULTILINE))
    copy_out["TARGET_COPY_OUT_PRODUCT"] = product_folder
    mainline = open(os.path.join(build_make, "target/product/mainline_system.mk"),
                    encoding="utf-8").read()
    patterns = []
    for path in make_list(mainline, "_my_paths"):
        resolved = re.sub(r"\$\((\w+)\)", lambda m: copy_out.get(m.group(1), m.group(0)), path)
        if "$(" in resolved:
            sys.exit(f"check-install-paths.py: mainline_system.mk's path {path} names a folder "
                     "core/envsetup.mk does not set")
        patterns.append(resolved + "%")
    return patterns


def main():
    args = sys.argv[1:]
    product_folder = "product"
    if len(args) == 5 and args[3] == "--product-folder":
        product_folder, args = args[4], args[:3]
    if len(args) != 3:
        sys.exit("usage: check-install-paths.py SOURCE_DIR BUILD_MAKE LD_CONFIG "
                 "[--product-folder FOLDER]")
    source_dir, build_make, ld_config = args
    copy_out = {"product": product_folder, "product_services": "product_services"}
    patterns = artifact_patterns(build_make, product_folder)
    dirs, search = ld_config_sections(ld_config, copy_out)
    problems, checked = [], 0
    for module in modules(os.path.join(source_dir, "Android.bp")):
        name = module.arguments.get("name")
        shape = ("vendor" if partition_folder(module.arguments, {}) in ("vendor", "odm")
                 else "system")
        for path, kind in installed_files(module, copy_out):
            checked += 1
            inside = [p for p in patterns if make_filter(p, path)]
            if inside:
                problems.append(f'"{name}" installs {path}, inside mainline_system.mk\'s '
                                f"artifact path requirement ({' '.join(inside)})")
            device_path = "/" + path
            if kind == "test":
                kind, device_path = "bin", run_path(module, source_dir)
            if kind == "bin":
                section = section_of(device_path, dirs)
                if section != shape:
                    problems.append(f'"{name}": ld.config.txt gives {device_path} the section '
                                    f"{section or 'of no dir.* line'}, not {shape}")
            elif kind == "lib":
                lib = "lib64" if "/lib64" in device_path else "lib"
                paths = [p.replace("${LIB}", lib) for p in search.get(shape, [])]
                if os.path.dirname(device_path) not in paths:
                    problems.append(f'"{name}": {os.path.dirname(device_path)} is not in the '
                                    f"[{shape}] section's search paths ({' '.join(paths)})")
    finish("check-install-paths.py", problems, checked, "Android.bp installs nothing",
           f"{checked} installed files outside mainline_system's paths and where ld.config.txt "
           "runs and finds them")

main()
