// Brightness, contrast and toning as the editor runs them: by name, through
// the transform driver.

#include "vivirovar/transform/Contrast.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/recording_controller.h"
#include "vivirovar/color.h"
#include "vivirovar/meta/meta_adapter_float.h"
#include "vivirovar/transform/transform_test_support.h"
#include "vivirovar/transformbase/transform_driver.h"
#include "vivirovar/utils/locus.h"

namespace {

using vov::configuration::_config_params;
using vov::image::_internal_image;
using vov::image::_raster_channel;
using vov_test::RecordingController;

// B0 as the image keeps it: its float tag holds six significant digits.
float stored(float B0) {
    // Passes B0 through a write and read of the float meta tag, so expectations match the rounded
    // value the image stores rather than the raw float.
    return vov::image::_meta_tag_read_float::get(vov::image::_meta_tag_write_float::create_tag(B0));
}

class ToneTransformations : public testing::Test {
protected:
    void SetUp() override { vov_test::start_transformations(); }

    void run(const std::string& name, _internal_image& image, const _config_params& params,
             vov::_task_controller& ctl = vov::g_task_controller_dummy) const {
        // Transformations are looked up by name, as the editor does it, with the dummy controller
        // unless a recording one is passed.
        vov::transformation::_transform_driver().run(name, image, params, ctl);
    }
};

TEST_F(ToneTransformations, BrightnessMovesOnlyTheReferenceBrightness) {
    struct Case {
        const char* EV;  // null: no parameter
        float B0;
    };
    // EV scales B0 by 2^EV: 0.5 becomes 1 at EV 1 and 0.0625 at EV -3. At EV ±200, 2^EV leaves the
    // float range and B0 stops at FLT_MIN or FLT_MAX as the tag stores them. A missing or NaN EV
    // keeps 0.5.
    const Case cases[] = {
        {nullptr, 0.5f},  {"0", 0.5f},       {"1", 1.f},     {"-3", 0.0625f},
        {"-200", stored(FLT_MIN)}, {"200", stored(FLT_MAX)},
        {"nan", 0.5f},  // not a number: the default
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.EV ? c.EV : "(none)");
        _config_params params;
        // The parameter goes in as a string; the ASCII digits are widened char by char.
        if (c.EV) params.set_string("brightness.EV", std::wstring(c.EV, c.EV + std::strlen(c.EV)));
        auto image = vov_test::make_image(5, 4, 0.5f);
        const auto before = vov_test::copy_image(*image);
        RecordingController ctl;
        run("brightness", *image, params, ctl);
        EXPECT_EQ(image->get_B0(), c.B0);
        EXPECT_TRUE(vov_test::same_plane(image->channelb(), before->channelb()));
        EXPECT_TRUE(vov_test::same_plane(image->channele(), before->channele()));
        EXPECT_TRUE(vov_test::same_plane(image->channelf(), before->channelf()));
        // Without a mask, only B0 changes: all three planes stay bit-identical and a single report
        // of 1 is made.
        EXPECT_EQ(ctl.reports, std::vector<float>{1.f});
    }
}

TEST_F(ToneTransformations, LargeExposureKeepsAFiniteReferenceBrightness) {
    // Raised in steps, B0 stops at the largest float instead of becoming
    // infinite, and brightness decodes from it still.
    auto image = vov_test::make_image(3, 3, 1e30f);
    _config_params params;
    params.set_float("brightness.EV", 100.f);
    run("brightness", *image, params);
    run("brightness", *image, params);
    EXPECT_EQ(image->get_B0(), stored(FLT_MAX));
    EXPECT_TRUE(std::isfinite(vov::color::_b2B(image->get_B0())(0.5f)));
}

