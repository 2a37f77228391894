// Chroma, hue and the colour equalizer, by name through the driver and
// through the algorithms the tone mapping calls directly.

#include "vivirovar/transform/impl/chroma-hue.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/recording_controller.h"
#include "vivirovar/color.h"
#include "vivirovar/transform/transform_test_support.h"
#include "vivirovar/transformbase/transform_driver.h"
#include "vivirovar/utils/locus.h"

namespace {

using vov::configuration::_config_params;
using vov::image::_internal_image;
using vov_test::RecordingController;

constexpr float kPi = 3.14159265f;

// A ring of colours well inside the boundary: pixel i has hue 5 i degrees
// (72 hues) and radius 0.05 + 0.1 * (row), rows 0 .. 2; pixel 0 of row 0 is
// white.
std::unique_ptr<_internal_image> ring() {
    auto image = vov_test::make_image(72, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 72; ++x) {
            const float h = float(x) * 5.f * kPi / 180.f;
            const float r = 0.05f + 0.1f * float(y);
            image->channele().data()[y * 72 + x] = r * std::cos(h);
            image->channelf().data()[y * 72 + x] = r * std::sin(h);
        }
    // The loop gave pixel 0 radius 0.05 at hue 0; resetting it leaves the ring with exactly one
    // white pixel.
    image->channele().data()[0] = 0.f;
    image->channelf().data()[0] = 0.f;
    return image;
}

float hue_deg(const _internal_image& image, int i) {
    const float h = std::atan2(image.channelf().data()[i], image.channele().data()[i]) * 180.f / kPi;
    // atan2 gives -180..180 degrees; adding 360 to negatives maps hues to 0..360, so -90 becomes
    // 270.
    return h < 0.f ? h + 360.f : h;
}

float chroma_of(const _internal_image& image, int i) {
    // Chroma is read back through the library's _ch conversion of the pixel's e and f, and
    // values[0] holds it.
    const vov::color::_ch ch(
        vov::color::_ef(image.channele().data()[i], image.channelf().data()[i]), -1.f);
    return ch.values[0];
}

// Transformations are started before every test, and run calls an algorithm by name through the
// driver with the dummy controller by default.
class ChromaHue : public testing::Test {
protected:
    void SetUp() override { vov_test::start_transformations(); }

    static void run(const std::string& name, _internal_image& image, const _config_params& params,
                    vov::_task_controller& ctl = vov::g_task_controller_dummy) {
        vov::transformation::_transform_driver().run(name, image, params, ctl);
    }
};

TEST_F(ChromaHue, NeutralParametersChangeNothing) {
    struct Case {
        const char* name;
        const char* key;  // null: empty set
        const wchar_t* value;
    };
    // The neutral cases are no key, an unparsable gain, gain 1, a single equalizer gain of 1, all
    // six gains at 1.0000001, and hue angles that are whole turns.
    const Case cases[] = {
        {"chroma", nullptr, nullptr},          {"color-equalizer", nullptr, nullptr},
        {"hue", nullptr, nullptr},             {"chroma", "gain", L"abc"},
        {"chroma", "gain", L"1"},              {"color-equalizer", "gain2", L"1"},
        {"color-equalizer", "gain0", L"1.0000001"},
        {"hue", "angle", L"360"},              {"hue", "angle", L"720"},
        {"hue", "angle", L"-360"},             {"hue", "angle", L"0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + (c.key ? c.key : "(none)"));
        _config_params params;
        if (c.key) params.set_string(std::string(c.name) + "." + c.key, c.value);
        // For gain0 all six equalizer gains receive the same value, so none of them differs from 1
        // by more than that.
        if (std::string(c.key ? c.key : "") == "gain0")
            for (const char* k : {"gain1", "gain2", "gain3", "gain4", "gain5"})
                params.set_string(std::string("color-equalizer.") + k, c.value);
        auto image = ring();
        const auto before = vov_test::copy_image(*image);
        RecordingController ctl;
        run(c.name, *image, params, ctl);
        EXPECT_TRUE(vov_test::same_image(*image, *before));
        EXPECT_TRUE(ctl.reports.empty());
    }
}

TEST_F(ChromaHue, GainsThatAreNotPositiveAreRefused) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, float>> values;
        const char* message;
    };
    const Case cases[] = {
        {"chroma", {{"gain", 0.f}}, "chroma gain must be positive"},
        {"chroma", {{"gain", -0.5f}}, "chroma gain must be positive"},
        {"color-equalizer", {{"gain3", 0.f}, {"gain0", 2.f}}, "gain values must be positive"},
        {"color-equalizer", {{"gain0", -1.f}}, "gain values must be positive"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "." + c.values[0].first);
        _config_params params;
        for (const auto& [key, value] : c.values) params.set_float(std::string(c.name) + "." + key, value);
        auto image = ring();
        const auto before = vov_test::copy_image(*image);
        const auto e = vov_test::error_of<vov::_brxerror_bad_argument>(
            [&] { run(c.name, *image, params); });
        EXPECT_EQ(e.what, c.message);
        EXPECT_EQ(e.why, "");
        EXPECT_EQ(e.where.rfind("zuzivu/vivirovar/transform/ChromaHue, ", 0), 0u) << e.where;
        // Refusal must happen before any pixel changes.
        EXPECT_TRUE(vov_test::same_image(*image, *before));
    }
}

