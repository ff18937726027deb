#!/usr/bin/env bash
# Writes the C++ source that compiles the golden records in (tests/golden/wire-golden.txt), for
# the device build, which has no CMake to do it: Android.bp's genrule runs it, and so does
# scripts/stages/device.sh for mini-soong, which skips genrules.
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
