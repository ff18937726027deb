# shellcheck shell=bash
# What CMakePresets.json declares, for the stages. Source it after setting ROOT.

# Prints, one a line and in the file's order, the test presets that inherit BASE (directly or
# through other presets) and are not hidden: the builds of one kind, which a stage runs in turn.
# Fails when there is none, so that a stage never passes by running nothing.
zelk_test_presets_of() { # BASE
    /usr/bin/python3 - "$ROOT/CMakePresets.json" "$1" <<'PY'
import json, sys
presets = {p["name"]: p for p in json.load(open(sys.argv[1]))["testPresets"]}
def inherits(p, base):
    return any(name == base or inherits(presets[name], base) for name in p.get("inherits", []))
found = [n for n, p in presets.items() if not p.get("hidden") and inherits(p, sys.argv[2])]
if not found:
    sys.exit(f"CMakePresets.json: no test preset inherits {sys.argv[2]}")
print("\n".join(found))
PY
}
