// Local contrast and shadow/highlight: the tone steps on the full-log scale,
// the no-op decisions, the refusals in order, masks and thread independence.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <tbb/task_arena.h>

#include "support/recording_controller.h"
#include "vivirovar/average.h"
#include "vivirovar/transform/impl/full_log.h"
#include "vivirovar/transform/transform_test_support.h"
#include "vivirovar/transformbase/transform_driver.h"

namespace {

using vov::configuration::_config_params;
using vov::transformation::_full_log;
using vov::transformation::_transform_driver;
using vov_test::RecordingController;
using plane = vov::image::_raster_channel<float>;

// Holds one driver for every run in a test; run turns key/value pairs into parameters before
// calling it.
class ToneLocal : public testing::Test {
protected:
    // Starts the library and registry once per process; later tests reuse that start.
    void SetUp() override { vov_test::start_transformations(); }

    // Runs name with the float parameters given as "key=value" on the image.
    void run(const std::string& name, vov::image::_internal_image& image,
             const std::vector<std::pair<std::string, float>>& values,
             vov::_task_controller& ctl = vov::g_task_controller_dummy) const {
        _config_params params;
        // Keys get the transformation name as prefix, so {"gamma", 1.5} for "2local-contrast"
        // becomes "2local-contrast.gamma".
        for (const auto& [key, value] : values) params.set_float(name + "." + key, value);
        driver.run(name, image, params, ctl);
    }

    const _transform_driver driver;
};

// The three local-contrast variants, each held to the same no-op rule.
const char* const kLocalContrast[] = {"local-contrast", "2local-contrast", "3local-contrast"};
const char* const kShadowHighlight[] = {"shadow-highlight",   "2shadow-highlight",
                                        "3shadow-highlight",  "shadow-highlight2",
                                        "2shadow-highlight2", "3shadow-highlight2"};

TEST_F(ToneLocal, GammaWithinOneUlpOfOneIsANoOp) {
    struct Case {
        float gamma;
        bool runs;
    };
    // 1.00000012 is one ulp above 1 and 0.99999994 one ulp below; only 1.00000024, two ulps above,
    // is far enough from 1 to run.
    const Case kCases[] = {{1.f, false}, {1.00000012f, false}, {1.00000024f, true}, {0.99999994f, false}};
    for (const char* name : kLocalContrast)
        for (const auto& c : kCases) {
            SCOPED_TRACE(std::string(name) + " " + std::to_string(c.gamma));
            auto image = vov_test::make_image(16, 12);
            const auto before = vov_test::copy_image(*image);
            RecordingController ctl;
            run(name, *image, {{"gamma", c.gamma}, {"radius", 2.f}}, ctl);
            // Whether the transformation ran is read from the progress reports; a no-op makes none
            // and must leave the image bit-identical.
            EXPECT_EQ(!ctl.reports.empty(), c.runs);
            if (!c.runs) { EXPECT_TRUE(vov_test::same_image(*image, *before)); }
        }
}

TEST_F(ToneLocal, GammaZeroGivesTheClampedLocalAverage) {
    auto image = vov_test::make_image(16, 12);
    // The expected average is taken before the run because the run overwrites b in place.
    const plane average(vov::image::_gauss_average(image->channelb(), vov::g_task_controller_dummy, 2.f));
    run("local-contrast", *image, {{"gamma", 0.f}, {"radius", 2.f}});
    const _full_log scale(image->get_B0());
    // With gamma 0 each b becomes its radius-2 Gaussian average, passed through to and back
    // through from on the image's B0 scale, compared bit for bit.
    for (int i = 0; i < 16 * 12; ++i)
        ASSERT_EQ(image->channelb().data()[i], scale.from(_full_log::to(average.data()[i]))) << i;
}

TEST_F(ToneLocal, ThresholdHasNoEffect) {
    auto a = vov_test::make_image(16, 12), b = vov_test::copy_image(*a);
    // 0 and 60 are the two ends of the accepted threshold range, yet both runs must match bit for
    // bit.
    run("local-contrast", *a, {{"gamma", 1.5f}, {"threshold", 0.f}});
    run("local-contrast", *b, {{"gamma", 1.5f}, {"threshold", 60.f}});
    EXPECT_TRUE(vov_test::same_image(*a, *b));
}

TEST_F(ToneLocal, RefusalsComeInOrderBeforeAnythingChanges) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, float>> values;
        const char* message;
    };
    // Cases with two bad values show which check comes first: a NaN radius does not stop the gamma
    // check, and for 2local-contrast sigma is refused before the negative radius.
    const Case kCases[] = {
        {"local-contrast", {{"radius", -1.f}}, "radius should be non-negative"},
        {"local-contrast", {{"radius", NAN}, {"gamma", -1.f}}, "gamma should be non-negative"},
        {"local-contrast", {{"threshold", 60.001f}}, "threshold should be in range 0..60"},
        {"2local-contrast", {{"radius", -1.f}, {"sigma", 0.f}}, "sigma should be positive"},
        {"3local-contrast", {{"sigma", 0.f}, {"gridradius", 0.f}}, "gridradius should be positive"},
        {"3local-contrast", {{"gridradius", 0.f}, {"maskthreshold", -0.1f}},
         "maskthreshold should be non-negative"},
        {"shadow-highlight", {{"radius", 0.f}}, "Shadow/Highlight radius should be positive"},
        {"shadow-highlight", {{"shadow", 0.5f}},
         "Shadow/Highlight can't be applied to this image (Midtone is too low)"},
        {"shadow-highlight", {{"shadow", 0.5f}, {"Binvariant", 0.5f}, {"lcntr-adj", 0.f}},
         "Shadow/Highlight lcntr-adj should be positive"},
        {"3shadow-highlight", {{"gridradius", 0.f}, {"radius", 0.f}}, "gridradius should be positive"},
        {"shadow-highlight2", {{"highlight", -2.f}}, "Shadow/Highlight2 highlight should be positive"},
        {"shadow-highlight2", {{"shadow", 0.5f}, {"shadow-threshold", 0.6f}, {"highlight-threshold", 0.5f}},
         "Shadow/Highlight2 highlihgt-threshold should be greater or equal to shadow-threshold"},
        {"2shadow-highlight2", {{"shadow", 0.5f}},
         "Shadow/Highlight2 can't be applied to this image (Midtone is too low)"},
        // Radii whose averaging kernels would reach too far, even on a grid.
        {"3shadow-highlight", {{"shadow", 1.5f}, {"Binvariant", 0.6f}, {"radius", 6.4e13f}},
         "Averaging radius too large"},
        {"2local-contrast", {{"gamma", 1.5f}, {"radius", 1e5f}}, "Averaging radius too large"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.message);
        auto image = vov_test::make_image(8, 8, 0.5f);  // B0 above the default pivot 0.4
        const auto before = vov_test::copy_image(*image);
        // Only _brxerror_bad_argument is caught here; any other exception propagates and fails the
        // test.
        const auto e = vov_test::error_of<vov::_brxerror_bad_argument>([&] { run(c.name, *image, c.values); });
        EXPECT_EQ(e.what, c.message);
        // The refusal must come before any plane or B0 is written.
        EXPECT_TRUE(vov_test::same_image(*image, *before));
    }
}

