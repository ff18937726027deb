/*
 * Swaps liblog's process-wide writer for an empty function, so finished lines go nowhere.
 */
#include "DiscardingLogger.h"

#include <android/log.h>

namespace zelkbench {
namespace {

void discardLine(const struct __android_logger_data* /*data*/, const char* /*message*/) {}

}  // namespace

void installDiscardingLogger() {
    __android_log_set_logger(discardLine);
}

}  // namespace zelkbench
