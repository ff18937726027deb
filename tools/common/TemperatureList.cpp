#include "TemperatureList.h"

#include <ctype.h>
#include <float.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>

#include "ToolOptions.h"

TemperatureListFault parseTemperatureList(const std::string& list, std::vector<float>* values,
                                          std::string* item) {
    size_t start = 0;
    while (start <= list.size()) {
        const size_t comma = std::min(list.find(',', start), list.size());
        const std::string text = list.substr(start, comma - start);
        if (item != nullptr) *item = text;
        char* end = nullptr;
        const float value = strtof(text.c_str(), &end);
        // strtof would skip leading blanks: they are refused, as trailing ones are.
        if (text.empty() || isspace(static_cast<unsigned char>(text[0])) || *end != '\0') {
            return TemperatureListFault::kNotANumber;
        }
        // strtof turns a value beyond float's range into inf; one too small for it becomes the
        // nearest float (0 or a denormal), which is what it says.
        if (!isfinite(value)) return TemperatureListFault::kNotFinite;
        values->push_back(value);
        start = comma + 1;
    }
    return TemperatureListFault::kNone;
}

std::vector<float> temperatureOption(const char* program, const std::string& list) {
    std::vector<float> values;
    std::string item;
    switch (parseTemperatureList(list, &values, &item)) {
        case TemperatureListFault::kNone:
            break;
        case TemperatureListFault::kNotANumber:
            usageError(program,
                       "'--temperatures' wants numbers separated by commas, got '" + list + "'");
        case TemperatureListFault::kNotFinite: {
            char range[32];
            snprintf(range, sizeof(range), "%g", FLT_MAX);
            usageError(program, "'--temperatures' wants finite values within float's range (-" +
                                        std::string(range) + " to " + range + "), got '" + item +
                                        "' in '" + list + "'");
        }
    }
    return values;
}
