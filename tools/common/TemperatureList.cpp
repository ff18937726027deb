#include "TemperatureList.h"

#include <stdlib.h>

#include <algorithm>

#include "ToolOptions.h"

bool parseTemperatureList(const std::string& list, std::vector<float>* values) {
    size_t start = 0;
    while (start <= list.size()) {
        const size_t comma = std::min(list.find(',', start), list.size());
        const std::string item = list.substr(start, comma - start);
        char* end = nullptr;
        const float value = strtof(item.c_str(), &end);
        if (item.empty() || *end != '\0') return false;
        values->push_back(value);
        start = comma + 1;
    }
    return true;
}

std::vector<float> temperatureOption(const char* program, const std::string& list) {
    std::vector<float> values;
    if (!parseTemperatureList(list, &values)) {
        usageError(program,
                   "'--temperatures' wants numbers separated by commas, got '" + list + "'");
    }
    return values;
}