TEST_F(ChromaHue, ChromaJustAboveOneRuns) {
    _config_params params;
    // The same 1.0000001 that is neutral when set on all six equalizer gains must make chroma run,
    // with three progress reports.
    params.set_string("chroma.gain", L"1.0000001");
    auto image = ring();
    RecordingController ctl;
    run("chroma", *image, params, ctl);
    EXPECT_EQ(ctl.reports.size(), 3u);
}

TEST_F(ChromaHue, EquivalentAnglesGiveTheSameImage) {
    struct Case {
        const wchar_t* angle;
        const wchar_t* same_as;
    };
    // Angles that are equal modulo 360 must give identical images, and each must also change the
    // ring.
    const Case cases[] = {{L"-90", L"270"}, {L"370", L"10"}, {L"-710", L"10"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.angle)));
        _config_params a;
        a.set_string("hue.angle", c.angle);
        _config_params b;
        b.set_string("hue.angle", c.same_as);
        auto one = ring();
        auto other = ring();
        run("hue", *one, a);
        run("hue", *other, b);
        EXPECT_TRUE(vov_test::same_image(*one, *other));
        EXPECT_FALSE(vov_test::same_image(*one, *ring()));
    }
}

TEST_F(ChromaHue, FourQuarterTurnsComeBack) {
    auto image = ring();
    const auto before = vov_test::copy_image(*image);
    _config_params params;
    params.set_float("hue.angle", 90.f);
    run("hue", *image, params);
    // One turn moves every colour by 90 degrees and keeps its chroma.
    for (int i = 1; i < 72 * 3; ++i) {
        SCOPED_TRACE(i);
        // remainder wraps the difference into -180..180, so a hue that crosses 360 still compares
        // as a 90-degree shift.
        EXPECT_NEAR(std::remainder(hue_deg(*image, i) - hue_deg(*before, i) - 90.f, 360.f), 0.f, 0.2f);
    }
    // Three more quarter turns complete a full turn, and the error left by four runs must stay
    // within 2e-4.
    for (int turn = 1; turn < 4; ++turn) run("hue", *image, params);
    // White has no hue, so it must come back exactly 0 rather than nearly 0.
    EXPECT_EQ(image->channele().data()[0], 0.f);
    EXPECT_EQ(image->channelf().data()[0], 0.f);
    for (int i = 1; i < 72 * 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(image->channele().data()[i], before->channele().data()[i], 2e-4f);
        EXPECT_NEAR(image->channelf().data()[i], before->channelf().data()[i], 2e-4f);
    }
    // The b plane must be exactly unchanged: turning the hue leaves brightness alone.
    EXPECT_TRUE(vov_test::same_plane(image->channelb(), before->channelb()));
}

TEST_F(ChromaHue, RedGainLeavesHuesFromSixtyToThreeHundred) {
    auto image = ring();
    const auto before = vov_test::copy_image(*image);
    _config_params params;
    params.set_float("color-equalizer.gain0", 2.f);
    run("color-equalizer", *image, params);
    // Hues near 60 and 300 degrees read grid nodes on the red side too; past
    // them a cell lies wholly in the unchanged range.
    for (int i = 1; i < 72 * 3; ++i) {
        SCOPED_TRACE(i);
        const float h = hue_deg(*before, i);
        // Hues from 80 to 280 must stay put, while 30..80 and 280..330 are left unchecked as the
        // transition.
        if (h >= 80.f && h <= 280.f) {
            EXPECT_NEAR(image->channele().data()[i], before->channele().data()[i], 2e-5f);
            EXPECT_NEAR(image->channelf().data()[i], before->channelf().data()[i], 2e-5f);
        } else if (h < 30.f || h > 330.f) {
            // Near red, a doubled gain must raise chroma by more than 20 percent.
            EXPECT_GT(chroma_of(*image, i), chroma_of(*before, i) * 1.2f);
        }
    }
}

TEST_F(ChromaHue, SixEqualGainsAreOneGain) {
    auto six = ring();
    auto one = ring();
    // Six equal gains given through the vector form must match the single-gain form within 1e-6.
    vov::transformation::chroma_implementation(*six, vov::g_task_controller_dummy,
                                               std::vector<float>(6, 0.6f), nullptr);
    vov::transformation::chroma_implementation(*one, vov::g_task_controller_dummy, 0.6f, nullptr);
    for (int i = 0; i < 72 * 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(six->channele().data()[i], one->channele().data()[i], 1e-6f);
        EXPECT_NEAR(six->channelf().data()[i], one->channelf().data()[i], 1e-6f);
        // A gain below 1 must lower the chroma of every coloured pixel.
        if (i > 0) { EXPECT_LT(chroma_of(*one, i), chroma_of(*ring(), i)); }
    }
    EXPECT_EQ(one->channele().data()[0], 0.f);
    EXPECT_EQ(one->channelf().data()[0], 0.f);
}

