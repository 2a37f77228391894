// Colour correction by name through the driver: the moves, their refusals
// and the clip that follows.

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/recording_controller.h"
#include "vivirovar/transform/impl/color-correction.h"
#include "vivirovar/transform/transform_test_support.h"
#include "vivirovar/transformbase/transform_driver.h"

namespace {

using vov::configuration::_config_params;
using vov::image::_internal_image;
using vov_test::RecordingController;

// Pixels along +e: pixel x at e = x / 100 (0 .. 0.4), f = 0.
std::unique_ptr<_internal_image> axis() {
    // Forty-one pixels one apart in steps of 0.01, so pixel index x sits at e = 0.01 x: index 20
    // is the source 0.2 the moves below use, and index 40 is 0.4.
    auto image = vov_test::make_image(41, 1);
    for (int x = 0; x < 41; ++x) {
        image->channele().data()[x] = float(x) / 100.f;
        image->channelf().data()[x] = 0.f;
    }
    return image;
}

// Each pair becomes a float keyed under the transformation's name: for example {"e2", 0.2f} sets
// "color-correction.e2" to 0.2.
_config_params moves(const std::vector<std::pair<const char*, float>>& values) {
    _config_params params;
    for (const auto& [key, value] : values) params.set_float(std::string("color-correction.") + key, value);
    return params;
}

class ColorCorrection : public testing::Test {
protected:
    void SetUp() override { vov_test::start_transformations(); }

