// ICC chains on Debian's real profiles, judged against lcms2.
//
// lcms2 converts device values to XYZ under D50 (relative colorimetric) or
// to Lab; the tests bring its answer into DEF the way the chains do: the
// PCS white adapted onto D65 by Bradford (the white landing exactly), then
// XYZ2DEF. Where this library deliberately differs from lcms2, the test
// applies the difference to lcms2's answer or widens its tolerance, and
// says so.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "support/files.h"
#include "vivirovar/cmss/bradford.h"
#include "vivirovar/cmss/chain_helpers.h"
#include "vivirovar/cmss/create_transform_icc.h"
#include "vivirovar/cmss/elem_matrix3.h"
#include "vivirovar/cmss/icc_profile.h"
#include "vivirovar/cmss/tags_selector.h"
#include "vivirovar/cmss/transform.h"
#include "vivirovar/colorspace.h"
#include "vivirovar/zorerror.h"

// After the library's headers: lcms2 defines the intents' names as macros.
#include <lcms2.h>

#include "support/debian_profiles.h"
#include "support/lcms.h"

namespace {

using namespace vov::cmss;
using vov::cmss::testing::own;
using vov::cmss::testing::run_chain;
namespace fs = std::filesystem;

// The library's intents by number (lcms2's macros hide the names).
constexpr _rendering_intent kPerceptual = _rendering_intent(0);
constexpr _rendering_intent kColorimetric = _rendering_intent(1);

const _xyz kD50{0.9642f, 1.0f, 0.8249f};
const double kXYZ2DEF[9] = {0.205306172, 0.712507367, 0.467030764, 1.8536675, -1.27965927,
                            -0.442858607, -0.365451038, 1.01199818, -0.610424519};

using vov_test::read_file;

// The profiles of icc-profiles-free and colord-data.
std::vector<fs::path> rgb_display_profiles() {
    std::vector<fs::path> found;
    for (const std::string& dir :
         {std::string(vov_test::kDebianProfileFolder), vov_test::debian_profile("colord")}) {
        if (!fs::exists(dir)) continue;
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.is_regular_file() && entry.path().extension() == ".icc")
                found.push_back(entry.path());
    }
    std::sort(found.begin(), found.end());
    return found;
}

using vov_test::LcmsProfile;

// lcms2's transforms, unoptimised so that they run the profile's own tables.
struct lcms_transform : vov_test::LcmsTransform {
    lcms_transform(cmsHPROFILE in, cmsUInt32Number in_format, cmsHPROFILE out,
                   cmsUInt32Number out_format, cmsUInt32Number intent)
        : LcmsTransform(in, in_format, out, out_format, intent,
                        cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE) {}
};

// The PCS white onto D65, as a double matrix (inverse of the D65 -> D50
// Bradford adaptation rescaled so that D65 lands exactly on D50).
struct d50_to_def {
    d50_to_def() {
        std::unique_ptr<_elem_matrix3_itf> to_d50(build_bradford(D65, kD50));
        std::unique_ptr<_elem_matrix3_itf> exact(build_xyz2mediarelative(*to_d50, kD50, D65));
        exact->invert();
        const _genmatrix g = *exact;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                double s = 0;
                for (int k = 0; k < 3; ++k) s += kXYZ2DEF[3 * r + k] * g[3 * k + c];
                m[3 * r + c] = s;
            }
    }
    std::vector<double> operator()(const double* xyz) const {
        return {m[0] * xyz[0] + m[1] * xyz[1] + m[2] * xyz[2],
                m[3] * xyz[0] + m[4] * xyz[1] + m[5] * xyz[2],
                m[6] * xyz[0] + m[7] * xyz[1] + m[8] * xyz[2]};
    }
    double m[9];
};

// Device values on a regular grid of n levels per channel.
std::vector<std::vector<float>> grid(int channels, int n) {
    std::vector<std::vector<float>> out;
    int total = 1;
    for (int c = 0; c < channels; ++c) total *= n;
    for (int i = 0; i < total; ++i) {
        std::vector<float> v(channels);
        int k = i;
        for (int c = channels - 1; c >= 0; --c, k /= n) v[c] = float(k % n) / float(n - 1);
        out.push_back(v);
    }
    return out;
}

