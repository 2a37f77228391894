/*
 * Tests the gamut-picture helpers from the locus utilities. These are the pixel-to-coordinate maps
 * picture_x and picture_y, the row fillers _ch_image_filler and _ef_image_filler, and
 * draw_gamut_ch and draw_gamut_ef, which return whole images. Planes holds three float planes, and
 * draw runs a filler over every row of a square picture in order. The image test compares each
 * channel of a drawn picture with draw's serial result element for element, so the images must
 * match the fillers bit for bit. The colour model is set up once for the suite, before any case
 * reads the shared polar table.
 */
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "vivirovar/color_setup.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/zorerror.h"
#include "vivirovar/utils/locus.h"

namespace {

using namespace vov::utils::locus;

struct Planes {
    // Each plane starts at -9, a value no case expects, so a pixel the filler never writes fails
    // the comparisons.
    explicit Planes(int size) : size(size), b(size * size, -9.f), e(size * size, -9.f), f(size * size, -9.f) {}
    int size;
    std::vector<float> b, e, f;
    // Row-major index: column 3 of row 2 in a 101-wide picture is 2 * 101 + 3 = 205.
    int at(int column, int row) const { return row * size + column; }
};

template <class Filler>
Planes draw(int size) {
    Planes p(size);
    // The cases below expect 0.18 in b inside the drawing and 0.018 outside it, so these two
    // arguments reappear in the expectations.
    const Filler filler(size, 0.18f, 0.018f, p.b.data(), p.e.data(), p.f.data());
    for (int row = 0; row < size; ++row) filler(row);
    return p;
}

class GamutPicture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { vov::testing::init_color_model(); }
};

TEST_F(GamutPicture, CoordinatesRunFromCornerToCorner) {
    // Columns map linearly from -1 to 1: column 50 of 101 is 50 / 100 * 2 - 1 = 0.
    EXPECT_EQ(picture_x(0, 101), -1.f);
    EXPECT_EQ(picture_x(50, 101), 0.f);
    EXPECT_EQ(picture_x(100, 101), 1.f);
    // y runs downwards from 1 at the top: row 1 of 21 is 1 - 2 / 20 = 0.9, compared with a float
    // tolerance because the computed value need not be exactly 0.9f.
    EXPECT_EQ(picture_y(0, 21), 1.f);
    EXPECT_FLOAT_EQ(picture_y(1, 21), 0.9f);
    EXPECT_EQ(picture_y(20, 21), -1.f);
    // One pixel is the centre, not 0 / 0.
    EXPECT_EQ(picture_x(0, 1), 0.f);
    EXPECT_EQ(picture_y(0, 1), 0.f);
}

TEST_F(GamutPicture, ChromaHueDisc) {
    const Planes p = draw<_ch_image_filler>(101);
    struct Case { const char* name; int column, row; float b, e, f, tolerance; };
    // The expected e at the right edge comes from the shared polar table, so this case follows
    // whatever boundary the colour model built.
    const float boundary0 = (*_locus_polar::get())(0.f);
    const Case kCases[] = {
        {"centre", 50, 50, 0.18f, 0.f, 0.f, 0.f},
        {"top left", 0, 0, 0.018f, 0.f, 0.f, 0.f},
        {"top right", 100, 0, 0.018f, 0.f, 0.f, 0.f},
        {"bottom left", 0, 100, 0.018f, 0.f, 0.f, 0.f},
        {"bottom right", 100, 100, 0.018f, 0.f, 0.f, 0.f},
        {"hue 0 on the boundary", 100, 50, 0.18f, boundary0, 0.f, 1e-6f},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const int i = p.at(c.column, c.row);
        EXPECT_EQ(p.b[i], c.b);
        EXPECT_NEAR(p.e[i], c.e, c.tolerance);
        EXPECT_NEAR(p.f[i], c.f, c.tolerance);
    }
    EXPECT_NEAR(boundary0, 0.943f, 0.001f);
    // Halfway up: chroma 0.5 at hue pi/2.
    const int up = p.at(50, 25);
    const vov::color::_ef half(vov::color::_ch(0.5f, std::atan2(0.5f, 0.f)), -1.f);
    EXPECT_EQ(p.e[up], half.values[0]);
    EXPECT_EQ(p.f[up], half.values[1]);
    // f must carry the sample at pi/2, so a swap of e and f fails here.
    EXPECT_GT(p.f[up], 0.3f);
    // ASSERT stops at the first non-finite pixel instead of reporting thousands.
    for (std::size_t i = 0; i < p.b.size(); ++i)
        ASSERT_TRUE(std::isfinite(p.e[i]) && std::isfinite(p.f[i])) << i;
}

