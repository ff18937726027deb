#include "WireGolden.h"

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <cfloat>
#include <fstream>
#include <sstream>

namespace zelktest {

std::vector<float> goldenTemperatures() {
    const uint32_t bits[] = {0x42120000u, 0x80000000u, 0x00000001u, 0x7f7fffffu, 0xc3889333u};
    std::vector<float> values(sizeof(bits) / sizeof(bits[0]));
    memcpy(values.data(), bits, sizeof(bits));
    return values;
}

std::vector<uint32_t> floatBits(const std::vector<float>& values) {
    std::vector<uint32_t> bits(values.size());
    if (!values.empty()) memcpy(bits.data(), values.data(), values.size() * sizeof(float));
    return bits;
}

namespace {

[[noreturn]] void fail(const std::string& message) {
    fprintf(stderr, "wire golden file %s: %s\n", ZELK_WIRE_GOLDEN_FILE, message.c_str());
    abort();
}

}  // namespace

std::vector<uint8_t> goldenBytes(const std::string& record) {
    std::ifstream file(ZELK_WIRE_GOLDEN_FILE);
    if (!file) fail("cannot be read");
    const std::string header = record + ":";
    std::string line;
    bool inRecord = false;
    std::vector<uint8_t> bytes;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#') {
            if (inRecord && line.empty()) break;
            continue;
        }
        if (!isspace(static_cast<unsigned char>(line[0]))) {
            if (inRecord) break;
            inRecord = (line == header);
            continue;
        }
        if (!inRecord) continue;
        std::istringstream groups(line);
        std::string group;
        while (groups >> group) {
            if (group.size() % 2 != 0) fail("odd hex group '" + group + "' in " + record);
            for (size_t i = 0; i < group.size(); i += 2) {
                char* end = nullptr;
                const std::string pair = group.substr(i, 2);
                const unsigned long value = strtoul(pair.c_str(), &end, 16);
                if (*end != '\0') fail("bad hex '" + pair + "' in " + record);
                bytes.push_back(static_cast<uint8_t>(value));
            }
        }
    }
    if (!inRecord) fail("no record '" + record + "'");
    return bytes;
}

}  // namespace zelktest
