// The white balances by name through the driver, and the Bradford matrix
// against lcms2's adaptation.

#include "vivirovar/transform/impl/white-balance.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/recording_controller.h"
#include "vivirovar/color.h"
#include "vivirovar/transform/transform_test_support.h"
#include "vivirovar/transformbase/transform_driver.h"
// lcms2 last: it defines the intents' names as macros.
#include "support/lcms.h"

namespace {

using vov::configuration::_config_params;
using vov::image::_internal_image;
using vov_test::RecordingController;

// Builds a parameter set for the transformation called name, with source white (srce, srcf) and
// target white (dste, dstf) written under its own prefix.
_config_params balance(const std::string& name, float srce, float srcf, float dste, float dstf) {
    _config_params params;
    params.set_float(name + ".srce", srce);
    params.set_float(name + ".srcf", srcf);
    params.set_float(name + ".dste", dste);
    params.set_float(name + ".dstf", dstf);
    return params;
}

// Fixture whose run helper sends each call through a fresh driver, using the dummy controller
// unless a recording one is passed.
class WhiteBalance : public testing::Test {
protected:
    void SetUp() override { vov_test::start_transformations(); }

    static void run(const std::string& name, _internal_image& image, const _config_params& params,
                    vov::_task_controller& ctl = vov::g_task_controller_dummy) {
        vov::transformation::_transform_driver().run(name, image, params, ctl);
    }
};

TEST_F(WhiteBalance, LocusMovesWhiteAndKeepsBrightness) {
    auto image = vov_test::make_image(31, 7);
    // Pixel 5 is made neutral (e = f = 0), so it stands for the source white and must land on the
    // target (0.1, 0).
    image->channele().data()[5] = 0.f;
    image->channelf().data()[5] = 0.f;
    const auto before = vov_test::copy_image(*image);
    run("wb-locus", *image, balance("wb-locus", 0.f, 0.f, 0.1f, 0.f));
    EXPECT_NEAR(image->channele().data()[5], 0.1f, 1e-3f);
    EXPECT_NEAR(image->channelf().data()[5], 0.f, 1e-3f);
    // Plane b and B0 are both left unchanged, so brightness is kept exactly.
    EXPECT_TRUE(vov_test::same_plane(image->channelb(), before->channelb()));
    EXPECT_EQ(image->get_B0(), before->get_B0());
    // A turn of directions: every colour moves, roughly along +e.
    for (int i = 0; i < 31 * 7; ++i) {
        SCOPED_TRACE(i);
        // Every pixel's e must grow by more than 0.03, not only the neutral pixel's.
        EXPECT_GT(image->channele().data()[i], before->channele().data()[i] + 0.03f);
    }
}

TEST_F(WhiteBalance, BradfordMovesWhiteToTheTarget) {
    auto image = vov_test::make_image(31, 7);
    // Pixel 5 is set to the source white (0.05, 0.02) and must arrive at (0, 0).
    image->channele().data()[5] = 0.05f;
    image->channelf().data()[5] = 0.02f;
    run("wb-bradford", *image, balance("wb-bradford", 0.05f, 0.02f, 0.f, 0.f));
    EXPECT_NEAR(image->channele().data()[5], 0.f, 1e-3f);
    EXPECT_NEAR(image->channelf().data()[5], 0.f, 1e-3f);
}

// lcms2 adapts a colour seen under one white to another with the same
// Bradford cone matrix, in double precision.
TEST_F(WhiteBalance, BradfordMatrixMatchesLcms) {
    const float whites[][4] = {
        {0.f, 0.f, 0.1f, 0.f}, {0.05f, 0.02f, 0.f, 0.f}, {-0.1f, 0.08f, 0.03f, -0.04f},
        {0.2f, -0.15f, -0.05f, 0.1f},
    };
    const float colours[][3] = {{1.f, 0.f, 0.f}, {0.f, 1.f, 0.f}, {0.f, 0.f, 1.f},
                                {0.4f, 0.3f, 0.2f}};
    for (const auto& w : whites) {
        SCOPED_TRACE(testing::Message() << w[0] << " " << w[1] << " -> " << w[2] << " " << w[3]);
        // Both whites are converted to XYZ through _Vav and _XYZ and are handed to lcms2 as
        // cmsCIEXYZ values.
        const auto M = vov::transformation::wb_bradford_matrix(w[0], w[1], w[2], w[3]);
        const vov::color::_XYZ s(vov::color::_Vav(1.f, w[0], w[1]), -1.f);
        const vov::color::_XYZ d(vov::color::_Vav(1.f, w[2], w[3]), -1.f);
        const cmsCIEXYZ src{s.values[0], s.values[1], s.values[2]};
        const cmsCIEXYZ dst{d.values[0], d.values[1], d.values[2]};
        for (const auto& c : colours) {
            const cmsCIEXYZ value{c[0], c[1], c[2]};
            cmsCIEXYZ theirs;
            // cmsAdaptToIlluminant returns FALSE on failure; on success theirs holds the colour
            // moved from the source white to the target white.
            ASSERT_TRUE(cmsAdaptToIlluminant(&theirs, &src, &dst, &value));
            const double t[3] = {theirs.X, theirs.Y, theirs.Z};
            for (int r = 0; r < 3; ++r)
                EXPECT_NEAR(M[r][0] * c[0] + M[r][1] * c[1] + M[r][2] * c[2], t[r], 1e-5) << r;
        }
    }
}

// A source without a usable cone response (a chromaticity so far out that
// its XYZ is 0, or not a number) leaves the identity, not NaN.
TEST_F(WhiteBalance, DegenerateBradfordKeepsTheIdentity) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A source e of 1e30 and a source e of NaN must each give the identity matrix, compared
    // exactly.
    for (const float srce : {1e30f, nan}) {
        SCOPED_TRACE(srce);
        const auto M = vov::transformation::wb_bradford_matrix(srce, 0.f, 0.1f, 0.f);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) EXPECT_EQ(M[r][c], r == c ? 1.f : 0.f);