TEST_F(ToneTransformations, MaskedBrightnessScalesEachPixel) {
    auto image = vov_test::make_image(9, 5, 0.5f);
    const auto before = vov_test::copy_image(*image);
    _raster_channel<float> mask(9, 5);
    // Weights cycle 0, 0.5, 1, giving per-pixel factors 1, 1.5 and 2 at EV 1.
    for (int i = 0; i < mask.size(); ++i) mask.data()[i] = float(i % 3) / 2.f;  // 0, 0.5, 1
    _config_params params;
    params.set_float("brightness.EV", 1.f);
    params.set_pointer("brightness.mask", &mask);
    RecordingController ctl;
    run("brightness", *image, params, ctl);

    // With a mask, B0 stays 0.5 and the scaling goes into each pixel's b. There are five reports,
    // as many as the image has rows, the last being 1.
    EXPECT_EQ(image->get_B0(), 0.5f);
    EXPECT_EQ(ctl.reports.size(), 5u);
    EXPECT_EQ(ctl.reports.back(), 1.f);
    const vov::color::_b2B to_B(0.5f);
    for (int i = 0; i < mask.size(); ++i) {
        SCOPED_TRACE(i);
        // Factor is (2^EV - 1) m + 1. At EV 1 and m = 0.5 this gives 1.5, compared in linear B
        // decoded at the unchanged B0.
        const float factor = mask.data()[i] + 1.f;  // (2 - 1) * m + 1
        const float old_B = to_B(before->channelb().data()[i]);
        EXPECT_NEAR(to_B(image->channelb().data()[i]), old_B * factor, 2e-6f * old_B * factor);
    }
    EXPECT_TRUE(vov_test::same_plane(image->channele(), before->channele()));
}

TEST_F(ToneTransformations, MaskedBrightnessKeepsUnweightedPixelsExactly) {
    // Also with an exposure so large that 2^EV is infinite: brightness then
    // stops at the largest float, as B0 does.
    for (float EV : {1.f, 200.f}) {
        SCOPED_TRACE(EV);
        auto image = vov_test::make_image(6, 4, 0.5f);
        const auto before = vov_test::copy_image(*image);
        _raster_channel<float> mask(6, 4);
        // Even pixels get weight 1 and odd pixels keep weight 0.
        for (int i = 0; i < mask.size(); i += 2) mask.data()[i] = 1.f;
        _config_params params;
        params.set_float("brightness.EV", EV);
        params.set_pointer("brightness.mask", &mask);
        run("brightness", *image, params);
        for (int i = 0; i < mask.size(); ++i) {
            SCOPED_TRACE(i);
            const float b = image->channelb().data()[i];
            // Weight-0 pixels must be bitwise unchanged, even at EV 200 where the even pixels' b
            // is only required to stay finite.
            if (i % 2)
                EXPECT_EQ(b, before->channelb().data()[i]);
            else
                EXPECT_TRUE(std::isfinite(b)) << b;
        }
    }
}

TEST_F(ToneTransformations, ASmallMaskMovesItsPixelsAsAWholeMaskDoes) {
    // Rows wide enough to be taken a stretch at a time; the small mask
    // leaves whole stretches alone.
    constexpr int kW = 600, kH = 3;
    _raster_channel<float> whole(kW, kH), small(kW, kH);
    std::fill(whole.data(), whole.data() + whole.size(), 0.5f);
    std::fill(small.data(), small.data() + small.size(), 0.f);
    // The small mask covers 20 pixels of row 1, x = 250 to 269, with the same 0.5 weight the whole
    // mask has everywhere.
    for (int x = 250; x < 270; ++x) small.row_begin(1)[x] = 0.5f;
    const auto source = vov_test::make_image(kW, kH, 0.5f);
    const auto moved = [&](const _raster_channel<float>& mask) {
        auto image = vov_test::copy_image(*source);
        _config_params params;
        params.set_float("brightness.EV", 1.5f);
        params.set_pointer("brightness.mask", &mask);
        run("brightness", *image, params);
        return image;
    };
    const auto by_whole = moved(whole), by_small = moved(small);
    for (int i = 0; i < small.size(); ++i) {
        SCOPED_TRACE(i);
        // Under the small mask, each pixel must match the whole-mask run bitwise; elsewhere it
        // must keep the source value bitwise.
        const float expected =
            small.data()[i] > 0.f ? by_whole->channelb().data()[i] : source->channelb().data()[i];
        EXPECT_EQ(by_small->channelb().data()[i], expected);
    }
}

