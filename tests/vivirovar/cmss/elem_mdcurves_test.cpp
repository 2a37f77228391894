/*
 * Checks the multi-channel curves element. Each _1dcurve record is classified as identity or as a
 * curve sampled into a 65536-entry table, and values are looked up by index or interpolated
 * forward and backward. Sampled tables are shared between elements and threads, and a scale can be
 * folded in. Elements come from create_mdcurves on a list of records, and curve(i) exposes each
 * channel's curve, whose table(), forward() and backward() are read directly. curve_count rounds
 * the record count up to a multiple of four, in step with table_indices, which computes four
 * lookups at once. Most checks push a line through the element and compare with the curve's own
 * table or a closed form.
 */
#include "vivirovar/cmss/elem_mdcurves.h"

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "curve_builders.h"
#include "line_helpers.h"
#include "vivirovar/zorerror.h"

namespace {

using namespace vov::cmss;
using namespace vov::cmss::elem_mdcurves;
using namespace vov::cmss::testing;

using Curves = std::unique_ptr<_elem_mdcurve>;

// Fills both the parameters (a power of 2) and a table, then overwrites kind, so kind alone
// decides which of the two the element reads; 7 and -1 are outside the named kinds.
_1dcurve of_kind(std::int32_t kind) {
    _1dcurve r = parametric(2.0f);
    r.table = {0.0f, 0.3f, 1.0f};
    r.kind = kind;
    return r;
}

// Pushes a one-channel pixel through the element and returns channel 0, so only the first curve is
// exercised.
float run1(const _elem_mdcurve& e, float x) {
    auto line = make_line({{x}});
    e.run(*line);
    return line->pixel(0)[0];
}

TEST(MDCurves, CurveKinds) {
    struct Case {
        const char* label;
        _1dcurve record;
        bool identity_curve;
    };
    // Identity means mapping x to x: a unit power, a linear segment of slope 1, or the table (0,
    // 1). Kinds that are neither table nor parametric, named or not, also give identity. Slope 2
    // below d, gamma 2.2, an offset e of 0.25, a middle entry off the line or a raised first entry
    // all make a sampled curve.
    const Case cases[] = {
        {"unit parametric", parametric(1), true},
        {"unit parametric with a linear segment of slope 1", parametric(1, 1, 0, 0, 1, 0, 0.5f), true},
        {"linear segment of other slope", parametric(1, 1, 0, 0, 2, 0, 0.5f), false},
        {"gamma 2.2", parametric(2.2f), false},
        {"offset", parametric(1, 1, 0, 0.25f), false},
        {"table (0, 1)", tabulated({0, 1}), true},
        {"table (0, 0.25, 1)", tabulated({0, 0.25f, 1}), false},
        {"table (0.1, 1)", tabulated({0.1f, 1}), false},
        {"identity kind", of_kind(_1dcurve::IDENTITY), true},
        {"unknown kind", of_kind(7), true},
        {"negative kind", of_kind(-1), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // One record still yields four curves; the three beyond it pad the group of four.
        Curves e(create_mdcurves({c.record}));
        ASSERT_EQ(e->curve_count(), 4u);
        // An identity curve is known by its dynamic type _1d_id, so no table has to be compared.
        EXPECT_EQ(dynamic_cast<const _1d_id*>(&e->curve(0)) != nullptr, c.identity_curve);
        EXPECT_EQ(e->name(), "MDCurves");
        if (c.identity_curve) {
            EXPECT_TRUE(e->is_identity());
            // An identity channel is left as it is, even outside [0, 1].
            EXPECT_EQ(run1(*e, 0.37f), 0.37f);
            EXPECT_EQ(run1(*e, -3.0f), -3.0f);
        }
    }
}

TEST(MDCurves, TableLookUpClampsTheIndex) {
    // y = x + 0.25: the table holds j/65535 + 0.25, first 0.25, last 1.25.
    Curves e(create_mdcurves({parametric(1, 1, 0, 0.25f)}));
    // Entry j holds the curve at j/65535, so entry 0 is f(0) and entry 65535 is f(1).
    const std::vector<float>& t = e->curve(0).table();
    ASSERT_EQ(t.size(), 65536u);
    EXPECT_FLOAT_EQ(t[0], 0.25f);
    EXPECT_FLOAT_EQ(t[65535], 1.25f);
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float in;
        std::size_t index;
    };
    // The index is the input times 65536, rounded down and clamped to [0, 65535]. So 0.5 gives
    // 32768, 0.9999 gives 65529.45 and thus 65529, and 65534.5/65536 gives 65534, not 65535.
    // Inputs from 65535/65536 up, +inf and NaN land on the last entry, and every negative input
    // down to -inf lands on entry 0.
    const Case cases[] = {
        {0.5f, 32768},
        {0.25f, 16384},
        {1.0f / 65536.0f, 1},
        {0.9999f, 65529},
        {65534.5f / 65536.0f, 65534},
        {65535.0f / 65536.0f, 65535},
        {1.0f, 65535},
        {7.0f, 65535},
        {inf, 65535},
        {std::numeric_limits<float>::quiet_NaN(), 65535},
        {-1e-9f, 0},
        {-0.5f, 0},
        {-inf, 0},
        {-1e30f, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(table_index(c.in), std::int32_t(c.index));
        // run must return exactly the entry at that index, with no interpolation between
        // neighbouring entries.
        EXPECT_EQ(run1(*e, c.in), t[c.index]);
    }
    // Curves on the three colour channels look a pixel's three values up at
    // once: each lane finds the entry of its own value.
    Curves three(create_mdcurves({parametric(1, 1, 0, 0.25f), parametric(1, 1, 0, 0.25f), parametric(1, 1, 0, 0.25f)}));
    const std::size_t n = std::size(cases);
    // Pixel i puts cases i, i+1 and i+2 in channels 0..2, so every case is met in every lane;
    // channel 3 carries 0.5 and must come out unchanged.
    std::vector<std::vector<float>> pixels;
    for (std::size_t i = 0; i < n; ++i)
        pixels.push_back({cases[i].in, cases[(i + 1) % n].in, cases[(i + 2) % n].in, 0.5f});
    auto line = make_line(pixels);
    three->run(*line);
    for (std::size_t i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(line->pixel(i)[k], t[cases[(i + k) % n].index]) << k;
        EXPECT_EQ(line->pixel(i)[3], 0.5f);
        // table_indices must give each of the four lanes the same index the scalar table_index
        // gives its input.
        const vov::utils::simd::v4si lanes = table_indices(vov::utils::simd::v4sf{
            cases[i].in, cases[(i + 1) % n].in, cases[(i + 2) % n].in, cases[(i + 3) % n].in});
        for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(lanes[k], std::int32_t(cases[(i + k) % n].index)) << k;
    }
    expect_untouched_from(*line, 4);
}

TEST(MDCurves, SampledValues) {
    // Input 0.5 reads entry 32768, so the expected value is the power at 32768/65535, not at
    // exactly 0.5.
    Curves gamma(create_mdcurves({parametric(2.2f)}));
    EXPECT_FLOAT_EQ(run1(*gamma, 0.5f), std::pow(32768.0f / 65535.0f, 2.2f));
    EXPECT_FALSE(gamma->is_identity());

    // The sRGB curve: a linear toe below d, then the offset power.
    const _1dcurve srgb = parametric(2.4f, 1 / 1.055f, 0.055f / 1.055f, 0, 1 / 12.92f, 0, 0.04045f);
    // At 0.5 the power segment gives ((0.5 + 0.055)/1.055)^2.4 ≈ 0.2140, and reading entry 32768
    // instead of 0.5 stays within 1e-4. Input 0.02 is below d, so only the slope 1/12.92 applies.
    // The round trip through forward and backward must hold within 2e-6 on both sides of d.
    Curves s(create_mdcurves({srgb}));
    EXPECT_NEAR(run1(*s, 0.5f), 0.21404f, 1e-4f);
    EXPECT_NEAR(run1(*s, 0.02f), 0.02f / 12.92f, 1e-6f);
    const _1d_basic& curve = s->curve(0);
    for (float x : {0.0f, 0.01f, 0.04f, 0.05f, 0.3f, 0.9f, 1.0f})
        EXPECT_NEAR(curve.backward(curve.forward(x)), x, 2e-6f) << x;

    // A table within half a step of the identity counts as identity.
    Curves near_id(create_mdcurves({tabulated({0, 0.5f, 1})}));
    EXPECT_TRUE(near_id->is_identity());
    // Moving the middle entry off the line by only 1e-4 is enough to lose identity.
    Curves off(create_mdcurves({tabulated({0, 0.5001f, 1})}));
    EXPECT_FALSE(off->is_identity());
}

TEST(MDCurves, TabularInterpolation) {
    struct Case {
        std::vector<float> table;
        bool backward;
        float in, out;
    };
    // Forward interpolates linearly between equally spaced entries. On (0, 0.25, 1), 0.25 is
    // halfway along the first step, giving 0.125, and 0.75 is halfway along the second, giving
    // 0.625; backward finds 0.625 there and returns 0.75. Forward clamps outside [0, 1]. On (0,
    // 0.5, 0.5, 1), 0.5 is held from 1/3 to 2/3, and backward gives 1/3. On the five entries from
    // 0.2, 0.5 sits on node 2 (0.6), and 0.7 is halfway between nodes 2 and 3, at inputs 0.5 and
    // 0.75, giving 0.625.
    const Case cases[] = {
        {{0, 0.25f, 1}, false, 0.25f, 0.125f},
        {{0, 0.25f, 1}, false, 0.75f, 0.625f},
        {{0, 0.25f, 1}, true, 0.625f, 0.75f},
        {{0, 0.25f, 1}, false, -1.0f, 0.0f},
        {{0, 0.25f, 1}, false, 2.0f, 1.0f},
        // A flat stretch inverts to its first input.
        {{0, 0.5f, 0.5f, 1}, true, 0.5f, 1.0f / 3.0f},
        {{0, 0.5f, 0.5f, 1}, true, -0.5f, 0.0f},
        {{0, 0.5f, 0.5f, 1}, true, 1.5f, 1.0f},
        {{0.2f, 0.4f, 0.6f, 0.8f, 1.0f}, false, 0.5f, 0.6f},
        {{0.2f, 0.4f, 0.6f, 0.8f, 1.0f}, true, 0.7f, 0.625f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.backward ? "backward " : "forward ") << c.in
                                        << " on " << c.table.size() << " entries");
        Curves e(create_mdcurves({tabulated(c.table)}));
        const _1d_basic& curve = e->curve(0);
        EXPECT_NEAR(c.backward ? curve.backward(c.in) : curve.forward(c.in), c.out, 1e-7f);
    }
}

TEST(MDCurves, PowerCurvesWithAFlatSegmentInvert) {
    // Profiles' parametric curves without a linear segment come with slope
    // c = 0 below d: their inverse at and below the flat value is d, so
    // black stays black instead of becoming 0/0.
    struct Case {
        const char* label;
        _1dcurve record;
        float in, out;
    };
    // For the pure power, inputs at or below 0 come back as 0, and 0.5 reads the sampled x^(1/2.2)
    // at entry 32768. The offset power with d = -0.125 sends 0 to -0.125. The last curve is x +
    // 0.2 above 0 and 0.2 below, so 0.1, under the flat value, comes back as d = 0.
    const Case cases[] = {
        {"pure power at 0", parametric(2.2f, 1, 0, 0, 0, 0, 0), 0.0f, 0.0f},
        {"pure power below 0", parametric(2.2f, 1, 0, 0, 0, 0, 0), -0.5f, 0.0f},
        {"pure power inside", parametric(2.2f, 1, 0, 0, 0, 0, 0), 0.5f, std::pow(32768.0f / 65535.0f, 1 / 2.2f)},
        {"offset power at 0", parametric(2.4f, 0.8f, 0.1f, 0, 0, 0, -0.125f), 0.0f, -0.125f},
        {"power above a floor", parametric(1.0f, 1, 0, 0.2f, 0, 0.2f, 0), 0.1f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Curves e(create_mdcurves({c.record}));
        // After invert, run reads the backward curve's samples.
        e->invert();
        const float v = run1(*e, c.in);
        EXPECT_FALSE(std::isnan(v));
        EXPECT_NEAR(v, c.out, 1e-5f);
    }
}

TEST(MDCurves, InvalidTable) {
    // An empty table and a single entry are both refused, even beside a valid first curve; two
    // entries, as in (0, 1) above, are accepted.
    for (const auto& table : {std::vector<float>{}, std::vector<float>{0.5f}}) {
        SCOPED_TRACE(table.size());
        try {
            Curves e(create_mdcurves({parametric(2.2f), tabulated(table)}));
            ADD_FAILURE() << "made curves";
        } catch (const vov::_brxerror_runtime& e) {
            EXPECT_STREQ(e.what(), "Invalid 1d table");
            EXPECT_STREQ(e.why(), "");
            EXPECT_STREQ(e.where(), "zuzivu/vivirovar/cmss/elem_mdcurves, 195");
        }
    }
    // Seventeen curves are refused with a logic error, unlike the runtime error for a bad table;
    // sixteen are accepted below.
    EXPECT_THROW(Curves(create_mdcurves(_mdcurve(17))), vov::_brxerror_logic);
}

TEST(MDCurves, ChannelsBeyondTheCurvesAreUntouched) {
    for (std::size_t n : {1u, 3u, 4u, 5u, 16u}) {
        SCOPED_TRACE(n);
        // curve_count rounds 1 to 4 and 5 to 8 and keeps 16. Squaring sends 0.5 to 0.25 and 0.25
        // to 0.0625, within 1e-4 of the sampled values.
        Curves e(create_mdcurves(_mdcurve(n, parametric(2.0f))));
        EXPECT_EQ(e->channels(), n);
        EXPECT_EQ(e->curve_count(), (n + 3) / 4 * 4);
        auto line = make_line({std::vector<float>(n, 0.5f), std::vector<float>(n, 0.25f)});
        e->run(*line);
        for (std::size_t k = 0; k < n; ++k) {
            EXPECT_NEAR(line->pixel(0)[k], 0.25f, 1e-4f);
            EXPECT_NEAR(line->pixel(1)[k], 0.0625f, 1e-4f);
        }
        expect_untouched_from(*line, n);
    }
}

TEST(MDCurves, InvertedTablesRunBackwards) {
    // After invert, 0.625 goes back to 0.75 on the table, 0.25 becomes 0.25^(1/2.2), and the
    // identity channel keeps 0.3 exactly.
    Curves e(create_mdcurves({tabulated({0, 0.25f, 1}), parametric(2.2f), of_kind(_1dcurve::IDENTITY)}));
    e->invert();
    auto line = make_line({{0.625f, 0.25f, 0.3f}});
    e->run(*line);
    EXPECT_NEAR(line->pixel(0)[0], 0.75f, 1e-4f);
    EXPECT_NEAR(line->pixel(0)[1], std::pow(0.25f, 1 / 2.2f), 1e-4f);
    EXPECT_EQ(line->pixel(0)[2], 0.3f);
    expect_untouched_from(*line, 3);
    // Inverting again samples the same backward curves.
    e->invert();
    auto again = make_line({{0.625f}});
    e->run(*again);
    // The expected value is still the backward 0.75, so a second invert does not switch back to
    // forward.
    EXPECT_NEAR(again->pixel(0)[0], 0.75f, 1e-4f);
}

// Channels whose curves are alike share one sampling; each table must hold
// the bits its curve gets alone, both ways. The two curves after the first
// four differ only in the sign of c, which makes the segment below d -0 in
// one and +0 in the other; the last two tables differ only in the sign of
// their first entry.
TEST(MDCurves, AlikeCurvesGetTheTablesOfTheirOwn) {
    // Records 0 and 2, 1 and 3, and 6 and 9 are equal. Record 7 carries the same table as 6 beside
    // gamma-2 parameters. Sharing has to key on exact bits, since -0.f == 0.f compares equal as
    // floats.
    const _1dcurve kCurves[] = {
        parametric(2.4f, 0.948f, 0.052f, 0, 0.0774f, 0, 0.0405f),
        parametric(2.2f),
        parametric(2.4f, 0.948f, 0.052f, 0, 0.0774f, 0, 0.0405f),
        parametric(2.2f),
        parametric(2.f, 1, 0, 0, -0.f, -0.f, 0.5f),
        parametric(2.f, 1, 0, 0, 0.f, -0.f, 0.5f),
        tabulated({0.f, 0.3f, 1.f}),
        of_kind(_1dcurve::TABLE),  // the same table beside parameters it does not read
        of_kind(_1dcurve::IDENTITY),
        tabulated({0.f, 0.3f, 1.f}),
        tabulated({-0.f, 0.3f, 1.f}),
    };
    Curves all(create_mdcurves({std::begin(kCurves), std::end(kCurves)}));
    for (const bool inverted : {false, true}) {
        if (inverted) all->invert();
        for (std::size_t i = 0; i < std::size(kCurves); ++i) {
            SCOPED_TRACE(::testing::Message() << (inverted ? "backward" : "forward") << ", curve " << i);
            Curves alone(create_mdcurves({kCurves[i]}));
            if (inverted) alone->invert();
            // memcmp compares bits, so a -0 where +0 belongs counts as a difference.
            EXPECT_EQ(std::memcmp(all->curve(i).table().data(), alone->curve(0).table().data(),
                                  TABLE_SIZE * sizeof(float)),
                      0);
        }
    }
}

// Elements made from equal records read one sampled table; what one of them
// does to its tables afterwards must leave the other's alone.
TEST(MDCurves, SharedTablesChangeOnlyForTheirOwnElement) {
    struct Case {
        const char* label;
        void (*change)(_elem_mdcurve&);
    };
    const Case kCases[] = {
        {"folded scale", [](_elem_mdcurve& e) { e.account_before_scale3(2, 3, 4); }},
        {"inverted", [](_elem_mdcurve& e) { e.invert(); }},
    };
    // Three equal records; the pointer check below shows that curve 0 of one element and curve 2
    // of another read the same storage.
    const _mdcurve curves(3, parametric(2.2f));
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.label);
        Curves changed(create_mdcurves(curves));
        Curves kept(create_mdcurves(curves));
        EXPECT_EQ(changed->curve(0).table().data(), kept->curve(2).table().data());
        // A copy, so that it survives whatever happens to the shared storage.
        const std::vector<float> before = kept->curve(0).table();
        c.change(*changed);
        // All three of kept's tables must still equal the copy, so the change has to give changed
        // tables of its own and not write into the shared one.
        for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(kept->curve(i).table(), before) << "curve " << i;
        EXPECT_FLOAT_EQ(run1(*kept, 0.5f), std::pow(32768.0f / 65535.0f, 2.2f));
    }
}

