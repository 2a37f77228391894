// Slider positions from real numbers: NaN, infinities and values far outside
// the slider never reach the conversion to int.

#include <cmath>
#include <limits>

#include <QSlider>

#include <gtest/gtest.h>

#include "ui/widgets/slider_position.h"

namespace {

TEST(SliderPosition, ClampsBeforeTruncating) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        double position;
        int expected;
    };
    const Case kCases[] = {
        {"inside", 42.9, 42},
        {"negative inside", -3.7, -3},
        {"at the minimum", -10.0, -10},
        {"NaN", std::nan(""), -10},
        {"+inf", inf, 60},
        {"-inf", -inf, -10},
        {"huge", 1e300, 60},
        {"huge negative", -1e300, -10},
        {"just above the maximum", 60.5, 60},
        {"beyond int", 3e9, 60},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sliderPosition(c.position, -10, 60), c.expected);
    }
    QSlider slider;
    slider.setRange(0, 120);
    EXPECT_EQ(sliderPosition(std::nan(""), slider), 0);
    EXPECT_EQ(sliderPosition(500.0, slider), 120);
    // The whole int range survives too.
    constexpr int lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    EXPECT_EQ(sliderPosition(inf, lo, hi), hi);
    EXPECT_EQ(sliderPosition(-inf, lo, hi), lo);
}

// A logarithmic scale, defined above 0: 0 and below (and NaN) go to the
// minimum without the logarithm being taken.
TEST(SliderPosition, MappingsDefinedAboveAFloor) {
    const auto log3 = [](double v) { return std::log(v) * 60.0 / std::log(3.0) + 60.0; };
    struct Case {
        const char* name;
        double value;
        int expected;
    };
    const Case kCases[] = {
        {"one", 1.0, 60},       {"three", 3.0, 120},       {"a third", 1.0 / 3.0, 0},
        {"zero", 0.0, 0},       {"negative", -2.0, 0},     {"NaN", std::nan(""), 0},
        {"huge", 1e308, 120},   {"tiny", 1e-308, 0},       {"+inf", std::numeric_limits<double>::infinity(), 120},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sliderPosition(c.value, 0.0, log3, 0, 120), c.expected);
    }
}

}  // namespace
