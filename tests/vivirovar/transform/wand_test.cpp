// The automatic tone mappings: the numbers they derive, the refusals, the
// stages a dark or uniform image stops at, and the ranges of their results.

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <tbb/task_arena.h>

#include "support/recording_controller.h"
#include "vivirovar/average.h"
#include "vivirovar/transform/impl/bleaching.h"
#include "vivirovar/transform/impl/plane_statistics.h"
#include "vivirovar/transform/impl/wand.h"
#include "vivirovar/transform/transform_test_support.h"
#include "vivirovar/transformbase/transform_driver.h"

namespace {

using vov::configuration::_config_params;
using vov::transformation::_transform_driver;
using vov_test::RecordingController;
using plane = vov::image::_raster_channel<float>;
namespace tr = vov::transformation;

// Fixture for the wand tests: SetUp starts the transformations before each test, and every run in
// a test goes through the one driver held here.
class Wand : public testing::Test {
protected:
    void SetUp() override { vov_test::start_transformations(); }
    const _transform_driver driver;
};

// Pins the helper numbers exactly: the contrast gamma, the shadow and highlight levels, and the
// radius for three image sizes.
TEST_F(Wand, DerivedNumbers) {
    EXPECT_FLOAT_EQ(tr::wand_contrast_gamma(10.f, 1000.f), 0.34835184f);
    // The same gamma turned into a slope: 1 / 0.34835184 is 2.8706610, and adding 0.25 gives
    // 3.1206610.
    EXPECT_FLOAT_EQ(1.f / tr::wand_contrast_gamma(10.f, 1000.f) + 0.25f, 3.1206610f);
    // A first argument of 1.0009 or of 0.5 gives a gamma of exactly 1, so both are compared with
    // EXPECT_EQ rather than within float tolerance.
    EXPECT_EQ(tr::wand_contrast_gamma(1.0009f, 1000.f), 1.f);
    EXPECT_EQ(tr::wand_contrast_gamma(0.5f, 1000.f), 1.f);
    const auto l = tr::wand_shl_levels(1000.f, 2.f, 5.f);
    EXPECT_FLOAT_EQ(l.top, 3.7488723f);
    // In these levels middle is half of top (3.7488723 / 2), and gamma_shadows is middle minus 1
    // (1.8744361 - 1).
    EXPECT_FLOAT_EQ(l.middle, 1.8744361f);
    EXPECT_FLOAT_EQ(l.gamma_shadows, 0.87443614f);
    EXPECT_FLOAT_EQ(l.gamma_highlights, 0.62481207f);
    // The radius grows with the image: 20 at 640 x 480, 40 at 6000 x 4000 and 100 at 30000 x
    // 20000.
    EXPECT_EQ(tr::wand_radius(640, 480), 20.f);
    EXPECT_EQ(tr::wand_radius(6000, 4000), 40.f);
    EXPECT_EQ(tr::wand_radius(30000, 20000), 100.f);
}

TEST_F(Wand, StatisticsAreExactOverLargePlanes) {
    // A single-precision running sum stops growing near 2^24; the mean of
    // 24 megapixels must still be right.
    plane p(6000, 4000, plane::_uninitialized{});
    double reference = 0.0;
    for (int i = 0; i < p.size(); ++i) {
        // Samples cycle through 1000 values from 1.1 to 1.1 + 0.999, so the minimum and maximum
        // are known exactly and the double-precision sum gives the reference mean.
        p.data()[i] = 1.1f + 0.001f * float(i % 1000);
        reference += double(p.data()[i]);
    }
    reference /= double(p.size());
    const auto s = tr::plane_summary(p);
    // The tolerance is relative, one part in a billion of the mean.
    EXPECT_NEAR(s.mean, reference, 1e-9 * reference);
    EXPECT_EQ(s.min, 1.1f);
    EXPECT_EQ(s.max, 1.1f + 0.001f * 999.f);
    // The maximum ignores a NaN after the first sample, not before.
    p.data()[5] = NAN;
    EXPECT_EQ(tr::plane_max(p), 1.1f + 0.001f * 999.f);
    p.data()[0] = NAN;
    EXPECT_TRUE(std::isnan(tr::plane_max(p)));
}

TEST_F(Wand, RefusalsComeInTheirOrder) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, float>> values;
        const char* message;
        const char* source;
    };
    // 174.99998 sits just under 175, and ContrastOf175IsAccepted checks the other side of that
    // boundary. Where several values are bad, the message shows which check comes first: contrast
    // 100 with gridradius 0 is reported as the contrast, and maskthreshold -1 with gridradius 0 as
    // the maskthreshold.
    const Case kCases[] = {
        {"wand-contrast", {{"contrast", 174.99998f}}, "wand-contrast contrast should be >= 175", "Wand-contrast"},
        {"3wand-contrast", {{"contrast", 100.f}, {"gridradius", 0.f}}, "wand-contrast contrast should be >= 175", "Wand-contrast"},
        {"2wand-contrast", {{"Bmax", 0.f}}, "wand-contrast Bmax should be positive", "Wand-contrast"},
        {"3wand-contrast", {{"gridradius", 0.f}}, "gridradius should be positive", "Wand-contrast"},
        {"3wand-shl", {{"maskthreshold", -1.f}, {"gridradius", 0.f}}, "maskthreshold should be non-negative", "Wand-shl"},
        {"wand-shl", {{"contrast", 10.f}}, "wand-shl contrast should be >= 175", "Wand-shl"},
        {"2wand-shl", {{"Bmax", -1.f}}, "wand-shl Bmax should be positive", "Wand-shl"},
        {"wand-highlights", {{"Bavg", 0.f}}, "wand-highlights Bavg should be positive", "Wand-highlights"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.message);
        auto image = vov_test::make_image(8, 8);
        const auto before = vov_test::copy_image(*image);
        _config_params params;
        // Keys are written as name.key, under the prefix of the transformation being run.
        for (const auto& [key, value] : c.values) params.set_float(std::string(c.name) + "." + key, value);
        const auto e = vov_test::error_of<vov::_brxerror_bad_argument>(
            [&] { driver.run(c.name, *image, params, vov::g_task_controller_dummy); });
        EXPECT_EQ(e.what, c.message);
        // rfind with a start of 0 returns 0 only when where begins with the given prefix, so this
        // checks the source path and the separator that follows it.
        EXPECT_EQ(e.where.rfind(std::string("zuzivu/vivirovar/transform/") + c.source + ", ", 0), 0u) << e.where;
        // A refusal must leave the image as it was.
        EXPECT_TRUE(vov_test::same_image(*image, *before));
    }
}

