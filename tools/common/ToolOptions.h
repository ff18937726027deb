// Command-line parsing the tools share: getopt_long with the tools' own usage-error messages
// and exit status 2, and the number syntax of their counts.

#ifndef ZELK_TOOLS_TOOL_OPTIONS_H
#define ZELK_TOOLS_TOOL_OPTIONS_H

#include <getopt.h>

#include <optional>
#include <string>

constexpr int kUsageError = 2;

// Prints "PROGRAM: MESSAGE" and where to find the help, then exits with kUsageError.
[[noreturn]] void usageError(const char* program, const std::string& message);

// getopt_long over `longOptions` (the short options are "h" alone, for --help). Returns the next
// option's value, with `name` set to it as messages quote it ("'--threads'"), or -1 at the end,
// with optind at the first operand. An unknown option or a missing value is a usage error:
// "unknown option '--x'" (`unknownWord` in place of "option"), "option '--x' needs a value".
int nextOption(const char* program, int argc, char** argv, const option* longOptions,
               std::string* name, const char* unknownWord = "option");

// A decimal count from `minimum` to `maximum`, digits only; nothing when `text` is not one.
std::optional<unsigned> parseCount(const std::string& text, unsigned minimum, unsigned maximum);

#endif  // ZELK_TOOLS_TOOL_OPTIONS_H
