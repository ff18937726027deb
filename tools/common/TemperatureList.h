// The tools' --temperatures argument: values separated by commas, each in strtof's syntax (hex
// floats such as -0x0p+0 included).

#ifndef ZELK_TOOLS_TEMPERATURE_LIST_H
#define ZELK_TOOLS_TEMPERATURE_LIST_H

#include <string>
#include <vector>

// Appends the values of `list` to `values`; false when an item is empty or not a number.
bool parseTemperatureList(const std::string& list, std::vector<float>* values);

// The values of --temperatures given as `list`; a usage error of `program` when it is not a list.
std::vector<float> temperatureOption(const char* program, const std::string& list);

#endif  // ZELK_TOOLS_TEMPERATURE_LIST_H
