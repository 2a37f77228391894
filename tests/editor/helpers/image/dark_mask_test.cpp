// The dark mask: weights from 1 at black down to 0 at the threshold, never
// negative, and 0 for every pixel the comparison cannot place.

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <memory>

#include "helpers/image/dark_mask.h"
#include "vivirovar/color.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/meta/meta_adapter_int.h"

namespace {

constexpr float kB0 = 0.5f;

std::unique_ptr<vov::image::_internal_image> imageOf(int w, int h, float b) {
    auto image = std::make_unique<vov::image::_internal_image>(new vov::image::_internal_image_meta(w, h, kB0));
    std::fill_n(image->channelb().data(), std::size_t(w) * h, b);
    return image;
}

// The log brightness whose linear brightness is B.
float bOf(float B) { return vov::color::_B2b(kB0)(B); }

// d as the mask computes it, from the pixel's log brightness.
float dOf(float b) { return float(double(vov::color::_b2B(kB0)(b)) / mask::kDisplayWhite); }

TEST(DarkMask, EmptyImageGivesEmptyPlane) {
    auto image = imageOf(1, 1, 0.f);
    image->get_meta().put_tag("width", vov::image::_meta_tag_write_int::create_tag(0));
    image->get_meta().put_tag("height", vov::image::_meta_tag_write_int::create_tag(0));
    const auto plane = mask::create_dark_mask_linear(*image, 0.5f);
    EXPECT_EQ(plane->width(), 0);
    EXPECT_EQ(plane->height(), 0);
    EXPECT_EQ(plane->size(), 0);
}

TEST(DarkMask, SizeOtherThanTheBrightnessPlaneIsRefused) {
    auto image = imageOf(2, 2, 0.f);
    image->get_meta().put_tag("width", vov::image::_meta_tag_write_int::create_tag(3));
    EXPECT_THROW(mask::create_dark_mask_linear(*image, 0.5f), vov::_brxerror_logic);
}

struct PlaneCase {
    const char* name;
    float b;          // every pixel's log brightness
    float threshold;
    float expected;   // every weight
};

const PlaneCase kPlaneCases[] = {
    {"threshold 0 on black", 0.f, 0.f, 0.f},
    {"threshold 0 on grey", 0.5f, 0.f, 0.f},
    {"negative threshold on black", 0.f, -1.f, 0.f},
    {"NaN threshold on black", 0.f, NAN, 0.f},
    {"black, positive threshold", 0.f, 0.25f, 1.f},
    {"below zero counts as black", -3.f, 0.25f, 1.f},
    {"NaN pixel", NAN, 0.25f, 0.f},
    {"top of the log range", 1000.f, 0.25f, 0.f},
    {"far brighter than the threshold", 3.f, 0.25f, 0.f},
};

TEST(DarkMask, WholePlanes) {
    for (const auto& c : kPlaneCases) {
        SCOPED_TRACE(c.name);
        const auto image = imageOf(5, 3, c.b);
        const auto plane = mask::create_dark_mask_linear(*image, c.threshold);
        ASSERT_EQ(plane->width(), 5);
        ASSERT_EQ(plane->height(), 3);
        for (int i = 0; i < plane->size(); ++i) ASSERT_EQ(plane->data()[i], c.expected) << "sample " << i;
    }
}

// One pixel per case in a row, so that every position of the row loop is
// met; thresholds span the linear and the logarithmic part of b.
TEST(DarkMask, WeightFallsLinearlyToZeroAtTheThreshold) {
    for (const float threshold : {0.01f, 0.2f, 1.f, 7.5f}) {
        SCOPED_TRACE(threshold);
        const float half = bOf(float(0.708185 * threshold));
        // The pixel whose d is exactly the threshold, and its neighbours.
        float at = bOf(float(threshold * mask::kDisplayWhite));
        while (dOf(at) < threshold) at = std::nextafter(at, FLT_MAX);
        while (dOf(std::nextafter(at, 0.f)) >= threshold) at = std::nextafter(at, 0.f);
        const float below = std::nextafter(at, 0.f);
        const float samples[] = {0.f, half, below, at, std::nextafter(at, FLT_MAX), at + 1e-3f};
        const int n = int(std::size(samples));
        auto image = imageOf(n, 1, 0.f);
        std::copy_n(samples, n, image->channelb().data());
        const auto plane = mask::create_dark_mask_linear(*image, threshold);
        const float* w = plane->data();
        EXPECT_EQ(w[0], 1.f);
        EXPECT_NEAR(w[1], 0.5f, 1e-5f);
        EXPECT_EQ(w[2], 1.f - dOf(below) / threshold);
        EXPECT_GE(w[2], 0.f);
        EXPECT_EQ(w[3], 0.f);
        EXPECT_EQ(w[4], 0.f);
        EXPECT_EQ(w[5], 0.f);
    }
}

std::uint32_t bitsOf(float x) { return std::bit_cast<std::uint32_t>(x); }

// d = B / display white rounded to float, and the two forms the mask takes
// instead of the division. Every float B was checked once; here every
// significand (both forms scale by powers of two while nothing is
// subnormal), a walk through all bit patterns, and the edges.
TEST(DarkMask, DivisionFreeFractionsAreTheQuotient) {
    const auto quotient = [](float B) { return float(double(B) / mask::kDisplayWhite); };
    const auto product = [](float B) { return float(double(B) * mask::kPerDisplayWhite); };
    const auto split = [](float B) {
        return std::fma(B, mask::kPerDisplayWhiteHigh, B * mask::kPerDisplayWhiteLow);
    };
    const auto same = [](float a, float b) {
        return bitsOf(a) == bitsOf(b) || (std::isnan(a) && std::isnan(b));
    };
    const auto check = [&](float B) {
        ASSERT_TRUE(same(product(B), quotient(B))) << std::hexfloat << B;
        if (std::fabs(B) >= mask::kSplitExactFrom || B == 0.f || !std::isfinite(B)) {
            ASSERT_TRUE(same(split(B), quotient(B))) << std::hexfloat << B;
        }
    };
    for (float B = 1.f; B < 2.f; B = std::nextafter(B, 2.f)) ASSERT_NO_FATAL_FAILURE(check(B));
    for (std::uint64_t u = 0; u <= UINT32_MAX; u += 4093)
        ASSERT_NO_FATAL_FAILURE(check(std::bit_cast<float>(std::uint32_t(u))));
    const float edges[] = {0.f, -0.f, FLT_TRUE_MIN, FLT_MIN, FLT_MAX, -FLT_MAX, INFINITY, -INFINITY,
                           NAN, mask::kSplitExactFrom, std::nextafter(mask::kSplitExactFrom, 1.f),
                           float(mask::kDisplayWhite), 1.f, 0.5f};
    for (const float B : edges) ASSERT_NO_FATAL_FAILURE(check(B));
}

// Every pixel of a ramp through both parts of b gets exactly the weight of
// the rule, whether or not it is far from the threshold.
TEST(DarkMask, RampMatchesTheRuleExactly) {
    const int w = 4001;
    auto image = imageOf(w, 1, 0.f);
    float* b = image->channelb().data();
    for (int x = 0; x < w; ++x) b[x] = -0.5f + 6.f * float(x) / float(w - 1);
    const float threshold = 0.9f;
    const auto plane = mask::create_dark_mask_linear(*image, threshold);
    for (int x = 0; x < w; ++x) {
        const float d = dOf(b[x]);
        const float expected = threshold > d ? 1.f - d / threshold : 0.f;
        ASSERT_EQ(plane->data()[x], expected) << "b " << b[x];
        ASSERT_GE(plane->data()[x], 0.f);
    }
}

// Pixels of every kind side by side in rows of every length from 1 to 20, so
// that each kind meets each position of the row loop and its short end, next
// to neighbours of the other kinds: each weight is the rule's, bit for bit.
TEST(DarkMask, MixedRowsMatchTheRuleExactly) {
    // The smallest thresholds, on both sides of the one where the single
    // precision d takes over, meet brightnesses whose single precision d is
    // another float.
    for (const float threshold : {0x1p-133f, 0x1p-64f, 0.01f, 0.25f, 0.9f, 7.5f}) {
        SCOPED_TRACE(threshold);
        const float at = bOf(float(threshold * mask::kDisplayWhite));
        const float kinds[] = {-INFINITY, -1.f, -0.f, 0.f, 1e-40f, 0x1.737p-133f, 0x1.bea5dap-108f,
                               0.3f, 0.999f, 1.f,
                               std::nextafter(1.f, 2.f), 1.2f, 1.6f, 1.7f, 2.5f, 50.f, 1000.f,
                               INFINITY, NAN, std::nextafter(at, 0.f), at,
                               std::nextafter(at, FLT_MAX), 0.5f * at, 0.9f * at};
        const int nKinds = int(std::size(kinds));
        for (int w = 1; w <= 20; ++w) {
            SCOPED_TRACE(w);
            auto image = imageOf(w, 3, 0.f);
            float* b = image->channelb().data();
            for (int i = 0; i < 3 * w; ++i) b[i] = kinds[(i * 7 + w) % nKinds];
            const auto plane = mask::create_dark_mask_linear(*image, threshold);
            for (int i = 0; i < 3 * w; ++i) {
                const float d = dOf(b[i]);
                const float expected = threshold > d ? 1.f - d / threshold : 0.f;
                ASSERT_EQ(plane->data()[i], expected) << "b " << b[i] << " at " << i;
            }
        }
    }
}

}  // namespace
