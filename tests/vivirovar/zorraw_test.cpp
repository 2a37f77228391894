// Raw development: float bitmaps from 16-bit camera RGB, highlight
// detection and blending, white balance against the camera white, and
// nearest resampling.

#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "color_setup.h"
#include "support/error_text.h"
#include "vivirovar/cmss/cms.h"
#include "vivirovar/colorspace.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/meta/meta_adapter_float.h"
#include "vivirovar/zorraw.h"

namespace {

using vov::image::_bitmap_image_common;
using vov::image::_bitmap_image_meta;
using vov::image::_meta_tag_write_float;
using _float_bitmap = _bitmap_image_common<float>;

// Builds a w by h meta in the sRGB space made with create(false); every caller here passes the raw
// pointer straight on to an image constructor and never deletes it.
_bitmap_image_meta* linear_meta(int w, int h) {
    return new _bitmap_image_meta(w, h, vov::color::_colorspace_sRGB::create(false));
}

// A float bitmap whose pixels are given row by row (3 floats each).
std::unique_ptr<_float_bitmap> bitmap(int w, int h, const std::vector<float>& pixels) {
    // Copies pixels over the start of the interleaved raster, so pixels may hold at most w * h * 3
    // floats; a shorter vector leaves the remaining samples untouched.
    auto img = std::make_unique<_float_bitmap>(linear_meta(w, h));
    std::copy(pixels.begin(), pixels.end(), img->get_raster().data());
    return img;
}

std::unique_ptr<_float_bitmap> filled(int w, int h, float value) {
    // The count is formed in std::size_t before multiplying, so w * h * 3 is not computed in int.
    return bitmap(w, h, std::vector<float>(std::size_t(w) * h * 3, value));
}

TEST(RawBlend, MovesHighlightsTowardsWhite) {
    struct Case {
        const char* name;
        float factor;
        std::vector<float> in, out;
    };
    // k = 2^-1.5 ≈ 0.3536. The "between" outputs fit blending every channel towards 1 by t = (max
    // − k) / (1 − k): t = (0.5 − 0.3536) / 0.6464 ≈ 0.2265, so 0.2 becomes 0.2 + 0.2265 × 0.8 ≈
    // 0.3812. A pixel whose largest sample is below k stays as it is, and once that sample passes
    // 1 the pixel becomes white.
    const float k = std::exp2(-1.5f);
    const Case cases[] = {
        {"between", k, {0.5f, 0.2f, 0.1f}, {0.6133f, 0.3812f, 0.3039f}},
        {"above one", k, {1.2f, 0.5f, 0.3f}, {1, 1, 1}},
        {"below factor", k, {0.3f, 0.3f, 0.3f}, {0.3f, 0.3f, 0.3f}},
        {"factor one clamps", 1.0f, {1.5f, 0.5f, 0.2f}, {1, 0.5f, 0.2f}},
        {"NaN sample", 1.0f, {NAN, 0.5f, 0.2f}, {1, 0.5f, 0.2f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto img = bitmap(1, 1, c.in);
        // With factor 1, samples are only clamped to 1, and a NaN sample comes out as 1.
        vov::raw::blend_overlights(*img, c.factor);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(img->get_raster().data()[i], c.out[i], 1e-4);
    }
}

TEST(RawOverlights, CountsAboveAHundredthOfAPercent) {
    struct Case {
        int size, bright;
        float level;
        bool expected;
    };
    // On 100 × 100 one bright pixel of 10 000 is not enough and two are, so the count must exceed
    // one ten-thousandth; on 99 × 99 one pixel of 9 801 already exceeds it. The 0.999 and 0.9989
    // cases put the level at which a sample counts as bright between those two values.
    const Case cases[] = {{100, 1, 1.0f, false}, {100, 2, 1.0f, true},  {99, 1, 0.999f, true},
                          {99, 1, 0.9989f, false}, {99, 0, 0.0f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.size << " " << c.bright << " " << c.level);
        auto img = filled(c.size, c.size, 0.5f);
        // Only the green sample of the first `bright` pixels is raised; every other sample stays
        // 0.5.
        for (int i = 0; i < c.bright; ++i) img->get_raster().data()[i * 3 + 1] = c.level;
        EXPECT_EQ(vov::raw::has_overlights(*img), c.expected);
    }
}

TEST(RawScale, NearestSampling) {
    std::vector<float> px;
    // Each pixel stores its own x and y, so a sampled value shows which source pixel was taken.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) px.insert(px.end(), {float(x), float(y), 0.0f});
    auto img = bitmap(5, 3, px);

    std::unique_ptr<_float_bitmap> half(vov::raw::scale_bitmap(*img, 0.5f));
    // Sizes truncate: 5 × 0.5 = 2.5 gives width 2 and 3 × 0.5 = 1.5 gives height 1; output x = 1
    // reads source x = 1 / 0.5 = 2.
    ASSERT_EQ(half->get_meta().get_width(), 2);
    ASSERT_EQ(half->get_meta().get_height(), 1);
    EXPECT_EQ(half->get_raster().data()[0], 0.0f);
    EXPECT_EQ(half->get_raster().data()[3], 2.0f);

    std::unique_ptr<_float_bitmap> twice(vov::raw::scale_bitmap(*img, 2.0f));
    ASSERT_EQ(twice->get_meta().get_width(), 10);
    ASSERT_EQ(twice->get_meta().get_height(), 6);
    const float* p = twice->get_raster().data();
    // Output pixel (9, 5) maps back to (4.5, 2.5), truncated to source (4, 2), the last column of
    // the last row.
    EXPECT_EQ(p[(5 * 10 + 9) * 3 + 0], 4.0f);
    EXPECT_EQ(p[(5 * 10 + 9) * 3 + 1], 2.0f);
    EXPECT_TRUE(twice->is_hdr());

    std::unique_ptr<_float_bitmap> tiny(vov::raw::scale_bitmap(*img, 0.1f));
    // 5 × 0.1 = 0.5 still passes the positive-size assertion yet truncates to width 0, while a
    // scale of 0 fails it.
    EXPECT_EQ(tiny->get_meta().get_width(), 0);
    EXPECT_EQ(vov_test::what_of([&] { delete vov::raw::scale_bitmap(*img, 0.0f); }),
              "Assertion 'oldwidth * scale > 0'");
}

// A raw image of one value with the two white tags.
vov::raw::_raw_image* raw_image(unsigned short value, std::vector<float> shot) {
    // Builds a 4 × 2 raw image whose 24 samples all hold value, with "Shot White Tone" taken from
    // shot and "Camera White" zero in the "LibRaw" block.
    auto* meta = linear_meta(4, 2);
    auto& block = meta->get_format_blocks()["LibRaw"];
    block.put_tag("Shot White Tone", _meta_tag_write_float::create_tag(shot));
    block.put_tag("Camera White", _meta_tag_write_float::create_tag(std::vector<float>{0.0f, 0.0f}));
    auto* img = new vov::raw::_raw_image(meta);
    std::fill_n(img->get_raster().data(), 4 * 2 * 3, value);
    return img;
}

TEST(RawProcessor, CreatesANonHdrFloatBitmap) {
    vov::raw::_processor proc(raw_image(65535, {0.01f, -0.02f}));
    std::unique_ptr<_float_bitmap> bmp(proc.create_bitmap(vov::g_task_controller_dummy));
    EXPECT_FALSE(bmp->is_hdr());
    // Sample 23 is the last of 4 × 2 × 3; a raw value of 65535 comes out as 1.0.
    EXPECT_EQ(bmp->get_raster().data()[23], 1.0f);
    EXPECT_EQ(bmp->get_meta().get_format_blocks().count("LibRaw"), 1u);
    // shot_white returns the first two values of "Shot White Tone"; a tag with a single value
    // makes it throw std::out_of_range, as checked below.
    const auto white = proc.shot_white();
    EXPECT_FLOAT_EQ(white.values[0], 0.01f);
    EXPECT_FLOAT_EQ(white.values[1], -0.02f);

    std::unique_ptr<_float_bitmap> small(vov::raw::scale_bitmap(*bmp, 0.5f));
    EXPECT_FALSE(small->is_hdr());

    vov::raw::_processor one(raw_image(0, {0.01f}));
    EXPECT_THROW(one.shot_white(), std::out_of_range);
    std::unique_ptr<vov::raw::_raw_image> typed(raw_image(0, {0, 0}));
    EXPECT_EQ(typed->get_type(), vov::raw::IMGTYPE_RAW);
}

TEST(RawWhiteBalance, NeutralisesTheTargetColour) {
    vov::testing::init_color_model();
    const float e = 0.05f, f = -0.03f, cw_e = 0.02f, cw_f = 0.01f;
    // The colour (e + cw_e, f + cw_f) rendered in the bitmap's space.
    vov::image::_internal_image white(new vov::image::_internal_image_meta(1, 1, 1.0f));
    white.channelb().data()[0] = 1.0f;
    white.channele().data()[0] = e + cw_e;
    white.channelf().data()[0] = f + cw_f;
    auto img = filled(2, 1, 0.0f);
    _float_bitmap one(linear_meta(1, 1));
    vov::cmss::_cmss(true).convert_from_internal(white, one, vov::cmss::RI_PERCEPTUAL);
    const float* rgb = one.get_raster().data();
    // Only the first of the two pixels takes the rendered colour; the second stays black.
    std::copy(rgb, rgb + 3, img->get_raster().data());
    img->get_meta().get_format_blocks()["LibRaw"].put_tag(
        "Camera White", _meta_tag_write_float::create_tag(std::vector<float>{cw_e, cw_f}));

    // apply_wb gets the target without the camera white; the first pixel must end with every
    // channel at its largest rendered channel, so the colour at (e + cw_e, f + cw_f) becomes
    // neutral without losing brightness.
    vov::raw::apply_wb(*img, vov::color::_ef(e, f));
    const float* p = img->get_raster().data();
    const float mx = std::max(rgb[0], std::max(rgb[1], rgb[2]));
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(p[c], mx, 1e-4 * mx);

    // A target that cancels the camera white changes nothing.
    const std::vector<float> before(p, p + 6);
    vov::raw::apply_wb(*img, vov::color::_ef(-cw_e + 0.004f, -cw_f));
    EXPECT_EQ(std::vector<float>(p, p + 6), before);
}

TEST(RawWhiteBalance, LeavesTheImageWhenTheWhiteRendersOutOfRange) {
    // A white far outside the bitmap's gamut renders with a channel at or
    // below 0: its gains would be infinite or negative.
    vov::testing::init_color_model();
    const float e = 3.0f, f = 0.0f;
    vov::image::_internal_image white(new vov::image::_internal_image_meta(1, 1, 1.0f));
    white.channelb().data()[0] = 1.0f;
    white.channele().data()[0] = e;
    white.channelf().data()[0] = f;
    _float_bitmap one(linear_meta(1, 1));
    vov::cmss::_cmss(true).convert_from_internal(white, one, vov::cmss::RI_PERCEPTUAL);
    const float* rgb = one.get_raster().data();
    // Written as !(x > 0) so that a NaN channel also counts as out of range.
    ASSERT_TRUE(!(rgb[0] > 0) || !(rgb[1] > 0) || !(rgb[2] > 0)) << rgb[0] << " " << rgb[1] << " " << rgb[2];

    auto img = bitmap(2, 1, {0.2f, 0.4f, 0.6f, 0.0f, 0.5f, 1.0f});
    img->get_meta().get_format_blocks()["LibRaw"].put_tag(
        "Camera White", _meta_tag_write_float::create_tag(std::vector<float>{0.0f, 0.0f}));
    const std::vector<float> before(img->get_raster().data(), img->get_raster().data() + 6);
    // As in the test above, the colour used is target plus camera white, here (3, 0) since the
    // camera white is zero.
    vov::raw::apply_wb(*img, vov::color::_ef(e, f));
    EXPECT_EQ(std::vector<float>(img->get_raster().data(), img->get_raster().data() + 6), before);
}

}  // namespace