TEST_F(Wand, ContrastOf175IsAccepted) {
    auto image = vov_test::make_image(30, 20);
    _config_params params;
    params.set_float("wand-contrast.contrast", 175.f);
    EXPECT_NO_THROW(driver.run("wand-contrast", *image, params, vov::g_task_controller_dummy));
}

// A dark image: every plane-b value below 1, so its mask's mean is too.
std::unique_ptr<vov::image::_internal_image> dark_image() {
    auto image = vov_test::make_image(40, 30, 1.f);
    // Plane b takes seven values, 0.05 + 0.5 * k / 7 for k = i % 7, which run from 0.05 up to
    // about 0.479.
    for (int i = 0; i < 40 * 30; ++i) image->channelb().data()[i] = 0.05f + 0.5f * float(i % 7) / 7.f;
    return image;
}

TEST_F(Wand, ADarkImageGetsOnlyTheBlackLevel) {
    auto image = dark_image();
    // The black level alone: the darkest local average, as a share of the
    // mean, taken off.
    auto expected = vov_test::copy_image(*image);
    {
        // The expected result is built by hand: a Gaussian average of plane b with the radius the
        // wand uses for a 40 x 30 image, then bleaching-baverage with white set to minus the
        // average's minimum over its mean.
        const plane G = vov::image::_gauss_average(expected->channelb(), vov::g_task_controller_dummy,
                                                   tr::wand_radius(40, 30));
        const auto s = tr::plane_summary(G);
        tr::bleaching_baverage_implementation(*expected, vov::g_task_controller_dummy,
                                              float(-double(s.min) / s.mean), nullptr);
    }
    RecordingController ctl;
    driver.run("wand-shl", *image, _config_params(), ctl);
    EXPECT_TRUE(vov_test::same_image(*image, *expected));
    // Stopping at this early stage still ends with a progress report of 1.
    EXPECT_EQ(ctl.reports.back(), 1.f);
}

