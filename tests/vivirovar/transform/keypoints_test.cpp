// The keypoints diagnostic: its step log, the rebuilt brightness plane and
// its refusals; and the lifting step it rests on.

#include "vivirovar/transform/impl/keypoints.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/recording_controller.h"
#include "vivirovar/transform/transform_test_support.h"
#include "vivirovar/transformbase/transform_driver.h"
#include "vivirovar/utils/wavelet.h"

namespace {

using vov::image::_internal_image;
using vov_test::RecordingController;

// Each test starts the transformation registry before any transform is run by name or called.
class Keypoints : public testing::Test {
protected:
    void SetUp() override { vov_test::start_transformations(); }
};

// Runs the analysis and returns what it printed.
std::string printed_by(_internal_image& image, int amount, vov::_task_controller& ctl) {
    // Output is captured so the test can compare the printed step log as one string.
    testing::internal::CaptureStdout();
    try {
        vov::transformation::keypoints_implementation(image, ctl, amount);
    } catch (...) {
        // Ending the capture before rethrowing stops a failing call from leaving stdout redirected
        // for later tests.
        testing::internal::GetCapturedStdout();
        throw;
    }
    return testing::internal::GetCapturedStdout();
}

TEST_F(Keypoints, PrintsEveryStepAndRebuildsPlaneB) {
    auto image = vov_test::make_image(640, 480);
    const auto before = vov_test::copy_image(*image);
    RecordingController ctl;
    testing::internal::CaptureStdout();
    vov::transformation::_transform_driver().run("keypoints", *image,
                                                 vov::configuration::_config_params(), ctl);
    const std::string out = testing::internal::GetCapturedStdout();
    // Each line is a direction and the size before that step, and each step halves one side.
    // 640x480 goes 320x480, then 320x240, and so on down to 40x60. A blank line separates the
    // forward steps from the same steps undone in reverse order.
    EXPECT_EQ(out,
              "horz\t640x480\nvert\t320x480\nhorz\t320x240\nvert\t160x240\n"
              "horz\t160x120\nvert\t80x120\nhorz\t80x60\nvert\t40x60\n"
              "\n"
              "vert\t40x60\nhorz\t80x60\nvert\t80x120\nhorz\t160x120\n"
              "vert\t160x240\nhorz\t320x240\nvert\t320x480\nhorz\t640x480\n");
    float worst = 0.f;
    for (int i = 0; i < 640 * 480; ++i)
        worst = std::max(worst, std::fabs(image->channelb().data()[i] - before->channelb().data()[i]));
    // Rebuilding after the forward steps must bring b back within 1e-5. The e and f planes, B0 and
    // the progress log must stay untouched.
    EXPECT_LE(worst, 1e-5f);
    EXPECT_TRUE(vov_test::same_plane(image->channele(), before->channele()));
    EXPECT_TRUE(vov_test::same_plane(image->channelf(), before->channelf()));
    EXPECT_EQ(image->get_B0(), before->get_B0());
    EXPECT_TRUE(ctl.reports.empty());
}

TEST_F(Keypoints, OddAndSmallSizes) {
    struct Case {
        int width, height, amount;
        const char* printed;
    };
    // An odd length rounds up when halved: 101 gives 51, then 26; 11 gives 6; 30 gives 15, then 8.
    // The order of horz and vert steps follows the cases as listed rather than a strict
    // alternation.
    const Case cases[] = {
        {100, 100, 50, "horz\t100x100\nvert\t50x100\n\nvert\t50x100\nhorz\t100x100\n"},
        {101, 100, 50,
         "horz\t101x100\nhorz\t51x100\nvert\t26x100\n\nvert\t26x100\nhorz\t51x100\nhorz\t101x100\n"},
        {11, 11, 1, "horz\t11x11\nvert\t6x11\n\nvert\t6x11\nhorz\t11x11\n"},
        {11, 30, 1,
         "vert\t11x30\nvert\t11x15\nhorz\t11x8\nvert\t6x8\n\n"
         "vert\t6x8\nhorz\t11x8\nvert\t11x15\nvert\t11x30\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        auto image = vov_test::make_image(c.width, c.height);
        const auto before = vov_test::copy_image(*image);
        EXPECT_EQ(printed_by(*image, c.amount, vov::g_task_controller_dummy), c.printed);
        for (int i = 0; i < c.width * c.height; ++i)
            EXPECT_NEAR(image->channelb().data()[i], before->channelb().data()[i], 1e-5f) << i;
    }
}

TEST_F(Keypoints, RefusesBeforePrintingAnything) {
    struct Case {
        int width, height, amount;
        const char* what;
    };
    // Each case must be refused with the quoted assertion text. A huge amount still fails the
    // minimum-size assertion rather than passing.
    const Case cases[] = {
        {99, 300, 50, "Assertion 'minsize <= vov::utils::minimum( image_width, image_height )'"},
        {10, 300, 50, "Assertion 'image_width > vov::utils::G_WAVELET_MIN_ARRAY_LENGTH'"},
        {300, 10, 50, "Assertion 'image_height > vov::utils::G_WAVELET_MIN_ARRAY_LENGTH'"},
        {300, 300, 0, "Assertion 'amount >= 1'"},
        {300, 300, -5, "Assertion 'amount >= 1'"},
        {300, 300, 2000000000, "Assertion 'minsize <= vov::utils::minimum( image_width, image_height )'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto image = vov_test::make_image(c.width, c.height);
        const auto before = vov_test::copy_image(*image);
        testing::internal::CaptureStdout();
        const auto e = vov_test::error_of<vov::_brxerror_logic>([&] {
            vov::transformation::keypoints_implementation(*image, vov::g_task_controller_dummy,
                                                          c.amount);
        });
        // Nothing may be printed before the refusal, and the image must stay unchanged.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(e.what, c.what);
        // rfind at position 0 returning 0 means the location string starts with the given prefix.
        EXPECT_EQ(e.where.rfind("zuzivu/vivirovar/transform/impl/keypoints, ", 0), 0u) << e.where;
        EXPECT_TRUE(vov_test::same_image(*image, *before));
    }
}

TEST(WaveletPack, ConstantsStayAndRampsHaveNoInnerDetail) {
    std::vector<float> work;
    // work is scratch storage for the transform. pack rewrites an array in place: the first (n +
    // 1) / 2 entries hold the smooth part and the rest hold details.
    const vov::utils::wavelet_pack<float, float*, vov::utils::interpolant_cubic<float>> pack(work);
    for (int n : {6, 7, 20, 33}) {
        SCOPED_TRACE(n);
        std::vector<float> flat(std::size_t(n), 2.5f);
        pack(flat.data(), n);
        // For n = 7 the smooth part is the first 4 entries, and the details fill indices 4 to 6.
        const int smooth = (n + 1) / 2;
        for (int i = 0; i < n; ++i) EXPECT_EQ(flat[std::size_t(i)], i < smooth ? 2.5f : 0.f) << i;

        std::vector<float> ramp(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) ramp[std::size_t(i)] = float(i);
        pack(ramp.data(), n);
        // Detail k belongs to sample 2k + 1; its cubic prediction stays
        // inside the line for 3 <= 2k + 1 <= n - 4.
        for (int k = 1; 2 * k + 1 <= n - 4; ++k) EXPECT_EQ(ramp[std::size_t(smooth + k)], 0.f) << k;
    }
}

}  // namespace