TEST_F(ToneLocal, NeutralGainsChangeNothing) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, float>> values;
        bool reports;
    };
    // With B0 0.3 the defaults are neutral; lcntr-adj 0, refused above alongside shadow 0.5,
    // passes here. A shadow of 1.0005 is close enough to 1 to leave the image bit-identical, yet
    // the run still goes through and reports.
    const Case kCases[] = {
        {"shadow-highlight", {}, false},
        {"shadow-highlight", {{"lcntr-adj", 0.f}}, false},               // not refused either
        {"shadow-highlight", {{"Binvariant", 0.1f}}, false},
        {"shadow-highlight", {{"shadow", 1.0005f}, {"lcntr-adj", 2.f}}, true},  // both sides neutral
        {"3shadow-highlight2", {{"shadow", 1.0005f}, {"highlight", 0.9995f}}, true},
    };
    for (const auto& c : kCases) {
        auto image = vov_test::make_image(12, 9, 0.3f);
        const auto before = vov_test::copy_image(*image);
        RecordingController ctl;
        run(c.name, *image, c.values, ctl);
        EXPECT_TRUE(vov_test::same_image(*image, *before)) << c.name;
        EXPECT_EQ(!ctl.reports.empty(), c.reports) << c.name;
        // A run that reports must reach a final report of exactly 1.
        if (c.reports) { EXPECT_EQ(ctl.reports.back(), 1.f); }
    }
}

