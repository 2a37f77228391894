/*
 * Tests the gradient utilities. fill_ramp writes a linear ramp into one float plane,
 * check_arguments validates sizes, orientation and a range struct, and Vav_gradient and
 * bch_gradient build whole images. Refusals throw _brxerror_logic, whose what() gives the failed
 * assertion text and where() the file and location, and the tests compare both strings exactly.
 * Rewording or moving a check in gradient therefore breaks these expectations. The image tests set
 * the colour model up once per suite, because bch_gradient's chroma is compared with the shared
 * locus boundary.
 */
#include "vivirovar/utils/gradient.h"

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vivirovar/color_setup.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/utils/locus.h"
#include "vivirovar/zorerror.h"

namespace {

using namespace vov::utils::_gradient;

// An orientation value that both fill_ramp and check_arguments refuse, used to drive their refusal
// paths.
const _gradient_orientation kOdd = static_cast<_gradient_orientation>(2);

TEST(GradientRamp, RunsFromBeginToEndAlongItsDirection) {
    struct Case {
        const char* name;
        int width, height;
        float beg, end;
        _gradient_orientation orientation;
        std::vector<float> expected;
    };
    // Step i of n along the direction gets beg + i * (end - beg) / (n - 1): 3 wide from 0 to 2
    // gives 0, 1, 2. A vertical ramp repeats each value across its row.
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
        // The NaN prefill makes any sample fill_ramp leaves unwritten fail EXPECT_EQ, since NaN
        // never compares equal.
        std::vector<float> plane(c.expected.size(), std::numeric_limits<float>::quiet_NaN());
        fill_ramp(plane.data(), c.width, c.height, c.beg, c.end, c.orientation);
        EXPECT_EQ(plane, c.expected);
    }
}

TEST(GradientRamp, PinsTheSinglePrecisionFormula) {
    std::vector<float> plane(7);
    fill_ramp(plane.data(), 7, 1, 0.1f, 0.9f, HORIZONTAL);
    for (int i = 0; i < 7; ++i) {
        // The exact single-precision order is multiply, then divide by n - 1, then add beg; exact
        // equality means reordering these steps can fail some i.
        const float expected = static_cast<float>(i) * (0.9f - 0.1f) / 6.f + 0.1f;
        EXPECT_EQ(plane[i], expected) << i;
    }
}

TEST(GradientRamp, RefusesAnUnknownOrientation) {
    float sample = 0.f;
    try {
        // A single-sample plane keeps any write within bounds even if the orientation were wrongly
        // accepted.
        fill_ramp(&sample, 1, 1, 0.f, 1.f, kOdd);
        ADD_FAILURE() << "accepted";
    } catch (const vov::_brxerror_logic& e) {
        EXPECT_STREQ(e.what(), "Assertion '0'");
        EXPECT_STREQ(e.where(), "zuzivu/vivirovar/utils/gradient, 52");
    }
}

