// Gamut clipping and gamut mapping, by name through the driver, and the
// mapping's measured boundary against one computed through lcms2.

#include "vivirovar/transform/impl/gamut.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/debian_profiles.h"
#include "support/files.h"
#include "support/recording_controller.h"
#include "support/temp_folder.h"
#include "vivirovar/color.h"
#include "vivirovar/colorspace.h"
#include "vivirovar/transform/transform_test_support.h"
#include "vivirovar/transformbase/transform_driver.h"
#include "vivirovar/utils/locus.h"
// lcms2 last: it defines the intents' names as macros.
#include "support/lcms.h"

namespace {

using vov::configuration::_config_params;
using vov::image::_internal_image;

const std::string kSRGB = vov_test::debian_profile("sRGB.icc");
const std::string kGray = vov_test::debian_profile("Gray.icc");
// Used to turn degree steps into radians for the test rays and the half-degree rays of the lcms
// boundary.
constexpr double kPi = 3.14159265358979323846;

// Pixel x of row y: hue 5 x degrees, radius 0.05 + 0.2 y (rows 0 .. 4, the
// outer rows mostly beyond display gamuts and the last mostly beyond human
// vision too); pixel 0 is white.
std::unique_ptr<_internal_image> rays() {
    // 72 hues 5 degrees apart cover the full circle; rows run through radii 0.05, 0.25, 0.45, 0.65
    // and 0.85.
    auto image = vov_test::make_image(72, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 72; ++x) {
            const double h = x * 5.0 * kPi / 180.0;
            const double r = 0.05 + 0.2 * y;
            image->channele().data()[y * 72 + x] = float(r * std::cos(h));
            image->channelf().data()[y * 72 + x] = float(r * std::sin(h));
        }
    // Pixel 0 would be hue 0 at radius 0.05; it is set to white instead so that white's handling
    // is tested too.
    image->channele().data()[0] = 0.f;
    image->channelf().data()[0] = 0.f;
    return image;
}

double radius(const _internal_image& image, int i) {
    return std::hypot(image.channele().data()[i], image.channelf().data()[i]);
}

double hue(const _internal_image& image, int i) {
    // atan2 gives hues in -π to π, so before and after compare directly without any wrapping.
    return std::atan2(image.channelf().data()[i], image.channele().data()[i]);
}

class Gamut : public testing::Test {
protected:
    void SetUp() override { vov_test::start_transformations(); }

    static void run(const std::string& name, _internal_image& image, const _config_params& params,
                    vov::_task_controller& ctl = vov::g_task_controller_dummy) {
        vov::transformation::_transform_driver().run(name, image, params, ctl);
    }