TEST_F(ToneTransformations, ContrastRefusesNonPositiveValues) {
    struct Case {
        const wchar_t* gamma;
        const wchar_t* Binvariant;
        const char* message;
    };
    // Values go in as wide strings. In the case where both are 0, only the gamma message appears,
    // so gamma is checked before Binvariant.
    const Case cases[] = {
        {L"0", L"0.4", "contrast gamma should be positive"},
        {L"-1", L"0.4", "contrast gamma should be positive"},
        {L"2", L"0", "contrast Binvariant should be positive"},
        {L"2", L"-0.5", "contrast Binvariant should be positive"},
        {L"0", L"0", "contrast gamma should be positive"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        _config_params params;
        params.set_string("contrast.gamma", c.gamma);
        params.set_string("contrast.Binvariant", c.Binvariant);
        auto image = vov_test::make_image(4, 3);
        const auto before = vov_test::copy_image(*image);
        RecordingController ctl;
        const auto e = vov_test::error_of<vov::_brxerror_bad_argument>(
            [&] { run("contrast", *image, params, ctl); });
        EXPECT_EQ(e.what, c.message);
        EXPECT_EQ(e.why, "");
        EXPECT_EQ(e.where.rfind("zuzivu/vivirovar/transform/Contrast, ", 0), 0u) << e.where;
        EXPECT_TRUE(ctl.reports.empty());
        // The refusal comes before any row is processed: no reports and an identical image.
        EXPECT_TRUE(vov_test::same_image(*image, *before));
    }
}

TEST_F(ToneTransformations, ContrastOfGammaNearOneDoesNothing) {
    // Gamma within one float step of 1 takes an early return: no progress is reported and no pixel
    // is touched.
    for (float gamma : {1.f, 1.f + FLT_EPSILON, 1.f - FLT_EPSILON / 2}) {
        SCOPED_TRACE(gamma);
        _config_params params;
        params.set_float("contrast.gamma", gamma);
        params.set_float("contrast.Binvariant", 3.f);
        auto image = vov_test::make_image(4, 3);
        const auto before = vov_test::copy_image(*image);
        RecordingController ctl;
        run("contrast", *image, params, ctl);
        EXPECT_TRUE(ctl.reports.empty());
        EXPECT_TRUE(vov_test::same_image(*image, *before));
    }
}

TEST_F(ToneTransformations, ContrastAboutB0IsAPowerLawOnB) {
    struct Case {
        float b;
        float expected;
    };
    // With gamma 2 and Binvariant equal to B0, b up to 1 goes to b^2 (0.25 becomes 0.0625), and
    // above 1 to (b - 1) 2 + 1 (3 becomes 5, 45 becomes 89). 46 would give 91, past log(FLT_MAX) +
    // 1 (about 89.7), so it is capped there.
    const Case cases[] = {
        {0.f, 0.f}, {0.25f, 0.0625f}, {1.f, 1.f}, {3.f, 5.f}, {45.f, 89.f},
        {46.f, std::log(FLT_MAX) + 1.f},  // 91 is beyond the largest brightness
    };
    const int n = int(std::size(cases));
    auto image = vov_test::make_image(n, 1, 0.5f);
    for (int i = 0; i < n; ++i) image->channelb().data()[i] = cases[i].b;
    _config_params params;
    params.set_float("contrast.gamma", 2.f);
    params.set_float("contrast.Binvariant", 0.5f);
    RecordingController ctl;
    run("contrast", *image, params, ctl);
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(cases[i].b);
        EXPECT_EQ(image->channelb().data()[i], cases[i].expected);
    }
    EXPECT_EQ(image->get_B0(), 0.5f);
    // One row in 0 .. 0.99, then the exposure step's single report.
    EXPECT_EQ(ctl.reports, (std::vector<float>{0.99f, 1.f}));
}