// The process keeps a few sampled tables; an element keeps the ones it reads
// however many other curves are sampled after it.
TEST(MDCurves, TablesOutliveTheirPlaceInTheStore) {
    Curves first(create_mdcurves({parametric(2.2f)}));
    const float expected = run1(*first, 0.5f);
    std::vector<Curves> others;
    // Twice kSampledCurvesKept distinct gammas (1.5, 1.625, …) are sampled after the first, then
    // dropped.
    for (std::size_t k = 0; k < 2 * kSampledCurvesKept; ++k)
        others.emplace_back(create_mdcurves({parametric(1.5f + 0.125f * float(k))}));
    others.clear();
    EXPECT_EQ(run1(*first, 0.5f), expected);
    // A fresh element from the same record must get a table with bits identical to the one first
    // still holds.
    Curves again(create_mdcurves({parametric(2.2f)}));
    EXPECT_EQ(std::memcmp(again->curve(0).table().data(), first->curve(0).table().data(),
                          TABLE_SIZE * sizeof(float)),
              0);
}

// Elements made on several threads at once, from records new to the store
// and met by several threads, each get their curves' own samples.
TEST(MDCurves, TablesSampledOnSeveralThreadsAtOnce) {
    // Each thread starts at record t mod 4 and walks through all four, so several threads ask for
    // the same new record at once.
    const _1dcurve kRecords[] = {
        parametric(1.9f, 0.95f, 0.05f), parametric(2.7f, 0.95f, 0.05f), tabulated({0.f, 0.35f, 1.f}),
        parametric(1.9f, 0.95f, 0.05f, 0, 0.1f, 0, 0.03f)};
    constexpr int kThreads = 8;
    // Each thread writes only its own slot, so the workers share no written state; an empty string
    // means no mismatch.
    std::vector<std::string> failures(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (std::size_t k = 0; k < std::size(kRecords); ++k) {
                const std::size_t r = (k + std::size_t(t)) % std::size(kRecords);
                Curves e(create_mdcurves({kRecords[r]}));
                const _1d_basic& curve = e->curve(0);
                for (std::size_t j = 0; j < TABLE_SIZE; ++j) {
                    // forward computed directly is the reference, and each table entry must match
                    // it bit for bit.
                    const float expected = curve.forward(static_cast<float>(j) / 65535.0f);
                    if (std::memcmp(&curve.table()[j], &expected, sizeof expected) != 0) {
                        failures[std::size_t(t)] = "record " + std::to_string(r) + ", entry " + std::to_string(j);
                        return;
                    }
                }
            }
        });
    for (auto& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[std::size_t(t)], "") << "thread " << t;
}