// An ICC colour space of the profile in the given state.
std::unique_ptr<vov::color::_colorspace> icc_space(const std::string& bytes, int state) {
    std::unique_ptr<vov::color::_colorspace> space(vov::color::_colorspace_ICC::create(bytes));
    space->set_state(vov::color::_colorspace::_state(state));
    return space;
}

// The optimised chain between two states of the profile's space, run over
// the pixels.
std::vector<std::vector<float>> convert(const std::string& bytes, _rendering_intent intent,
                                        int from, int to,
                                        const std::vector<std::vector<float>>& pixels) {
    const _transformation t(intent, *icc_space(bytes, from), *icc_space(bytes, to), true);
    _cmss_line line(pixels.size());
    for (std::size_t i = 0; i < pixels.size(); ++i)
        std::copy(pixels[i].begin(), pixels[i].end(), line.pixel(i));
    t.run(line);
    std::vector<std::vector<float>> out;
    for (std::size_t i = 0; i < pixels.size(); ++i) out.emplace_back(line.pixel(i), line.pixel(i) + 3);
    return out;
}

bool matrix_trc_both_ways(const _icc_profile& p, _rendering_intent intent) {
    return p.data_space == 6 &&
           _tags_selector(DIRECTION_DEV2PCS, intent, p).selected() == USE_MATRIX_TRC &&
           _tags_selector(DIRECTION_PCS2DEV, intent, p).selected() == USE_MATRIX_TRC;
}

TEST(IccTransformLcms, RgbDisplayProfilesToDefAndBack) {
    const auto paths = rgb_display_profiles();
    ASSERT_FALSE(paths.empty()) << "install icc-profiles-free and colord-data";
    const d50_to_def to_def;
    const auto rgb = grid(3, 17);
    std::vector<std::string> checked;
    for (const auto& path : paths) {
        const std::string bytes = read_file(path);
        std::unique_ptr<_icc_profile> read;
        try {
            read = std::make_unique<_icc_profile>(bytes);
        } catch (const vov::_brxerror&) {
            continue;  // not a display profile this reader takes (named colours)
        }
        const _icc_profile& profile = *read;
        if (!matrix_trc_both_ways(profile, kColorimetric)) continue;
        SCOPED_TRACE(path.string());
        checked.push_back(path.filename().string() + " v" + std::to_string(profile.version));

        LcmsProfile theirs(bytes);
        LcmsProfile xyz(cmsCreateXYZProfile());
        lcms_transform to_xyz(theirs.handle, TYPE_RGB_FLT, xyz.handle, TYPE_XYZ_DBL,
                              INTENT_RELATIVE_COLORIMETRIC);
        ASSERT_NE(to_xyz.handle, nullptr);

        // The version 4 black point belongs to tables only: on the
        // matrix/TRC model perceptual is relative colorimetry, as in lcms2.
        for (auto intent : {kColorimetric, kPerceptual}) {
            SCOPED_TRACE(intent);
            const auto ours = convert(bytes, intent, 0, 2, rgb);
            double worst = 0;
            for (std::size_t i = 0; i < rgb.size(); ++i) {
                double x[3];
                cmsDoTransform(to_xyz.handle, rgb[i].data(), x, 1);
                const auto expected = to_def(x);
                for (int c = 0; c < 3; ++c) worst = std::max(worst, std::fabs(ours[i][c] - expected[c]));
            }
            EXPECT_LT(worst, 1e-3);

            // Device values come back, except where a tone curve is flat (the
            // log profiles clip at both ends): there any value of the flat
            // stretch is the same colour, and the colour is compared instead.
            const auto back = convert(bytes, intent, 2, 0, ours);
            const auto linear = own(build_icc_DEV2DEF(intent, bytes, 0, 1, false));
            const auto again = convert(bytes, intent, 0, 2, back);
            // Each grid point with one channel a step below and above it,
            // all linearised in one line.
            std::vector<std::vector<float>> steps;
            for (std::size_t i = 0; i < rgb.size(); ++i) {
                for (int c = 0; c < 3; ++c) {
                    std::vector<float> below = rgb[i], above = rgb[i];
                    below[c] = std::max(0.0f, below[c] - 1.0f / 255.0f);
                    above[c] = std::min(1.0f, above[c] + 1.0f / 255.0f);
                    steps.insert(steps.end(), {below, rgb[i], above});
                }
            }
            const auto linearised = run_chain(linear, steps);
            double drift = 0, colour_drift = 0;
            for (std::size_t i = 0; i < rgb.size(); ++i) {
                for (int c = 0; c < 3; ++c) {
                    const auto lo = linearised.begin() + std::ptrdiff_t(9 * i + 3 * c);
                    const bool flat = lo[0][c] == lo[1][c] || lo[1][c] == lo[2][c];
                    if (!flat) drift = std::max(drift, double(std::fabs(back[i][c] - rgb[i][c])));
                    colour_drift = std::max(colour_drift, std::fabs(again[i][c] - ours[i][c]) / 1.5);
                }
            }
            EXPECT_LT(drift, 1.0 / 255.0);
            EXPECT_LT(colour_drift, 1e-3);
        }
    }
    // Both packages' matrix/TRC profiles were reached, version 2 and 4.
    for (const char* name : {"sRGB.icc v2", "compatibleWithAdobeRGB1998.icc v2", "AdobeRGB1998.icc v4",
                             "ProPhotoRGB.icc v4"})
        EXPECT_NE(std::find(checked.begin(), checked.end(), name), checked.end()) << name;
}

