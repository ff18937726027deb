// Judges the bytes of a getTemperatureValues reply against its one allowed shape: an int32
// count N >= 0, then N floats, 4 + 4N bytes in all. Recognisable mistakes are named.

#ifndef ZELK_TOOLS_CONFORMANCE_TEMPERATURE_REPLY_H
#define ZELK_TOOLS_CONFORMANCE_TEMPERATURE_REPLY_H

#include <stddef.h>
#include <stdint.h>

#include "CheckResult.h"

CheckResult judgeTemperatureReply(const uint8_t* bytes, size_t size);

#endif  // ZELK_TOOLS_CONFORMANCE_TEMPERATURE_REPLY_H