TEST(MDCurves, FoldedScaleReachesEveryChannel) {
    struct Case {
        const char* label;
        _mdcurve curves;
        float s[3];
        std::vector<float> in, out;
    };
    const _1dcurve id = of_kind(_1dcurve::IDENTITY);
    // The folded scale multiplies each channel's curve output: squaring then doubling sends 0.25
    // to 0.125 and 1 to 2. Identity channels are scaled without clamping, so -1 becomes -2 and 4
    // becomes 2. With one curve, channels 1 and 2 keep their values and are still scaled, 1
    // becoming 3 and 4.
    const Case cases[] = {
        {"three functional curves", {parametric(2), parametric(2), parametric(2)}, {2, 2, 2},
         {0.5f, 0.25f, 1}, {0.5f, 0.125f, 2}},
        // An identity curve carries its factor too: without it the scale
        // would be lost once the Scale3 is gone.
        {"identity curves", {id, id, id}, {3, 2, 0.5f}, {0.5f, -1, 4}, {1.5f, -2, 2}},
        {"mixed", {id, parametric(2), id}, {3, 2, 0.5f}, {0.5f, 0.5f, 0.5f}, {1.5f, 0.5f, 0.25f}},
        // A grey curve: channels 1 and 2 receive the scale as well.
        {"one curve", {parametric(2)}, {2, 3, 4}, {0.5f, 1, 1}, {0.5f, 3, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Curves e(create_mdcurves(c.curves));
        e->account_before_scale3(c.s[0], c.s[1], c.s[2]);
        // Once a scale is folded in, even identity curves no longer make the element identity.
        EXPECT_FALSE(e->is_identity());
        auto line = make_line({c.in});
        e->run(*line);
        expect_channels_near(channels(*line, 0, 3), c.out, 1e-4f);
        expect_untouched_from(*line, 3);
    }

    // Factors of exactly 1 change nothing.
    Curves id3(create_mdcurves({id, id, id}));
    id3->account_before_scale3(1, 1, 1);
    EXPECT_TRUE(id3->is_identity());
    auto line = make_line({{0.123f, -7, 2}});
    id3->run(*line);
    // Tolerance 0: the values must come back bit for bit, including -7 and 2 outside [0, 1].
    expect_channels_near(channels(*line, 0, 3), {0.123f, -7, 2}, 0);
}

TEST(MDCurves, NoCurves) {
    // With no records there are no curves, the element is identity and run leaves the line alone,
    // but folding a scale throws a logic error.
    Curves e(create_mdcurves({}));
    EXPECT_EQ(e->curve_count(), 0u);
    EXPECT_TRUE(e->is_identity());
    auto line = make_line({{0.5f}});
    e->run(*line);
    expect_untouched_from(*line, 1);
    EXPECT_EQ(line->pixel(0)[0], 0.5f);
    EXPECT_THROW(e->account_before_scale3(2, 2, 2), vov::_brxerror_logic);
}

}  // namespace
