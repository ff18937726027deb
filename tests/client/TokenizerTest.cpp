// tokenizePkgInfo: splitting rules, appending, and inputs callers should not pass.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "IZelksvc.h"

namespace {

using Tokens = std::vector<std::string>;

struct SplitCase {
    const char* name;
    const char* text;
    std::string delim;
    Tokens expected;
};

// gtest finds this through argument-dependent lookup, so it must stay in the namespace of
// SplitCase. A failing case is then reported by its name and not as raw bytes.
void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class TokenizerSplit : public testing::TestWithParam<SplitCase> {};

// The vector starts empty, so `expected` has to match the whole output. Appending to a filled
// vector is tested separately below.
TEST_P(TokenizerSplit, YieldsExpectedTokens) {
    const SplitCase& c = GetParam();
    Tokens tokens;
    tokenizePkgInfo(c.text, c.delim, &tokens);
    EXPECT_EQ(tokens, c.expected);
}

// The last argument turns each `name` into part of a test name, so names must be unique and hold
// only letters, digits and '_'. In "xaxaby" with "ab", the lone 'a' at index 1 ends nothing; the
// pair at index 3 does, leaving "xax" and then "y".
INSTANTIATE_TEST_SUITE_P(
        Cases, TokenizerSplit,
        testing::Values(
                SplitCase{"FourFields", "pkg/proc/1.0/77", "/", {"pkg", "proc", "1.0", "77"}},
                SplitCase{"EmptyRunsVanish", "/a//b/", "/", {"a", "b"}},
                SplitCase{"OnlyDelimiters", "////", "/", {}},
                SplitCase{"EmptyInput", "", "/", {}},
                SplitCase{"NoDelimiter", "com.example.app", "/", {"com.example.app"}},
                SplitCase{"FifthFieldKept", "a/b/c/1/extra", "/", {"a", "b", "c", "1", "extra"}},
                // A token ends only at the whole delimiter; skipping takes any of its characters.
                SplitCase{"PairEndsTokenLoneCharDoesNot", "xaxaby", "ab", {"xax", "y"}},
                SplitCase{"AllDelimiterCharacters", "abab", "ab", {}},
                SplitCase{"SkipsMixedDelimiterRun", "babax", "ab", {"x"}},
                SplitCase{"EmptyDelimiterKeepsWhole", "a/b", "", {"a/b"}},
                SplitCase{"EmptyDelimiterEmptyInput", "", "", {}}),
        [](const testing::TestParamInfo<SplitCase>& info) { return info.param.name; });

TEST(Tokenizer, AppendsAfterExistingTokens) {
    Tokens tokens = {"kept"};
    tokenizePkgInfo("a/b", "/", &tokens);
    EXPECT_EQ(tokens, (Tokens{"kept", "a", "b"}));
}

TEST(Tokenizer, NullArgumentsDoNothing) {
    Tokens tokens = {"kept"};
    // The vector is filled beforehand so that clearing it would show up as well as adding to it.
    tokenizePkgInfo(nullptr, "/", &tokens);
    EXPECT_EQ(tokens, Tokens{"kept"});
    tokenizePkgInfo("a/b", "/", nullptr);  // must not crash
}

TEST(Tokenizer, KeepsNonAsciiBytes) {
    Tokens tokens;
    // A hex escape runs on through every hex digit after it, so the characters that follow these
    // must not be hex digits; the '/' is not one.
    tokenizePkgInfo("caf\xc3\xa9/\xff", "/", &tokens);
    EXPECT_EQ(tokens, (Tokens{"caf\xc3\xa9", "\xff"}));
}

}  // namespace
