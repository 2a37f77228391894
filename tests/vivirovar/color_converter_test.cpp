#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "vivirovar/color.h"
#include "vivirovar/color_setup.h"
#include "vivirovar/zorerror.h"

namespace {

using namespace vov::color;

class ColorConverter : public ::testing::Test {
protected:
    static void SetUpTestSuite() { vov::testing::init_color_model(); }
};

// A chain written as the (from, to) pairs of its steps, e.g. "01 12 24".
std::string chain_text(const _colorconverter& c) {
    std::string text;
    for (const _ccs2ccs_itf* step : c.chain()) {
        if (!text.empty()) text += ' ';
        text += std::to_string(step->in_ccs()) + std::to_string(step->out_ccs());
    }
    return text;
}

// The one-step conversions between the eight systems.
const std::pair<int, int> kSteps[] = {
    {0, 1}, {1, 0}, {1, 2}, {2, 1}, {2, 4}, {4, 2}, {2, 6}, {6, 2}, {4, 6}, {6, 4}, {3, 5},
    {5, 3}, {3, 7}, {7, 3}, {5, 7}, {7, 5}, {2, 3}, {3, 2}, {4, 5}, {5, 4}, {6, 7}, {7, 6},
};

int shortest_route(int from, int to) {
    std::vector<int> dist(8, -1);
    std::deque<int> queue{from};
    dist[from] = 0;
    while (!queue.empty()) {
        const int x = queue.front();
        queue.pop_front();
        for (const auto& [a, b] : kSteps) {
            if (a == x && dist[b] < 0) {
                dist[b] = dist[x] + 1;
                queue.push_back(b);
            }
        }
    }
    return dist[to];
}

TEST_F(ColorConverter, EveryPairHasAShortestChain) {
    for (int from = 0; from < 8; ++from) {
        for (int to = 0; to < 8; ++to) {
            SCOPED_TRACE(::testing::Message() << from << " -> " << to);
            const _colorconverter c(from, to);
            EXPECT_EQ(c.from(), from);
            EXPECT_EQ(c.to(), to);
            ASSERT_EQ(static_cast<int>(c.chain().size()), shortest_route(from, to));
            int at = from;
            for (const _ccs2ccs_itf* step : c.chain()) {
                EXPECT_EQ(step->in_ccs(), at);
                at = step->out_ccs();
            }
            EXPECT_EQ(at, to);
            const bool narrow = ccs_width(from) == 2 && ccs_width(to) == 2;
            EXPECT_EQ(c.width(), narrow ? 2u : 3u);
            // The direct chroma steps between ef and ch serve those two pairs only.
            if (!narrow) {
                for (const _ccs2ccs_itf* step : c.chain())
                    EXPECT_FALSE(ccs_width(step->in_ccs()) == 2 && ccs_width(step->out_ccs()) == 2);
            }
        }
    }
}

// Start-up may run again while converters exist (the plug-in starts the
// library on every call); they must stay usable.
TEST_F(ColorConverter, SurvivesAnotherStartUp) {
    const _colorconverter conv(G_CCS_DEF, G_CCS_Vav);
    const std::vector<_ccs2ccs_itf*> steps = conv.chain();
    vov::testing::init_color_model();
    EXPECT_EQ(conv.chain(), steps);
    _colorbase out(G_CCS_Vav, 0.f, 0.f, 0.f);
    conv(_DEF(0.f, 1.f, 0.f), out, -1.f);
    EXPECT_FLOAT_EQ(out.values[1], 0.96f);
}

TEST_F(ColorConverter, TiesKeepTheRouteFoundFirst) {
    struct Case {
        int from, to;
        const char* chain;
    };
    const Case cases[] = {
        {0, 5, "01 12 23 35"}, {0, 7, "01 12 23 37"}, {1, 5, "12 23 35"},
        {1, 7, "12 23 37"},    {2, 5, "23 35"},       {2, 7, "23 37"},
        {3, 4, "32 24"},       {3, 6, "32 26"},       {4, 3, "42 23"},
        {4, 7, "45 57"},       {5, 0, "53 32 21 10"}, {5, 1, "53 32 21"},
        {5, 2, "53 32"},       {5, 6, "54 46"},       {6, 3, "62 23"},
        {6, 5, "64 45"},       {7, 0, "73 32 21 10"}, {7, 1, "73 32 21"},
        {7, 2, "73 32"},       {7, 4, "75 54"},       {0, 4, "01 12 24"},
        {6, 0, "62 21 10"},    {6, 7, "67"},          {7, 6, "76"},
        {4, 4, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.from << " -> " << c.to);
        EXPECT_EQ(chain_text(_colorconverter(c.from, c.to)), c.chain);
    }
}

TEST_F(ColorConverter, RefusesUnknownSystems) {
    for (const auto& [from, to] : {std::pair{1, 9}, std::pair{-1, 0}, std::pair{9, 9}, std::pair{8, 2}}) {
        SCOPED_TRACE(::testing::Message() << from << " -> " << to);
        try {
            const _colorconverter c(from, to);
            ADD_FAILURE() << "no error";
        } catch (const vov::_brxerror_logic& e) {
            EXPECT_STREQ(e.what(), "Assertion 'iter != G_CONV_MAP->end()'");
            EXPECT_STREQ(e.why(), "");
            EXPECT_STREQ(e.where(), "zuzivu/vivirovar/color, 277");
        }
    }
}

// ---------------------------------------------------------------------------
// Bulk forms

constexpr float kB0 = 0.7f;

std::uint32_t bits(float v) {
    std::uint32_t u;
    std::memcpy(&u, &v, sizeof u);
    return u;
}

// Colours spread over brightness and hue, inside the chroma limit.
std::vector<_Vav> sample_colours() {
    std::vector<_Vav> out;
    for (int i = 0; i < 37; ++i) {
        const float B = 0.05f + 0.13f * static_cast<float>(i % 11);
        const float r = 0.02f * static_cast<float>(i % 9) * 5.f / 4.f;
        const float h = 0.61f * static_cast<float>(i) - 3.f;
        out.emplace_back(B, r * std::cos(h), r * std::sin(h));
    }
    return out;
}

std::vector<_colorbase> in_system(const std::vector<_Vav>& colours, int id) {
    std::vector<_colorbase> out;
    for (const auto& c : colours) {
        _colorbase v(id, 0.f, 0.f, 0.f);
        v.set(c, kB0);
        out.push_back(v);
    }
    return out;
}

// Every form of conversion applies the same arithmetic, so whatever the
// layout the results agree to the bit with converting colour by colour.
TEST_F(ColorConverter, AllFormsAgreeWithSingleColours) {
    const std::vector<_Vav> colours = sample_colours();
    const int n = static_cast<int>(colours.size());
    for (int from = 0; from < 8; ++from) {
        const std::vector<_colorbase> src = in_system(colours, from);
        for (int to = 0; to < 8; ++to) {
            SCOPED_TRACE(::testing::Message() << from << " -> " << to);
            const _colorconverter conv(from, to);
            const unsigned wf = ccs_width(from), wt = ccs_width(to);

            std::vector<_colorbase> expected;
            for (const auto& s : src) {
                _colorbase d(to, 0.f, 0.f, 0.f);
                _colorconverter::convert(s, d, kB0);
                expected.push_back(d);
            }
            const auto check = [&](const char* form, int i, const float* got) {
                for (unsigned k = 0; k < wt; ++k)
                    EXPECT_EQ(bits(got[k]), bits(expected[i].values[k]))
                        << form << " pixel " << i << " component " << k;
            };

            // Packed source planes and interleaved sources at several strides.
            std::vector<float> s0(n), s1(n), s2(n);
            for (int i = 0; i < n; ++i) {
                s0[i] = src[i].values[0];
                s1[i] = src[i].values[1];
                s2[i] = src[i].values[2];
            }
            for (const long stride : {12L, 16L, 20L}) {
                const std::size_t per = static_cast<std::size_t>(stride) / 4;
                std::vector<float> in(per * n, -7.f), out(per * n, -7.f);
                for (int i = 0; i < n; ++i)
                    for (unsigned k = 0; k < wf; ++k) in[per * i + k] = src[i].values[k];

                conv.interleaved_to_interleaved(in.data(), stride, out.data(), stride, n, kB0);
                for (int i = 0; i < n; ++i) check("interleaved", i, &out[per * i]);

                std::vector<float> same = in;
                conv.interleaved_to_interleaved(same.data(), stride, same.data(), stride, n, kB0);
                for (int i = 0; i < n; ++i) check("in place", i, &same[per * i]);

                std::vector<float> d0(n), d1(n), d2(n);
                conv.interleaved_to_separated(in.data(), stride, d0.data(), d1.data(), d2.data(), n,
                                              kB0);
                for (int i = 0; i < n; ++i) {
                    const float got[3] = {d0[i], d1[i], d2[i]};
                    check("to planes", i, got);
                }

                std::vector<float> woven(per * n, -7.f);
                conv.separated_to_interleaved(s0.data(), s1.data(), s2.data(), woven.data(), stride,
                                              n, kB0);
                for (int i = 0; i < n; ++i) check("from planes", i, &woven[per * i]);
            }

            std::vector<float> d0(n), d1(n), d2(n);
            conv.separated_to_separated(s0.data(), s1.data(), s2.data(), d0.data(), d1.data(),
                                        d2.data(), n, kB0);
            for (int i = 0; i < n; ++i) {
                const float got[3] = {d0[i], d1[i], d2[i]};
                check("planes", i, got);
            }
            std::vector<float> p0 = s0, p1 = s1, p2 = s2;
            conv.separated_to_separated(p0.data(), p1.data(), p2.data(), p0.data(), p1.data(),
                                        p2.data(), n, kB0);
            for (int i = 0; i < n; ++i) {
                const float got[3] = {p0[i], p1[i], p2[i]};
                check("planes in place", i, got);
            }

            std::vector<_colorbase> records(n, _colorbase(5, 0.f, 0.f, 0.f));
            conv.color_to_color(src.data(), records.data(), n, kB0);
            for (int i = 0; i < n; ++i) {
                EXPECT_EQ(records[i].ccs, to);
                check("records", i, records[i].values);
            }
            std::vector<_colorbase> from_planes(n, _colorbase(5, 0.f, 0.f, 0.f));
            conv.separated_to_color(s0.data(), s1.data(), s2.data(), from_planes.data(), n, kB0);
            for (int i = 0; i < n; ++i) {
                EXPECT_EQ(from_planes[i].ccs, to);
                check("planes to records", i, from_planes[i].values);
            }
        }
    }
}

// The plane forms between vav and DEF run eight pixels at a time; at the
// edges of every rule (no brightness, the exponential's ends, chromaticities
// outside the circle or beyond the chroma limit, NaN and infinity) they give
// the bits of the colour-by-colour conversion, whether the planes are
// converted in place or into others, and for the pixels past the last eight.
// Runs of the cases from several starts (wrapping round) pass every case
// through each step: sixteen, eight (alone, or after sixteen) and the
// pixels past the last step.
TEST_F(ColorConverter, PlaneFormsBetweenVavAndDEFAgreeAtTheEdges) {
    const float nan = std::nanf(""), inf = INFINITY;
    struct Case {
        int from, to;
        std::vector<std::array<float, 3>> pixels;
    };
    const Case kCases[] = {
        {G_CCS_vav, G_CCS_DEF,
         {{-1.f, 0.1f, 0.2f}, {0.f, 0.3f, 0.4f}, {-0.f, 0.f, 0.f}, {0.5f, 0.f, 0.f},
          {1.f, -0.2f, 0.3f}, {1.0000001f, 0.5f, 0.5f}, {2.f, 0.8f, 0.7f}, {40.f, 0.1f, -0.1f},
          {89.f, 0.2f, 0.2f}, {91.f, 0.f, 0.1f}, {200.f, 0.3f, 0.f}, {inf, 0.1f, 0.1f},
          {nan, 0.1f, 0.1f}, {1.5f, nan, 0.f}, {1.5f, 0.f, inf}, {1.5f, 1.f, 0.f},
          {0.7f, 0.6f, 0.8f}, {3.f, -0.9f, -0.9f}, {-inf, 0.2f, 0.2f}}},
        {G_CCS_DEF, G_CCS_vav,
         {{0.f, 0.f, 0.f}, {1.f, 0.f, 0.f}, {-1.f, 0.f, 0.f}, {1e-39f, 0.f, 0.f},
          {0.1f, 0.5f, 0.5f}, {0.f, 1.f, 0.f}, {1e20f, 1e20f, 1e20f}, {3e38f, 3e38f, 0.f},
          {0.3f, 0.2f, -0.1f}, {nan, 0.1f, 0.1f}, {0.1f, nan, 0.f}, {0.2f, 0.1f, inf},
          {inf, 0.f, 0.f}, {2.f, -0.5f, 0.25f}, {1e-20f, 1e-20f, 0.f}, {0.5f, 0.4f, 0.3f},
          {5.f, 4.f, -3.f}, {1e-30f, 0.f, 1e-30f}, {-0.f, -0.f, -0.f}}},
    };
    for (const auto& c : kCases) {
        const int size = static_cast<int>(c.pixels.size());
        const std::pair<int, int> runs[] = {{0, size}, {0, size + 8}, {0, 11}, {8, 8}, {16, 8}};
        for (const auto& [start, n] : runs) {
            SCOPED_TRACE(::testing::Message() << c.from << " -> " << c.to << ", " << n << " from " << start);
            const _colorconverter conv(c.from, c.to);
            std::vector<float> s[3], d[3], p[3];
            for (int k = 0; k < 3; ++k) {
                for (int i = 0; i < n; ++i) s[k].push_back(c.pixels[(start + i) % size][k]);
                d[k].assign(n, -7.f);
                p[k] = s[k];
            }
            conv.separated_to_separated(s[0].data(), s[1].data(), s[2].data(), d[0].data(),
                                        d[1].data(), d[2].data(), n, kB0);
            conv.separated_to_separated(p[0].data(), p[1].data(), p[2].data(), p[0].data(),
                                        p[1].data(), p[2].data(), n, kB0);
            for (int i = 0; i < n; ++i) {
                _colorbase expected(c.to, 0.f, 0.f, 0.f);
                conv(_colorbase(c.from, s[0][i], s[1][i], s[2][i]), expected, kB0);
                for (int k = 0; k < 3; ++k) {
                    EXPECT_EQ(bits(d[k][i]), bits(expected.values[k])) << "pixel " << i << " component " << k;
                    EXPECT_EQ(bits(p[k][i]), bits(expected.values[k]))
                        << "in place, pixel " << i << " component " << k;
                }
            }
        }
    }
}

TEST_F(ColorConverter, RecordFormsIgnoreTheSourceIds) {
    const _colorconverter conv(G_CCS_DEF, G_CCS_Vav);
    // Source records that claim to be XYZ are read as DEF all the same.
    const _colorbase src[2] = {_colorbase(0, 0.f, 1.f, 0.f), _colorbase(7, -1.f, 0.f, 0.f)};
    _colorbase dst[2];
    conv.color_to_color(src, dst, 2, -1.f);
    EXPECT_EQ(dst[0].ccs, G_CCS_Vav);
    EXPECT_EQ(dst[1].ccs, G_CCS_Vav);
    EXPECT_FLOAT_EQ(dst[0].values[1], 0.96f);
    EXPECT_FLOAT_EQ(dst[1].values[0], 1.f);

    float row[6];
    conv.color_to_interleaved(src, row, 12, 2, -1.f);
    EXPECT_FLOAT_EQ(row[0], 1.f);
    EXPECT_FLOAT_EQ(row[1], 0.96f);
    float b[2], e[2], f[2];
    conv.color_to_separated(src, b, e, f, 2, -1.f);
    EXPECT_FLOAT_EQ(b[1], 1.f);

    _colorbase back[2];
    const _colorconverter inverse(G_CCS_Vav, G_CCS_DEF);
    inverse.interleaved_to_color(row, 12, back, 2, -1.f);
    EXPECT_EQ(back[0].ccs, G_CCS_DEF);
    EXPECT_NEAR(back[0].values[0], 0.28f, 1e-6f);
    EXPECT_NEAR(back[1].values[0], 1.f, 1e-6f);

    const _colorconverter single(G_CCS_DEF, G_CCS_Vav);
    _colorbase one(3, 0.f, 0.f, 0.f);
    single(src[0], one, -1.f);
    EXPECT_EQ(one.ccs, G_CCS_Vav);
}

TEST_F(ColorConverter, IdentityCopies) {
    const _colorconverter copy(G_CCS_vav, G_CCS_vav);
    EXPECT_TRUE(copy.chain().empty());
    const float src[6] = {0.5f, -0.1f, 0.2f, 3.f, 0.f, -0.5f};
    float dst[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    copy.interleaved_to_interleaved(src, 12, dst, 16, 2, 0.3f);
    const float expected[8] = {0.5f, -0.1f, 0.2f, 9, 3.f, 0.f, -0.5f, 9};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(dst[i], expected[i]) << i;
}

TEST_F(ColorConverter, DroppingBrightnessInPlaceKeepsTheThirdFloat) {
    const _colorconverter conv(G_CCS_Vav, G_CCS_ef);
    float data[6] = {2.f, 0.1f, 0.2f, 3.f, -0.3f, 0.4f};
    conv.interleaved_to_interleaved(data, 12, data, 12, 2, -1.f);
    const float expected[6] = {0.1f, 0.2f, 0.2f, -0.3f, 0.4f, 0.4f};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(data[i], expected[i]) << i;
}

// A two-component target narrower than the chain is converted through a
// packed copy and receives exactly two floats per pixel.
TEST_F(ColorConverter, NarrowTargetsGetTwoFloatsPerPixel) {
    constexpr int n = 5;
    constexpr int guard = 3;
    constexpr float kGuard = -123.f;
    const struct {
        int from;
        long src_stride;
    } cases[] = {{G_CCS_Vav, 12}, {G_CCS_Vav, 16}, {G_CCS_XYZ, 12}, {G_CCS_bch, 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "from " << c.from << " stride " << c.src_stride);
        const std::size_t per = static_cast<std::size_t>(c.src_stride) / 4;
        std::vector<float> src(per * n);
        const std::vector<_colorbase> colours = in_system(sample_colours(), c.from);
        for (int i = 0; i < n; ++i)
            for (int k = 0; k < 3; ++k) src[per * i + k] = colours[i].values[k];
        const std::vector<float> original = src;

        std::vector<float> dst(2 * n + 2 * guard, kGuard);
        const _colorconverter conv(c.from, G_CCS_ef);
        conv.interleaved_to_interleaved(src.data(), c.src_stride, dst.data() + guard, 8, n, kB0);
        for (int g = 0; g < guard; ++g) {
            EXPECT_EQ(dst[g], kGuard);
            EXPECT_EQ(dst[guard + 2 * n + g], kGuard);
        }
        EXPECT_EQ(src, original);  // the source is not used as working room
        for (int i = 0; i < n; ++i) {
            const _ef expected(colours[i], kB0);
            EXPECT_EQ(dst[guard + 2 * i], expected.values[0]) << i;
            EXPECT_EQ(dst[guard + 2 * i + 1], expected.values[1]) << i;
        }

        // The same from planes into an interleaved narrow row.
        std::vector<float> s0(n), s1(n), s2(n);
        for (int i = 0; i < n; ++i) {
            s0[i] = colours[i].values[0];
            s1[i] = colours[i].values[1];
            s2[i] = colours[i].values[2];
        }
        std::vector<float> woven(2 * n + 2 * guard, kGuard);
        conv.separated_to_interleaved(s0.data(), s1.data(), s2.data(), woven.data() + guard, 8, n,
                                      kB0);
        EXPECT_EQ(woven, dst);
    }
}

TEST_F(ColorConverter, ChromaPairsConvertInTwoFloatsPerPixel) {
    constexpr int n = 7;
    // Exactly two floats per pixel: a third would be read past the end.
    std::vector<float> data(2 * n);
    for (int i = 0; i < n; ++i) {
        data[2 * i] = 0.05f * static_cast<float>(i + 1) * std::cos(static_cast<float>(i));
        data[2 * i + 1] = 0.05f * static_cast<float>(i + 1) * std::sin(static_cast<float>(i));
    }
    const std::vector<float> ef = data;
    const _colorconverter to_ch(G_CCS_ef, G_CCS_ch);
    EXPECT_EQ(to_ch.width(), 2u);
    to_ch.interleaved_to_interleaved(data.data(), 8, data.data(), 8, n, -1.f);
    for (int i = 0; i < n; ++i) {
        const _ch expected(_ef(ef[2 * i], ef[2 * i + 1]), -1.f);
        EXPECT_EQ(data[2 * i], expected.values[0]) << i;
        EXPECT_EQ(data[2 * i + 1], expected.values[1]) << i;
    }

    std::vector<float> c(n), h(n);
    const _colorconverter to_ef(G_CCS_ch, G_CCS_ef);
    to_ef.interleaved_to_separated(data.data(), 8, c.data(), h.data(), nullptr, n, -1.f);
    for (int i = 0; i < n; ++i) {
        EXPECT_NEAR(c[i], ef[2 * i], 5e-5f) << i;
        EXPECT_NEAR(h[i], ef[2 * i + 1], 5e-5f) << i;
    }
}

TEST_F(ColorConverter, ThirdPlaneIsWorkingRoomForNarrowTargets) {
    constexpr int n = 4;
    const std::vector<_colorbase> colours = in_system(sample_colours(), G_CCS_XYZ);
    std::vector<float> row(3 * n);
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < 3; ++k) row[3 * i + k] = colours[i].values[k];

    const _colorconverter conv(G_CCS_XYZ, G_CCS_ef);
    // Without a third plane only the two target planes are written.
    std::vector<float> e(n), f(n);
    conv.interleaved_to_separated(row.data(), 12, e.data(), f.data(), nullptr, n, -1.f);
    std::vector<float> e2(n), f2(n), s2(n, 99.f);
    conv.interleaved_to_separated(row.data(), 12, e2.data(), f2.data(), s2.data(), n, -1.f);
    for (int i = 0; i < n; ++i) {
        const _ef expected(colours[i], -1.f);
        EXPECT_EQ(e[i], expected.values[0]);
        EXPECT_EQ(f[i], expected.values[1]);
        EXPECT_EQ(e2[i], e[i]);
        EXPECT_EQ(f2[i], f[i]);
        // A given third plane holds the chromaticity's last component.
        EXPECT_EQ(s2[i], f[i]);
    }

    std::vector<float> x(n), y(n), z(n);
    for (int i = 0; i < n; ++i) {
        x[i] = row[3 * i];
        y[i] = row[3 * i + 1];
        z[i] = row[3 * i + 2];
    }
    std::vector<float> pe(n), pf(n);
    conv.separated_to_separated(x.data(), y.data(), z.data(), pe.data(), pf.data(), nullptr, n, -1.f);
    EXPECT_EQ(pe, e);
    EXPECT_EQ(pf, f);
}

TEST_F(ColorConverter, NothingIsTouchedForZeroPixels) {
    for (const auto& [from, to] : {std::pair{G_CCS_Vav, G_CCS_ef}, std::pair{G_CCS_ef, G_CCS_ch},
                                   std::pair{G_CCS_XYZ, G_CCS_vav}, std::pair{G_CCS_ch, G_CCS_XYZ}}) {
        SCOPED_TRACE(::testing::Message() << from << " -> " << to);
        const _colorconverter conv(from, to);
        conv.interleaved_to_interleaved(nullptr, 12, nullptr, 8, 0, 1.f);
        conv.interleaved_to_separated(nullptr, 12, nullptr, nullptr, nullptr, 0, 1.f);
        conv.separated_to_interleaved(nullptr, nullptr, nullptr, nullptr, 8, 0, 1.f);
        conv.separated_to_separated(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 1.f);
        conv.color_to_color(nullptr, nullptr, 0, 1.f);
        conv.color_to_interleaved(nullptr, nullptr, 12, 0, 1.f);
        conv.interleaved_to_color(nullptr, 12, nullptr, 0, 1.f);
        conv.color_to_separated(nullptr, nullptr, nullptr, nullptr, 0, 1.f);
        conv.separated_to_color(nullptr, nullptr, nullptr, nullptr, 0, 1.f);
    }
}

TEST_F(ColorConverter, RoundTripsThroughTheModel) {
    const std::vector<_Vav> colours = sample_colours();
    for (const float B0 : {0.2f, 1.f, 10.f}) {
        for (const int via : {G_CCS_Vav, G_CCS_vav, G_CCS_bch, G_CCS_Bch}) {
            SCOPED_TRACE(::testing::Message() << "B0 " << B0 << " via " << via);
            const _colorconverter there(G_CCS_XYZ, via), back(via, G_CCS_XYZ);
            for (const auto& c : colours) {
                const _XYZ xyz(c, B0);
                _colorbase mid(via, 0.f, 0.f, 0.f);
                there(xyz, mid, B0);
                _XYZ out;
                back(mid, out, B0);
                const float scale = std::fabs(xyz.values[0]) + std::fabs(xyz.values[1]) +
                                    std::fabs(xyz.values[2]);
                const float tol = via == G_CCS_Vav || via == G_CCS_vav ? 5e-6f : 1e-4f;
                for (int k = 0; k < 3; ++k) EXPECT_NEAR(out.values[k], xyz.values[k], tol * scale);
            }
        }
    }
}

// Chromaticity-only forms come back at the reference brightness.
TEST_F(ColorConverter, ChromaticityFormsReturnAtTheReferenceBrightness) {
    const std::vector<_Vav> colours = sample_colours();
    const float B0 = 0.45f;
    for (const int via : {G_CCS_ef, G_CCS_ch}) {
        SCOPED_TRACE(via);
        const _colorconverter there(G_CCS_XYZ, via), back(via, G_CCS_XYZ);
        for (const auto& c : colours) {
            const _XYZ xyz(c, B0);
            _colorbase mid(via, 0.f, 0.f, 0.f);
            there(xyz, mid, B0);
            _XYZ out;
            back(mid, out, B0);
            const _Vav result(out, B0);
            EXPECT_NEAR(result.values[0], B0, 1e-5f);
            EXPECT_NEAR(result.values[1], c.values[1], 1e-4f);
            EXPECT_NEAR(result.values[2], c.values[2], 1e-4f);
        }
    }
}

}  // namespace
