/*
 * Turns the compiled-in golden text into the bytes of one named record, and supplies the float
 * values and version facts that go with those records. A lookup scans the text from its start and
 * keeps no state between calls. It tries the name with an Android version prefix and the bare
 * name, and exactly one of them must exist. A malformed or ambiguous record ends the process
 * through one shared failure path, so callers receive usable bytes or do not return.
 */
#include "WireGolden.h"

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <cfloat>
#include <optional>
#include <sstream>

namespace zelktest {

// The golden file's text, compiled in (WireGoldenText.cpp.in).
extern const char kWireGoldenText[];

std::vector<float> goldenTemperatures() {
    // Copying bit patterns keeps the sign of -0.0 and the exact denormal, with no decimal
    // conversion in between.
    const uint32_t bits[] = {0x42120000u, 0x80000000u, 0x00000001u, 0x7f7fffffu, 0xc3889333u};
    std::vector<float> values(sizeof(bits) / sizeof(bits[0]));
    memcpy(values.data(), bits, sizeof(bits));
    return values;
}

std::vector<uint32_t> floatBits(const std::vector<float>& values) {
    std::vector<uint32_t> bits(values.size());
    // An empty vector may give a null data(), which memcpy must not receive even for zero bytes.
    if (!values.empty()) memcpy(bits.data(), values.data(), values.size() * sizeof(float));
    return bits;
}

namespace {

// Being noreturn lets functions that return a value end in a call to this without a return
// statement.
[[noreturn]] void fail(const std::string& message) {
    fprintf(stderr, "tests/golden/wire-golden.txt: %s\n", message.c_str());
    abort();
}

}  // namespace

int otherAndroidVersion(int version) {
    for (int other : kGoldenAndroidVersions) {
        // The first differing entry wins: 10 gives 14, 14 gives 10, and a version outside the
        // list, such as 11, gives 10.
        if (other != version) return other;
    }
    fail("no Android version other than " + std::to_string(version));
}

size_t tokenDescriptorAt(int version) {
    // Each word ahead of the descriptor is four bytes: two make 8, three make 12.
    return version >= 11 ? 12 : 8;
}

namespace {

// The bytes of the record named exactly `name`, or nothing when the file has none.
std::optional<std::vector<uint8_t>> recordBytes(const std::string& name) {
    std::istringstream text(kWireGoldenText);
    const std::string header = name + ":";
    std::string line;
    bool inRecord = false;
    std::vector<uint8_t> bytes;
    while (std::getline(text, line)) {
        if (line.empty() || line[0] == '#') {
            // A blank line ends the record, while a '#' line inside it is skipped. Only a '#' in
            // the first column marks a comment.
            if (inRecord && line.empty()) break;
            continue;
        }
        // Text in the first column is a header and indented text is data. The cast is needed
        // because isspace is undefined for negative char values.
        if (!isspace(static_cast<unsigned char>(line[0]))) {
            if (inRecord) break;
            inRecord = (line == header);
            continue;
        }
        if (!inRecord) continue;
        std::istringstream groups(line);
        std::string group;
        while (groups >> group) {
            if (group.size() % 2 != 0) fail("odd hex group '" + group + "' in " + name);
            for (size_t i = 0; i < group.size(); i += 2) {
                char* end = nullptr;
                const std::string pair = group.substr(i, 2);
                const unsigned long value = strtoul(pair.c_str(), &end, 16);
                // strtoul stops at the first character it cannot use, so "4g" leaves `end` on the
                // 'g' and is rejected.
                if (*end != '\0') fail("bad hex '" + pair + "' in " + name);
                bytes.push_back(static_cast<uint8_t>(value));
            }
        }
    }
    // The breaks above leave inRecord true, so it also means "found". A header without data yields
    // an empty vector, not nullopt.
    if (!inRecord) return std::nullopt;
    return bytes;
}

}  // namespace

std::vector<uint8_t> goldenBytes(const std::string& record, int version) {
    const std::string versioned = "android" + std::to_string(version) + "." + record;
    std::optional<std::vector<uint8_t>> own = recordBytes(versioned);
    std::optional<std::vector<uint8_t>> shared = recordBytes(record);
    // Both forms are looked up before either is returned, since a record present twice would
    // otherwise go unnoticed.
    if (own && shared) fail("both '" + versioned + "' and '" + record + "'");
    if (own) return *own;
    if (shared) return *shared;
    fail("no record '" + versioned + "' or '" + record + "'");
}

}  // namespace zelktest