    static void run(_internal_image& image, const _config_params& params,
                    vov::_task_controller& ctl = vov::g_task_controller_dummy) {
        vov::transformation::_transform_driver().run("color-correction", image, params, ctl);
    }
};

TEST_F(ColorCorrection, MoveDragsItsNeighbourhood) {
    auto image = axis();
    const auto before = vov_test::copy_image(*image);
    // Colour 2 moves from e = 0.2 to 0.25. The source lands on the target, and pixels 0.05 away
    // shift by half as much: 0.15 becomes 0.175 and 0.25 becomes 0.275.
    run(*image, moves({{"e2", 0.2f}, {"e2n", 0.25f}}));
    const float* e = image->channele().data();
    EXPECT_NEAR(e[20], 0.25f, 4e-4f);
    EXPECT_NEAR(e[15], 0.175f, 2e-4f);
    EXPECT_NEAR(e[25], 0.275f, 2e-4f);
    // White, and everything more than a node beyond the disc of radius 0.1.
    EXPECT_EQ(e[0], 0.f);
    // Pixels 1, 5 and 9 lie 0.19 to 0.11 below the source, and pixels 31, 35 and 40 lie 0.11 to
    // 0.2 above it, so all of them lie outside the reach of the move.
    for (int x : {1, 5, 9, 31, 35, 40}) EXPECT_NEAR(e[x], before->channele().data()[x], 1e-5f) << x;
    // A move along e alone must not leak into f, nor may it change brightness or B0 (checked
    // next).
    for (int x = 0; x < 41; ++x) EXPECT_NEAR(image->channelf().data()[x], 0.f, 1e-6f) << x;
    EXPECT_TRUE(vov_test::same_plane(image->channelb(), before->channelb()));
    EXPECT_EQ(image->get_B0(), before->get_B0());
}

TEST_F(ColorCorrection, TooLongMovesAreRefusedBeforeTheImageChanges) {
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, float>> values;
        const char* message;
    };
    // Every case holds one move longer than its allowed radius. In the second case only colour 3
    // actually moves, yet the expected message names point 0. The third case's 0.06 move is
    // refused as point 1 with its neighbour source 0.1 away. A source at white has no room at all.
    const Case cases[] = {
        {"e1 without e1n", {{"e1", 0.3f}}, "Point 0 movement is too big "},
        {"colour 3 after unmoved ones",
         {{"e0", 0.1f}, {"e0n", 0.1f}, {"f2", 0.2f}, {"f2n", 0.2f}, {"e3", 0.2f}, {"e3n", 0.35f}},
         "Point 0 movement is too big "},
        {"the second of two moves 0.1 apart",
         {{"e0", 0.2f}, {"e0n", 0.21f}, {"e1", 0.3f}, {"e1n", 0.36f}},
         "Point 1 movement is too big "},
        {"source at white", {{"e0", 0.f}, {"e0n", 0.01f}}, "Point 0 movement is too big "},
        {"two moves from one source",
         {{"e0", 0.2f}, {"e0n", 0.21f}, {"e1", 0.2f}, {"f1n", 0.01f}, {"e1n", 0.2f}},
         "Point 0 movement is too big "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto image = axis();
        // Pixel 3 is set out of gamut so that, had the clip run before the refusal, the image
        // comparison below would fail.
        image->channele().data()[3] = 0.99f;  // beyond human vision: the clip must not run
        const auto before = vov_test::copy_image(*image);
        RecordingController ctl;
        const auto e = vov_test::error_of<vov::_brxerror_runtime>([&] { run(*image, moves(c.values), ctl); });
        EXPECT_EQ(e.what, c.message);
        EXPECT_EQ(e.why, "");
        // rfind with position 0 is a starts-with test on the error's location prefix.
        EXPECT_EQ(e.where.rfind("zuzivu/vivirovar/transform/impl/color-correction, ", 0), 0u)
            << e.where;
        // An unchanged image and no progress reports show that validation finishes before any pass
        // starts.
        EXPECT_TRUE(vov_test::same_image(*image, *before));
        EXPECT_TRUE(ctl.reports.empty());
    }
}

TEST_F(ColorCorrection, MovesUpToTheirRadiusAreAccepted) {
    // Radius 0.1 (half the way to white): a move of exactly 0.1, and a move
    // of 1e-5 that changes nothing.
    auto image = axis();
    // 0.2 to 0.1 is exactly the radius of 0.1, which lies on the accepted side of the limit.
    EXPECT_NO_THROW(run(*image, moves({{"e2", 0.2f}, {"e2n", 0.1f}})));
    auto still = axis();
    const auto before = vov_test::copy_image(*still);
    // A move of 1e-5 along f, below the 1e-5 tolerance, so e must stay put.
    run(*still, moves({{"f0", 0.2f}, {"f0n", 0.20001f}}));
    for (int x = 0; x < 41; ++x)
        EXPECT_NEAR(still->channele().data()[x], before->channele().data()[x], 1e-5f) << x;
}

// A coordinate that is not a number makes its move do nothing, instead of
// filling the image with NaN.
TEST_F(ColorCorrection, MovesThatAreNotNumbersChangeNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each move carries its one NaN in a different coordinate. The controller is the dummy and the
    // last argument is null.
    for (const auto& move : {vov::transformation::_cccolor{nan, 0.f, 0.2f, 0.f},
                             vov::transformation::_cccolor{0.2f, 0.f, nan, 0.f}}) {
        auto image = axis();
        const auto before = vov_test::copy_image(*image);
        vov::transformation::color_correction_implementation(
            *image, vov::g_task_controller_dummy, {move}, nullptr);
        for (int x = 0; x < 41; ++x) {
            EXPECT_NEAR(image->channele().data()[x], before->channele().data()[x], 1e-5f) << x;
            EXPECT_NEAR(image->channelf().data()[x], 0.f, 1e-6f) << x;
        }
    }
}

TEST_F(ColorCorrection, WithoutMovesOnlyTheClipRuns) {
    auto image = axis();
    image->channele().data()[3] = 0.99f;
    const auto before = vov_test::copy_image(*image);
    RecordingController ctl;
    run(*image, _config_params(), ctl);
    // With no moves, only the clip acts: pixel 3 at 0.99 is pulled inside. Pixels 4 and up are in
    // gamut and stay put, and pixels 0 to 2 are not checked. Progress comes in two reports, at 0.5
    // and then 1.
    EXPECT_LT(image->channele().data()[3], 0.98f);
    for (int x = 4; x < 41; ++x)
        EXPECT_NEAR(image->channele().data()[x], before->channele().data()[x], 1e-5f) << x;
    ASSERT_EQ(ctl.reports.size(), 2u);
    EXPECT_FLOAT_EQ(ctl.reports[0], 0.5f);
    EXPECT_FLOAT_EQ(ctl.reports[1], 1.f);
}

}  // namespace