    static _config_params with_profile(const std::wstring& path) {
        _config_params params;
        params.set_string("gamut-mapping.profile", path);
        return params;
    }
};

TEST_F(Gamut, ClipPutsOutsideColoursOnTheLocusAtTheirHue) {
    auto image = rays();
    const auto before = vov_test::copy_image(*image);
    vov_test::RecordingController ctl;
    _config_params params;
    // A string where a mask pointer would go; the run must still succeed, since gamut-clip reads
    // no mask.
    params.set_string("gamut-clip.mask", L"12345678");  // no mask is read
    run("gamut-clip", *image, params, ctl);

    EXPECT_TRUE(vov_test::same_plane(image->channelb(), before->channelb()));
    EXPECT_EQ(image->get_B0(), before->get_B0());
    EXPECT_EQ(image->channele().data()[0], 0.f);
    EXPECT_EQ(image->channelf().data()[0], 0.f);
    // Five reports for five rows, the last one being 1.
    ASSERT_EQ(ctl.reports.size(), 5u);
    EXPECT_EQ(ctl.reports.back(), 1.f);

    const auto& locus = *vov::utils::locus::_locus_polar::get();
    int clipped = 0;
    // Starts at 1 because white, pixel 0, was checked exactly above.
    for (int i = 1; i < image->get_width() * image->get_height(); ++i) {
        SCOPED_TRACE(i);
        const double was = radius(*before, i);
        const double boundary = locus(float(hue(*before, i)));
        // Pixels within 2e-3 of the locus are left unchecked, so rounding near the edge cannot
        // flip a pixel between the clipped and kept branches.
        if (was > boundary + 2e-3) {
            ++clipped;
            EXPECT_NEAR(radius(*image, i), boundary, 1e-3);
            EXPECT_NEAR(hue(*image, i), hue(*before, i), 1e-4);
        } else if (was < boundary - 2e-3) {
            EXPECT_NEAR(image->channele().data()[i], before->channele().data()[i], 1e-5);
            EXPECT_NEAR(image->channelf().data()[i], before->channelf().data()[i], 1e-5);
        }
    }
    // Most hues of the outer row and a few of the next.
    EXPECT_GT(clipped, 50);
}

TEST_F(Gamut, MappingWithoutAProfileIsMappingIntoSRGB) {
    ASSERT_TRUE(std::filesystem::exists(kSRGB)) << "install icc-profiles-free";
    auto absent = rays();
    auto empty = vov_test::copy_image(*absent);
    auto file = vov_test::copy_image(*absent);
    const auto before = vov_test::copy_image(*absent);
    // Three runs map into sRGB: one with no profile parameter, one with an empty path, and one
    // with the sRGB file itself.
    run("gamut-mapping", *absent, _config_params());
    run("gamut-mapping", *empty, with_profile(L""));
    run("gamut-mapping", *file, with_profile(vov_test::debian_profile_w("sRGB.icc")));

    // Absent and empty paths must agree bitwise, while the file run only has to agree to 1e-3 per
    // pixel.
    EXPECT_TRUE(vov_test::same_image(*absent, *empty));
    EXPECT_TRUE(vov_test::same_plane(absent->channelb(), before->channelb()));
    EXPECT_TRUE(vov_test::same_plane(file->channelb(), before->channelb()));
    int mapped = 0;
    for (int i = 0; i < absent->get_width() * absent->get_height(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(file->channele().data()[i], absent->channele().data()[i], 1e-3);
        EXPECT_NEAR(file->channelf().data()[i], absent->channelf().data()[i], 1e-3);
        mapped += radius(*absent, i) < radius(*before, i) - 1e-3;
        // Onto the boundary towards white: the hue stays.
        if (radius(*absent, i) > 1e-3) {
            EXPECT_NEAR(hue(*absent, i), hue(*before, i), 1e-3);
        }
    }
    // The outer rows leave the sRGB gamut at most hues.
    EXPECT_GT(mapped, 100);
}

TEST_F(Gamut, GreyProfileTurnsTheImageNeutral) {
    ASSERT_TRUE(std::filesystem::exists(kGray)) << "install icc-profiles-free";
    auto image = rays();
    const auto before = vov_test::copy_image(*image);
    // A one-channel profile has no chromatic gamut, so every pixel's e and f become exactly 0
    // while b and B0 are kept.
    run("gamut-mapping", *image, with_profile(vov_test::debian_profile_w("Gray.icc")));
    for (int i = 0; i < image->get_width() * image->get_height(); ++i) {
        EXPECT_EQ(image->channele().data()[i], 0.f) << i;
        EXPECT_EQ(image->channelf().data()[i], 0.f) << i;
    }
    EXPECT_TRUE(vov_test::same_plane(image->channelb(), before->channelb()));
    EXPECT_EQ(image->get_B0(), before->get_B0());
}

TEST_F(Gamut, UnreadableProfilesAreRefusedBeforeTheImageChanges) {
    const vov_test::TempFolder folder;
    const std::string dir = folder.path();
    vov_test::write_bytes(dir + "/empty.icc", "");
    vov_test::write_bytes(dir + "/garbage.icc", std::string(300, 'x'));
    std::filesystem::create_directory(dir + "/folder.icc");
    {
        // Sparse: 64 MiB of nothing.
        std::ofstream big(dir + "/big.icc", std::ios::binary);
        // Seeking to one byte short of 64 MiB and writing a single byte gives a 64 MiB file
        // without filling it.
        big.seekp((64ll << 20) - 1);
        big.put('\0');
    }
    struct Case {
        std::string path;
        bool bad_argument;  // else a runtime error
        const char* message;
    };
    // Missing, directory, endless and oversized files, as well as an empty file, are bad
    // arguments. 300 bytes of 'x' get as far as parsing and fail as a runtime error.
    const Case cases[] = {
        {dir + "/missing.icc", true, "Can't open ICC profile"},
        {dir + "/folder.icc", true, "Can't open ICC profile"},
        {"/dev/zero", true, "Can't open ICC profile"},
        {dir + "/big.icc", true, "Can't open ICC profile"},
        {dir + "/empty.icc", true, "Empty ICC profile file"},
        {dir + "/garbage.icc", false, "Incorrect ICC profile"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto image = rays();
        const auto before = vov_test::copy_image(*image);
        const auto params = with_profile(std::wstring(c.path.begin(), c.path.end()));
        vov_test::RecordingController ctl;
        const auto call = [&] { run("gamut-mapping", *image, params, ctl); };
        // Only the bad-argument errors are checked for an empty reason and a location prefix; the
        // runtime error is checked by its message alone.
        if (c.bad_argument) {
            const auto e = vov_test::error_of<vov::_brxerror_bad_argument>(call);
            EXPECT_EQ(e.what, c.message);
            EXPECT_EQ(e.why, "");
            EXPECT_EQ(e.where.rfind("zuzivu/vivirovar/transform/GamutMapping, ", 0), 0u) << e.where;
        } else {
            EXPECT_EQ(vov_test::error_of<vov::_brxerror_runtime>(call).what, c.message);
        }
        EXPECT_TRUE(vov_test::same_image(*image, *before));
        EXPECT_TRUE(ctl.reports.empty());
    }
}

// The boundary of sRGB.icc computed without the library's colour
// management: lcms2 takes the device edges to XYZ and adapts them from the
// profile connection white to the library's white; the rays are cut in
// double precision.
std::vector<double> boundary_through_lcms(const std::string& profile) {
    const vov_test::LcmsProfile theirs(profile);
    const vov_test::LcmsProfile xyz(cmsCreateXYZProfile());
    // Device RGB doubles go to XYZ doubles, where the rays are later cut in double precision
    // rather than float.
    const vov_test::LcmsTransform t(theirs.handle, TYPE_RGB_DBL, xyz.handle, TYPE_XYZ_DBL,
                                    INTENT_PERCEPTUAL);
    EXPECT_TRUE(t.handle);
    const vov::color::_XYZ white(vov::color::_Vav(1.f, 0.f, 0.f), -1.f);
    // Target white scaled to Y = 1, for adapting from the D50 of the profile connection space.
    const cmsCIEXYZ d65{white.values[0] / white.values[1], 1.0, white.values[2] / white.values[1]};
    std::vector<std::vector<std::pair<double, double>>> edges;
    // Colour pairs 0-1, 0-2 and 1-2 run from one full primary to the other with the third at 0:
    // the three edges of the gamut's outline, 256 steps each.
    for (const auto& [a, b] : {std::pair{0, 1}, std::pair{0, 2}, std::pair{1, 2}}) {
        std::vector<std::pair<double, double>> edge;
        for (int x = 0; x < 256; ++x) {
            double rgb[3] = {0, 0, 0};
            rgb[a] = (255 - x) / 255.0;
            rgb[b] = x / 255.0;
            cmsCIEXYZ pcs, adapted;
            cmsDoTransform(t.handle, rgb, &pcs, 1);
            cmsAdaptToIlluminant(&adapted, cmsD50_XYZ(), &d65, &pcs);
            const vov::color::_Vav v(
                vov::color::_XYZ(float(adapted.X), float(adapted.Y), float(adapted.Z)), -1.f);
            // Keeps components 1 and 2 of the _Vav result, the same e and f plane the image's
            // chromaticity channels hold.
            edge.emplace_back(v.values[1], v.values[2]);
        }
        edges.push_back(edge);
    }
    // 720 rays half a degree apart, since i π / 360 is i / 2 degrees.
    std::vector<double> radii(720, 0.0);
    for (int i = 0; i < 720; ++i) {
        const double c = std::cos(i * kPi / 360.0), s = std::sin(i * kPi / 360.0);
        for (const auto& edge : edges)
            for (std::size_t k = 0; k + 1 < edge.size(); ++k) {
                const auto [pe, pf] = edge[k];
                const double de = edge[k + 1].first - pe, df = edge[k + 1].second - pf;
                // The ray (r c, r s) meets the segment p + u d where r c = pe + u de and r s = pf
                // + u df. Solving gives r = (pe df - pf de) / D and u = (s pe - c pf) / D with D =
                // c df - s de. D = 0 means parallel, and that segment is skipped.
                const double D = c * df - s * de;
                if (D == 0) continue;
                const double u = (s * pe - c * pf) / D;
                const double r = (pe * df - pf * de) / D;
                // Hits are kept only within the segment and ahead of white; the largest one is the
                // boundary along that ray, and a ray that hits nothing stays at 0.
                if (u >= 0 && u <= 1 && r >= 0) radii[i] = std::max(radii[i], r);
            }
    }
    return radii;
}

TEST_F(Gamut, MeasuredBoundaryAgreesWithLcms) {
    ASSERT_TRUE(std::filesystem::exists(kSRGB)) << "install icc-profiles-free";
    const std::string profile = vov_test::read_file(kSRGB);
    const std::unique_ptr<vov::color::_colorspace> target(
        vov::color::_colorspace_ICC::create(profile));
    const std::vector<float> ours = vov::transformation::gamut_boundary(*target);
    const std::vector<double> theirs = boundary_through_lcms(profile);
    // 721 entries: entry 720 closes the circle at 360 degrees and must repeat entry 0.
    ASSERT_EQ(ours.size(), 721u);
    EXPECT_EQ(ours[720], ours[0]);
    double worst = 0;
    for (int i = 0; i < 720; ++i) {
        SCOPED_TRACE(i);
        // Every ray reaches past 0.05, and no ray differs from the lcms cut by 1e-3 or more.
        EXPECT_GT(ours[i], 0.05f);
        worst = std::max(worst, std::fabs(ours[i] - theirs[i]));
    }
    EXPECT_LT(worst, 1e-3);
}

TEST_F(Gamut, OneChannelSpacesHaveNoBoundary) {
    ASSERT_TRUE(std::filesystem::exists(kGray)) << "install icc-profiles-free";
    const std::unique_ptr<vov::color::_colorspace> grey(
        vov::color::_colorspace_ICC::create(vov_test::read_file(kGray)));
    // A grey space gives 721 zero radii, which is consistent with gamut mapping turning every
    // pixel neutral.
    EXPECT_EQ(vov::transformation::gamut_boundary(*grey), std::vector<float>(721, 0.f));
}

}  // namespace
