// property_get()/property_set() over the in-process store, and loadPropertiesFile(). Every test
// works on keys of its own, so the order of the tests does not matter.

#include <cutils/properties.h>
#include <hostprops/HostProperties.h>

#include <android-base/properties.h>

#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <fstream>
#include <string>

using android::host::loadPropertiesFile;
using android::host::propertyGetCount;

namespace {

// A key unique to the running test, so that no test sees another's values.
std::string testKey(const char* suffix) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string("test.") + info->test_suite_name() + "." + info->name() + "." + suffix;
}

struct GetResult {
    int length;
    std::string value;
};

GetResult get(const std::string& key, const char* defaultValue) {
    char value[PROPERTY_VALUE_MAX];
    memset(value, 0x7f, sizeof(value));
    const int length = property_get(key.c_str(), value, defaultValue);
    return {length, std::string(value)};
}

TEST(PropertyLimits, MatchTheDevice) {
    EXPECT_EQ(92, PROPERTY_VALUE_MAX);
    EXPECT_EQ(32, PROPERTY_KEY_MAX);
}

TEST(PropertyGet, ValueOrDefault) {
    struct Case {
        const char* name;
        const char* stored;  // null: never set
        const char* defaultValue;
        const char* expected;
    };
    const Case cases[] = {
        {"unset, default", nullptr, "dflt", "dflt"},
        {"unset, null default", nullptr, nullptr, ""},
        {"unset, empty default", nullptr, "", ""},
        {"empty, default", "", "dflt", "dflt"},
        {"empty, null default", "", nullptr, ""},
        {"set, default", "1", "0", "1"},
        {"set, null default", "on", nullptr, "on"},
        {"set with spaces", " a b ", "x", " a b "},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string key = testKey(std::to_string(index++).c_str());
        if (c.stored != nullptr) {
            ASSERT_TRUE(android::base::SetProperty(key, c.stored));
        }
        const GetResult result = get(key, c.defaultValue);
        EXPECT_EQ(c.expected, result.value);
        EXPECT_EQ(static_cast<int>(strlen(c.expected)), result.length);
    }
}

