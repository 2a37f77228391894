// Chromaticity grids: a converter tabulated on the (e, f) grid and applied
// to every pixel by bilinear look-up.

#include "vivirovar/transform/impl/grid.h"

#include <cmath>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "support/recording_controller.h"
#include "vivirovar/color.h"
#include "vivirovar/transform/transform_test_support.h"

namespace {

using vov::image::_internal_image;
using vov::image::_raster_channel;
using vov::transformation::_ef2ef_grid_converter;
using vov::transformation::grid::_converter_itf;
using vov::transformation::grid::_point_2d;
using vov::transformation::grid::_point_3d;
using vov_test::RecordingController;

// A smooth map that is nowhere linear, so interpolation shows.
class Curved : public _converter_itf<_point_2d> {
public:
    // Both outputs mix squares and a sine, so the map is curved in e and in f. A bilinear blend
    // between nodes therefore differs from the exact value everywhere except on the nodes
    // themselves.
    _point_2d run(const _point_2d& p) const override {
        return {p.e * p.e + 0.5f * p.f, std::sin(p.e) - p.f * p.f};
    }
};

// Adds m_by to e and subtracts it from f. Shift(0) is the identity, and a nonzero shift gives a
// known move that a mask weight can scale.
class Shift : public _converter_itf<_point_2d> {
public:
    explicit Shift(float by) : m_by(by) {}
    _point_2d run(const _point_2d& p) const override { return {p.e + m_by, p.f - m_by}; }

private:
    float m_by;
};

// Throws for any e above 0.5. The table's nodes reach e = +1, so filling the table fails whatever
// pixels the image holds.
class Failing : public _converter_itf<_point_2d> {
public:
    _point_2d run(const _point_2d& p) const override {
        if (p.e > 0.5f) throw vov::_brxerror_runtime("no value here", "", "test", 1);
        return p;
    }
};

// A one-row image holding the given chromaticities.
std::unique_ptr<_internal_image> row_of(const std::vector<_point_2d>& points) {
    // Pixel i of the single row sits at index i of each channel, in the same order as points.
    auto image = vov_test::make_image(int(points.size()), 1);
    for (std::size_t i = 0; i < points.size(); ++i) {
        image->channele().data()[i] = points[i].e;
        image->channelf().data()[i] = points[i].f;
    }
    return image;
}

class ChromaticityGrid : public testing::Test {
protected:
    void SetUp() override { vov_test::start_transformations(); }
};

TEST_F(ChromaticityGrid, NodesReadTheirOwnValueAndOutsideCoordinatesClamp) {
    // With 100 the nodes step by 0.01: node(1) is -1, node(101) is 0 and node(201) is +1. The
    // asserted size of 203 leaves one entry beyond each end.
    const vov::transformation::grid::_table<_point_2d> table(100);
    ASSERT_EQ(table.size(), 203);
    ASSERT_EQ(table.node(101), 0.f);
    const Curved curved;
    // The converter's exact value, which a pixel lying on a node or clamped to an edge node must
    // reproduce bit for bit.
    const auto at = [&](float e, float f) { return curved.run({e, f}); };
    const float n = table.node(1);       // -1
    const float n1 = table.node(2);      // -0.99
    const float top = table.node(201);   // +1
    struct Case {
        const char* what;
        _point_2d pixel;
        _point_2d expected;
    };
    // The last case lies half a step below -1, so its cell has t = -0.5. The blend (1 - t) * v(n)
    // + t * v(n1) becomes 1.5 * v(n) - 0.5 * v(n1), a linear extrapolation from the two lowest
    // nodes.
    const Case cases[] = {
        {"white is node (101, 101)", {0.f, 0.f}, at(0.f, 0.f)},
        {"a node", {table.node(140), table.node(77)}, at(table.node(140), table.node(77))},
        {"1.05 reads the node at 1", {1.05f, 0.f}, at(top, 0.f)},
        {"far above reads the node at 1", {1e30f, 3e38f}, at(top, top)},
        {"far below reads the node at -1", {-1e30f, -2.f}, at(n, n)},
        {"-1.005 is extrapolated", {-1.005f, 0.f},
         {1.5f * at(n, 0.f).e - 0.5f * at(n1, 0.f).e, 1.5f * at(n, 0.f).f - 0.5f * at(n1, 0.f).f}},
    };
    std::vector<_point_2d> pixels;
    for (const auto& c : cases) pixels.push_back(c.pixel);
    auto image = row_of(pixels);
    // run takes a converter rather than a table. The null mask means every pixel is moved fully.
    _ef2ef_grid_converter::run(*image, vov::g_task_controller_dummy, curved, nullptr);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        const float e = image->channele().data()[i];
        const float f = image->channelf().data()[i];
        // The first five cases read a single node with no blend, so they must match exactly. Only
        // the extrapolated case involves float arithmetic and gets a tolerance.
        if (i < 5) {
            EXPECT_EQ(e, cases[i].expected.e);
            EXPECT_EQ(f, cases[i].expected.f);
        } else {
            EXPECT_NEAR(e, cases[i].expected.e, 1e-6f);
            EXPECT_NEAR(f, cases[i].expected.f, 1e-6f);
        }
    }
}