        auto image = vov_test::make_image(13, 5);
        const auto before = vov_test::copy_image(*image);
        // Applied to an image, the identity must leave e and f within 1e-3, and b within 1e-3
        // scaled by 1 + b, so larger values get a wider band.
        vov::transformation::wb_bradford_implementation(*image, vov::g_task_controller_dummy,
                                                        srce, 0.f, 0.1f, 0.f, nullptr);
        for (int i = 0; i < 13 * 5; ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(image->channele().data()[i], before->channele().data()[i], 1e-3f);
            EXPECT_NEAR(image->channelf().data()[i], before->channelf().data()[i], 1e-3f);
            EXPECT_NEAR(image->channelb().data()[i], before->channelb().data()[i],
                        1e-3f * (1.f + before->channelb().data()[i]));
        }
    }
    // Through the driver, where no value is refused.
    auto image = vov_test::make_image(13, 5);
    // Through the driver the 1e30 source is accepted, and every e must stay finite.
    run("wb-bradford", *image, balance("wb-bradford", 1e30f, 0.f, 0.f, 0.f));
    for (int i = 0; i < 13 * 5; ++i) EXPECT_TRUE(std::isfinite(image->channele().data()[i])) << i;
}

TEST_F(WhiteBalance, DegenerateLocusKeepsTheIdentity) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each case, the NaN ones included, must give the identity matrix exactly.
    const float cases[][4] = {
        {0.1f, 0.f, 0.1f, 0.f},   // the same direction
        {1.5f, 0.f, 0.1f, 0.f},   // source outside the unit disk
        {0.f, 0.f, 0.f, 1.2f},    // target outside
        {nan, 0.f, 0.1f, 0.f},    {0.f, 0.f, nan, 0.f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c[0] << " " << c[1] << " -> " << c[2] << " " << c[3]);
        const auto M = vov::transformation::wb_locus_matrix(c[0], c[1], c[2], c[3]);
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k) EXPECT_EQ(M[r][k], r == k ? 1.f : 0.f);
    }
}

TEST_F(WhiteBalance, EqualWhitesChangeNothing) {
    for (const char* name : {"wb-bradford", "wb-locus"}) {
        SCOPED_TRACE(name);
        // Three ways to give equal whites: the defaults, whites 1e-7 apart, and exactly equal
        // whites. Each must leave the image untouched and make no progress report at all.
        const _config_params sets[] = {
            _config_params(),
            balance(name, 0.1f, 0.05f, 0.1f + 1e-7f, 0.05f),
            balance(name, 0.2f, 0.f, 0.2f, 0.f),
        };
        for (const auto& params : sets) {
            // Colours beyond human vision, which a clip would move.
            auto image = vov_test::make_image(9, 4);
            // With e = 0.95 on every pixel, an unchanged result shows that no clip ran.
            for (int i = 0; i < 9 * 4; ++i) image->channele().data()[i] = 0.95f;
            const auto before = vov_test::copy_image(*image);
            RecordingController ctl;
            run(name, *image, params, ctl);
            EXPECT_TRUE(vov_test::same_image(*image, *before));
            EXPECT_TRUE(ctl.reports.empty());
        }
    }
}

// Each run makes 12 reports. Report 5 equals the balance's share, 0.5 for wb-bradford and 0.9 for
// wb-locus, report 6 lies above it, and report 11 is 1.
TEST_F(WhiteBalance, ProgressIsSplitBetweenBalanceAndClip) {
    struct Case {
        const char* name;
        float split;
    };
    for (const Case c : {Case{"wb-bradford", 0.5f}, Case{"wb-locus", 0.9f}}) {
        SCOPED_TRACE(c.name);
        auto image = vov_test::make_image(7, 6);
        RecordingController ctl;
        // The whites differ here; with equal whites, as in EqualWhitesChangeNothing, no report is
        // made at all.
        run(c.name, *image, balance(c.name, 0.f, 0.f, 0.05f, 0.02f), ctl);
        ASSERT_EQ(ctl.reports.size(), 12u);
        EXPECT_FLOAT_EQ(ctl.reports[5], c.split);
        EXPECT_GT(ctl.reports[6], c.split);
        EXPECT_FLOAT_EQ(ctl.reports[11], 1.f);
    }
}

}  // namespace