// A null what means the check must pass. Otherwise it must throw with that assertion text, the
// given location after the file name, and an empty why().
template <class Range>
void expect_check(int width, int height, const Range& range, _gradient_orientation orientation,
                  const char* what, int line) {
    try {
        check_arguments(width, height, range, orientation);
        // When a refusal is expected but none comes, this reports it; with what null a passing
        // check ends the try silently.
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
// As written, any positive width satisfies this condition, which is why the one-column horizontal
// case is accepted.
const char* const kWidth = "Assertion '( ( orientation == HORIZONTAL ) && ( width > 1 ) ) || ( width > 0 )'";
const char* const kHeight = "Assertion '( ( orientation == VERTICAL ) && ( height > 1 ) ) || ( height > 0 )'";

TEST(GradientChecks, VavRangeAndSizes) {
    // The failing cases show the field order: B0, Bbeg, Bend, ebeg, eend, fbeg, fend.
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
    // "orientation first" has every size and field wrong, yet only the orientation assertion is
    // reported, so orientation is checked before anything else. The NaN cases fail because any
    // comparison with NaN is false.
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
    // The field order is B0, bbeg, bend, then the chroma and the hue at begin and end, with hue
    // running here from 0 to 2 pi in single precision.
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

namespace {

// ---------------------------------------------------------------------------
// Gradient images

using vov::image::_internal_image;

// Copies a channel into a vector so whole planes can be compared with EXPECT_EQ.
std::vector<float> plane(const vov::image::_raster_channel<float>& channel) {
    return std::vector<float>(channel.data(), channel.data() + channel.size());
}

class GradientImage : public ::testing::Test {
protected:
    static void SetUpTestSuite() { vov::testing::init_color_model(); }
};

TEST_F(GradientImage, VavRampsBrightnessAndChromaticity) {
    // The expected brightness is 0 at B = 0, 1 at B0 and 1 + ln(B / B0) above it: B = 2 with B0 =
    // 1 gives 1 + ln 2, about 1.693.
    const _gradient_Vav_range range{1.f, 0.f, 2.f, 0.f, 0.5f, 0.f, 0.f};
    const float b2 = 1.f + std::log(2.f);
    struct Case {
        const char* name;
        int width, height;
        _gradient_orientation orientation;
        std::vector<float> b, e;
    };
    const Case kCases[] = {
        {"horizontal", 3, 1, HORIZONTAL, {0.f, 1.f, b2}, {0.f, 0.25f, 0.5f}},
        {"vertical", 2, 3, VERTICAL, {0.f, 0.f, 1.f, 1.f, b2, b2}, {0.f, 0.f, 0.25f, 0.25f, 0.5f, 0.5f}},
        {"one column", 1, 2, HORIZONTAL, {0.f, 0.f}, {0.f, 0.f}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<_internal_image> image(Vav_gradient(c.width, c.height, range, c.orientation));
        EXPECT_EQ(image->get_width(), c.width);
        EXPECT_EQ(image->get_height(), c.height);
        EXPECT_EQ(image->get_B0(), 1.f);
        const auto b = plane(image->channelb());
        ASSERT_EQ(b.size(), c.b.size());
        // The brightness goes through a logarithm, so it is compared within float tolerance; e is
        // a plain ramp and compared exactly.
        for (std::size_t i = 0; i < b.size(); ++i) EXPECT_FLOAT_EQ(b[i], c.b[i]) << i;
        EXPECT_EQ(plane(image->channele()), c.e);
        EXPECT_EQ(plane(image->channelf()), std::vector<float>(c.b.size(), 0.f));
    }
}

TEST_F(GradientImage, VavChecksComeFirst) {
    // An ebeg outside [-1, 1] is refused with ebeg's check, but an eend of 1.5 passes through to
    // the last sample, so only the begin value is range-checked.
    const _gradient_Vav_range begins_outside{1.f, 0.f, 2.f, 1.5f, 0.f, 0.f, 0.f};
    try {
        delete Vav_gradient(3, 1, begins_outside, HORIZONTAL);
        ADD_FAILURE() << "accepted";
    } catch (const vov::_brxerror_logic& e) {
        EXPECT_STREQ(e.where(), "zuzivu/vivirovar/utils/gradient, 76");
    }
    const _gradient_Vav_range ends_outside{1.f, 0.f, 2.f, 0.f, 1.5f, 0.f, 0.f};
    const std::unique_ptr<_internal_image> image(Vav_gradient(3, 1, ends_outside, HORIZONTAL));
    EXPECT_EQ(image->channele().data()[2], 1.5f);
    try {
        // A bch image of width 0 is refused with its width check before any image is returned.
        delete bch_gradient(0, 3, {1.f, 0.f, 1.f, 0.f, 1.f, 0.f, 1.f}, VERTICAL);
        ADD_FAILURE() << "accepted";
    } catch (const vov::_brxerror_logic& e) {
        EXPECT_STREQ(e.where(), "zuzivu/vivirovar/utils/gradient, 136");
    }
}

TEST_F(GradientImage, BchBrightness) {
    struct Case { const char* name; _gradient_bch_range range; float b; };
    const Case kCases[] = {
        {"at B0", {0.5f, 0.5f, 0.5f, 0.f, 0.f, 0.f, 0.f}, 1.f},
        {"above B0", {0.25494695f, 1.f, 1.f, 0.f, 0.f, 0.f, 0.f}, std::log(1.f / 0.25494695f) + 1.f},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<_internal_image> image(bch_gradient(4, 2, c.range, HORIZONTAL));
        for (const float b : plane(image->channelb())) EXPECT_NEAR(b, c.b, 1e-6f);
    }
    // Pins the "above B0" expectation near 2.3667, so a change to the formula above cannot go
    // unnoticed.
    EXPECT_NEAR(std::log(1.f / 0.25494695f) + 1.f, 2.3667f, 1e-4f);
}

TEST_F(GradientImage, BchChromaFollowsTheBoundary) {
    {
        // No chroma: neutral whatever the hue.
        const std::unique_ptr<_internal_image> grey(
            bch_gradient(9, 1, {1.f, 0.5f, 0.5f, 0.f, 0.f, 0.f, 6.2831855f}, HORIZONTAL));
        for (const float e : plane(grey->channele())) EXPECT_EQ(e, 0.f);
        for (const float f : plane(grey->channelf())) EXPECT_EQ(f, 0.f);
    }
    const int n = 13;
    // Chroma 1 over hues 0 to 2 pi in 13 vertical samples: sample i has hue i * 2 pi / 12, so
    // sample 3 is at pi/2. Each radius sqrt(e² + f²) must equal the boundary radius at that hue.
    const std::unique_ptr<_internal_image> hues(
        bch_gradient(1, n, {1.f, 0.5f, 0.5f, 1.f, 1.f, 0.f, 6.2831855f}, VERTICAL));
    const auto& boundary = *vov::utils::locus::_locus_polar::get();
    for (int i = 0; i < n; ++i) {
        const float e = hues->channele().data()[i];
        const float f = hues->channelf().data()[i];
        const float hue = static_cast<float>(i) * 6.2831855f / static_cast<float>(n - 1);
        EXPECT_NEAR(std::sqrt(e * e + f * f), boundary(hue), 1e-4f) << i;
    }
    // Hue 0 lies along e, so sample 0's e is the boundary radius at hue 0, about 0.943.
    EXPECT_NEAR(hues->channele().data()[0], 0.943f, 1e-3f);
}

}  // namespace
