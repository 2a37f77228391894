/*
 * Checks _blend, which compares a base frame with a source frame pixel by pixel and records a mask
 * code and a base weight, weight_hi, for each pixel. grey builds frames with a grey value per
 * pixel. The cases fix mask codes 128, 192 and 224 for clipped or missing data, 4 for a ghost and
 * 0 for consistent pixels. They also show that a ghost region takes its weight as a whole.
 */
#include "vivirovar/hdrimerge/raw/blend.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/developed_frames.h"
#include "support/error_text.h"

namespace {

using vov::hdri::_blend;
using vov::hdri::_merge_image;

// A w x h frame of grey pixels from the values (row-major; one value for
// all pixels when there is one).
_merge_image grey(int w, int h, const std::vector<float>& values) {
    // A single value fills every pixel. Otherwise the values are read row-major and must number w
    // * h.
    return _merge_image(vov_test::developed_frame(w, h, vov_test::Shot{}, [&](int x, int y, float* p) {
        const float v = values.size() == 1 ? values[0] : values[std::size_t(y) * w + x];
        p[0] = p[1] = p[2] = v;
    }));
}

TEST(HdriRawBlend, ClassifiesAndWeighsEachPixel) {
    // A = 1 and a step of two stops (B = 1/4): hi 0.9, lo 0.45, T 0.12,
    // 1/sqrt(B) = 2.
    struct Case { const char* name; float base, source; int mask; float weight; };
    const Case kCases[] = {
        {"base above the source's clipping", 1.2f, 0.5f, 128, 1.f},
        {"source near clipping", 0.5f, 0.95f, 192, 1.f},
        {"source without data", 0.5f, -1.f, 224, 1.f},
        {"consistent mid-tone", 0.5f, 0.5f, 0, 1.f / (1.f + 0.4f / 0.45f * 2.f)},
        {"dark base, off by a stop: noise", 0.06f, 0.2f, 0, 0.5f / (0.5f + 2.f)},
        {"bright base, off by half a stop: ghost", 0.5f, 0.7f, 4, 0.f},
        {"black base, source at hi", 0.f, 0.9f, 0, 1.f},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const _merge_image base = grey(1, 1, {c.base});
        const _merge_image source = grey(1, 1, {c.source});
        // With 1 x 1 frames, each case depends on that one pixel alone.
        const _blend blend(base, source, 1.f, 0.25f, vov::g_task_controller_dummy);
        EXPECT_EQ(c.mask, blend.mask(0, 0));
        EXPECT_FLOAT_EQ(c.weight, blend.weight_hi(0));
    }
}

// Every pixel of the G square is a ghost and the whole square takes the source (weight 0). The U
// is a ghost too, but it touches the near-clipping C pixel, and the whole U takes the base (weight
// 1), even at pixels far from C.
TEST(HdriRawBlend, GhostRegionsComeWholeFromOneFrame) {
    // 12 x 8, base 0.5. The source differs (0.7) in two regions: a square
    // in the open, and a U shape that touches a source pixel near clipping
    // (0.95) at its right.
    const int w = 12, h = 8;
    // '.' is 0.5 and matches the base, 'C' is 0.95, and 'G' and 'U' are 0.7.
    const char* layout[h] = {
        "............",
        ".GGG........",
        ".GGG...U.U..",
        ".GGG...U.UC.",
        ".......U.U..",
        ".......UUU..",
        "............",
        "............",
    };
    std::vector<float> source;
    for (const char* row : layout)
        for (int x = 0; x < w; ++x)
            source.push_back(row[x] == '.' ? 0.5f : row[x] == 'C' ? 0.95f : 0.7f);
    const _merge_image base = grey(w, h, {0.5f});
    const _merge_image src = grey(w, h, source);
    const _blend blend(base, src, 1.f, 0.25f, vov::g_task_controller_dummy);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
            const char c = layout[y][x];
            if (c == 'G') {
                EXPECT_EQ(4, blend.mask(y, x));
                EXPECT_EQ(0.f, blend.weight_hi(y, x));  // from the source
            } else if (c == 'U') {
                EXPECT_EQ(4, blend.mask(y, x));
                EXPECT_EQ(1.f, blend.weight_hi(y, x));  // from the base
            } else if (c == 'C') {
                EXPECT_EQ(192, blend.mask(y, x));
            } else {
                EXPECT_EQ(0, blend.mask(y, x));
            }
        }
}

// For the 4 x 3 frame, rows run 0 to 2 and columns 0 to 3. Each bound fails with its own
// assertion, and (2, 3), the last pixel, passes.
TEST(HdriRawBlend, OffsetsOutsideTheFrameAreRefused) {
    const _merge_image f = grey(4, 3, {0.5f});
    const _blend blend(f, f, 1.f, 1.f, vov::g_task_controller_dummy);
    struct Case { int row, col; const char* error; };
    const Case kCases[] = {
        {-1, 0, "Assertion '0 <= row'"}, {3, 0, "Assertion 'row < m_height'"},
        {0, -1, "Assertion '0 <= col'"}, {0, 4, "Assertion 'col < m_width'"},
        {2, 3, "no error"},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(c.error, vov_test::what_of([&] { blend._rowcol2offset(c.row, c.col); }));
}

}  // namespace