TEST_F(ChromaticityGrid, CellsOfAnyCoordinateStayInsideTheTable) {
    const vov::transformation::grid::_table<_point_2d> table(100);
    struct Case {
        float x;
        int n;
        float t;
    };
    // Each case maps a coordinate to a cell index n and fraction t. 0 falls on node 101. 1.05,
    // -1.02, the extreme finite values and both infinities clamp to the edge nodes 201 or 1 with t
    // = 0. NaN is expected to land on node 1.
    const Case cases[] = {{0.f, 101, 0.f},        {1.05f, 201, 0.f},   {1.f, 201, 0.f},
                          {-1.f, 1, 0.f},          {-1.02f, 1, 0.f},    {-3e38f, 1, 0.f},
                          {3e38f, 201, 0.f},       {INFINITY, 201, 0.f}, {-INFINITY, 1, 0.f},
                          {NAN, 1, 0.f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        const auto cell = table.cell(c.x);
        EXPECT_EQ(cell.n, c.n);
        EXPECT_NEAR(cell.t, c.t, 1e-4f);
    }
    // Unlike -1.02, which is two steps out and clamps, -1.005 is only half a step out and keeps a
    // negative fraction: (-1.005 - (-1)) / 0.01 = -0.5.
    const auto outside = table.cell(-1.005f);
    EXPECT_EQ(outside.n, 1);
    EXPECT_NEAR(outside.t, -0.5f, 1e-3f);
}

TEST_F(ChromaticityGrid, IdentityKeepsChromaticitiesAndNonFinitePixelsStay) {
    // Pixel 3 gets a NaN e and pixel 4 an infinite f. Pixel 5 sits on the lower e edge with f =
    // 1.0099, just under one step beyond +1.
    auto image = vov_test::make_image(31, 7);
    image->channele().data()[3] = NAN;
    image->channelf().data()[4] = INFINITY;
    image->channele().data()[5] = -1.f;
    image->channelf().data()[5] = 1.0099f;
    const auto before = vov_test::copy_image(*image);
    // With the identity converter, a non-finite pixel must keep both channels, including its
    // finite partner channel, as the next four checks show.
    _ef2ef_grid_converter::run(*image, vov::g_task_controller_dummy, Shift(0.f), nullptr);
    EXPECT_TRUE(std::isnan(image->channele().data()[3]));
    EXPECT_EQ(image->channelf().data()[4], INFINITY);
    EXPECT_EQ(image->channelf().data()[3], before->channelf().data()[3]);
    EXPECT_EQ(image->channele().data()[4], before->channele().data()[4]);
    // Every finite pixel, including pixel 5 beyond the upper f edge, must come back within 1e-6 of
    // its own coordinate.
    for (int i = 0; i < 31 * 7; ++i) {
        if (i == 3 || i == 4) continue;
        SCOPED_TRACE(i);
        EXPECT_NEAR(image->channele().data()[i], before->channele().data()[i], 1e-6f);
        EXPECT_NEAR(image->channelf().data()[i], before->channelf().data()[i], 1e-6f);
    }
    // The chromaticity pass must not touch the brightness plane or B0.
    EXPECT_TRUE(vov_test::same_plane(image->channelb(), before->channelb()));
    EXPECT_EQ(image->get_B0(), before->get_B0());
}

TEST_F(ChromaticityGrid, MaskSamplesWeighTheMove) {
    auto image = vov_test::make_image(6, 1);
    const auto before = vov_test::copy_image(*image);
    _raster_channel<float> mask(6, 1);
    // Zero and negative weights both count as no move, 1 is a full move and 2 doubles it. For
    // example, weight 2 with Shift(0.1) moves e by +0.2.
    const float weights[6] = {0.f, -1.f, 1.f, 2.f, 0.5f, 1.f};
    std::copy(weights, weights + 6, mask.data());
    _ef2ef_grid_converter::run(*image, vov::g_task_controller_dummy, Shift(0.1f), &mask);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(weights[i]);
        const float e0 = before->channele().data()[i];
        const float f0 = before->channelf().data()[i];
        const float m = weights[i] > 0.f ? weights[i] : 0.f;
        EXPECT_NEAR(image->channele().data()[i], e0 + 0.1f * m, 1e-6f);
        EXPECT_NEAR(image->channelf().data()[i], f0 - 0.1f * m, 1e-6f);
        // A weight of zero must leave the pixel bit-identical, not merely close.
        if (m == 0.f) {
            EXPECT_EQ(image->channele().data()[i], e0);
            EXPECT_EQ(image->channelf().data()[i], f0);
        }
    }
}

