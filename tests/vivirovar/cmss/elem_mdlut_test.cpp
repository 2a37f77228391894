/*
 * Checks the multidimensional look-up table element: interpolation between grid nodes with
 * clamping of out-of-range and non-finite inputs, which channels a run writes, folding of a scale
 * or a 3x3 matrix into its outputs, refusal of malformed records, and agreement between run over a
 * line and run_single on one pixel. Tables are _lutdata records holding a grid size per input, an
 * output count and the node values, the last input varying fastest, and create_mdlut builds the
 * element from them. run_single also takes a caller's _array<float, 32> of weights, whose zeroed,
 * copyable behaviour the last test pins down.
 */
#include "vivirovar/cmss/elem_mdlut.h"

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "line_helpers.h"
#include "vivirovar/zorerror.h"

namespace {

using namespace vov::cmss;
using namespace vov::cmss::elem_mdlut;
using namespace vov::cmss::testing;

using Lut = std::unique_ptr<_mdlut>;

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Copies at most 16 grid sizes but sets n_in to the full count, so a seventeen-input record
// reaches the factory with n_in 17.
_lutdata table(std::vector<std::uint64_t> grid, std::uint64_t n_out, std::vector<float> values) {
    _lutdata lut;
    lut.n_in = grid.size();
    lut.n_out = n_out;
    for (std::size_t d = 0; d < grid.size() && d < 16; ++d) lut.grid[d] = grid[d];
    lut.values = std::move(values);
    return lut;
}

// n inputs with g nodes each, every node holding its own coordinates and
// then `extra` outputs of 0.5.
_lutdata coordinates(std::uint64_t n, std::uint64_t g, std::uint64_t extra = 0) {
    // Node k is split into base-g digits, the last digit for the last input, and each digit is
    // divided by g - 1, so callers pass g of 2 or more. For n = 2, g = 3, node 5 has digits (1,
    // 2), giving (0.5, 1), and then `extra` values of 0.5.
    std::vector<float> values;
    std::uint64_t nodes = 1;
    for (std::uint64_t d = 0; d < n; ++d) nodes *= g;
    for (std::uint64_t k = 0; k < nodes; ++k) {
        std::vector<float> coords(n);
        std::uint64_t rest = k;
        for (std::uint64_t d = n; d-- > 0;) {
            coords[d] = static_cast<float>(rest % g) / static_cast<float>(g - 1);
            rest /= g;
        }
        values.insert(values.end(), coords.begin(), coords.end());
        values.insert(values.end(), extra, 0.5f);
    }
    return table(std::vector<std::uint64_t>(n, g), n + extra, values);
}

TEST(MDLUT, InterpolatesAndClampsToTheGrid) {
    struct Case {
        const char* label;
        _lutdata lut;
        std::vector<float> in, out;
    };
    // ramp maps x to x, and square holds 2 i0 + i1 at node (i0, i1).
    const _lutdata ramp = table({2}, 1, {0, 1});
    const _lutdata square = table({2, 2}, 1, {0, 1, 2, 3});
    // Node (i0, i1) holds 3 i0 + i1: the last input varies fastest.
    const _lutdata uneven = table({2, 3}, 1, {0, 1, 2, 3, 4, 5});
    // NaN clamps to the low node, unlike the curves table, which sends NaN to its last entry.
    // square (NaN, 1) reads node (0, 1) = 1, and (inf, -inf) reads (1, 0) = 2. In uneven, 0.75 on
    // three nodes sits at 1.5, between 1 and 2, and 0.5 on the first input averages the rows,
    // giving 3·0.5 + 1.5 = 3.
    const Case cases[] = {
        {"ramp inside", ramp, {0.25f}, {0.25f}},
        {"ramp below", ramp, {-1}, {0}},
        {"ramp above", ramp, {2}, {1}},
        {"ramp NaN", ramp, {kNaN}, {0}},
        {"ramp +inf", ramp, {kInf}, {1}},
        {"ramp -inf", ramp, {-kInf}, {0}},
        {"ramp huge", ramp, {1e30f}, {1}},
        {"square centre", square, {0.5f, 0.5f}, {1.5f}},
        {"square (1, 0)", square, {1, 0}, {2}},
        {"square (0, 1)", square, {0, 1}, {1}},
        {"square NaN and 1", square, {kNaN, 1}, {1}},
        {"square inf and -inf", square, {kInf, -kInf}, {2}},
        {"uneven node (1, 1)", uneven, {1, 0.5f}, {4}},
        {"uneven between", uneven, {0.5f, 0.75f}, {3.0f}},
        {"uneven top", uneven, {1, 1}, {5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Lut lut(create_mdlut(c.lut));
        EXPECT_EQ(lut->name(), "MDLUT");
        // is_identity stays false even for ramp, whose output equals its input.
        EXPECT_FALSE(lut->is_identity());
        auto line = make_line({c.in, c.in});
        lut->run(*line);
        expect_channels_near(channels(*line, 0, c.out.size()), c.out, 1e-6f);
        expect_channels_near(channels(*line, 1, c.out.size()), c.out, 1e-6f);
        // Nothing past the larger of the input and output counts may change.
        expect_untouched_from(*line, std::max(c.in.size(), c.out.size()));

        // One pixel at a time gives the same.
        auto single = make_line({c.in});
        _array<float, 32> weights;
        // run_single on a fresh one-pixel line must give exactly what run wrote into the two-pixel
        // line.
        lut->run_single(single->pixel(0), weights);
        EXPECT_EQ(channels(*single, 0, c.out.size()), channels(*line, 0, c.out.size()));
    }
}

TEST(MDLUT, IdentityTableReturnsItsInput) {
    // Multilinear interpolation reproduces a table of node coordinates exactly, so inputs inside
    // the cube, including 0.99999994 and 1e-7, come back up to rounding; is_identity still reports
    // false.
    Lut lut(create_mdlut(coordinates(3, 17)));
    EXPECT_FALSE(lut->is_identity());
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    std::vector<std::vector<float>> pixels = {
        {0, 0, 0}, {1, 1, 1}, {0.5f, 0.25f, 0.75f}, {0.99999994f, 1e-7f, 0.0625f}};
    for (int i = 0; i < 2000; ++i) pixels.push_back({u(rng), u(rng), u(rng)});
    auto line = make_line(pixels);
    lut->run(*line);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        SCOPED_TRACE(i);
        expect_channels_near(channels(*line, i, 3), pixels[i], 1e-6f);
    }
    expect_untouched_from(*line, 3);
}

TEST(MDLUT, ExtremeInputsStayOnTheGrid) {
    // Large grids, where (g - 1) v is coarse near 1; ASan watches the reads.
    const float inputs[] = {0.99999994f, 0.9999999f, 1.0f, 1e-45f, -0.0f, kNaN, kInf, -kInf, 3e38f};
    for (std::uint64_t g : {2u, 3u, 5u, 33u, 255u}) {
        SCOPED_TRACE(g);
        Lut lut(create_mdlut(coordinates(2, g)));
        for (float a : inputs)
            for (float b : inputs) {
                auto line = make_line({{a, b}});
                lut->run(*line);
                for (int k = 0; k < 2; ++k) {
                    const float v = line->pixel(0)[k];
                    EXPECT_TRUE(v >= 0.0f && v <= 1.0f) << a << ", " << b << " -> " << v;
                }
            }
    }
    // One input keeps the table small while the grid reaches 65537 and 2^20 nodes.
    for (std::uint64_t g : {65537u, 1u << 20}) {
        SCOPED_TRACE(g);
        Lut lut(create_mdlut(coordinates(1, g)));
        for (float a : inputs) {
            auto line = make_line({{a}});
            lut->run(*line);
            const float v = line->pixel(0)[0];
            EXPECT_TRUE(v >= 0.0f && v <= 1.0f) << a << " -> " << v;
        }
    }
}

TEST(MDLUT, ChannelsBeyondTheOutputs) {
    struct Case {
        const char* label;
        _lutdata lut;
        std::size_t written;  // channels 0 .. written-1 hold outputs
        std::size_t kept;     // channels written .. kept-1 keep their inputs
    };
    // With four in and three out, channel 3 is an input that no output replaces and keeps 0.3;
    // with sixteen in and one out, channels 1..15 do. 65536 values are the 2^16 nodes of the
    // sixteen-input grid.
    const Case cases[] = {
        {"three in, four out", coordinates(3, 3, 1), 4, 4},
        {"four in, three out", table({2, 2, 2, 2}, 3, std::vector<float>(16 * 3, 0.25f)), 3, 4},
        {"one in, sixteen out", coordinates(1, 2, 15), 16, 16},
        {"sixteen in, one out", table(std::vector<std::uint64_t>(16, 2), 1, std::vector<float>(65536, 0.5f)), 1, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Lut lut(create_mdlut(c.lut));
        // lut->inputs() sizes the pixel, so each case feeds exactly as many channels as the table
        // reads.
        std::vector<float> in(lut->inputs(), 0.3f);
        auto line = make_line({in});
        lut->run(*line);
        for (std::size_t k = c.written; k < c.kept; ++k) EXPECT_EQ(line->pixel(0)[k], 0.3f) << k;
        expect_untouched_from(*line, c.kept);
    }
}

TEST(MDLUT, FoldingScaleAndMatrix) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(-0.2f, 1.2f);
    std::vector<std::vector<float>> pixels;
    for (int i = 0; i < 200; ++i) pixels.push_back({u(rng), u(rng), u(rng)});

    std::vector<float> values(27 * 4);
    for (float& v : values) v = u(rng);
    // 27 nodes of a 3x3x3 grid, four outputs each, with random values in [-0.2, 1.2].
    const _lutdata data = table({3, 3, 3}, 4, values);

    Lut plain(create_mdlut(data));
    auto expected = make_line(pixels);
    plain->run(*expected);

    Lut scaled(create_mdlut(data));
    // The folded scale multiplies outputs 0..2 by 2, 3 and 4, as if applied after the table;
    // output 3 must stay bit for bit.
    scaled->account_before_scale3(2, 3, 4);
    auto line = make_line(pixels);
    scaled->run(*line);
    const float s[3] = {2, 3, 4};
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(line->pixel(i)[k], s[k] * expected->pixel(i)[k], 1e-5f);
        EXPECT_EQ(line->pixel(i)[3], expected->pixel(i)[3]);
    }

    // Output j becomes row j of g, read row by row, times the first three plain outputs.
    const _genmatrix g = {0.5f, -1, 2, 0, 1, 0.25f, 3, 0, -0.5f};
    Lut mixed(create_mdlut(data));
    mixed->account_before_matrix3(g);
    auto mixed_line = make_line(pixels);
    mixed->run(*mixed_line);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const float* e = expected->pixel(i);
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(mixed_line->pixel(i)[j], g[3 * j] * e[0] + g[3 * j + 1] * e[1] + g[3 * j + 2] * e[2], 1e-5f);
        // A fourth output is not the matrix's business.
        EXPECT_EQ(mixed_line->pixel(i)[3], e[3]);
    }
}

