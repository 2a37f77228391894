// Pipettes: exposure and black level set from one sampled colour, by name
// through the driver.

#include "vivirovar/transform/Pipette.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/recording_controller.h"
#include "vivirovar/color.h"
#include "vivirovar/transform/transform_test_support.h"
#include "vivirovar/transformbase/transform_driver.h"

namespace {

using vov::configuration::_config_params;
using vov::image::_internal_image;
using vov_test::RecordingController;

using Values = std::vector<std::pair<const char*, float>>;

// Builds the driver's parameters for one transformation by prefixing each key with its name and a
// dot, so {"B", 0.5} for "white-pipette" becomes "white-pipette.B".
_config_params params_of(const std::string& name, const Values& values) {
    _config_params params;
    for (const auto& [key, value] : values) params.set_float(name + "." + key, value);
    return params;
}

class Pipette : public testing::Test {
protected:
    // Starts the library and the transformation registry; every later test in the process reuses
    // that first start.
    void SetUp() override { vov_test::start_transformations(); }

    // Runs the named transformation in place through a fresh driver; tests that check progress
    // pass a RecordingController instead of the default.
    static void run(const std::string& name, _internal_image& image, const _config_params& params,
                    vov::_task_controller& ctl = vov::g_task_controller_dummy) {
        vov::transformation::_transform_driver().run(name, image, params, ctl);
    }
};

TEST_F(Pipette, FactorsOfOneChangeNothing) {
    struct Case {
        const char* name;
        Values values;
    };
    // Each B equals its case's target (Bmon, or scale * Bmon for gray), so the exposure factor is
    // 1: 2 / 2 in the second case and 0.5 * 1 / 0.5 in the fourth. The e of 0.3 must not change
    // that.
    const Case cases[] = {
        {"white-pipette", {{"B", 1.4163719f}}},
        {"white-pipette", {{"B", 2.f}, {"Bmon", 2.f}, {"e", 0.3f}}},
        {"gray-pipette", {{"B", 0.25494695f}}},  // 0.18 * Bmon: a = 1 + 2^-23
        {"gray-pipette", {{"B", 0.5f}, {"Bmon", 1.f}, {"scale", 0.5f}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = vov_test::make_image(5, 4);
        const auto before = vov_test::copy_image(*image);
        RecordingController ctl;
        run(c.name, *image, params_of(c.name, c.values), ctl);
        // A factor of exactly 1 must leave every plane and B0 bit-identical and produce no
        // progress reports.
        EXPECT_TRUE(vov_test::same_image(*image, *before));
        EXPECT_TRUE(ctl.reports.empty());
    }
}

TEST_F(Pipette, SampleBrightnessBecomesTheTarget) {
    // Exposure scales B0: the sample's brightness B lands on Bmon (white)
    // or scale * Bmon (gray), whatever e and f say.
    struct Case {
        const char* name;
        Values values;
        float factor;
    };
    // factor is the expected ratio of new to old B0; the last case gives 0.5 * 1 / 2 = 0.25,
    // taking B0 from 0.5 to 0.125.
    const Case cases[] = {
        {"white-pipette", {{"B", 0.5f}}, 1.4163719f / 0.5f},
        {"white-pipette", {{"B", 0.5f}, {"e", 0.4f}, {"f", -0.2f}}, 1.4163719f / 0.5f},
        {"gray-pipette", {{"B", 0.5f}}, 0.18f * 1.4163719f / 0.5f},
        {"gray-pipette", {{"B", 0.5f}, {"scale", 1.f}}, 1.4163719f / 0.5f},
        {"gray-pipette", {{"B", 2.f}, {"Bmon", 1.f}, {"scale", 0.5f}}, 0.25f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = vov_test::make_image(3, 3, 0.5f);
        run(c.name, *image, params_of(c.name, c.values));
        // The tolerance scales with the factor, so the check stays relative at about 1e-5.
        EXPECT_NEAR(image->get_B0(), 0.5f * c.factor, 1e-5f * c.factor);
    }
}

TEST_F(Pipette, ValuesThatAreNotPositiveFailTheirAssertion) {
    struct Case {
        const char* name;
        Values values;
        const char* what;
    };
    // The third case shows B is checked before scale; black-pipette with no parameters shows its
    // default B fails the check.
    const Case cases[] = {
        {"white-pipette", {{"B", 0.f}}, "Assertion 'B > 0.0f'"},
        {"white-pipette", {{"Bmon", -1.f}}, "Assertion 'Bmon > 0.0f'"},
        {"gray-pipette", {{"B", -2.f}, {"scale", 0.f}}, "Assertion 'B > 0.0f'"},
        {"gray-pipette", {{"scale", 0.f}}, "Assertion 'scale > 0.0f'"},
        {"black-pipette", {}, "Assertion 'B > 0.0f'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.what);
        auto image = vov_test::make_image(4, 3);
        const auto before = vov_test::copy_image(*image);
        // error_of returns empty texts when nothing is thrown, so a run that wrongly succeeds
        // fails the EXPECT_EQ below.
        const auto e = vov_test::error_of<vov::_brxerror_logic>(
            [&] { run(c.name, *image, params_of(c.name, c.values)); });
        EXPECT_EQ(e.what, c.what);
        EXPECT_EQ(e.why, "");
        // rfind at position 0 checks that where starts with the transformation's location prefix.
        EXPECT_EQ(e.where.rfind("zuzivu/vivirovar/transform/Pipette, ", 0), 0u) << e.where;
        EXPECT_TRUE(vov_test::same_image(*image, *before));
    }
}

TEST_F(Pipette, BlackPipetteTakesSeventyPercentOfTheSamplesWhite) {
    // A neutral sample keeps 30% of its brightness; every other neutral pixel
    // loses the same amount of D, stopping at black.
    const float B0 = 0.5f;
    auto image = vov_test::make_image(3, 1, B0);
    const float Bs[3] = {0.4f, 1.f, 0.2f};
    // Converts a brightness to the stored b for this B0; e and f set to 0 make every pixel
    // neutral.
    const vov::color::_B2b to_b(B0);
    for (int i = 0; i < 3; ++i) {
        image->channelb().data()[i] = to_b(Bs[i]);
        image->channele().data()[i] = 0.f;
        image->channelf().data()[i] = 0.f;
    }
    run("black-pipette", *image, params_of("black-pipette", {{"B", 0.4f}}));
    const vov::color::_b2B to_B(B0);
    // The sample keeps 0.3 * 0.4 = 0.12, a loss of 0.28 that the next pixel shares: 1 - 0.28 =
    // 0.72.
    EXPECT_NEAR(to_B(image->channelb().data()[0]), 0.3f * 0.4f, 1e-6f);
    EXPECT_NEAR(to_B(image->channelb().data()[1]), 1.f - 0.28f, 1e-6f);
    // 0.2 - 0.28 is negative, so this pixel stops exactly at black.
    EXPECT_EQ(to_B(image->channelb().data()[2]), 0.f);
}

TEST_F(Pipette, BlackPipetteBeyondTheUnitCircleStillRuns) {
    // The sample's D is 0: every row still passes through DEF and back.
    auto image = vov_test::make_image(4, 5);
    RecordingController ctl;
    // e = f = 0.9 puts the sample at radius about 1.27, outside the unit circle.
    run("black-pipette", *image,
        params_of("black-pipette", {{"B", 1.f}, {"e", 0.9f}, {"f", 0.9f}}), ctl);
    // Five reports for the 4 x 5 image, one per row, show every row was processed.
    EXPECT_EQ(ctl.reports.size(), 5u);
}

}  // namespace
