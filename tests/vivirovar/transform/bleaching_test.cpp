// Bleaching: white added to or taken from D, by name through the driver and
// through the algorithms the tone mapping calls directly.

#include "vivirovar/transform/impl/bleaching.h"

#include <cfloat>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/recording_controller.h"
#include "vivirovar/color.h"
#include "vivirovar/transform/transform_test_support.h"
#include "vivirovar/transformbase/transform_driver.h"
#include "vivirovar/utils/locus.h"

namespace {

using vov::configuration::_config_params;
using vov::image::_internal_image;
using vov::image::_raster_channel;
using vov_test::RecordingController;

// The DEF coordinates of pixel i.
vov::color::_DEF def_of(const _internal_image& image, int i) {
    // Pixel i is read from the b, e and f planes as one colour and converted with the image's own
    // B0, so tests compare D, E and F rather than raw channels.
    const vov::color::_vav vav(image.channelb().data()[i], image.channele().data()[i],
                               image.channelf().data()[i]);
    return vov::color::_DEF(vav, image.get_B0());
}

// Transformations are started before every test, and run reaches an algorithm by its registered
// name, using the dummy controller unless a recording one is passed.
class Bleaching : public testing::Test {
protected:
    void SetUp() override { vov_test::start_transformations(); }

    static void run(const std::string& name, _internal_image& image, const _config_params& params,
                    vov::_task_controller& ctl = vov::g_task_controller_dummy) {
        vov::transformation::_transform_driver().run(name, image, params, ctl);
    }
};

TEST_F(Bleaching, NeutralOrUnreadableWhiteChangesNothing) {
    const char* names[] = {"bleaching-absolute", "bleaching-baverage", "bleaching-relative"};
    // A null entry leaves the key unset; the rest are unparsable text or magnitudes no larger than
    // 1e-7, and each must leave the image untouched and report no progress.
    const wchar_t* whites[] = {nullptr, L"0", L"abc", L"0.5x", L"1e-7", L"-1e-7"};
    for (const char* name : names) {
        for (const wchar_t* white : whites) {
            SCOPED_TRACE(std::string(name) + " " + (white ? "set" : "(none)"));
            _config_params params;
            if (white) params.set_string(std::string(name) + ".white", white);
            auto image = vov_test::make_image(6, 5);
            const auto before = vov_test::copy_image(*image);
            RecordingController ctl;
            run(name, *image, params, ctl);
            EXPECT_TRUE(vov_test::same_image(*image, *before));
            EXPECT_TRUE(ctl.reports.empty());
        }
    }
}

TEST_F(Bleaching, SmallestWhiteThatRunsReachesTheAlgorithm) {
    for (const char* name : {"bleaching-absolute", "bleaching-baverage", "bleaching-relative"}) {
        SCOPED_TRACE(name);
        _config_params params;
        // 2e-7 is just above the largest magnitude the previous test treats as neutral, so every
        // variant must run and end its progress at 1.
        params.set_float(std::string(name) + ".white", 2e-7f);
        auto image = vov_test::make_image(4, 3);
        RecordingController ctl;
        run(name, *image, params, ctl);
        ASSERT_FALSE(ctl.reports.empty());
        EXPECT_EQ(ctl.reports.back(), 1.f);
    }
}

TEST_F(Bleaching, AverageRefusesPercentagesOutsideHundred) {
    struct Case {
        const wchar_t* white;
        bool refused;
    };
    // The bounds are inclusive: exactly 100 and -100 run, while 100.001 is already refused.
    const Case cases[] = {{L"100", false}, {L"-100", false}, {L"100.001", true},
                          {L"-100.5", true}, {L"-1e9", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.white)));
        _config_params params;
        params.set_string("bleaching-baverage.white", c.white);
        auto image = vov_test::make_image(4, 3);
        const auto before = vov_test::copy_image(*image);
        // error_of gives an empty what when the call does not throw, which is how the accepted
        // cases are told apart below.
        const auto e = vov_test::error_of<vov::_brxerror_bad_argument>(
            [&] { run("bleaching-baverage", *image, params); });
        if (!c.refused) {
            EXPECT_EQ(e.what, "");
            EXPECT_FALSE(vov_test::same_image(*image, *before));
            continue;
        }
        EXPECT_EQ(e.what, "bleaching-baverage white should be in range [-100,+100]");
        EXPECT_EQ(e.why, "");
        // rfind from position 0 returns 0 only when where starts with the given prefix.
        EXPECT_EQ(e.where.rfind("zuzivu/vivirovar/transform/Bleaching, ", 0), 0u) << e.where;
        // A refused value must be rejected before any pixel is written.
        EXPECT_TRUE(vov_test::same_image(*image, *before));
    }
}

