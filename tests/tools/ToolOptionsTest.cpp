// The tools' shared argument parsing: what a count accepts, and which argument a usage error
// names.

#include <limits.h>

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ToolOptions.h"

namespace {

constexpr char kProgram[] = "tool";
// Numbering from 1 keeps a refused switch, whose value getopt_long leaves in optopt, apart from
// the 0 that marks an unknown long option. Both values also stay clear of 'h', '?' and ':'.
enum { kEnable = 1, kLibrary };
const option kLongOptions[] = {
        {"help", no_argument, nullptr, 'h'},
        {"enable", no_argument, nullptr, kEnable},
        {"library", required_argument, nullptr, kLibrary},
        {nullptr, 0, nullptr, 0},
};

// Runs nextOption over `args` (after the program's name) to the end, as the tools do.
void parseAll(std::vector<std::string> args, const char* unknownWord = "option") {
    // The name goes in before any pointer is taken, since inserting moves the strings and would
    // leave argv dangling. The by-value vector gives getopt writable text that lives until the
    // scan ends.
    args.insert(args.begin(), kProgram);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    optind = 0;  // glibc's full reset, for a fresh argument vector
    std::string name;
    // A usage error exits the process from inside this loop, so a refused list has to be run in a
    // death test.
    while (nextOption(kProgram, static_cast<int>(args.size()), argv.data(), kLongOptions, &name,
                      unknownWord) != -1) {
    }
}

// A refusal can come from the syntax or from the bounds. "0x10" parses as 0 but stops at the x,
// short of the end; "65" parses whole and then exceeds 64; "4294967296" is one more than a 32-bit
// unsigned holds, so from_chars itself reports an error.
TEST(ParseCount, DigitsOnlyWithinTheBounds) {
    const struct {
        const char* text;
        unsigned minimum;
        unsigned maximum;
        std::optional<unsigned> count;
    } cases[] = {
            {"7", 1, 64, 7u},
            {"007", 1, 64, 7u},
            {"64", 1, 64, 64u},
            {"0", 0, 10, 0u},
            {"4294967295", 0, UINT_MAX, UINT_MAX},
            {"0", 1, 64, std::nullopt},
            {"65", 1, 64, std::nullopt},
            {"", 1, 64, std::nullopt},
            {" 7", 1, 64, std::nullopt},
            {"7 ", 1, 64, std::nullopt},
            {"+8", 1, 64, std::nullopt},
            {"-1", 0, UINT_MAX, std::nullopt},
            {"7x", 1, 64, std::nullopt},
            {"0x10", 0, 64, std::nullopt},
            {"4294967296", 0, UINT_MAX, std::nullopt},
            {"99999999999999999999999", 0, UINT_MAX, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseCount(c.text, c.minimum, c.maximum), c.count) << "'" << c.text << "'";
    }
}

// In "--enable -xy", optind still points at the cluster after x fails, so the word before it is
// "--enable" and the name must come from optopt. "--library=lib.so -qz" adds an equals sign to
// that earlier word, but library takes a value, so it is not mistaken for the refused switch.
// "--enab" is accepted by getopt_long as a prefix and refused afterwards by comparing it with the
// full name.
TEST(NextOption, UsageErrorsNameTheRefusedArgument) {
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
            // An unknown short option inside a cluster, after a long option.
            {{"--enable", "-xy"}, "unknown option '-x'"},
            {{"--library", "lib.so", "-qz"}, "unknown option '-q'"},
            {{"--library=lib.so", "-qz"}, "unknown option '-q'"},
            {{"-xy"}, "unknown option '-x'"},
            {{"--enable", "-y"}, "unknown option '-y'"},
            {{"--enable", "--no-such-flag"}, "unknown option '--no-such-flag'"},
            {{"-x", "--enable"}, "unknown option '-x'"},
            {{"--enable=yes"}, "unknown option '--enable=yes'"},
            {{"--enab=yes"}, "unknown option '--enab=yes'"},
            {{"--enab"}, "unknown option '--enab'"},
            {{"--enable", "--library"}, "option '--library' needs a value"},
    };
    for (const auto& c : cases) {
        EXPECT_EXIT(parseAll(c.args), ::testing::ExitedWithCode(kUsageError),
                    std::string(kProgram) + ": " + c.message + "\n")
                << testing::PrintToString(c.args);
    }
    EXPECT_EXIT(parseAll({"--enable", "-xy"}, "argument"), ::testing::ExitedWithCode(kUsageError),
                "unknown argument '-x'");
}

TEST(NextOption, NamesTheOptionsItReturns) {
    std::vector<std::string> args{kProgram, "--library", "lib.so", "--enable", "-h", "operand"};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    // getopt keeps its position in globals, so a scan left over from another test in this process
    // would otherwise carry on here.
    optind = 0;
    std::vector<std::string> names;
    std::string name;
    for (int value; (value = nextOption(kProgram, static_cast<int>(args.size()), argv.data(),
                                        kLongOptions, &name)) != -1;) {
        // optarg is null for an option without a value, and appending null to a string is
        // undefined, so it is read for kLibrary alone.
        names.push_back(name + (value == kLibrary ? std::string("=") + optarg : ""));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"'--library'=lib.so", "'--enable'", "'-h'"}));
    // The program's name and four option words fill indexes 0 to 4. Asserting this first keeps the
    // next line from indexing argv with a wrong position.
    ASSERT_EQ(optind, 5);
    EXPECT_STREQ(argv[optind], "operand");
}

}  // namespace
