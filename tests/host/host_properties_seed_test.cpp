// Seeding from ZELK_HOST_PROPERTIES (ctest points it at data/seed.prop). The file is loaded once,
// before the first property_get() or property_set(), so each case holds whichever runs first.

#include <cutils/properties.h>
#include <hostprops/HostProperties.h>

#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>

namespace {

class SeedTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (getenv("ZELK_HOST_PROPERTIES") == nullptr) {
            GTEST_SKIP() << "ZELK_HOST_PROPERTIES is not set; run through ctest";
        }
    }

    static std::string get(const char* key) {
        char value[PROPERTY_VALUE_MAX];
        property_get(key, value, "unset");
        return value;
    }
};

// Declared first so that, in one process, it is the first use of the store: the file must be
// loaded before this set, not over it at the next get.
TEST_F(SeedTest, SetAfterSeedingWins) {
    ASSERT_EQ(0, property_set("test.seed.overridden", "from-set"));
    EXPECT_EQ("from-set", get("test.seed.overridden"));
}

TEST_F(SeedTest, FileValuesAreVisible) {
    EXPECT_EQ("on", get("test.seed.plain"));
    EXPECT_EQ("padded value", get("test.seed.spaced"));
    EXPECT_EQ("a=b", get("test.seed.equals"));
    EXPECT_EQ("second", get("test.seed.repeated"));
    EXPECT_EQ("unset", get("test.seed.absent"));
}

TEST_F(SeedTest, FileIsLoadedOnlyOnce) {
    ASSERT_EQ(0, property_set("test.seed.plain", "changed"));
    EXPECT_EQ("changed", get("test.seed.plain"));  // a later use does not reload the file
    ASSERT_EQ(0, property_set("test.seed.plain", "on"));
}

}  // namespace
