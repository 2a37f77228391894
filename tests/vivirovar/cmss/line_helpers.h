#pragma once
// Helpers of the colour pipeline tests: lines filled with given leading
// channels and a recognisable value in every other channel.

#include <cstdint>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "vivirovar/cmss/cmss_line.h"

namespace vov::cmss::testing {

// The value left in channel k of pixel i by make_line, distinct everywhere
// and negative (so that clamps and curves would change it).
inline float sentinel(std::uint64_t i, std::uint64_t k) {
    return -1000.0f - 16.0f * static_cast<float>(i) - static_cast<float>(k);
}

// One pixel per entry; the entry's values go into the leading channels.
inline std::unique_ptr<_cmss_line> make_line(const std::vector<std::vector<float>>& pixels) {
    auto line = std::make_unique<_cmss_line>(pixels.size());
    for (std::uint64_t i = 0; i < pixels.size(); ++i) {
        float* p = line->pixel(i);
        for (std::uint64_t k = 0; k < _cmss_line::CHANNELS; ++k)
            p[k] = k < pixels[i].size() ? pixels[i][k] : sentinel(i, k);
    }
    return line;
}

// Channels from `first` to 15 of every pixel still hold their sentinels.
inline void expect_untouched_from(const _cmss_line& line, std::uint64_t first) {
    for (std::uint64_t i = 0; i < line.size(); ++i)
        for (std::uint64_t k = first; k < _cmss_line::CHANNELS; ++k)
            ASSERT_EQ(line.pixel(i)[k], sentinel(i, k)) << "pixel " << i << ", channel " << k;
}

inline std::vector<float> channels(const _cmss_line& line, std::uint64_t i, std::uint64_t n) {
    return std::vector<float>(line.pixel(i), line.pixel(i) + n);
}

inline void expect_channels_near(const std::vector<float>& actual,
                                 const std::vector<float>& expected, float tolerance) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k)
        EXPECT_NEAR(actual[k], expected[k], tolerance) << "channel " << k;
}

}  // namespace vov::cmss::testing