// The chroma curve of gain g: seven points of x(s) = s - k sin(pi s) / pi,
// y(s) = s + k sin(pi s) / pi, k = (g - 1) / (g + 1), joined by segments.
double curve(double g, double c) {
    // For gain 1, k is 0, so x = y = s and the curve is the identity. Gain 2 gives k = 1/3, and at
    // s = 0.5 the point is x = 0.394, y = 0.606, so mid chroma rises.
    const double k = (g - 1) / (g + 1);
    const double pi = 3.14159265358979;
    double x[7], y[7];
    for (int i = 0; i < 7; ++i) {
        const double s = i / 6.0;
        x[i] = s - k * std::sin(pi * s) / pi;
        y[i] = s + k * std::sin(pi * s) / pi;
    }
    // Chroma of 1 or more maps to the end of the curve, y[6].
    if (c >= 1) return y[6];
    for (int i = 0; i < 6; ++i)
        if (x[i] <= c && c < x[i + 1]) return y[i] + (y[i + 1] - y[i]) * (c - x[i]) / (x[i + 1] - x[i]);
    return y[6];
}

TEST_F(ChromaHue, ChromaFollowsTheCurveOfItsGain) {
    struct Case {
        float gain;
        float chroma;
    };
    // Gain 0, which the driver refuses, is passed straight to the algorithm here and must follow
    // the curve with k = -1.
    const Case cases[] = {{2.f, 0.05f}, {2.f, 0.4f}, {2.f, 0.9f},  {0.5f, 0.3f},
                          {0.f, 0.05f}, {0.f, 0.6f}, {0.5f, 0.8f}, {3.f, 1.f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "gain " << c.gain << " chroma " << c.chroma);
        auto image = vov_test::make_image(1, 1);
        // The hue is 0.7 radians, and the check below requires it to survive within 0.1 degree.
        const vov::color::_ef ef(vov::color::_ch(c.chroma, 0.7f), -1.f);
        image->channele().data()[0] = ef.values[0];
        image->channelf().data()[0] = ef.values[1];
        vov::transformation::chroma_implementation(*image, vov::g_task_controller_dummy, c.gain,
                                                   nullptr);
        EXPECT_NEAR(chroma_of(*image, 0), curve(c.gain, c.chroma), 3e-3);
        EXPECT_NEAR(hue_deg(*image, 0), 0.7f * 180.f / kPi, 0.1f);
    }
}

TEST_F(ChromaHue, GainsOfAnotherCountAreRefused) {
    // Five and seven gains sit on either side of the required six.
    for (std::size_t n : {5u, 7u}) {
        SCOPED_TRACE(n);
        auto image = ring();
        const auto before = vov_test::copy_image(*image);
        const auto e = vov_test::error_of<vov::_brxerror_logic>([&] {
            vov::transformation::chroma_implementation(*image, vov::g_task_controller_dummy,
                                                       std::vector<float>(n, 2.f), nullptr);
        });
        // The count check must raise a logic error before the image is touched.
        EXPECT_EQ(e.what, "Assertion 'values.size() == 6'");
        EXPECT_EQ(e.where.rfind("zuzivu/vivirovar/transform/impl/chroma-hue, ", 0), 0u);
        EXPECT_TRUE(vov_test::same_image(*image, *before));
    }
}

TEST_F(ChromaHue, ColoursBeyondTheBoundaryLandOnIt) {
    // Chromaticities past the boundary (but within the grid) come out on it
    // at their turned hue; pixel 0 stays white.
    auto image = vov_test::make_image(12, 1);
    image->channele().data()[0] = 0.f;
    image->channelf().data()[0] = 0.f;
    for (int i = 1; i < 12; ++i) {
        const float h = float(i) * 30.f * kPi / 180.f;
        // Every pixel except the first gets radius 0.95, at hues 30 degrees apart.
        image->channele().data()[i] = 0.95f * std::cos(h);
        image->channelf().data()[i] = 0.95f * std::sin(h);
    }
    const auto& locus = *vov::utils::locus::_locus_polar::get();
    // The algorithm takes the turn in radians, while the driver's hue.angle is given in degrees.
    const float turn = 0.3f;
    vov::transformation::hue_implementation(*image, vov::g_task_controller_dummy, turn, nullptr);
    EXPECT_EQ(image->channele().data()[0], 0.f);
    for (int i = 1; i < 12; ++i) {
        SCOPED_TRACE(i);
        const float h = float(i) * 30.f * kPi / 180.f + turn;
        const float e = image->channele().data()[i];
        const float f = image->channelf().data()[i];
        // The radius must equal the locus at the turned hue, not at the original one.
        EXPECT_NEAR(std::hypot(e, f), locus(h), 2e-3f);
        EXPECT_NEAR(std::remainder(std::atan2(f, e) - h, 2.f * kPi), 0.f, 2e-3f);
    }
}

}  // namespace
