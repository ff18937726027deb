#include "ToolOptions.h"

#include <stdio.h>
#include <stdlib.h>

void usageError(const char* program, const std::string& message) {
    fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", program, message.c_str(),
            program);
    exit(kUsageError);
}

int nextOption(const char* program, int argc, char** argv, const option* longOptions,
               std::string* name, const char* unknownWord) {
    // The leading ':' reports a missing value as ':' rather than '?'; opterr 0 keeps getopt's
    // own messages out, so that the tools keep theirs.
    opterr = 0;
    int index = -1;
    const int value = getopt_long(argc, argv, ":h", longOptions, &index);
    if (value == -1) return value;
    // After an unknown option or one without its value, optind is past it.
    const std::string word = argv[optind - 1];
    const bool longForm = word.rfind("--", 0) == 0;
    if (value == '?') {
        usageError(program,
                   "unknown " + std::string(unknownWord) + " '" +
                           (longForm ? word : std::string("-") + static_cast<char>(optopt)) + "'");
    }
    if (value == ':') usageError(program, "option '" + word + "' needs a value");
    if (index < 0) {
        *name = std::string("'-") + static_cast<char>(value) + "'";
        return value;
    }
    // getopt_long also takes an unambiguous prefix of a long option; the tools name options
    // whole, so a prefix stays unknown. A value after '=' is taken.
    const bool valueApart = optarg != nullptr && optarg == argv[optind - 1];
    const std::string given = valueApart ? argv[optind - 2] : word;
    const std::string full = std::string("--") + longOptions[index].name;
    if (given.substr(0, given.find('=')) != full) {
        usageError(program, "unknown " + std::string(unknownWord) + " '" + given + "'");
    }
    *name = "'" + full + "'";
    return value;
}

std::optional<unsigned> parseCount(const std::string& text, unsigned minimum, unsigned maximum) {
    char* end = nullptr;
    const unsigned long value = strtoul(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || text[0] == '-' || value < minimum || value > maximum) {
        return std::nullopt;
    }
    return static_cast<unsigned>(value);
}
