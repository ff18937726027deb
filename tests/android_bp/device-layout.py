#!/usr/bin/python3
"""Where a device of one shape holds this project's modules, as shell assignments for the binder
VM's device run (tests/device/run-as-device.sh):

    device-layout.py SOURCE_DIR SYSTEM_CORE SHAPE BITS OUT

SHAPE is vendor or system, BITS 32 or 64. Each module of that shape is placed where Android 10's
build installs it (install_paths.py): the library in PARTITION/lib or lib64, the reference
service in PARTITION/bin, each test where its tradefed config pushes and runs it. The service's
init .rc file gives its user and groups, as init reads them, with the ids of libcutils'
android_filesystem_config.h. The library search path is that of the section ld.config.txt gives
the tests' folder: its default namespace's search paths, then those of the namespaces it links
to (a vendor binary reaches liblog through the system namespace), ${LIB} made lib or lib64.

    layout_library         the library's device path
    layout_service         the service's device path
    layout_service_user    its uid; layout_service_groups its gids, comma-separated
    layout_search_paths    the section's folders, colon-separated
    layout_lib             lib or lib64
    layout_tests           "NAME:DEVICE_PATH" words, one per test module
"""
import os
import re
import shlex
import sys

from install_paths import (installed_files, ld_config_sections, modules, partition_folder,
                           run_path, section_of)


def android_ids(system_core):
    """{name: id} of android_filesystem_config.h's AID_* lines: AID_SYSTEM is "system"."""
    header = os.path.join(system_core,
                          "libcutils/include/private/android_filesystem_config.h")
    text = open(header, encoding="utf-8").read()
    return {name.lower(): int(number)
            for name, number in re.findall(r"^#define AID_(\w+) (\d+)\b", text, re.MULTILINE)}


def rc_service(rc_path, ids):
    """(path, uid, [gid]) of the one service an init .rc file declares."""
    path, user, groups = None, "root", ["root"]
    for line in open(rc_path, encoding="utf-8"):
        words = line.split()
        if not words or words[0].startswith("#"):
            continue
        if words[0] == "service":
            path = words[2]
        elif words[0] == "user":
            user = words[1]
        elif words[0] == "group":
            groups = words[1:]
    if path is None:
        sys.exit(f"device-layout.py: {rc_path} declares no service")
    return path, ids[user], [ids[group] for group in groups]


def section_search_paths(ld_config, section, copy_out):
    """The default namespace's search paths of SECTION, then those of each namespace it links."""
    text = open(ld_config, encoding="utf-8").read()
    text = text.replace("%PRODUCT_SERVICES%", copy_out["product_services"])
    text = text.replace("%PRODUCT%", copy_out["product"])
    lines, current = [], None
    for line in text.splitlines():
        line = line.split("#", 1)[0].strip()
        if line.startswith("[") and line.endswith("]"):
            current = line[1:-1]
        elif current == section:
            lines.append(line)

    def values(key):
        found = []
        for line in lines:
            match = re.fullmatch(rf"{re.escape(key)}\s*\+?=\s*(\S+)", line)
            if match:
                found += match.group(1).split(",")
        return found

    paths = values("namespace.default.search.paths")
    for linked in values("namespace.default.links"):
        paths += values(f"namespace.{linked}.search.paths")
    # A VNDK version left as a placeholder names a folder of no device: dropped.
    return [p for p in paths if "%" not in p]


def main():
    if len(sys.argv) != 6 or sys.argv[3] not in ("vendor", "system") or \
            sys.argv[4] not in ("32", "64"):
        sys.exit("usage: device-layout.py SOURCE_DIR SYSTEM_CORE vendor|system 32|64 OUT")
    source_dir, system_core, shape, bits, out = sys.argv[1:]
    lib = "lib64" if bits == "64" else "lib"
    copy_out = {"product": "product", "product_services": "product_services"}
    ids = android_ids(system_core)
    library = service = None
    tests = []
    for module in modules(os.path.join(source_dir, "Android.bp")):
        arguments = module.arguments
        in_vendor = partition_folder(arguments, {}) in ("vendor", "odm")
        if in_vendor != (shape == "vendor"):
            continue
        stem = arguments.get("stem", arguments.get("name"))
        if module.name == "cc_library_shared" and stem == "libzelksvc":
            library = next("/" + f for f, _ in installed_files(module, copy_out)
                           if f"/{lib}/" in f)
        elif module.name == "cc_binary" and stem == "zelksvc-service":
            rcs = arguments.get("init_rc", [])
            if len(rcs) != 1:
                sys.exit(f"device-layout.py: {arguments['name']} has no one init_rc")
            service = rc_service(os.path.join(source_dir, rcs[0]), ids)
        elif module.name in ("cc_test", "cc_benchmark"):
            tests.append(f"{arguments['name']}:{run_path(module, source_dir)}")
    if library is None or service is None or not tests:
        sys.exit(f"device-layout.py: Android.bp has no library, service or test of the {shape} "
                 "shape")
    ld_config = os.path.join(system_core, "rootdir/etc/ld.config.txt")
    dirs, _ = ld_config_sections(ld_config, copy_out)
    sections = {section_of(t.split(":", 1)[1], dirs) for t in tests}
    if sections != {shape}:
        sys.exit(f"device-layout.py: ld.config.txt gives the {shape} shape's tests the sections "
                 f"{sorted(map(str, sections))}")
    search = [p.replace("${LIB}", lib) for p in section_search_paths(ld_config, shape, copy_out)]
    assignments = {
        "layout_library": library,
        "layout_service": service[0],
        "layout_service_user": str(service[1]),
        "layout_service_groups": ",".join(map(str, service[2])),
        "layout_search_paths": ":".join(dict.fromkeys(search)),
        "layout_lib": lib,
        "layout_tests": " ".join(tests),
    }
    with open(out, "w", encoding="utf-8") as output:
        output.write(f"# The {shape} shape's device layout ({bits}-bit), from Android.bp and "
                     "Android 10's ld.config.txt.\n")
        for key, value in assignments.items():
            output.write(f"{key}={shlex.quote(value)}\n")


if __name__ == "__main__":
    main()
