"""Where Android 10's build installs each module of an Android.bp, relative to the product's
output folder (out/target/product/NAME), as its TARGET_OUT_* folders place them: a shared
library in PARTITION/lib and PARTITION/lib64, a binary in PARTITION/bin, an init .rc file in
PARTITION/etc/init, each under its relative_install_path. The partition comes from the module's
partition property. Tests install in data, as Android 10's Soong places them (cc/test.go,
cc/installer.go): a cc_test in data/nativetest/NAME/NAME, a vendor one in
data/nativetest/vendor/NAME/NAME; a cc_benchmark in data/benchmarktest/NAME/NAME, a vendor one in
data/benchmarktest/NAME/vendor/NAME (the vendor folder comes after the module's own there). Each
also in the 64-bit folders, nativetest64 and benchmarktest64. tradefed runs a test from where its
config pushes it, not from there (run_path)."""
import os
import re
import sys

from mini_soong.parser import soong
from mini_soong.model import Module

# partition property -> the TARGET_COPY_OUT_* folder it installs in (core/envsetup.mk); none: system
PARTITION_FOLDERS = [
    ("vendor", "vendor"),
    ("proprietary", "vendor"),
    ("soc_specific", "vendor"),
    ("device_specific", "odm"),
    ("product_specific", "product"),
    ("product_services_specific", "product_services"),
]


def modules(android_bp):
    with open(android_bp, encoding="utf-8") as bp:
        parsed = soong.parseString(bp.read(), parseAll=True)
    return [m for m in parsed if isinstance(m, Module)]


def partition_folder(arguments, copy_out):
    """The folder under the product's output that the module installs in: copy_out maps the
    default folder names above to the product's own (a product without a product partition
    installs /product's modules in system/product)."""
    for prop, folder in PARTITION_FOLDERS:
        if arguments.get(prop):
            return copy_out.get(folder, folder)
    return copy_out.get("system", "system")


def installed_files(module, copy_out=None):
    """[(file, kind)], kind: "lib", "bin", "rc" or "test"; nothing for a module that installs
    nothing."""
    arguments, copy_out = module.arguments, copy_out or {}
    stem = arguments.get("stem", arguments.get("name"))
    root = partition_folder(arguments, copy_out)
    sub = "".join(f"/{arguments['relative_install_path']}"
                  for _ in [0] if arguments.get("relative_install_path"))
    files = []
    if module.name == "cc_library_shared":
        files += [(f"{root}/{lib}{sub}/{stem}.so", "lib") for lib in ("lib", "lib64")]
    elif module.name == "cc_binary":
        files.append((f"{root}/bin{sub}/{stem}", "bin"))
    elif module.name in ("cc_test", "cc_benchmark"):
        name = arguments.get("name")
        vendor = "/vendor" if root in ("vendor", "odm") else ""
        for bits in ("", "64"):
            if module.name == "cc_test":
                files.append((f"data/nativetest{bits}{vendor}/{name}/{name}", "test"))
            else:
                files.append((f"data/benchmarktest{bits}/{name}{vendor}/{name}", "test"))
    files += [(f"{root}/etc/init/{os.path.basename(rc)}", "rc")
              for rc in arguments.get("init_rc", [])]
    return files


# Where Android 10's generated tradefed config pushes a test and runs it from
# (build/make core/native_test_config_template.xml, native_benchmark_test_config_template.xml).
GENERATED_RUN_FOLDER = "/data/local/tmp/{MODULE}"


def run_path(module, source_dir):
    """The device path that tradefed runs a cc_test or cc_benchmark from: the push destination of
    its test_config_template ("{MODULE}->FOLDER"), or of the generated config, then the name."""
    arguments = module.arguments
    folder = GENERATED_RUN_FOLDER
    template = arguments.get("test_config_template")
    if template:
        text = open(os.path.join(source_dir, template), encoding="utf-8").read()
        match = re.search(r'name="push" value="\{MODULE\}->([^"]+)"', text)
        if not match:
            sys.exit(f"install_paths.py: {template} pushes no {{MODULE}}")
        folder = match.group(1)
    return folder.replace("{MODULE}", arguments["name"]) + "/" + arguments["name"]


def ld_config_sections(ld_config, copy_out):
    """({section: [dir]}, {section: [default namespace search path]}) of the configuration."""
    text = open(ld_config, encoding="utf-8").read()
    text = text.replace("%PRODUCT_SERVICES%", copy_out["product_services"])
    text = text.replace("%PRODUCT%", copy_out["product"])
    dirs, search, section = [], {}, None
    for line in text.splitlines():
        line = line.split("#", 1)[0].strip()
        if line.startswith("[") and line.endswith("]"):
            section = line[1:-1]
            continue
        match = re.fullmatch(r"(\S+)\s*\+?=\s*(\S+)", line)
        if not match:
            continue
        key, value = match.groups()
        if section is None and key.startswith("dir."):
            dirs.append((key[len("dir."):], value))
        elif key == "namespace.default.search.paths":
            search.setdefault(section, []).append(value)
    return dirs, search


def section_of(binary, dirs):
    for section, folder in dirs:
        if binary.startswith(folder.rstrip("/") + "/"):
            return section
    return None


def finish(script, problems, checked, nothing_checked, passed):
    """Ends a check: each problem on stderr and status 1; a check of nothing fails too."""
    for problem in problems:
        print(f"{script}: {problem}", file=sys.stderr)
    if problems:
        sys.exit(1)
    if checked == 0:
        sys.exit(f"{script}: {nothing_checked}")
    print(f"{script}: {passed}")