TEST_F(GamutPicture, ChromaticityPlane) {
    // In the 21-pixel plane, column 15 of row 10 lies at x = 0.5, y = 0, which the case expects to
    // keep b 0.18 with e 0.5.
    const Planes p = draw<_ef_image_filler>(21);
    struct Case { const char* name; int column, row; float b, e, f; };
    const Case kCases[] = {
        {"below the smallest radius", 15, 10, 0.18f, 0.5f, 0.f},
        {"beyond the boundary near pi/2", 10, 1, 0.018f, 0.f, 0.f},
        {"centre", 10, 10, 0.18f, 0.f, 0.f},
        {"corner past the largest radius", 0, 0, 0.018f, 0.f, 0.f},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const int i = p.at(c.column, c.row);
        EXPECT_EQ(p.b[i], c.b);
        EXPECT_EQ(p.e[i], c.e);
        EXPECT_EQ(p.f[i], c.f);
    }
}

// A one-pixel picture sits at coordinates (0, 0), so both fillers write the centre values.
TEST_F(GamutPicture, OnePixelIsTheCentre) {
    const Planes ch = draw<_ch_image_filler>(1);
    const Planes ef = draw<_ef_image_filler>(1);
    for (const Planes* p : {&ch, &ef}) {
        EXPECT_EQ(p->b[0], 0.18f);
        EXPECT_EQ(p->e[0], 0.f);
        EXPECT_EQ(p->f[0], 0.f);
    }
}

// The pictures as images: the fillers' rows, drawn row-parallel.
TEST_F(GamutPicture, ImagesCarryTheirSizeB0AndRows) {
    struct Case { const char* name; bool ch; int size; };
    const Case kCases[] = {{"chroma/hue", true, 101}, {"ef", false, 21}, {"one pixel", true, 1}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // The draw functions return an owning pointer; unique_ptr deletes the image when each case
        // ends.
        const std::unique_ptr<vov::image::_internal_image> picture(
            c.ch ? draw_gamut_ch(c.size, 1.416372f, 0.18f, 0.018f)
                 : draw_gamut_ef(c.size, 1.416372f, 0.18f, 0.018f));
        EXPECT_EQ(picture->get_width(), c.size);
        EXPECT_EQ(picture->get_height(), c.size);
        EXPECT_NEAR(picture->get_B0(), 1.416372f, 1e-5f);
        // The reference planes come from the serial draw at the same size, so row-parallel drawing
        // must not change any value.
        const Planes rows = c.ch ? draw<_ch_image_filler>(c.size) : draw<_ef_image_filler>(c.size);
        const auto& b = picture->channelb();
        EXPECT_EQ(std::vector<float>(b.data(), b.data() + b.size()), rows.b);
        const auto& e = picture->channele();
        EXPECT_EQ(std::vector<float>(e.data(), e.data() + e.size()), rows.e);
        const auto& f = picture->channelf();
        EXPECT_EQ(std::vector<float>(f.data(), f.data() + f.size()), rows.f);
    }
    // A size of 0 is refused with a logic error before any image comes back, so the delete never
    // runs.
    EXPECT_THROW(delete draw_gamut_ch(0, 1.f, 0.18f, 0.018f), vov::_brxerror_logic);
}

}  // namespace