TEST(IccTransformLcms, CmykTableWithLabPcs) {
    const fs::path path = vov_test::debian_profile("ghostscript/default_cmyk.icc");
    ASSERT_TRUE(fs::exists(path)) << "install libgs-common";
    const std::string bytes = read_file(path);
    LcmsProfile theirs(bytes);
    // A version 2 Lab profile: with a version 4 one lcms2 forces black-point
    // compensation on perceptual conversions.
    LcmsProfile lab(cmsCreateLab2Profile(nullptr));
    lcms_transform to_lab(theirs.handle, TYPE_CMYK_DBL, lab.handle, TYPE_Lab_DBL, INTENT_PERCEPTUAL);
    ASSERT_NE(to_lab.handle, nullptr);

    // DEF back to XYZ under D50, then Lab: the inverse of what the chain did
    // after the PCS.
    const d50_to_def to_def;
    double inverse[9];
    {
        double a[3][6] = {};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) a[r][c] = to_def.m[3 * r + c], a[r][3 + r] = 1;
        for (int c = 0; c < 3; ++c) {
            int p = c;
            for (int r = c + 1; r < 3; ++r)
                if (std::fabs(a[r][c]) > std::fabs(a[p][c])) p = r;
            std::swap(a[c], a[p]);
            for (int r = 0; r < 3; ++r) {
                if (r == c) continue;
                const double f = a[r][c] / a[c][c];
                for (int k = 0; k < 6; ++k) a[r][k] -= f * a[c][k];
            }
        }
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) inverse[3 * r + c] = a[r][3 + c] / a[r][r];
    }

    // The device encoding of CMYK is the complement of the ink (the chain
    // subtracts first), so ink c is fed as 1 - c.
    const auto ink = grid(4, 6);
    std::vector<std::vector<float>> device;
    for (const auto& v : ink) device.push_back({1 - v[0], 1 - v[1], 1 - v[2], 1 - v[3]});
    const auto ours = convert(bytes, kPerceptual, 0, 2, device);
    double worst = 0;
    for (std::size_t i = 0; i < ink.size(); ++i) {
        const double cmyk[4] = {ink[i][0] * 100.0, ink[i][1] * 100.0, ink[i][2] * 100.0, ink[i][3] * 100.0};
        cmsCIELab expected;
        cmsDoTransform(to_lab.handle, cmyk, &expected, 1);
        cmsCIEXYZ xyz;
        xyz.X = inverse[0] * ours[i][0] + inverse[1] * ours[i][1] + inverse[2] * ours[i][2];
        xyz.Y = inverse[3] * ours[i][0] + inverse[4] * ours[i][1] + inverse[5] * ours[i][2];
        xyz.Z = inverse[6] * ours[i][0] + inverse[7] * ours[i][1] + inverse[8] * ours[i][2];
        cmsCIELab got;
        cmsXYZ2Lab(cmsD50_XYZ(), &got, &xyz);
        const double de = cmsCIE2000DeltaE(&got, &expected, 1, 1, 1);
        worst = std::max(worst, de);
    }
    EXPECT_LT(worst, 1.5);
}

