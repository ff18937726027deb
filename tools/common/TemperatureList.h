// The tools' --temperatures argument: values separated by commas, each in strtof's syntax (hex
// floats such as -0x0p+0 included) and each a finite float.

#ifndef ZELK_TOOLS_TEMPERATURE_LIST_H
#define ZELK_TOOLS_TEMPERATURE_LIST_H

#include <string>
#include <vector>

// What keeps a list from being one of temperatures: nothing, an item that is empty or not a
// number, or a number that is no finite float (nan, inf, or beyond float's range, such as 1e40,
// which strtof would turn into inf).
enum class TemperatureListFault { kNone, kNotANumber, kNotFinite };

// Appends the values of `list` to `values` up to the first item at fault, which `item` (when
// given) is set to.
TemperatureListFault parseTemperatureList(const std::string& list, std::vector<float>* values,
                                          std::string* item = nullptr);

// The values of --temperatures given as `list`; a usage error of `program` when it is not a list
// of temperatures.
std::vector<float> temperatureOption(const char* program, const std::string& list);

#endif  // ZELK_TOOLS_TEMPERATURE_LIST_H
