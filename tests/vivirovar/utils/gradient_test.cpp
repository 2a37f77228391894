#include "vivirovar/utils/gradient.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vivirovar/zorerror.h"

namespace {

using namespace vov::utils::_gradient;

const _gradient_orientation kOdd = static_cast<_gradient_orientation>(2);

TEST(GradientRamp, RunsFromBeginToEndAlongItsDirection) {
    struct Case {
        const char* name;
        int width, height;
        float beg, end;
        _gradient_orientation orientation;
        std::vector<float> expected;
    };
    const Case kCases[] = {
        {"horizontal", 3, 1, 0.f, 2.f, HORIZONTAL, {0.f, 1.f, 2.f}},
        {"horizontal rows repeat", 3, 2, 0.f, 0.5f, HORIZONTAL, {0.f, 0.25f, 0.5f, 0.f, 0.25f, 0.5f}},
        {"vertical", 2, 3, 0.f, 0.5f, VERTICAL, {0.f, 0.f, 0.25f, 0.25f, 0.5f, 0.5f}},
        {"falling", 5, 1, 1.f, -1.f, HORIZONTAL, {1.f, 0.5f, 0.f, -0.5f, -1.f}},
        {"constant", 2, 2, 0.7f, 0.7f, VERTICAL, {0.7f, 0.7f, 0.7f, 0.7f}},
        // One sample along the ramp holds the begin value, never 0 / 0.
        {"single column", 1, 2, 0.3f, 0.9f, HORIZONTAL, {0.3f, 0.3f}},
        {"single row", 3, 1, 0.3f, 0.9f, VERTICAL, {0.3f, 0.3f, 0.3f}},
        {"single pixel", 1, 1, 0.3f, 0.3f, HORIZONTAL, {0.3f}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        std::vector<float> plane(c.expected.size(), std::numeric_limits<float>::quiet_NaN());
        fill_ramp(plane.data(), c.width, c.height, c.beg, c.end, c.orientation);
        EXPECT_EQ(plane, c.expected);
    }
}

TEST(GradientRamp, PinsTheSinglePrecisionFormula) {
    std::vector<float> plane(7);
    fill_ramp(plane.data(), 7, 1, 0.1f, 0.9f, HORIZONTAL);
    for (int i = 0; i < 7; ++i) {
        const float expected = static_cast<float>(i) * (0.9f - 0.1f) / 6.f + 0.1f;
        EXPECT_EQ(plane[i], expected) << i;
    }
}

TEST(GradientRamp, RefusesAnUnknownOrientation) {
    float sample = 0.f;
    try {
        fill_ramp(&sample, 1, 1, 0.f, 1.f, kOdd);
        ADD_FAILURE() << "accepted";
    } catch (const vov::_brxerror_logic& e) {
        EXPECT_STREQ(e.what(), "Assertion '0'");
        EXPECT_STREQ(e.where(), "zuzivu/vivirovar/utils/gradient, 52");
    }
}

template <class Range>
void expect_check(int width, int height, const Range& range, _gradient_orientation orientation,
                  const char* what, int line) {
    try {
        check_arguments(width, height, range, orientation);
        if (what) ADD_FAILURE() << "accepted";
    } catch (const vov::_brxerror_logic& e) {
        if (!what) {
            ADD_FAILURE() << "refused: " << e.what();
            return;
        }
        EXPECT_STREQ(e.what(), what);
        EXPECT_EQ(std::string(e.where()),
                  "zuzivu/vivirovar/utils/gradient, " + std::to_string(line));
        EXPECT_STREQ(e.why(), "");
    }
}

const char* const kOrientation =
    "Assertion '( orientation == HORIZONTAL ) || ( orientation == VERTICAL )'";
const char* const kWidth = "Assertion '( ( orientation == HORIZONTAL ) && ( width > 1 ) ) || ( width > 0 )'";
const char* const kHeight = "Assertion '( ( orientation == VERTICAL ) && ( height > 1 ) ) || ( height > 0 )'";

TEST(GradientChecks, VavRangeAndSizes) {
    const _gradient_Vav_range good{1.f, 0.f, 2.f, 0.f, 0.5f, 0.f, 0.f};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        int width, height;
        _gradient_Vav_range range;
        _gradient_orientation orientation;
        const char* what;
        int line;
    };
    const Case kCases[] = {
        {"good", 3, 1, good, HORIZONTAL, nullptr, 0},
        {"one column", 1, 4, good, HORIZONTAL, nullptr, 0},
        {"eend and fend unchecked", 3, 1, {1.f, 0.f, 2.f, 0.f, 1.5f, 0.f, -7.f}, HORIZONTAL, nullptr, 0},
        {"orientation first", 0, 0, {0.f, -1.f, -1.f, 2.f, 0.f, 2.f, 0.f}, kOdd, kOrientation, 65},
        {"width 0", 0, 1, good, HORIZONTAL, kWidth, 69},
        {"height 0", 3, 0, good, VERTICAL, kHeight, 73},
        {"B0 0", 3, 1, {0.f, 0.f, 2.f, 0.f, 0.f, 0.f, 0.f}, HORIZONTAL, "Assertion 'range.B0 > 0.f'", 74},
        {"B0 NaN", 3, 1, {nan, 0.f, 2.f, 0.f, 0.f, 0.f, 0.f}, HORIZONTAL, "Assertion 'range.B0 > 0.f'", 74},
        {"Bend negative", 3, 1, {1.f, 0.f, -2.f, 0.f, 0.f, 0.f, 0.f}, HORIZONTAL,
         "Assertion '( range.Bbeg >= 0.f ) && ( range.Bend >= 0.f )'", 75},
        {"ebeg 1.5", 3, 1, {1.f, 0.f, 2.f, 1.5f, 0.f, 0.f, 0.f}, HORIZONTAL,
         "Assertion '( range.ebeg >= -1.f ) && ( range.ebeg <= 1.f )'", 76},
        {"fbeg NaN", 3, 1, {1.f, 0.f, 2.f, 0.f, 0.f, nan, 0.f}, HORIZONTAL,
         "Assertion '( range.fbeg >= -1.f ) && ( range.fbeg <= 1.f )'", 77},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        expect_check(c.width, c.height, c.range, c.orientation, c.what, c.line);
    }
}

TEST(GradientChecks, BchRangeAndSizes) {
    const _gradient_bch_range good{1.f, 0.f, 1.f, 0.f, 1.f, 0.f, 6.2831855f};
    struct Case {
        const char* name;
        int width, height;
        _gradient_bch_range range;
        _gradient_orientation orientation;
        const char* what;
        int line;
    };
    const Case kCases[] = {
        {"good", 1, 3, good, VERTICAL, nullptr, 0},
        {"one row", 5, 1, good, VERTICAL, nullptr, 0},
        {"chroma and hue unchecked", 2, 2, {1.f, 0.f, 1.f, -3.f, 9.f, -40.f, 40.f}, HORIZONTAL, nullptr, 0},
        {"orientation", 2, 2, good, kOdd, kOrientation, 132},
        {"width 0", 0, 2, good, VERTICAL, kWidth, 136},
        {"height -1", 2, -1, good, HORIZONTAL, kHeight, 140},
        {"B0 negative", 2, 2, {-1.f, 0.f, 1.f, 0.f, 1.f, 0.f, 1.f}, HORIZONTAL, "Assertion 'range.B0 > 0.f'", 141},
        {"bbeg negative", 2, 2, {1.f, -0.5f, 1.f, 0.f, 1.f, 0.f, 1.f}, HORIZONTAL,
         "Assertion '( range.bbeg >= 0.f ) && ( range.bend >= 0.f )'", 142},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        expect_check(c.width, c.height, c.range, c.orientation, c.what, c.line);
    }
}

}  // namespace