TEST(MDLUT, InvalidRecordsAreRefused) {
    struct Case {
        const char* label;
        _lutdata lut;
    };
    // The three sizes multiply to 2^93, which does not fit in 64 bits, yet the record must still
    // be refused.
    _lutdata overflow = table({1u << 31, 1u << 31, 1u << 31}, 1, {1, 2});
    // A record is taken only with 1 to 16 inputs, 1 to 16 outputs, every grid size at least 2, and
    // exactly one value per node and output. So 2·2 nodes with 3 outputs need 12 values, and 11 or
    // 13 fail. The seventeen-input and seventeen-output cases carry matching value counts (2^17
    // and 2·17), so the count of inputs or outputs alone refuses them.
    const Case cases[] = {
        {"no inputs", table({}, 1, {1})},
        {"seventeen inputs", table(std::vector<std::uint64_t>(17, 2), 1, std::vector<float>(1 << 17))},
        {"no outputs", table({2}, 0, {})},
        {"seventeen outputs", table({2}, 17, std::vector<float>(34))},
        {"grid of one", table({2, 1}, 1, {1, 2})},
        {"grid of zero", table({0}, 1, {})},
        {"too few values", table({2, 2}, 3, std::vector<float>(11))},
        {"too many values", table({2, 2}, 3, std::vector<float>(13))},
        {"grid product overflows", overflow},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        try {
            Lut lut(create_mdlut(c.lut));
            ADD_FAILURE() << "made a table";
        } catch (const vov::_brxerror_runtime& e) {
            EXPECT_STREQ(e.what(), "Invalid multidimensional look-up table");
        }
    }
}