TEST_F(ToneLocal, ShadowGainActsOnlyBelowThePivot) {
    // B0 0.3, pivot 0.4: L(pivot) = ln(4/3) + 1. A uniform left half below
    // the pivot and a right half above it; the local average of a uniform
    // region is the region's value.
    auto image = std::make_unique<vov::image::_internal_image>(
        new vov::image::_internal_image_meta(40, 10, 0.3f));
    // Columns 0..19 hold 0.5, below the pivot; columns 20..39 hold 3, above it.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 40; ++x) image->channelb().data()[y * 40 + x] = x < 20 ? 0.5f : 3.f;
    const auto before = vov_test::copy_image(*image);
    run("shadow-highlight", *image, {{"shadow", 0.5f}, {"highlight", 1.f}, {"radius", 1.f}});
    // The pivot on the full-log scale: ln(0.4 / 0.3) + 1, about 1.288.
    const float Linv = std::log(0.4f / 0.3f) + 1.f;
    const _full_log scale(0.3f);
    // Far from the step: shadows lifted half way to the pivot, highlights kept.
    const float lifted = scale.from(Linv + 0.5f * (_full_log::to(0.5f) - Linv));
    // Pixel (2, 5) is 18 columns from the step, so with radius 1 its local average is the uniform
    // 0.5.
    EXPECT_NEAR(image->channelb().data()[5 * 40 + 2], lifted, 1e-6f);
    EXPECT_GT(lifted, 0.5f);
    // Pixel (37, 5) lies in the bright half, and highlight 1 must keep it bit-exact.
    EXPECT_EQ(image->channelb().data()[5 * 40 + 37], before->channelb().data()[5 * 40 + 37]);
}

TEST_F(ToneLocal, MaskWeighsTheChange) {
    // A uniform 0.2 plane (B0 0.1) whose shadow gain takes it to 0.4: a
    // weight of 0.5 stores 0.3; weights 0 and NaN keep 0.2 exactly.
    const float B0 = 0.1f, pivot = 1.f;
    // The pivot 1 on the full-log scale for B0 0.1: ln(10) + 1, about 3.303.
    const float Ls = std::log(pivot / B0) + 1.f;
    // The gain that maps 0.2 to 0.4, both below the pivot, taken as the ratio of their distances
    // from Ls.
    const float gain = (_full_log::to(0.4f) - Ls) / (_full_log::to(0.2f) - Ls);
    auto uniform = [&] {
        auto image = std::make_unique<vov::image::_internal_image>(
            new vov::image::_internal_image_meta(9, 9, B0));
        std::fill_n(image->channelb().data(), 81, 0.2f);
        return image;
    };
    plane mask(9, 9);
    std::fill_n(mask.data(), 81, 0.5f);
    // Two first-row pixels get weights 0 and NaN; both must leave b untouched.
    mask.data()[3] = 0.f;
    mask.data()[4] = NAN;
    _config_params params;
    params.set_float("shadow-highlight.shadow", gain);
    params.set_float("shadow-highlight.Binvariant", pivot);
    params.set_float("shadow-highlight.radius", 2.f);
    auto unmasked = uniform();
    driver.run("shadow-highlight", *unmasked, params, vov::g_task_controller_dummy);
    // Pixel 40 is the centre (4, 4); unmasked, it reaches the target 0.4.
    EXPECT_NEAR(unmasked->channelb().data()[40], 0.4f, 1e-6f);
    params.set_pointer("shadow-highlight.mask", &mask);
    auto masked = uniform();
    driver.run("shadow-highlight", *masked, params, vov::g_task_controller_dummy);
    EXPECT_NEAR(masked->channelb().data()[40], 0.3f, 1e-6f);
    // The masked value is the weight-0.5 blend of the changed and original values, bit for bit:
    // 0.5 * 0.4 + 0.5 * 0.2 = 0.3.
    EXPECT_EQ(masked->channelb().data()[40], 0.5f * unmasked->channelb().data()[40] + 0.5f * 0.2f);
    EXPECT_EQ(masked->channelb().data()[3], 0.2f);
    EXPECT_EQ(masked->channelb().data()[4], 0.2f);
}

TEST_F(ToneLocal, ResultsDoNotDependOnTheThreadCount) {
    const std::vector<std::pair<const char*, std::vector<std::pair<std::string, float>>>> kRuns = {
        {"local-contrast", {{"gamma", 1.7f}, {"radius", 3.f}}},
        {"2local-contrast", {{"gamma", 0.6f}, {"radius", 3.f}}},
        {"3local-contrast", {{"gamma", 1.3f}, {"radius", 20.f}}},
        {"shadow-highlight", {{"shadow", 0.6f}, {"highlight", 1.4f}, {"radius", 5.f}}},
        {"2shadow-highlight2", {{"shadow", 0.6f}, {"highlight", 0.7f}, {"highlight-threshold", 1.f}, {"radius", 4.f}}},
        {"3shadow-highlight", {{"shadow", 2.f}, {"radius", 30.f}}},
    };
    for (const auto& [name, values] : kRuns) {
        SCOPED_TRACE(name);
        auto one = vov_test::make_image(97, 61, 0.3f), many = vov_test::copy_image(*one);
        // One run in a one-thread arena and one in an eight-thread arena, on identical copies; the
        // outputs must match bit for bit.
        tbb::task_arena(1).execute([&] { run(name, *one, values); });
        tbb::task_arena(8).execute([&] { run(name, *many, values); });
        EXPECT_TRUE(vov_test::same_image(*one, *many));
    }
}

}  // namespace
