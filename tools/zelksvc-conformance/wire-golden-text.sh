#!/usr/bin/env bash
# Writes the C++ source that compiles the golden records in (tests/golden/wire-golden.txt). Every
# build runs it: Android.bp's genrule, tests/golden/CMakeLists.txt, and scripts/stages/device.sh
# for mini-soong, which skips genrules.
#
#   wire-golden-text.sh tests/golden/wire-golden.txt > WireGoldenText.cpp
set -euo pipefail
golden="${1:?usage: wire-golden-text.sh WIRE_GOLDEN_TXT}"
echo "// Generated from tests/golden/wire-golden.txt by wire-golden-text.sh."
echo
echo "namespace zelktest {"
echo
printf 'extern const char kWireGoldenText[] = R"zelk_wire_golden('
cat "$golden"
echo ')zelk_wire_golden";'
echo
echo "}  // namespace zelktest"
