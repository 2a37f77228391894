// Application versions compared by their first three numbers.

#include <gtest/gtest.h>

#include "core/recipes/version_helper.h"

namespace {

struct versionCase {
    const char* lhs;
    const char* rhs;
    int expected;
};

const versionCase kVersions[] = {
    {"2.11.0", "2.12.0", 1},         {"2.12.0", "2.11.0", -1},    {"2.11", "3.0.0", 0},
    {"2.11.0.1", "2.11.0.7", 0},     {"2.9.0", "2.10.0", 1},      {"", "2.0.0", 0},
    {"2.x.0", "2.0.0", 0},           {"2.15.29.4487", "2.12.0", -1}, {"2..0", "2.1.0", 1},
};

TEST(VersionHelper, ComparesTheFirstThreeNumbers) {
    for (const auto& c : kVersions) {
        SCOPED_TRACE(std::string(c.lhs) + " vs " + c.rhs);
        EXPECT_EQ(versionHelper::compareVersion(c.lhs, c.rhs), c.expected);
        EXPECT_EQ(versionHelper(c.lhs).compareVersion(c.rhs), c.expected);
    }
    EXPECT_EQ(versionHelper::getVersion("2.15.29.4487"), QVector<int>({2, 15, 29}));
    EXPECT_TRUE(versionHelper::getVersion("2.12").isEmpty());
}

}  // namespace