TEST(IccTransformLcms, CmykLut8TowardsTheDevice) {
    // The profile's B2A0 is a lut8: this library scales its PCS values by
    // 257/256 between the input curves and the table, where lcms2 reads the
    // table's 8-bit Lab directly; the inks may differ by a few steps.
    const fs::path path = vov_test::debian_profile("ghostscript/default_cmyk.icc");
    ASSERT_TRUE(fs::exists(path)) << "install libgs-common";
    const std::string bytes = read_file(path);
    LcmsProfile theirs(bytes);
    LcmsProfile lab(cmsCreateLab2Profile(nullptr));
    lcms_transform to_lab(theirs.handle, TYPE_CMYK_DBL, lab.handle, TYPE_Lab_DBL, INTENT_PERCEPTUAL);
    lcms_transform to_cmyk(lab.handle, TYPE_Lab_DBL, theirs.handle, TYPE_CMYK_DBL, INTENT_PERCEPTUAL);
    ASSERT_NE(to_cmyk.handle, nullptr);

    // Colours the printer makes (CMY with no black), as DEF.
    const d50_to_def to_def;
    std::vector<std::vector<float>> def;
    std::vector<std::vector<double>> ink;
    for (const auto& v : grid(3, 5)) {
        const double cmyk[4] = {v[0] * 100.0, v[1] * 100.0, v[2] * 100.0, 0.0};
        cmsCIELab colour;
        cmsDoTransform(to_lab.handle, cmyk, &colour, 1);
        double expected[4];
        cmsDoTransform(to_cmyk.handle, &colour, expected, 1);
        ink.push_back({expected[0] / 100, expected[1] / 100, expected[2] / 100, expected[3] / 100});
        cmsCIEXYZ xyz;
        cmsLab2XYZ(cmsD50_XYZ(), &xyz, &colour);
        const double x[3] = {xyz.X, xyz.Y, xyz.Z};
        const auto d = to_def(x);
        def.push_back({float(d[0]), float(d[1]), float(d[2])});
    }
    const _transformation t(kPerceptual, *icc_space(bytes, 2), *icc_space(bytes, 0), true);
    _cmss_line line(def.size());
    for (std::size_t i = 0; i < def.size(); ++i) std::copy(def[i].begin(), def[i].end(), line.pixel(i));
    t.run(line);
    double worst = 0;
    for (std::size_t i = 0; i < def.size(); ++i)
        for (int c = 0; c < 4; ++c)  // the device encoding is the complement of the ink
            worst = std::max(worst, std::fabs(1.0 - line.pixel(i)[c] - ink[i][c]));
    EXPECT_LT(worst, 0.025);
}

TEST(IccTransformLcms, GreyProfilesAreNeutral) {
    for (const std::string& name :
         {vov_test::debian_profile("Gray.icc"), vov_test::debian_profile("Gray-CIE_L.icc")}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(fs::exists(name)) << "install icc-profiles-free";
        const std::string bytes = read_file(name);
        std::vector<std::vector<float>> levels;
        for (int k = 0; k <= 20; ++k) levels.push_back({k / 20.0f});
        const auto def = convert(bytes, kPerceptual, 0, 2, levels);
        for (std::size_t i = 0; i < levels.size(); ++i) {
            SCOPED_TRACE(levels[i][0]);
            const double B = std::sqrt(def[i][0] * def[i][0] + def[i][1] * def[i][1] + def[i][2] * def[i][2]);
            ASSERT_TRUE(std::isfinite(B));
            if (B < 1e-6) continue;
            EXPECT_NEAR(def[i][1] / B, 0.0, 1e-4);
            EXPECT_NEAR(def[i][2] / B, 0.0, 1e-4);
        }
        EXPECT_GT(std::sqrt(def.back()[0] * def.back()[0]), 1.0);
    }
}

}  // namespace