// Values and defaults alike stop at PROPERTY_VALUE_MAX - 1 bytes plus the NUL, and nothing past
// the caller's PROPERTY_VALUE_MAX bytes is written.
TEST(PropertyGet, TruncatesToNinetyOneBytes) {
    struct Case {
        const char* name;
        size_t storedLength;  // 0: unset, the default is used
        size_t defaultLength;
        size_t expected;
    };
    const Case cases[] = {
        {"value of 90", 90, 0, 90},
        {"value of 91", 91, 0, 91},
        {"value of 92", 92, 0, 91},
        {"value of 300", 300, 0, 91},
        {"default of 91", 0, 91, 91},
        {"default of 200", 0, 200, 91},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Read-only keys: only those hold values of 92 bytes or more, as on a device (Android
        // 14's store refuses such a value under any other key).
        const std::string key = "ro." + testKey(std::to_string(index++).c_str());
        const std::string stored(c.storedLength, 'v');
        const std::string dflt(c.defaultLength, 'd');
        if (c.storedLength > 0) {
            ASSERT_TRUE(android::base::SetProperty(key, stored));
        }

        char buffer[PROPERTY_VALUE_MAX + 16];
        memset(buffer, 0x7f, sizeof(buffer));
        const int length = property_get(key.c_str(), buffer, dflt.c_str());
        EXPECT_EQ(static_cast<int>(c.expected), length);
        EXPECT_EQ(c.expected, strlen(buffer));
        EXPECT_EQ(std::string(c.expected, c.storedLength > 0 ? 'v' : 'd'), std::string(buffer));
        for (size_t i = PROPERTY_VALUE_MAX; i < sizeof(buffer); ++i) {
            ASSERT_EQ(0x7f, buffer[i]) << "byte " << i << " written";
        }
    }
}

TEST(PropertySet, StoresWhatGetReads) {
    const std::string key = testKey("k");
    EXPECT_EQ(0, property_set(key.c_str(), "first"));
    EXPECT_EQ("first", get(key, "dflt").value);
    EXPECT_EQ("first", android::base::GetProperty(key, ""));

    EXPECT_EQ(0, property_set(key.c_str(), "second"));
    EXPECT_EQ("second", get(key, "dflt").value);

    // Setting empty unsets it as far as readers can tell.
    EXPECT_EQ(0, property_set(key.c_str(), ""));
    EXPECT_EQ("dflt", get(key, "dflt").value);
}

TEST(PropertySet, RefusesWhatWouldNotFit) {
    const std::string key = testKey("k");
    const std::string longest(PROPERTY_VALUE_MAX - 1, 'x');
    const std::string tooLong(PROPERTY_VALUE_MAX, 'y');
    ASSERT_EQ(0, property_set(key.c_str(), longest.c_str()));
    EXPECT_EQ(-1, property_set(key.c_str(), tooLong.c_str()));
    EXPECT_EQ(longest, get(key, nullptr).value);  // unchanged

    EXPECT_EQ(-1, property_set(nullptr, "v"));
    EXPECT_EQ(-1, property_set("", "v"));

    // Read-only properties may be longer, as on a device; readers still get 91 bytes.
    const std::string roKey = "ro." + testKey("k");
    EXPECT_EQ(0, property_set(roKey.c_str(), tooLong.c_str()));
    EXPECT_EQ(tooLong.substr(0, PROPERTY_VALUE_MAX - 1), get(roKey, nullptr).value);
}

TEST(PropertyGet, CountsEveryCall) {
    const std::string key = testKey("k");
    char value[PROPERTY_VALUE_MAX];
    const size_t before = propertyGetCount();
    property_get(key.c_str(), value, "a");
    property_get(key.c_str(), value, nullptr);
    property_set(key.c_str(), "set");  // not a read
    property_get(key.c_str(), value, "b");
    EXPECT_EQ(before + 3, propertyGetCount());
}

// ------------------------------------------------------------------------------------------------
// loadPropertiesFile

class PropertiesFileTest : public ::testing::Test {
protected:
    void SetUp() override { mPath = ::testing::TempDir() + testKey("prop"); }
    void TearDown() override { remove(mPath.c_str()); }

    const char* write(const std::string& content) {
        std::ofstream(mPath, std::ios::trunc) << content;
        return mPath.c_str();
    }

    std::string mPath;
};

TEST_F(PropertiesFileTest, LoadsKeyValueLines) {
    const std::string a = testKey("a"), b = testKey("b"), c = testKey("c"), d = testKey("d");
    const char* path = write("# comment\n"
                             "\n"
                             + a + "=1\n"
                             "   \t\n"
                             "  " + b + "  =  two words  \n"
                             + c + "=x=y\n"
                             "  # indented comment\n"
                             + d + "=first\n"
                             + d + "=last\r\n"
                             "#" + a + "=commented out\n");
    std::string error;
    ASSERT_TRUE(loadPropertiesFile(path, &error)) << error;
    EXPECT_EQ("1", get(a, nullptr).value);
    EXPECT_EQ("two words", get(b, nullptr).value);
    EXPECT_EQ("x=y", get(c, nullptr).value);
    EXPECT_EQ("last", get(d, nullptr).value);
}

TEST_F(PropertiesFileTest, EmptyValueLeavesThePropertyUnset) {
    const std::string key = testKey("k");
    ASSERT_TRUE(loadPropertiesFile(write(key + "=\n"), nullptr));
    EXPECT_EQ("dflt", get(key, "dflt").value);
}

TEST_F(PropertiesFileTest, MalformedFileLoadsNothing) {
    const std::string good = testKey("good");
    for (const char* bad : {"no equals sign", "=no key", "   = spaces then value"}) {
        SCOPED_TRACE(bad);
        const char* path = write(good + "=1\n" + bad + "\n");
        std::string error;
        EXPECT_FALSE(loadPropertiesFile(path, &error));
        EXPECT_NE(std::string::npos, error.find(":2:")) << error;  // names the line
        EXPECT_EQ("unset", get(good, "unset").value);
        EXPECT_FALSE(loadPropertiesFile(path, nullptr));
    }
}

TEST_F(PropertiesFileTest, MissingFileFails) {
    std::string error;
    EXPECT_FALSE(loadPropertiesFile((mPath + ".absent").c_str(), &error));
    EXPECT_NE(std::string::npos, error.find(".absent")) << error;
    EXPECT_FALSE(loadPropertiesFile(nullptr, &error));
}

}  // namespace