TEST_F(ToneTransformations, ContrastKeepsTheInvariantBrightness) {
    // With Binvariant away from B0 the exposure step moves B0 so that a
    // pixel of linear brightness Binvariant keeps it.
    auto image = vov_test::make_image(2, 1, 0.5f);
    const float Binvariant = 0.2f;
    // Pixel 0 is encoded at linear brightness Binvariant and pixel 1 at half of it, both against
    // B0 0.5.
    image->channelb().data()[0] = vov::color::_B2b(0.5f)(Binvariant);
    image->channelb().data()[1] = vov::color::_B2b(0.5f)(0.1f);
    _config_params params;
    params.set_float("contrast.gamma", 2.f);
    params.set_float("contrast.Binvariant", Binvariant);
    run("contrast", *image, params);
    const vov::color::_b2B to_B(image->get_B0());
    EXPECT_NEAR(to_B(image->channelb().data()[0]), Binvariant, 1e-6f);
    // Gamma 2 about Binvariant sends 0.1 to 0.2 (0.1 / 0.2)^2 = 0.05, once decoded with the B0 the
    // exposure step left.
    EXPECT_NEAR(to_B(image->channelb().data()[1]), Binvariant * 0.25f, 1e-6f);  // (0.1/0.2)^2
}

TEST_F(ToneTransformations, MaskedContrastLeavesUnweightedPixels) {
    auto image = vov_test::make_image(8, 3, 0.5f);
    const auto before = vov_test::copy_image(*image);
    _raster_channel<float> mask(8, 3);
    // Weights cycle over zero, negative, full and partial, so both kinds of non-positive weight
    // get tested.
    const float weights[] = {0.f, -1.f, 1.f, 0.5f, 0.25f};
    for (int i = 0; i < mask.size(); ++i) mask.data()[i] = weights[i % 5];
    _config_params params;
    params.set_float("contrast.gamma", 2.f);
    params.set_float("contrast.Binvariant", 0.5f);  // the exposure step changes nothing
    params.set_pointer("contrast.mask", &mask);
    RecordingController ctl;
    run("contrast", *image, params, ctl);
    EXPECT_EQ(image->get_B0(), 0.5f);
    const vov::color::_b2B to_B(0.5f);
    const vov::color::_B2b to_b(0.5f);
    for (int i = 0; i < mask.size(); ++i) {
        SCOPED_TRACE(i);
        const float v = before->channelb().data()[i];
        // The same power law as above, evaluated for B0 = Binvariant = 0.5.
        const float t = v <= 1.f ? std::pow(v, 2.f) : (v - 1.f) * 2.f + 1.f;
        const float m = mask.data()[i];
        // Positive weights blend linearly between old and new b, and other weights keep the old b
        // unchanged.
        const float stage1 = m > 0.f ? (1.f - m) * v + m * t : v;
        // The exposure step of EV 0 multiplies by (1 - 1) * m + 1 through B.
        EXPECT_NEAR(image->channelb().data()[i], to_b(to_B(stage1)), 1e-5f);
        if (!(m > 0.f)) { EXPECT_NEAR(image->channelb().data()[i], v, 1e-5f); }
    }
    // Stage 1's rows in 0 .. 0.99, stage 2's rows in 0.99 .. 1.
    ASSERT_EQ(ctl.reports.size(), 6u);
    // Six reports for three rows over two stages; the third report is stage 1's last row, at 0.99.
    EXPECT_FLOAT_EQ(ctl.reports[2], 0.99f);
    EXPECT_EQ(ctl.reports.back(), 1.f);
}

