/*
 * Checks the single-purpose colour elements made by the create_* factories. A table of factory,
 * input pixel and expected leading channels drives two loops: one runs each element on a
 * three-pixel line, the other on an empty line. Further tests check names and identity flags,
 * factor access and folding on Scale3 and Shift3, the arguments factories refuse, and Lab chains
 * that must return to their input or stay neutral.
 */
#include "vivirovar/cmss/elem_simple.h"

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "line_helpers.h"
#include "vivirovar/zorerror.h"

namespace {

using namespace vov::cmss;
using namespace vov::cmss::testing;

using Element = std::unique_ptr<_transformation_op_itf>;
using Factory = std::function<_transformation_op_itf*()>;

// Short alias for G_LAB_NEUTRAL so the Lab rows below fit on one line.
constexpr float N = G_LAB_NEUTRAL;

// One row of the run table; a tolerance of 0 leaves no room for rounding.
struct RunCase {
    const char* label;
    Factory make;
    std::vector<float> in;
    std::vector<float> out;  // the leading channels after run
    float tolerance;
};

// White handed to the grey factories: gray2xyz scales the grey value by it, so 0.5 gives 0.5 *
// 0.9642 = 0.4821 for X and 0.5 * 0.8249 = 0.41245 for Z.
const _xyz kD50{0.9642f, 1.0f, 0.8249f};

// Rows worth tracing: scale3 {2, 3, 4} turns {1, -1, 0.5} into {2, -3, 2}; shift3 uses only the
// first three of four offsets, so the 100 never shows; xyz2gray with white Y = 2 writes 0.8 / 2 =
// 0.4 into channel 0 and leaves the rest; subtractive(n) maps each of its n channels to 1 - x, so
// 2 becomes -1. Rows whose output equals their input, such as clampxyz and lab2gray, pin down
// elements that leave the pixel alone.
const RunCase kRunCases[] = {
    {"relxyz2lab white", create_relxyz2lab, {1, 1, 1}, {0.9961089f, 0.50000763f, 0.50000763f}, 1e-7f},
    {"relxyz2lab black", create_relxyz2lab, {0, 0, 0}, {0, 0.50000763f, 0.50000763f}, 1e-9f},
    {"relxyz2lab negative takes the line", create_relxyz2lab, {-0.5f, -0.5f, -0.5f},
     {-4.498886f, 0.50000763f, 0.50000763f}, 1e-5f},
    {"lab2relxyz white", create_lab2relxyz, {0.9961089f, 0.50000763f, 0.50000763f}, {1, 1, 1}, 2e-7f},
    {"lab2relxyz negative L is black", create_lab2relxyz, {-0.01f, 0.9f, 0.1f}, {0, 0, 0}, 0},
    {"lab2relxyz neutral black", create_lab2relxyz, {0, N, N}, {0, 0, 0}, 1e-7f},
    {"clamplab black", create_clamplab, {0, 0.5f, 0.5f}, {0, N, N}, 0},
    {"clamplab below half a step", create_clamplab, {7e-6f, 0.1f, 0.9f}, {0, N, N}, 0},
    {"clamplab negative", create_clamplab, {-0.3f, 0.2f, 0.9f}, {0, N, N}, 0},
    {"clamplab above the top", create_clamplab, {1.2f, 0.4f, 0.6f}, {1, 0.4f, 0.6f}, 0},
    {"clamplab keeps white", create_clamplab, {0.9961089f, N, N}, {0.9961089f, N, N}, 0},
    {"clamplab keeps mid", create_clamplab, {0.5f, 0.3f, 0.7f}, {0.5f, 0.3f, 0.7f}, 0},
    {"render_rgb above white", create_render_rgb, {2, 1, 0}, {1, 0.6464466f, 0.2928932f}, 1e-7f},
    {"render_rgb in range", create_render_rgb, {0.5f, 1, 0.2f}, {0.5f, 1, 0.2f}, 0},
    {"render_rgb blue highest", create_render_rgb, {0, 0.5f, 4}, {0.5f, 0.5625f, 1}, 1e-7f},
    {"gray2xyz", [] { return create_gray2xyz(kD50); }, {0.5f}, {0.4821f, 0.5f, 0.41245f}, 1e-7f},
    {"gray2lab", create_gray2lab, {0.7f, 0.1f, 0.2f}, {0.7f, N, N}, 0},
    {"xyz2gray", [] { return create_xyz2gray({1, 2, 1}); }, {0.3f, 0.8f, 0.1f}, {0.4f, 0.8f, 0.1f}, 0},
    {"lab2gray", create_lab2gray, {0.3f, 0.1f, 0.9f}, {0.3f, 0.1f, 0.9f}, 0},
    {"clampxyz", [] { return create_clampxyz(kD50); }, {3, -1, 0.5f}, {3, -1, 0.5f}, 0},
    {"scale3", [] { return create_scale3({2, 3, 4}); }, {1, -1, 0.5f}, {2, -3, 2}, 0},
    {"scale3 single", [] { return create_scale3(0.5f); }, {1, 2, 4}, {0.5f, 1, 2}, 0},
    {"shift3", [] { return create_shift3({0.5f, -1, 2, 100}); }, {1, 1, 1}, {1.5f, 0, 3}, 0},
    {"subtractive 4", [] { return create_subtractive(4); }, {0.2f, 0.3f, 0.4f, 0.5f},
     {0.8f, 0.7f, 0.6f, 0.5f}, 1e-7f},
    {"subtractive 3", [] { return create_subtractive(3); }, {0, 1, 0.25f}, {1, 0, 0.75f}, 0},
    {"subtractive 6", [] { return create_subtractive(6); }, {0, 1, 0.25f, 0.5f, 2, -1},
     {1, 0, 0.75f, 0.5f, -1, 2}, 0},
};

TEST(SimpleElements, RunOnePixel) {
    for (const auto& c : kRunCases) {
        SCOPED_TRACE(c.label);
        Element e(c.make());
        // Three copies of the pixel: the element must treat each alike.
        auto line = make_line({c.in, c.in, c.in});
        e->run(*line);
        // Only the first c.out.size() channels of each pixel are compared.
        for (std::uint64_t i = 0; i < 3; ++i)
            expect_channels_near(channels(*line, i, c.out.size()), c.out, c.tolerance);
        // The untouched check starts past the wider of input and expected output, so gray2xyz,
        // with one input and three outputs, has all three written channels compared instead of
        // counted as untouched.
        expect_untouched_from(*line, std::max(c.out.size(), c.in.size()));
    }
}

// Running any element on a line of zero pixels must not fail or change its size.
TEST(SimpleElements, EmptyLineStaysEmpty) {
    for (const auto& c : kRunCases) {
        SCOPED_TRACE(c.label);
        Element e(c.make());
        _cmss_line line(0);
        e->run(line);
        EXPECT_EQ(line.size(), 0u);
    }
}

// Identity checks are exact: a Scale3 factor of 1.0000001f or a Shift3 offset of 1e-30f already
// makes the element non-identity, while a fourth Scale3 factor such as 7 is ignored.
TEST(SimpleElements, NamesAndIdentity) {
    struct Case {
        Factory make;
        const char* name;
        bool identity;
    };
    const Case cases[] = {
        {[] { return create_gray2xyz(kD50); }, "Gray2XYZ", false},
        {create_gray2lab, "Gray2Lab", false},
        {[] { return create_xyz2gray(kD50); }, "XYZ2Gray", false},
        {create_lab2gray, "Lab2Gray", true},
        {[] { return create_scale3(1.0f); }, "Scale3", true},
        {[] { return create_scale3({1, 1, 1.0000001f}); }, "Scale3", false},
        {[] { return create_scale3({1, 1, 1, 7}); }, "Scale3", true},
        {[] { return create_shift3({0, 0, 0}); }, "Shift3", true},
        {[] { return create_shift3({0, 1e-30f, 0}); }, "Shift3", false},
        {[] { return create_clampxyz(kD50); }, "ClampXYZ", true},
        {create_clamplab, "ClampLab", false},
        {create_relxyz2lab, "RelXYZ2Lab", false},
        {create_lab2relxyz, "Lab2RelXYZ", false},
        {create_render_rgb, "Render_RGB", false},
        {[] { return create_subtractive(4); }, "CMY(K) Subtraction", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Element e(c.make());
        EXPECT_EQ(e->name(), c.name);
        EXPECT_EQ(e->is_identity(), c.identity);
    }
}

TEST(SimpleElements, ScaleAndShiftFactors) {
    std::unique_ptr<_elem_scale3_itf> s(create_scale3({0.5f, 0.5f, 0.5f}));
    auto* fold = dynamic_cast<_transformation_before_scale3_op_itf*>(s.get());
    ASSERT_NE(fold, nullptr);
    // account_before_scale3 multiplies the stored factors by the ones given: 0.5 * 2 = 1, 0.5 * 3
    // = 1.5, 0.5 * 4 = 2.
    fold->account_before_scale3(2, 3, 4);
    EXPECT_EQ((*s)[0], 1.0f);
    EXPECT_EQ((*s)[1], 1.5f);
    EXPECT_EQ((*s)[2], 2.0f);
    // Only three factors are reachable; index 3 throws the library's logic error.
    EXPECT_THROW((*s)[3], vov::_brxerror_logic);

    std::unique_ptr<_elem_shift3_itf> o(create_shift3({-1, 0, 2}));
    EXPECT_EQ((*o)[0], -1.0f);
    EXPECT_EQ((*o)[2], 2.0f);
    // A shift absorbs nothing.
    EXPECT_EQ(dynamic_cast<_transformation_before_scale3_op_itf*>(o.get()), nullptr);
}

// Two Scale3 factors and an empty Shift3 list are refused, and subtractive accepts up to 16
// channels but not 17.
TEST(SimpleElements, RefusedArguments) {
    EXPECT_THROW(Element(create_scale3(std::vector<float>{1, 2})), vov::_brxerror_logic);
    EXPECT_THROW(Element(create_shift3(std::vector<float>{})), vov::_brxerror_logic);
    EXPECT_THROW(Element(create_subtractive(17)), vov::_brxerror_logic);
    EXPECT_NO_THROW(Element(create_subtractive(16)));
}

TEST(SimpleElements, SubtractionOfAllSixteenChannels) {
    std::vector<float> in(16), out(16);
    for (int k = 0; k < 16; ++k) {
        // 0.0625 * k and 1 minus it are exact in float for k up to 15, hence the zero tolerance.
        in[k] = 0.0625f * k;
        out[k] = 1.0f - in[k];
    }
    Element e(create_subtractive(16));
    auto line = make_line({in});
    e->run(*line);
    expect_channels_near(channels(*line, 0, 16), out, 0);
}

void run_chain(const std::vector<Factory>& chain, _cmss_line& line) {
    // Each element is built, run and destroyed in turn; the line carries the result from one step
    // to the next.
    for (const auto& make : chain) Element(make())->run(line);
}

TEST(SimpleElements, LabRoundTrip) {
    std::mt19937 rng(7);
    // Values up to 1.2 cover inputs brighter than white; the fixed seed keeps the pixels the same
    // on every run.
    std::uniform_real_distribution<float> u(0.0f, 1.2f);
    std::vector<std::vector<float>> pixels;
    for (int i = 0; i < 500; ++i) pixels.push_back({u(rng), u(rng), u(rng)});
    pixels.push_back({0.008f, 0.009f, 0.0f});  // either side of the threshold
    auto line = make_line(pixels);
    run_chain({create_relxyz2lab, create_lab2relxyz}, *line);
    for (std::uint64_t i = 0; i < pixels.size(); ++i) {
        SCOPED_TRACE(i);
        // The tolerance grows with Y: at Y = 1 it is 2e-4 * 2 = 4e-4.
        expect_channels_near(channels(*line, i, 3), pixels[i], 2e-4f * (1 + pixels[i][1]));
    }
    expect_untouched_from(*line, 3);
}

TEST(SimpleElements, GreyThroughLabStaysNeutral) {
    // Grey of a grey profile with a Lab connection space, and device black of
    // a Lab table, come out as neutral relative XYZ (X = Y = Z), black as 0.
    const float greys[] = {0.0f, 1e-6f, 0.05f, 0.3f, 0.5f, 0.9961089f};
    for (float g : greys) {
        SCOPED_TRACE(g);
        auto line = make_line({{g}});
        run_chain({create_gray2lab, create_clamplab, create_lab2relxyz}, *line);
        const auto xyz = channels(*line, 0, 3);
        EXPECT_NEAR(xyz[0], xyz[1], 1e-6f);
        EXPECT_NEAR(xyz[2], xyz[1], 1e-6f);
        // Greys under 1e-5, like the clamplab row with L = 7e-6, are expected to end as black, so
        // Y must be zero as well as neutral.
        if (g < 1e-5f) {
            EXPECT_NEAR(xyz[1], 0.0f, 1e-7f);
        }
    }
    // Relative white through Lab and the clamp must come back as 1, 1, 1, so clamplab must leave a
    // Lab white unchanged.
    auto line = make_line({{1, 1, 1}});
    run_chain({create_relxyz2lab, create_clamplab, create_lab2relxyz}, *line);
    expect_channels_near(channels(*line, 0, 3), {1, 1, 1}, 2e-7f);
}

}  // namespace
