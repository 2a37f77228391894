// The bitmap merge of a bracket of 16-bit linear TIFF files, read by the
// library's TIFF input (libtiff writes the files, tests only).

#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vivirovar/hdrimerge/nonraw/merge.h"
#include "vivirovar/io/format_drivers.h"
#include "vivirovar/meta/meta_adapter_float.h"
#include "support/temp_folder.h"
#include "support/lcms.h"

namespace {

using vov::image::_bitmap_image_common;

// An RGB profile with the sRGB primaries and white and linear curves.
std::string linear_srgb_profile() {
    // The same linear tone curve serves all three channels; it is freed once the profile has been
    // built, and the profile stays alive until the function returns.
    const cmsCIExyY white = {0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
    cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
    cmsToneCurve* curves[3] = {linear, linear, linear};
    const vov_test::LcmsProfile profile(cmsCreateRGBProfile(&white, &primaries, curves));
    cmsFreeToneCurve(linear);
    cmsUInt32Number size = 0;
    // Two calls: the first, with a null buffer, only reports the profile's size in bytes, and the
    // second fills a string of exactly that size.
    cmsSaveProfileToMem(profile.handle, nullptr, &size);
    std::string bytes(size, '\0');
    cmsSaveProfileToMem(profile.handle, bytes.data(), &size);
    return bytes;
}

// Writes interleaved linear RGB values, clipped to [0, 1], as 16-bit samples
// with the linear profile embedded.
void write_tiff16(const std::string& path, int w, int h, const std::vector<float>& rgb,
                  const std::string& profile) {
    TIFF* t = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(t, nullptr);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 16);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    // All rows go into a single strip, so each row is written once, in order, by
    // TIFFWriteScanline.
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, h);
    TIFFSetField(t, TIFFTAG_ICCPROFILE, uint32_t(profile.size()), profile.data());
    std::vector<uint16_t> row(std::size_t(w) * 3);
    for (int y = 0; y < h; ++y) {
        // Each sample is clamped to [0, 1], scaled to 65535 and rounded; 0.5 gives 32767.5, which
        // rounds to 32768.
        for (int i = 0; i < w * 3; ++i)
            row[i] = uint16_t(std::lround(std::clamp(rgb[std::size_t(y) * w * 3 + i], 0.f, 1.f) * 65535.f));
        // TIFFWriteScanline returns 1 on success, so any other result stops the write.
        ASSERT_EQ(TIFFWriteScanline(t, row.data(), uint32_t(y), 0), 1);
    }
    TIFFClose(t);
}

TEST(HdriMergeNonrawTiff, SixteenBitLinearBracketMergesProportionalToTheScene) {
    vov_test::TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    // The swap folder and the format drivers are set up before the merge reads the files back.
    vov_test::use_swap_folder(folder.path());
    vov::io::init();

    // Radiance over 12 stops from left to right, lightly textured.
    const int w = 384, h = 32;
    std::vector<float> scene(std::size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The exponent takes radiance from 1 at x = 0 down to 2^-12 at x = w - 1, and the
            // texture factor stays in [0.92, 1.0).
            const float r = std::exp2(-12.f * float(x) / float(w - 1)) *
                            (0.92f + 0.08f * float(unsigned(x * 7919 + y * 104729) % 1000u) / 1000.f);
            float* p = &scene[(std::size_t(y) * w + x) * 3];
            p[0] = 0.9f * r, p[1] = 0.6f * r, p[2] = 0.4f * r;
        }
    const std::string profile = linear_srgb_profile();
    std::list<std::wstring> files;
    // The frames are written out of exposure order. With gain 16, every sample whose radiance is
    // at least 1/16 clips at 1: for red that is roughly the columns x <= 120.
    for (float gain : {16.f, 1.f, 4.f}) {
        std::vector<float> frame(scene);
        for (float& v : frame) v = std::min(v * gain, 1.f);
        const std::string path = folder.path() + "/x" + std::to_string(int(gain)) + ".tif";
        write_tiff16(path, w, h, frame, profile);
        // Each char is widened as it stands, which keeps ASCII paths intact.
        files.emplace_back(path.begin(), path.end());
    }

    std::unique_ptr<vov::image::_generic_image> out(
        vov::hdri::HDRi_merge_nonraw(files, vov::g_task_controller_dummy, false));
    auto* hdr = dynamic_cast<_bitmap_image_common<float>*>(out.get());
    ASSERT_NE(hdr, nullptr);
    // The merged raster must hold w * h * 3 = 36864 samples, one for each scene sample.
    ASSERT_EQ(hdr->get_raster().size(), int(scene.size()));
    std::vector<float> ratio(scene.size());
    // The merge's overall scale is not fixed in advance, so every sample is compared through its
    // ratio to the scene.
    for (std::size_t i = 0; i < scene.size(); ++i) ratio[i] = hdr->get_raster()[i] / scene[i];
    std::vector<float> sorted(ratio);
    // A partial sort that puts the median ratio at index size / 2.
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    const float median = sorted[sorted.size() / 2];
    float worst = 0.f;
    // The largest relative departure from the median; keeping it within 2% means the merge stays
    // proportional to the scene across all 12 stops.
    for (float r : ratio) worst = std::max(worst, std::fabs(r / median - 1.f));
    EXPECT_LE(worst, 0.02f);
    EXPECT_NEAR(median, 1.f, 0.02f);  // the darkest frame's scale
    const auto tag = [&](const char* name) {
        return vov::image::_meta_tag_read_float::get(hdr->get_meta().get_tag(name));
    };
    EXPECT_EQ(tag("HDRi.merge.wb_e"), 0.f);
    EXPECT_EQ(tag("HDRi.merge.wb_f"), 0.f);
    EXPECT_NEAR(tag("ZUZ::B0"), 1.f / 1024.f, 0.02f / 1024.f);  // 1 (clipped) x 1/16 / 64
}

}  // namespace
