#include "ToolOptions.h"

#include <stdio.h>
#include <stdlib.h>

#include <charconv>
#include <system_error>

namespace {

// Whether getopt_long's '?' was for the long option `word`: an unknown or ambiguous one (optopt
// 0), or "--name=value" for a switch, which takes no value (optopt is then the switch's value).
// Otherwise it was for the short option optopt.
bool longOptionRefused(const std::string& word, const option* longOptions) {
    if (optopt == 0) return true;
    const size_t equals = word.find('=');
    if (word.rfind("--", 0) != 0 || equals == std::string::npos) return false;
    const std::string given = word.substr(2, equals - 2);
    for (const option* o = longOptions; o->name != nullptr; ++o) {
        const std::string name = o->name;
        if (o->has_arg == no_argument && o->val == optopt && name.rfind(given, 0) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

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
    // After an unknown option or one without its value, optind is past it; but for an unknown
    // short option inside a cluster ("-xy"), optind stays on the cluster until its last
    // character, so argv[optind - 1] is then the argument before it.
    const std::string word = argv[optind - 1];
    if (value == '?') {
        const std::string refused = longOptionRefused(word, longOptions)
                                            ? word
                                            : std::string("-") + static_cast<char>(optopt);
        usageError(program, "unknown " + std::string(unknownWord) + " '" + refused + "'");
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
    // from_chars takes digits alone, where strtoul would also take leading blanks and a sign.
    unsigned value = 0;
    const char* end = text.data() + text.size();
    const auto [last, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || last != end || value < minimum || value > maximum) {
        return std::nullopt;
    }
    return value;
}
