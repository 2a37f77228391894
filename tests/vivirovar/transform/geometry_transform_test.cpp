// The geometry transformations run by name: parameter handling, refusals and
// the cases that change nothing.

#include <gtest/gtest.h>

#include "support/recording_controller.h"
#include "vivirovar/transform/transform_test_support.h"
#include "vivirovar/transformbase/transform_driver.h"

namespace {

using vov::configuration::_config_params;
using vov::transformation::_transform_driver;
using vov_test::RecordingController;

// start_transformations runs before each test; the const driver runs a transformation by name on
// an image with a parameter set and a controller.
class GeometryTransform : public testing::Test {
protected:
    void SetUp() override { vov_test::start_transformations(); }
    const _transform_driver driver;
};

TEST_F(GeometryTransform, CropFillsInBoundsAndSkipsTheWholeImage) {
    struct Case {
        const char* label;
        std::vector<std::pair<const char*, int>> params;
        int w, h;
        bool no_change;
    };
    // Parameters are set as crop.<key>, and keys left out cover the image: no parameters or a
    // negative left and top leave 40 x 30 unchanged, bottom = 1 alone keeps the top row, and the
    // drag keeps 30 x 20 starting at (10, 10).
    const Case kCases[] = {
        {"no parameters", {}, 40, 30, true},
        {"negative left and top", {{"left", -5}, {"top", -1}}, 40, 30, true},
        {"one-pixel border", {{"left", 1}, {"top", 1}, {"right", 39}, {"bottom", 29}}, 38, 28, false},
        {"top row only", {{"bottom", 1}}, 40, 1, false},
        {"a drag", {{"left", 40 - 30}, {"top", 20 - 10}, {"right", 40}, {"bottom", 30}}, 30, 20, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.label);
        auto image = vov_test::make_image(40, 30);
        const auto before = vov_test::copy_image(*image);
        _config_params params;
        for (const auto& [key, value] : c.params) params.set_int(std::string("crop.") + key, value);
        RecordingController ctl;
        driver.run("crop", *image, params, ctl);
        EXPECT_EQ(image->get_width(), c.w);
        EXPECT_EQ(image->get_height(), c.h);
        // An empty report list marks the no-change path, and every case that does crop must report
        // progress.
        EXPECT_EQ(ctl.reports.empty(), c.no_change);
        if (c.no_change) { EXPECT_TRUE(vov_test::same_image(*image, *before)); }
    }
}

TEST_F(GeometryTransform, CropRefusesAreasOutsideOrEmpty) {
    // Each set is refused: right past 40 or bottom past 30, left == right or top == bottom giving
    // an empty area, and left = 50 past the width.
    const std::vector<std::pair<const char*, int>> kCases[] = {
        {{"right", 41}},
        {{"left", 5}, {"right", 5}},
        {{"top", 7}, {"bottom", 7}},
        {{"bottom", 31}},
        {{"left", 50}},
    };
    for (const auto& c : kCases) {
        auto image = vov_test::make_image(40, 30);
        const auto before = vov_test::copy_image(*image);
        _config_params params;
        for (const auto& [key, value] : c) params.set_int(std::string("crop.") + key, value);
        RecordingController ctl;
        const auto e = vov_test::error_of<vov::_brxerror_bad_argument>(
            [&] { driver.run("crop", *image, params, ctl); });
        EXPECT_EQ(e.what, "Invalid crop area");
        // rfind(prefix, 0) == 0 holds only when where starts with that prefix.
        EXPECT_EQ(e.where.rfind("zuzivu/vivirovar/transform/Crop, ", 0), 0u) << e.where;
        // The refusal must come before the image is touched.
        EXPECT_TRUE(vov_test::same_image(*image, *before));
    }
}

TEST_F(GeometryTransform, ResizeTakesTheCurrentSideForNonPositiveValues) {
    struct Case {
        int width, height;
        int w, h;
        bool no_change;
    };
    // Zero or negative sides take the current side: 0 x 0 and -3 x -1 keep 40 x 30, 80 x -1 gives
    // 80 x 30 and 0 x 10 gives 40 x 10; asking for the current size also counts as no change, with
    // no reports.
    const Case kCases[] = {
        {0, 0, 40, 30, true}, {40, 30, 40, 30, true}, {-3, -1, 40, 30, true},
        {80, -1, 80, 30, false}, {0, 10, 40, 10, false}, {7, 5, 7, 5, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
        auto image = vov_test::make_image(40, 30);
        _config_params params;
        params.set_int("resize.width", c.width);
        params.set_int("resize.height", c.height);
        RecordingController ctl;
        driver.run("resize", *image, params, ctl);
        EXPECT_EQ(image->get_width(), c.w);
        EXPECT_EQ(image->get_height(), c.h);
        EXPECT_EQ(ctl.reports.empty(), c.no_change);
    }
}

TEST_F(GeometryTransform, RotateTakesTheAngleModulo360) {
    // A 60 x 20 image turned by a: the canvas shows which turn was made.
    struct Case {
        float degrees;
        int w, h;
        bool no_change;
    };
    // Angles reduce modulo 360: 360 and -720.004 act like 0 and -0.004, which with 0.005 stay
    // below the 0.01 threshold and change nothing; 450 acts like 90, and -190 acts like 170, where
    // the 60 x 20 canvas grows to 63 x 31.
    const Case kCases[] = {
        {0.f, 60, 20, true},
        {0.005f, 60, 20, true},
        {360.f, 60, 20, true},
        {-720.004f, 60, 20, true},
        {0.01f, 61, 21, false},     // on the threshold: turns
        {90.f, 20, 60, false},
        {270.f, 20, 60, false},     // like -90, not like 90 by halves
        {450.f, 20, 60, false},
        {-190.f, 63, 31, false},    // like 170
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.degrees);
        auto image = vov_test::make_image(60, 20);
        const auto before = vov_test::copy_image(*image);
        _config_params params;
        params.set_float("rotate.angle", c.degrees);
        RecordingController ctl;
        driver.run("rotate", *image, params, ctl);
        EXPECT_EQ(image->get_width(), c.w);
        EXPECT_EQ(image->get_height(), c.h);
        EXPECT_EQ(ctl.reports.empty(), c.no_change);
        if (c.no_change) { EXPECT_TRUE(vov_test::same_image(*image, *before)); }
    }
}

// 270 must produce exactly the same image as -90; the dummy controller is used because progress is
// not checked here.
TEST_F(GeometryTransform, TurningBy270EqualsTurningByMinus90) {
    auto a = vov_test::make_image(9, 5);
    auto b = vov_test::copy_image(*a);
    _config_params p270, m90;
    p270.set_float("rotate.angle", 270.f);
    m90.set_float("rotate.angle", -90.f);
    driver.run("rotate", *a, p270, vov::g_task_controller_dummy);
    driver.run("rotate", *b, m90, vov::g_task_controller_dummy);
    EXPECT_TRUE(vov_test::same_image(*a, *b));
}

// rotcw turns 13 x 7 into 7 x 13, and rotccw must restore it sample for sample; neither takes
// parameters.
TEST_F(GeometryTransform, QuarterTurnsByNameUndoEachOther) {
    auto image = vov_test::make_image(13, 7);
    const auto before = vov_test::copy_image(*image);
    driver.run("rotcw", *image, _config_params(), vov::g_task_controller_dummy);
    EXPECT_EQ(image->get_width(), 7);
    driver.run("rotccw", *image, _config_params(), vov::g_task_controller_dummy);
    EXPECT_TRUE(vov_test::same_image(*image, *before));
}

TEST_F(GeometryTransform, HalfTurnsTurnThePictureUpsideDown) {
    // 180, -180 and 540 all reduce to a half turn: the size stays 640 x 480, and index 0 must
    // match the source's last pixel, index 640 * 480 - 1, within 1e-4.
    for (float degrees : {180.f, -180.f, 540.f}) {
        SCOPED_TRACE(degrees);
        auto image = vov_test::make_image(640, 480);
        const auto before = vov_test::copy_image(*image);
        _config_params params;
        params.set_float("rotate.angle", degrees);
        driver.run("rotate", *image, params, vov::g_task_controller_dummy);
        ASSERT_EQ(image->get_width(), 640);
        ASSERT_EQ(image->get_height(), 480);
        // The top-left pixel came from the bottom-right one.
        EXPECT_NEAR(image->channelb().data()[0], before->channelb().data()[640 * 480 - 1], 1e-4f);
    }
}

}  // namespace