TEST_F(ChromaticityGrid, EveryPixelOfARowGetsTheTablesOwnValue) {
    // Pixels are moved several at a time where the processor allows; each
    // must land exactly where the one-value look-up puts it, whatever its
    // place in the row, inside the table or beyond its edges.
    const float kCoordinates[] = {0.f,    0.37f,  -0.62f, 1.f,     -1.f,   1.005f,
                                  -1.005f, 3.f,   -3.f,   0.0049f, 0.999f, -0.9999f};
    constexpr int kCount = int(std::size(kCoordinates));
    std::vector<_point_2d> points;
    // 3 * 12 + 5 = 41 points. The (5i + 3) index walks f through the coordinates in a different
    // order from e, so each position in the row meets varied pairs.
    for (int i = 0; i < 3 * kCount + 5; ++i)
        points.push_back({kCoordinates[i % kCount], kCoordinates[(5 * i + 3) % kCount]});
    points[9].e = NAN;
    points[20].f = -INFINITY;
    vov::transformation::grid::_table<_point_2d> table(100);
    // apply takes an already filled table. The expectations below can therefore call table.at on
    // the very same nodes.
    table.fill(Curved());
    _raster_channel<float> mask(int(points.size()), 1);
    // The weights cycle through -0.5, 0, 0.5, 1, 1.5, which covers skipped pixels, blends and an
    // overshoot.
    for (int i = 0; i < mask.width(); ++i) mask.data()[i] = float(i % 5) * 0.5f - 0.5f;
    const _raster_channel<float>* const kMasks[] = {nullptr, &mask};
    for (const _raster_channel<float>* m : kMasks) {
        SCOPED_TRACE(m ? "masked" : "whole");
        auto image = row_of(points);
        _ef2ef_grid_converter::apply(*image, vov::g_task_controller_dummy, table, m);
        for (std::size_t i = 0; i < points.size(); ++i) {
            SCOPED_TRACE(i);
            const _point_2d p = points[i];
            _point_2d expected = p;
            const float w = m ? m->data()[i] : 1.f;
            // Because the test is !(w <= 0) rather than w > 0, only weights known to be
            // non-positive leave a pixel in place. Without a mask, the expectation is table.at
            // itself, not a blend with weight 1.
            if (std::isfinite(p.e) && std::isfinite(p.f) && !(w <= 0.f)) {
                const _point_2d to = table.at(p.e, p.f);
                expected = m ? _point_2d{w * to.e + (1.f - w) * p.e, w * to.f + (1.f - w) * p.f} : to;
            }
            const float e = image->channele().data()[i], f = image->channelf().data()[i];
            // NaN never equals itself, so a NaN e is checked with isnan. Every other value must
            // match exactly.
            EXPECT_TRUE(std::isnan(p.e) ? std::isnan(e) : e == expected.e) << e;
            EXPECT_EQ(f, expected.f);
        }
    }
}