TEST_F(Bleaching, AbsoluteAddsToDAndKeepsEF) {
    auto image = vov_test::make_image(5, 4);
    const auto before = vov_test::copy_image(*image);
    _config_params params;
    params.set_float("bleaching-absolute.white", 0.25f);
    run("bleaching-absolute", *image, params);
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        const auto was = def_of(*before, i);
        const auto now = def_of(*image, i);
        // Tolerances grow with the value, as 1e-4 * (1 + |x|), so large D is not held to an
        // absolute bound.
        EXPECT_NEAR(now.values[0], was.values[0] + 0.25f, 1e-4f * (1.f + was.values[0]));
        EXPECT_NEAR(now.values[1], was.values[1], 1e-4f * (1.f + std::fabs(was.values[1])));
        EXPECT_NEAR(now.values[2], was.values[2], 1e-4f * (1.f + std::fabs(was.values[2])));
    }
}

TEST_F(Bleaching, TakingWhiteAwayStopsAtTheLocus) {
    // Every pixel loses far more white than it has: a coloured pixel stops
    // with its chromaticity on the boundary at its hue, a neutral one at D 0.
    auto image = vov_test::make_image(7, 6);
    // Pixel 0 is made neutral but lit, so the neutral branch below is exercised.
    image->channele().data()[0] = 0.f;
    image->channelf().data()[0] = 0.f;
    image->channelb().data()[0] = 0.8f;
    const auto before = vov_test::copy_image(*image);
    // An addend of -1000 is far larger than any pixel's D, so every pixel must end at its limit
    // rather than at D + u.
    vov::transformation::bleaching_add_implementation(*image, vov::g_task_controller_dummy, -1e3f,
                                                      nullptr);
    const auto& locus = *vov::utils::locus::_locus_polar::get();
    for (int i = 0; i < 42; ++i) {
        SCOPED_TRACE(i);
        const float e0 = before->channele().data()[i];
        const float f0 = before->channelf().data()[i];
        const float e = image->channele().data()[i];
        const float f = image->channelf().data()[i];
        if (before->channelb().data()[i] == 0.f) continue;  // black stays black
        // A neutral pixel has no hue to keep, so the only place it can stop is brightness 0.
        if (e0 == 0.f && f0 == 0.f) {
            EXPECT_EQ(image->channelb().data()[i], 0.f);
            continue;
        }
        // The hue comes from the pixel before the change; both the angle and the radius checks use
        // it.
        const float hue = std::atan2(f0, e0);
        EXPECT_NEAR(std::atan2(f, e), hue, 1e-4f);
        EXPECT_NEAR(std::hypot(e, f), locus(hue), 1e-4f);
        EXPECT_LT(image->channelb().data()[i], before->channelb().data()[i]);
    }
}

