// The tools' --temperatures lists: which values they take, bit for bit, and which item a refusal
// names.

#include <float.h>
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TemperatureList.h"
#include "ToolOptions.h"

namespace {

// Equality on floats would let a lost sign pass, since -0.0f == 0.0f; as words they are 0x80000000
// and 0.
std::vector<uint32_t> bits(const std::vector<float>& values) {
    std::vector<uint32_t> out;
    for (float value : values) {
        uint32_t word;
        // Copying the bytes reads the float's representation without breaking the aliasing rules,
        // as a cast pointer would.
        memcpy(&word, &value, sizeof(word));
        out.push_back(word);
    }
    return out;
}

// Values before the fault stay in the output and nothing after it is read: "1.5,,2" stores 1.5,
// stops at the empty second item and never reaches 2. A trailing comma counts as one more, empty
// item: for "1," the next start is 2, equal to the list's size, so the parser's loop runs once
// more. The empty list fails the same way at start 0.
TEST(ParseTemperatureList, FiniteFloatsOnly) {
    const struct {
        const char* list;
        TemperatureListFault fault;
        std::vector<float> values;  // those before the item at fault
        const char* item;           // the item at fault, or the last one
    } cases[] = {
            {"36.5,-0,41.25", TemperatureListFault::kNone, {36.5f, -0.0f, 41.25f}, "41.25"},
            {"-0x0p+0", TemperatureListFault::kNone, {-0.0f}, "-0x0p+0"},
            {"3.4028234e38,-3.4028234e38", TemperatureListFault::kNone, {FLT_MAX, -FLT_MAX},
             "-3.4028234e38"},
            // Too small for a float: the nearest one, as any decimal is rounded.
            {"1e-50,0x1p-149", TemperatureListFault::kNone, {0.0f, 0x1p-149f}, "0x1p-149"},
            {"1.5,,2", TemperatureListFault::kNotANumber, {1.5f}, ""},
            {"1,abc", TemperatureListFault::kNotANumber, {1.0f}, "abc"},
            {"", TemperatureListFault::kNotANumber, {}, ""},
            {"1,", TemperatureListFault::kNotANumber, {1.0f}, ""},
            {"1, 2", TemperatureListFault::kNotANumber, {1.0f}, " 2"},
            {"1 ,2", TemperatureListFault::kNotANumber, {}, "1 "},
            {"1e40", TemperatureListFault::kNotFinite, {}, "1e40"},
            {"1,-1e39", TemperatureListFault::kNotFinite, {1.0f}, "-1e39"},
            {"3.5e38", TemperatureListFault::kNotFinite, {}, "3.5e38"},
            {"nan", TemperatureListFault::kNotFinite, {}, "nan"},
            {"2,inf", TemperatureListFault::kNotFinite, {2.0f}, "inf"},
            {"-infinity", TemperatureListFault::kNotFinite, {}, "-infinity"},
    };
    for (const auto& c : cases) {
        // The parser appends to the vector without clearing it, so each case needs its own.
        std::vector<float> values;
        std::string item;
        EXPECT_EQ(parseTemperatureList(c.list, &values, &item), c.fault) << c.list;
        EXPECT_EQ(bits(values), bits(c.values)) << c.list;
        EXPECT_EQ(item, c.item) << c.list;
    }
}

// The two faults quote differently: one that is not a number shows the whole list, while one out
// of range shows the item and then the list. The parentheses, dots and plus signs of the range are
// escaped because the message is matched as a regular expression.
TEST(TemperatureOption, RefusalsSayWhatIsWanted) {
    const struct {
        const char* list;
        const char* message;  // a regular expression
    } cases[] = {
            {"1,abc", "^tool: '--temperatures' wants numbers separated by commas, got '1,abc'\n"},
            {"1,1e40", "^tool: '--temperatures' wants finite values within float's range "
                       "\\(-3\\.40282e\\+38 to 3\\.40282e\\+38\\), got '1e40' in '1,1e40'\n"},
            {"nan", "^tool: '--temperatures' wants finite values .*, got 'nan' in 'nan'\n"},
    };
    for (const auto& c : cases) {
        // temperatureOption ends the process on a fault, so each call runs in a child whose exit
        // status and stderr are checked.
        EXPECT_EXIT(temperatureOption("tool", c.list), ::testing::ExitedWithCode(kUsageError),
                    c.message)
                << c.list;
    }
}

}  // namespace