TEST_F(ChromaticityGrid, CancellationLeavesWholeRows) {
    const int w = 40;
    const int h = 64;
    auto image = vov_test::make_image(w, h);
    const auto before = vov_test::copy_image(*image);
    // The controller is built with 10. The test expects the run to stop with a cancellation error.
    RecordingController ctl(10);
    const auto e = vov_test::error_of<vov::_brxerror_cancelled>(
        [&] { _ef2ef_grid_converter::run(*image, ctl, Shift(0.25f), nullptr); });
    EXPECT_EQ(e.what, "Cancelled by user");
    int converted = 0;
    for (int y = 0; y < h; ++y) {
        int moved = 0;
        for (int x = 0; x < w; ++x)
            moved += image->channele().data()[y * w + x] != before->channele().data()[y * w + x];
        SCOPED_TRACE(y);
        // Each row must be either wholly moved or wholly untouched. At least one row must be left
        // untouched, so the stop happened before the end.
        EXPECT_TRUE(moved == 0 || moved == w) << moved;
        converted += moved == w;
    }
    EXPECT_LT(converted, h);
}

TEST_F(ChromaticityGrid, ProgressIsOneTickPerRow) {
    auto image = vov_test::make_image(5, 9);
    RecordingController ctl;
    // Nine rows must give nine progress reports, and the last report must be 1.
    _ef2ef_grid_converter::run(*image, ctl, Shift(0.f), nullptr);
    ASSERT_EQ(ctl.reports.size(), 9u);
    EXPECT_EQ(ctl.reports.back(), 1.f);
}

TEST_F(ChromaticityGrid, FailingConverterLeavesTheImage) {
    auto image = vov_test::make_image(5, 4);
    const auto before = vov_test::copy_image(*image);
    RecordingController ctl;
    const auto e = vov_test::error_of<vov::_brxerror_runtime>(
        [&] { _ef2ef_grid_converter::run(*image, ctl, Failing(), nullptr); });
    EXPECT_EQ(e.what, "no value here");
    // The image must be unchanged and no progress reported. This shows the table is filled, and
    // fails, before any pixel is written.
    EXPECT_TRUE(vov_test::same_image(*image, *before));
    EXPECT_TRUE(ctl.reports.empty());
}

// Doubles linear brightness and keeps chromaticity.
class Brighter : public _converter_itf<_point_3d> {
public:
    // Returns 2 as the first component and passes e and f through unchanged.
    _point_3d run(const _point_2d& p) const override { return {2.f, p.e, p.f}; }
};

TEST_F(ChromaticityGrid, ThreeDimensionalPassScalesLinearBrightness) {
    auto image = vov_test::make_image(8, 3);
    const auto before = vov_test::copy_image(*image);
    _raster_channel<float> mask(8, 3);
    // Every third pixel has weight 0, so its brightness must keep factor 1.
    for (int i = 0; i < 24; ++i) mask.data()[i] = i % 3 == 0 ? 0.f : 1.f;
    RecordingController ctl;
    // One progress report per row: three rows give three reports.
    vov::transformation::wb_run_3d(*image, ctl, Brighter(), &mask);
    EXPECT_EQ(ctl.reports.size(), 3u);
    const float B0 = image->get_B0();
    for (int i = 0; i < 24; ++i) {
        SCOPED_TRACE(i);
        const vov::color::_Vav was(
            vov::color::_vav(before->channelb().data()[i], before->channele().data()[i],
                             before->channelf().data()[i]), B0);
        const vov::color::_Vav now(
            vov::color::_vav(image->channelb().data()[i], image->channele().data()[i],
                             image->channelf().data()[i]), B0);
        const float factor = i % 3 == 0 ? 1.f : 2.f;
        // values[0] is compared to a tolerance relative to its size. values[1] is checked only
        // where the old brightness is positive.
        EXPECT_NEAR(now.values[0], factor * was.values[0], 1e-5f * (1.f + was.values[0]));
        if (was.values[0] > 0.f) { EXPECT_NEAR(now.values[1], was.values[1], 1e-5f); }
    }
}

}  // namespace