TEST_F(Wand, AUniformBrightImageFailsTheHighlightGain) {
    auto image = vov_test::make_image(32, 24, 0.1f);
    // Plane b is 3 everywhere and e and f are 0, a grey with no spread of brightness.
    std::fill_n(image->channelb().data(), 32 * 24, 3.f);
    std::fill_n(image->channele().data(), 32 * 24, 0.f);
    std::fill_n(image->channelf().data(), 32 * 24, 0.f);
    // This input reaches an internal assertion in impl/wand-shl, which is raised as a logic error
    // rather than as a bad-argument refusal.
    const auto e = vov_test::error_of<vov::_brxerror_logic>(
        [&] { driver.run("wand-shl", *image, _config_params(), vov::g_task_controller_dummy); });
    EXPECT_EQ(e.what, "Assertion '( gamma_highlights > 0.f ) && ( gamma_highlights < FLT_MAX )'");
    EXPECT_EQ(e.where.rfind("zuzivu/vivirovar/transform/impl/wand-shl, ", 0), 0u) << e.where;
}

// A scene of 1e5:1 in linear brightness: a dark ramp, a bright window and
// a few specular points, with colour.
std::unique_ptr<vov::image::_internal_image> hdr_scene(int w, int h) {
    const float B0 = 0.01f;
    auto image = std::make_unique<vov::image::_internal_image>(
        new vov::image::_internal_image_meta(w, h, B0));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // x spans two decades: B is 1e-3 at x = 0 and approaches 1e-1 at the right edge.
            float B = 0.001f * std::pow(10.f, 2.f * float(x) / float(w));  // 1e-3 .. 1e-1
            if (x > w / 2 && y < h / 2) B *= 100.f;                        // the window
            // Points where 31x + 17y is a multiple of 97, (0, 0) among them, are set to 100
            // whatever the ramp or the window gave.
            if ((x * 31 + y * 17) % 97 == 0) B = 100.f;                    // highlights
            const std::size_t i = std::size_t(y) * w + x;
            // The encoding is linear below B0 and logarithmic above, and the two meet at 1 when B
            // equals B0. With B0 = 0.01, B = 1e-3 is stored as 0.1 and B = 100 as ln(1e4) + 1,
            // about 10.21.
            image->channelb().data()[i] = B <= B0 ? B / B0 : std::log(B / B0) + 1.f;
            image->channele().data()[i] = 0.1f * std::sin(0.05f * float(x));
            image->channelf().data()[i] = 0.1f * std::cos(0.07f * float(y));
        }
    return image;
}

TEST_F(Wand, EditorMappingsGiveFiniteBrightnessWithinRange) {
    for (const char* name : {"wand-contrast", "3wand-contrast", "3wand-shl", "wand-highlights"}) {
        SCOPED_TRACE(name);
        auto image = hdr_scene(120, 80);
        RecordingController ctl;
        driver.run(name, *image, _config_params(), ctl);
        // The largest allowed b is the encoding of FLT_MAX under the image's B0. B0 is read after
        // the run, so the bound uses whatever B0 the transformation left.
        const float bmax = float(1.0 + std::log(3.4028234663852886e38 / double(image->get_B0())));
        for (int i = 0; i < 120 * 80; ++i) {
            const float b = image->channelb().data()[i];
            ASSERT_TRUE(std::isfinite(b) && b >= 0.f && b <= bmax) << i << ": " << b;
        }
        // Each run must finish with a progress report of 1.
        EXPECT_EQ(ctl.reports.back(), 1.f);
        EXPECT_TRUE(image->is_valid());
    }
}

// The same scene, run in an arena of one thread and in one of eight, must give images that compare
// exactly equal.
TEST_F(Wand, ResultsDoNotDependOnTheThreadCount) {
    for (const char* name : {"wand-contrast", "2wand-contrast", "3wand-contrast", "wand-highlights",
                             "wand-shl", "3wand-shl"}) {
        SCOPED_TRACE(name);
        auto one = hdr_scene(97, 61), many = vov_test::copy_image(*one);
        tbb::task_arena(1).execute(
            [&] { driver.run(name, *one, _config_params(), vov::g_task_controller_dummy); });
        tbb::task_arena(8).execute(
            [&] { driver.run(name, *many, _config_params(), vov::g_task_controller_dummy); });
        EXPECT_TRUE(vov_test::same_image(*one, *many));
    }
}

}  // namespace