TEST_F(ToneTransformations, CancelledContrastLeavesB0) {
    auto image = vov_test::make_image(4, 50, 0.5f);
    _config_params params;
    params.set_float("contrast.gamma", 0.5f);
    params.set_float("contrast.Binvariant", 2.f);
    // The controller built with 10 makes the run throw cancelled partway. Binvariant 2 differs
    // from B0, so B0 staying at 0.5 shows the exposure step never wrote it.
    RecordingController ctl(10);
    EXPECT_THROW(run("contrast", *image, params, ctl), vov::_brxerror_cancelled);
    EXPECT_EQ(image->get_B0(), 0.5f);
}

TEST_F(ToneTransformations, ToningGivesEveryPixelTheToneWithinTheGamut) {
    // Radius of the spectral locus at hue 0, the limit a tone far out along +e is pulled back to.
    const float boundary = (*vov::utils::locus::_locus_polar::get())(0.f);
    struct Case {
        float e;
        float f;
        float expected_e;
        float expected_f;
        float tolerance;
    };
    // A zero tone stays zero and a tone inside the gamut is kept as given; (5, 0) is clipped onto
    // the boundary at hue 0.
    const Case cases[] = {
        {0.f, 0.f, 0.f, 0.f, 0.f},
        {0.1f, -0.05f, 0.1f, -0.05f, 1e-5f},
        {5.f, 0.f, boundary, 0.f, 1e-4f},  // far outside: the boundary at hue 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.e) + ", " + std::to_string(c.f));
        auto image = vov_test::make_image(7, 3);
        const auto before = vov_test::copy_image(*image);
        _config_params params;
        params.set_float("toning.e", c.e);
        params.set_float("toning.f", c.f);
        RecordingController ctl;
        run("toning", *image, params, ctl);
        const float e0 = image->channele().data()[0];
        const float f0 = image->channelf().data()[0];
        EXPECT_NEAR(e0, c.expected_e, c.tolerance);
        EXPECT_NEAR(f0, c.expected_f, c.tolerance);
        // Without a mask, every pixel takes the very same e and f as pixel 0, while brightness, B0
        // and the single report of 1 stay as they were.
        for (int i = 0; i < image->channele().size(); ++i) {
            ASSERT_EQ(image->channele().data()[i], e0) << i;
            ASSERT_EQ(image->channelf().data()[i], f0) << i;
        }
        EXPECT_TRUE(vov_test::same_plane(image->channelb(), before->channelb()));
        EXPECT_EQ(image->get_B0(), before->get_B0());
        EXPECT_EQ(ctl.reports, std::vector<float>{1.f});
    }
}

TEST_F(ToneTransformations, MaskedToningMovesPixelsPartWay) {
    auto image = vov_test::make_image(5, 4);
    const auto before = vov_test::copy_image(*image);
    _raster_channel<float> mask(5, 4);
    // Odd pixels get weight 0.5, so they end halfway between their colour and the tone: e becomes
    // (e + 0.2) / 2.
    for (int i = 0; i < mask.size(); ++i) mask.data()[i] = i % 2 ? 0.5f : 0.f;
    _config_params params;
    params.set_float("toning.e", 0.2f);
    params.set_float("toning.f", -0.1f);
    params.set_pointer("toning.mask", &mask);
    RecordingController ctl;
    run("toning", *image, params, ctl);
    for (int i = 0; i < mask.size(); ++i) {
        SCOPED_TRACE(i);
        const float e = before->channele().data()[i];
        const float f = before->channelf().data()[i];
        // The tone went through the gamut limit, which may move its last bits.
        EXPECT_NEAR(image->channele().data()[i], i % 2 ? (e + 0.2f) / 2.f : e, 1e-6f);
        EXPECT_NEAR(image->channelf().data()[i], i % 2 ? (f - 0.1f) / 2.f : f, 1e-6f);
    }
    EXPECT_TRUE(vov_test::same_plane(image->channelb(), before->channelb()));
    // Four reports, one per row of the 5 by 4 image.
    EXPECT_EQ(ctl.reports.size(), 4u);
}

}  // namespace