TEST_F(Bleaching, LoweredDIsTheLargerOfTheLimitAndTheSum) {
    // Addends around the size of D: some pixels stop at their limit, others
    // take the whole addend.
    const auto& locus = *vov::utils::locus::_locus_polar::get();
    for (float u : {-0.05f, -0.3f, -1.f}) {
        SCOPED_TRACE(u);
        auto image = vov_test::make_image(17, 9);
        const auto before = vov_test::copy_image(*image);
        vov::transformation::bleaching_add_implementation(*image, vov::g_task_controller_dummy, u,
                                                          nullptr);
        int stopped = 0;
        for (int i = 0; i < 17 * 9; ++i) {
            SCOPED_TRACE(i);
            const auto was = def_of(*before, i);
            const float D = was.values[0];
            const float s = was.values[1] * was.values[1] + was.values[2] * was.values[2];
            float limit = 0.f;
            // Below 1e-40 the pixel counts as neutral and keeps limit 0, which also keeps atan2
            // and the division by r away from a zero vector.
            if (s >= 1e-40f) {
                const float r = locus(std::atan2(was.values[2], was.values[1]));
                // limit is the D at which sqrt(s / (D * D + s)) equals the locus radius r, from D
                // * D = s (1 - r * r) / (r * r). For example, sqrt(s) = 0.3 and r = 0.6 give 0.3 *
                // 0.8 / 0.6 = 0.4; with D = 0.5 and u = -0.3 the sum 0.2 is below that, so D
                // becomes 0.4.
                limit = std::sqrt(s) * std::sqrt(1.f - r * r) / r;
            }
            stopped += limit > D + u;
            EXPECT_NEAR(def_of(*image, i).values[0], std::max(limit, D + u), 2e-4f * (1.f + D));
        }
        // The largest cut must stop at least one pixel at its limit, so both sides of the max are
        // exercised.
        if (u == -1.f) { EXPECT_GT(stopped, 0); }
    }
}

TEST_F(Bleaching, MaskScalesTheAddendAndSelectsTheSetValue) {
    auto image = vov_test::make_image(4, 2);
    const auto before = vov_test::copy_image(*image);
    _raster_channel<float> mask(4, 2);
    // The weights include zero, negative zero, fractions and a weight above one. With addend 0.2,
    // a weight of 2 adds 0.4 and a weight of 0.25 adds 0.05.
    const float weights[8] = {0.f, 1.f, 0.5f, 2.f, -0.f, 0.25f, 1.f, 0.f};
    std::copy(weights, weights + 8, mask.data());
    vov::transformation::bleaching_add_implementation(*image, vov::g_task_controller_dummy, 0.2f,
                                                      &mask);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(def_of(*image, i).values[0], def_of(*before, i).values[0] + 0.2f * weights[i],
                    2e-4f);
    }

    // D = 0 leaves a coloured pixel at the largest chromaticity radius the
    // conversion back lets through.
    auto relative = vov_test::copy_image(*before);
    vov::transformation::bleaching_relative_implementation(*relative, vov::g_task_controller_dummy,
                                                           -200.f, &mask);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const float radius =
            std::hypot(relative->channele().data()[i], relative->channelf().data()[i]);
        // -0.f compares equal to 0.f, so the negative-zero weight falls into the unchanged branch.
        if (weights[i] != 0.f)
            EXPECT_NEAR(radius, vov::color::get_max_ef(), 1e-5f);
        else
            EXPECT_NEAR(def_of(*relative, i).values[0], def_of(*before, i).values[0], 1e-4f);
    }
}

TEST_F(Bleaching, RelativeMultipliesDOutsideItsDeadBand) {
    struct Case {
        float v;
        bool changes;
    };
    // Values up to about 1.72e-7 in size, of either sign, and NaN must change nothing, while
    // 1.8e-7 must already change the image.
    const Case cases[] = {{1.5e-7f, false}, {-1.71982663e-7f, false}, {1.71982634e-7f, false},
                          {NAN, false},     {1.8e-7f, true},          {-0.5f, true},
                          {1.f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.v);
        auto image = vov_test::make_image(5, 3);
        const auto before = vov_test::copy_image(*image);
        RecordingController ctl;
        vov::transformation::bleaching_relative_implementation(*image, ctl, c.v, nullptr);
        if (!c.changes) {
            EXPECT_TRUE(vov_test::same_image(*image, *before));
            EXPECT_TRUE(ctl.reports.empty());
            continue;
        }
        // A run that changes the image reports progress exactly three times.
        EXPECT_EQ(ctl.reports.size(), 3u);
        // D is multiplied by 2^v: v = 1 doubles it, and v = -0.5 scales it by about 0.707.
        const float k = std::exp2(c.v);
        for (int i = 0; i < 15; ++i)
            EXPECT_NEAR(def_of(*image, i).values[0], def_of(*before, i).values[0] * k,
                        2e-4f * (1.f + def_of(*before, i).values[0]));
    }
}

