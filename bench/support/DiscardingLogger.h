// A liblog logger that drops every line, so that benchmarks time the formatting and the call
// into liblog, not a terminal.

#ifndef ZELK_BENCH_DISCARDING_LOGGER_H
#define ZELK_BENCH_DISCARDING_LOGGER_H

namespace zelkbench {

// Installs the logger for the whole process (through __android_log_set_logger).
void installDiscardingLogger();

}  // namespace zelkbench

#endif  // ZELK_BENCH_DISCARDING_LOGGER_H