TEST(MDLUT, LineAndSinglePixelAgree) {
    // run() takes shortcuts for small tables; they must not change a bit.
    std::mt19937 rng(17);
    std::uniform_real_distribution<float> u(-0.1f, 1.1f);
    for (std::uint64_t n_in = 1; n_in <= 5; ++n_in)
        for (std::uint64_t n_out : {1u, 3u, 4u, 5u, 9u}) {
            SCOPED_TRACE(::testing::Message() << n_in << " in, " << n_out << " out");
            std::uint64_t nodes = 1;
            std::vector<std::uint64_t> grid;
            for (std::uint64_t d = 0; d < n_in; ++d) {
                // Grid sizes 2 + (d + n_out) % 4 run from 2 to 5; for one output and three inputs
                // they are 3, 4 and 5.
                grid.push_back(2 + (d + n_out) % 4);
                nodes *= grid.back();
            }
            std::vector<float> values(nodes * n_out);
            for (float& v : values) v = u(rng);
            Lut lut(create_mdlut(table(grid, n_out, values)));
            std::vector<std::vector<float>> pixels(50);
            for (auto& px : pixels)
                for (std::uint64_t d = 0; d < n_in; ++d) px.push_back(u(rng));
            auto line = make_line(pixels);
            lut->run(*line);
            auto single = make_line(pixels);
            _array<float, 32> weights;
            for (std::size_t i = 0; i < pixels.size(); ++i) lut->run_single(single->pixel(i), weights);
            for (std::size_t i = 0; i < pixels.size(); ++i)
                ASSERT_EQ(channels(*line, i, 16), channels(*single, i, 16)) << "pixel " << i;
        }
}

TEST(MDLUT, ArrayIsAZeroedValue) {
    // A default _array is 32 zeros, and copying it gives an independent value that later writes do
    // not reach.
    _array<float, 32> a;
    EXPECT_EQ(a.size(), 32u);
    for (std::size_t i = 0; i < 32; ++i) EXPECT_EQ(a[i], 0.0f);
    a[3] = 7;
    _array<float, 32> b = a;
    b[3] = 1;
    EXPECT_EQ(a[3], 7.0f);
    a = b;
    EXPECT_EQ(a[3], 1.0f);
}

}  // namespace