TEST_F(Bleaching, AverageAddsAPercentageOfTheMeanBrightness) {
    auto image = vov_test::make_image(6, 4);
    const auto before = vov_test::copy_image(*image);
    const vov::color::_b2B to_B(image->get_B0());
    double sum = 0;
    int count = 0;
    for (int i = 0; i < 24; ++i) {
        const float B = to_B(image->channelb().data()[i]);
        // Only pixels with B above FLT_MIN join the mean, so black pixels do not pull it down.
        if (B > FLT_MIN) sum += B, ++count;
    }
    // The percentage applies to the mean brightness: -20 gives an addend of -0.2 times the mean,
    // for example -0.1 for a mean of 0.5.
    const float addend = (-20.f * 0.01f) * float(sum / count);
    RecordingController ctl;
    vov::transformation::bleaching_baverage_implementation(*image, ctl, -20.f, nullptr);
    EXPECT_EQ(ctl.reports.size(), 8u);
    // The fourth report is 0.3, the same point at which a run with nothing to count stops after
    // three reports.
    EXPECT_NEAR(ctl.reports[3], 0.3f, 1e-6f);
    EXPECT_EQ(ctl.reports.back(), 1.f);
    auto expected = vov_test::copy_image(*before);
    vov::transformation::bleaching_add_implementation(*expected, vov::g_task_controller_dummy,
                                                      addend, nullptr);
    // The result must equal a plain add of the computed addend exactly, not just nearly.
    EXPECT_TRUE(vov_test::same_image(*image, *expected));
}

TEST_F(Bleaching, AverageOfASmallMaskCountsItsPixelsOnly) {
    // Rows wide enough to be read a stretch at a time; the mask leaves
    // whole stretches out.
    constexpr int kW = 600, kH = 3;
    auto image = vov_test::make_image(kW, kH);
    _raster_channel<float> mask(kW, kH);
    std::fill(mask.data(), mask.data() + mask.size(), 0.f);
    // Only 20 pixels of the last row are selected, in the middle of a 600-pixel row.
    for (int x = 250; x < 270; ++x) mask.row_begin(2)[x] = 1.f;
    const auto before = vov_test::copy_image(*image);
    const vov::color::_b2B to_B(image->get_B0());
    double sum = 0;
    int count = 0;
    for (int i = 0; i < mask.size(); ++i) {
        const float B = to_B(image->channelb().data()[i]);
        // A pixel counts only where the mask is positive and the pixel is lit.
        if (mask.data()[i] > 0.f && B > FLT_MIN) sum += B, ++count;
    }
    ASSERT_GT(count, 0);
    vov::transformation::bleaching_baverage_implementation(*image, vov::g_task_controller_dummy,
                                                           -20.f, &mask);
    auto expected = vov_test::copy_image(*before);
    vov::transformation::bleaching_add_implementation(
        *expected, vov::g_task_controller_dummy, (-20.f * 0.01f) * float(sum / count), &mask);
    EXPECT_TRUE(vov_test::same_image(*image, *expected));
}

TEST_F(Bleaching, AverageWithNothingToCountChangesNothing) {
    auto dark = vov_test::make_image(4, 3);
    std::fill(dark->channelb().data(), dark->channelb().data() + 12, 0.f);
    auto lit = vov_test::make_image(4, 3);
    _raster_channel<float> nowhere(4, 3);
    // A mask of -1 everywhere selects no pixel, which counts the same as an all-black image.
    std::fill(nowhere.data(), nowhere.data() + 12, -1.f);
    struct Case {
        const char* what;
        _internal_image* image;
        const _raster_channel<float>* mask;
    };
    const Case cases[] = {{"black image", dark.get(), nullptr}, {"empty mask", lit.get(), &nowhere}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto before = vov_test::copy_image(*c.image);
        RecordingController ctl;
        vov::transformation::bleaching_baverage_implementation(*c.image, ctl, 50.f, c.mask);
        EXPECT_TRUE(vov_test::same_image(*c.image, *before));
        // Even when nothing changes, the averaging reports three times, ending at 0.3, and goes no
        // further.
        ASSERT_EQ(ctl.reports.size(), 3u);
        EXPECT_NEAR(ctl.reports.back(), 0.3f, 1e-6f);
    }
}

}  // namespace
