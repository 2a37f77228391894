// Noise reduction: the two edge-preserving filters and the dark decolouring,
// by name through the driver.

#include "vivirovar/transform/impl/noise.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <tbb/task_arena.h>

#include "support/recording_controller.h"
#include "vivirovar/transform/transform_test_support.h"
#include "vivirovar/transformbase/transform_driver.h"

namespace {

using vov::configuration::_config_params;
using vov::image::_internal_image;
using vov::image::_raster_channel;
using vov_test::RecordingController;

// The two edge-preserving filters share the radius and sigma parameters, so most tests loop over
// both.
const char* const kFilters[] = {"nr-brightness", "nr-chromatic"};

class Noise : public testing::Test {
protected:
    void SetUp() override { vov_test::start_transformations(); }

    // Runs a transform by its registered name. Its parameters are keyed as "<name>.<param>".
    static void run(const std::string& name, _internal_image& image, const _config_params& params,
                    vov::_task_controller& ctl = vov::g_task_controller_dummy) {
        vov::transformation::_transform_driver().run(name, image, params, ctl);
    }
};

// A w x h image with every pixel (b, e, f).
std::unique_ptr<_internal_image> uniform_image(int w, int h, float b, float e, float f,
                                               float B0 = 1.f) {
    auto image = vov_test::make_image(w, h, B0);
    std::fill_n(image->channelb().data(), w * h, b);
    std::fill_n(image->channele().data(), w * h, e);
    std::fill_n(image->channelf().data(), w * h, f);
    return image;
}

// Assumes a and b are the same size. Returns the largest absolute difference between them.
float max_difference(const _raster_channel<float>& a, const _raster_channel<float>& b) {
    float worst = 0.f;
    for (int i = 0; i < a.size(); ++i) worst = std::max(worst, std::fabs(a.data()[i] - b.data()[i]));
    return worst;
}

TEST_F(Noise, SchemasDeclareTheirDefaults) {
    struct Case {
        const char* name;
        const char* description;
        std::vector<std::pair<const char*, const wchar_t*>> params;
    };
    // The dark threshold default 0.0078125 is 1 / 128. Every parameter listed must be declared as
    // a float with exactly this default text.
    const Case cases[] = {
        {"nr-brightness", "Color noise reduction", {{"radius", L"3"}, {"sigma", L"8"}}},
        {"nr-chromatic", "Color noise reduction", {{"radius", L"3"}, {"sigma", L"8"}}},
        {"nr-dark", "Color noise reduction in darks (decolorizing)",
         {{"Bmon", L"1.41637"}, {"threshold", L"0.0078125"}}},
    };
    const auto schema = vov::transformation::_transform_driver().get_schema();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto& node = schema.get_subnode(c.name);
        EXPECT_EQ(node.description(), c.description);
        ASSERT_EQ(node.get_params().size(), c.params.size());
        for (const auto& [key, default_text] : c.params) {
            EXPECT_EQ(node.get_param(key).type, vov::configuration::_config_node::vt_float) << key;
            EXPECT_EQ(node.get_param(key).default_text, default_text) << key;
        }
    }
}

TEST_F(Noise, UniformPlanesStayWhateverTheRadiusAndSigma) {
    struct Case {
        const wchar_t* radius;
        const wchar_t* sigma;
    };
    // Includes extreme radii (1e9, inf, a near-subnormal value) and extreme sigmas. Since a
    // weighted mean of equal values is that value, a flat image must come back within 1e-6.
    const Case cases[] = {
        {L"3", L"8"},       {L"0.2", L"8"},   {L"1.2e-38", L"8"}, {L"1e9", L"8"},
        {L"inf", L"8"},     {L"3", L"1e-10"}, {L"3", L"1.2e-38"}, {L"3", L"1e30"},
        {L"1e9", L"1e-10"},
    };
    for (const char* name : kFilters)
        for (const auto& c : cases) {
            // The wide strings are converted back to floats only to label the trace.
            SCOPED_TRACE(std::string(name) + " radius " + std::to_string(std::wcstof(c.radius, nullptr)) +
                         " sigma " + std::to_string(std::wcstof(c.sigma, nullptr)));
            _config_params params;
            params.set_string(std::string(name) + ".radius", c.radius);
            params.set_string(std::string(name) + ".sigma", c.sigma);
            auto image = uniform_image(9, 7, 0.7f, 0.13f, -0.21f);
            const auto before = vov_test::copy_image(*image);
            run(name, *image, params);
            EXPECT_LE(max_difference(image->channelb(), before->channelb()), 1e-6f);
            EXPECT_LE(max_difference(image->channele(), before->channele()), 1e-6f);
            EXPECT_LE(max_difference(image->channelf(), before->channelf()), 1e-6f);
        }
}

TEST_F(Noise, FiltersSmoothNoiseAndKeepTheirOtherPlanes) {
    for (const char* name : kFilters) {
        SCOPED_TRACE(name);
        auto image = uniform_image(12, 10, 0.6f, 0.1f, 0.05f);
        for (int i = 0; i < 120; ++i) {
            // (i * 37) % 11 - 5 lies between -5 and 5. Dividing by 500 keeps the grain within
            // +-0.01, well below s = 0.08 for the default sigma 8.
            const float grain = float((i * 37) % 11 - 5) / 500.f;  // within +-0.01
            image->channelb().data()[i] += grain;
            image->channele().data()[i] += grain;
            image->channelf().data()[i] -= grain;
        }
        const auto before = vov_test::copy_image(*image);
        RecordingController ctl;
        run(name, *image, _config_params(), ctl);
        // Ten rows give ten progress reports.
        EXPECT_EQ(ctl.reports.size(), 10u);
        EXPECT_EQ(image->get_B0(), before->get_B0());
        const bool brightness = std::string(name) == "nr-brightness";
        // The grain is well below sigma: the filtered plane lies much closer
        // to the flat value than the noisy one.
        const auto flat = uniform_image(12, 10, 0.6f, 0.1f, 0.05f);
        const auto& plane = [&](const _internal_image& img) -> const _raster_channel<float>& {
            return brightness ? img.channelb() : img.channele();
        };
        // The filtered plane's worst distance from flat must be less than half that of the noisy
        // plane.
        EXPECT_LT(max_difference(plane(*image), plane(*flat)),
                  0.5f * max_difference(plane(*before), plane(*flat)));
        // Each filter must leave the other filter's planes bit-identical.
        if (brightness) {
            EXPECT_TRUE(vov_test::same_plane(image->channele(), before->channele()));
            EXPECT_TRUE(vov_test::same_plane(image->channelf(), before->channelf()));
        } else {
            EXPECT_TRUE(vov_test::same_plane(image->channelb(), before->channelb()));
        }
    }
}

TEST_F(Noise, MaskWeighsTheFilteredValue) {
    for (const char* name : kFilters) {
        SCOPED_TRACE(name);
        const auto original = vov_test::make_image(11, 8);
        auto full = vov_test::copy_image(*original);
        run(name, *full, _config_params());

        _raster_channel<float> zero(11, 8);
        _config_params params;
        // The mask is passed as a pointer parameter. An all-zero mask must leave the whole image
        // unchanged.
        params.set_pointer(std::string(name) + ".mask", &zero);
        auto untouched = vov_test::copy_image(*original);
        run(name, *untouched, params);
        EXPECT_TRUE(vov_test::same_image(*untouched, *original));

        _raster_channel<float> half(11, 8);
        std::fill_n(half.data(), half.size(), 0.5f);
        params.set_pointer(std::string(name) + ".mask", &half);
        auto blended = vov_test::copy_image(*original);
        // With weight 0.5 everywhere, each value must be the mean of the unmasked result and the
        // original.
        run(name, *blended, params);
        for (int i = 0; i < 88; ++i) {
            EXPECT_NEAR(blended->channelb().data()[i],
                        0.5f * (full->channelb().data()[i] + original->channelb().data()[i]), 1e-5f);
            EXPECT_NEAR(blended->channele().data()[i],
                        0.5f * (full->channele().data()[i] + original->channele().data()[i]), 1e-6f);
        }
    }
}

TEST_F(Noise, ParametersAboveTheSmallestNormalFloatAreAccepted) {
    struct Case {
        const char* name;
        const char* first;
        const wchar_t* first_value;
        const char* second;
        const wchar_t* second_value;
        const char* message;  // null: accepted
    };
    // The smallest normal float is about 1.18e-38. So 1e-38 and 1e-39 are refused, while 1.2e-38
    // is accepted. A nr-dark threshold of 2 is accepted.
    const Case cases[] = {
        {"nr-brightness", "radius", L"0", "sigma", L"8", "nr-brightness radius should be positive"},
        {"nr-brightness", "radius", L"-1", "sigma", L"0", "nr-brightness radius should be positive"},
        {"nr-brightness", "radius", L"1e-38", "sigma", L"8", "nr-brightness radius should be positive"},
        {"nr-brightness", "radius", L"1.2e-38", "sigma", L"8", nullptr},
        {"nr-brightness", "radius", L"3", "sigma", L"0", "nr-brightness sigma should be positive"},
        {"nr-chromatic", "radius", L"0", "sigma", L"-3", "nr-chromatic radius should be positive"},
        {"nr-chromatic", "radius", L"1e-38", "sigma", L"8", "nr-chromatic radius should be positive"},
        {"nr-chromatic", "radius", L"1.2e-38", "sigma", L"1.2e-38", nullptr},
        {"nr-chromatic", "radius", L"3", "sigma", L"1e-39", "nr-chromatic sigma should be positive"},
        {"nr-dark", "Bmon", L"0", "threshold", L"0", "nr-dark Bmon should be positive"},
        {"nr-dark", "Bmon", L"1", "threshold", L"-0.5", "nr-dark threshold should be positive"},
        {"nr-dark", "Bmon", L"1", "threshold", L"2", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.first + " " + c.second);
        _config_params params;
        params.set_string(std::string(c.name) + "." + c.first, c.first_value);
        params.set_string(std::string(c.name) + "." + c.second, c.second_value);
        auto image = vov_test::make_image(6, 5);
        const auto before = vov_test::copy_image(*image);
        const auto e = vov_test::error_of<vov::_brxerror_bad_argument>([&] { run(c.name, *image, params); });
        // error_of yields an empty message when the run throws nothing, so an empty message means
        // the case was accepted.
        if (!c.message) {
            EXPECT_EQ(e.what, "");
            continue;
        }
        EXPECT_EQ(e.what, c.message);
        EXPECT_EQ(e.why, "");
        EXPECT_EQ(e.where.rfind("zuzivu/vivirovar/transform/Noise, ", 0), 0u) << e.where;
        // A refused parameter must leave the image unchanged.
        EXPECT_TRUE(vov_test::same_image(*image, *before));
    }
}

// The brightness filter written out pixel by pixel.
float reference_brightness(const _raster_channel<float>& b, int x, int y, float radius,
                           float sigma) {
    // The window half-width is ceil(2r + 0.5): r = 1 gives 3 and r = 3 gives 7. Sigma is read as a
    // percent, so sigma 40 gives s = 0.4 and L = 6.25.
    const int n = int(std::ceil(radius + radius + 0.5f));
    const float k = 1.f / (radius * radius);
    const float s = sigma * 0.01f;
    const float L = 1.f / (s * s);
    const float u = b.data()[y * b.width() + x];
    float W = 0.f, S = 0.f;
    for (int yy = std::max(0, y - n); yy <= std::min(b.height() - 1, y + n); ++yy)
        for (int xx = std::max(0, x - n); xx <= std::min(b.width() - 1, x + n); ++xx) {
            const float v = b.data()[yy * b.width() + xx];
            const float d = v - u;
            // The range weight is exp(-int(t) / 64), set to 0 once t reaches 1024. With s = 0.08
            // and d = 0.1, t = 0.01 * 0.09 * 1024 / 0.0064 = 144, giving exp(-2.25). With d = 0.3,
            // t = 1296, so the weight is 0.
            const float t = (d * (0.09f * d) * 1024.f) * L;
            const float wr = t < 1024.f ? std::exp(float(int(t)) * -0.015625f) : 0.f;
            // The spatial weight is exp(-(dx^2 + dy^2) / r^2).
            const float ws = std::exp(-(float((xx - x) * (xx - x)) + float((yy - y) * (yy - y))) * k);
            W += ws * wr;
            S += v * (ws * wr);
        }
    // The centre pixel has d = 0 and spatial weight 1, so W is at least 1 and the division is
    // defined.
    return S / W;
}

TEST_F(Noise, BrightnessMatchesThePixelByPixelFormEverywhere) {
    // Wide enough for whole groups of pixels inside and columns at the edges.
    const auto original = vov_test::make_image(45, 13);
    _raster_channel<float> mask(45, 13);
    // Mask values cycle through -0.25, 0, 0.25, 0.5, 0.75.
    for (int i = 0; i < mask.size(); ++i) mask.data()[i] = float(i % 5) * 0.25f - 0.25f;
    for (const float radius : {1.f, 3.f}) {
        SCOPED_TRACE(radius);
        auto image = vov_test::copy_image(*original);
        vov::transformation::nr_brightness_implementation(*image, vov::g_task_controller_dummy,
                                                          radius, 40.f, &mask);
        for (int y = 0; y < 13; ++y)
            for (int x = 0; x < 45; ++x) {
                const int i = y * 45 + x;
                const float m = mask.data()[i], u = original->channelb().data()[i];
                // A positive weight blends the reference result with the original. Any other
                // weight keeps the original.
                const float expected =
                    m > 0.f ? m * reference_brightness(original->channelb(), x, y, radius, 40.f) +
                                  (1.f - m) * u
                            : u;
                EXPECT_NEAR(image->channelb().data()[i], expected, 1e-5f) << x << "," << y;
            }
    }
}

TEST_F(Noise, BrightnessStepsBeyondSigmaStaySharp) {
    // 0.3 * 0.5 is above s = 0.08: the halves do not see each other.
    auto image = uniform_image(10, 6, 0.5f, 0.f, 0.f);
    for (int y = 0; y < 6; ++y)
        for (int x = 5; x < 10; ++x) image->channelb().data()[y * 10 + x] = 1.f;
    const auto before = vov_test::copy_image(*image);
    run("nr-brightness", *image, _config_params());
    EXPECT_TRUE(vov_test::same_plane(image->channelb(), before->channelb()));
}

TEST_F(Noise, ChromaticWeightFollowsTheColourDistance) {
    // Pixel 0 (b 0, e 0.2) and pixel 1 (b db, e 0): both compare their
    // chromaticity as (0, 0) (scaled by b), so only db counts. radius 1:
    // spatial weight e^-1 for the neighbour.
    struct Case {
        float db;
        float similarity;  // expected weight, within 2 %
    };
    // The similarities follow the range weight in reference_brightness at s = 0.08. db 0.1 gives t
    // = 144, so exp(-2.25). db 0.3 and 0.5 reach t >= 1024, so the weight is 0.
    const Case cases[] = {{0.f, 1.f}, {0.1f, std::exp(-2.25f)}, {0.3f, 0.f}, {0.5f, 0.f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.db);
        auto image = uniform_image(2, 1, 0.f, 0.f, 0.f);
        image->channelb().data()[1] = c.db;
        image->channele().data()[0] = 0.2f;
        vov::transformation::nr_chromatic_implementation(*image, vov::g_task_controller_dummy, 1.f,
                                                         8.f, nullptr);
        const float w = std::exp(-1.f) * c.similarity;
        // With neighbour weight w, pixel 0 keeps 0.2 / (1 + w) and pixel 1 receives 0.2 * w / (1 +
        // w).
        EXPECT_NEAR(image->channele().data()[0], 0.2f / (1.f + w), 0.02f * 0.2f * w + 1e-7f);
        EXPECT_NEAR(image->channele().data()[1], 0.2f * w / (1.f + w), 0.02f * 0.2f * w + 1e-7f);
    }
}

TEST_F(Noise, ChromaticResultDoesNotDependOnTheThreadCount) {
    // Wide and tall enough for more than one strip, and for bands of other
    // heights on one thread than on several.
    const auto original = vov_test::make_image(300, 600);
    auto one = vov_test::copy_image(*original);
    // The single-thread arena against the default arena must give the same bits. The result must
    // also differ from the original, so the filter really ran.
    tbb::task_arena(1).execute([&] {
        vov::transformation::nr_chromatic_implementation(*one, vov::g_task_controller_dummy, 2.f,
                                                         30.f, nullptr);
    });
    auto all = vov_test::copy_image(*original);
    vov::transformation::nr_chromatic_implementation(*all, vov::g_task_controller_dummy, 2.f, 30.f,
                                                     nullptr);
    EXPECT_TRUE(vov_test::same_image(*one, *all));
    EXPECT_FALSE(vov_test::same_image(*one, *original));
}

// Grain around a slope with steps: neighbours close together, at a
// distance that needs the whole similarity table, and beyond sigma.
std::unique_ptr<_internal_image> grainy_image(int w, int h) {
    auto image = vov_test::make_image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // i * 104729 exceeds the 32-bit range for large images. Computing i as 64-bit keeps
            // the remainders as intended.
            const std::int64_t i = std::int64_t(y) * w + x;  // the grain below needs 64 bits
            // Blocks of 37 columns by 23 rows alternate a 0.6 brightness step. That is far beyond
            // sigma, so neighbours across a block edge get zero weight.
            const float step = ((x / 37 + y / 23) % 2) ? 0.6f : 0.f;
            image->channelb().data()[i] =
                0.4f + 0.002f * float(x) + step + 0.05f * float((i * 7919) % 97) / 97.f;
            image->channele().data()[i] = 0.1f + 0.03f * float((i * 104729) % 89) / 89.f;
            image->channelf().data()[i] = -0.05f + 0.02f * float((i * 31) % 83) / 83.f - step * 0.1f;
        }
    return image;
}

using FilterWith = void (*)(vov::transformation::noise_lanes, _internal_image&,
                            vov::_task_controller&, float, float, const _raster_channel<float>*);
// These entry points take the lane width explicitly, so the tests can compare the loop variants.
const std::pair<const char*, FilterWith> kFiltersWith[] = {
    {"nr-brightness", vov::transformation::nr_brightness_with},
    {"nr-chromatic", vov::transformation::nr_chromatic_with},
};

// Each pair of pixels shares one weight, computed once for both; a pixel
// still adds its neighbours in its own order. The few pixels a sparse mask
// selects are summed neighbour by neighbour instead: both give the same bits.
TEST_F(Noise, SharedPairWeightsGiveTheBitsOfPixelByPixelSums) {
    // At least two strips of pixel groups at radius 3 (strips of 128 or 256
    // columns, by the second-level cache), bands of rows, edge columns.
    constexpr int kW = 300, kH = 75;
    const auto original = grainy_image(kW, kH);
    _raster_channel<float> all(kW, kH), few(kW, kH);
    for (int i = 0; i < all.size(); ++i) {
        all.data()[i] = 1.f;
        // Every 41st pixel is selected. That sparse mask makes the filter take the
        // neighbour-by-neighbour path.
        few.data()[i] = i % 41 == 0 ? 1.f : 0.f;
    }
    for (const auto& [name, filter] : kFiltersWith)
        for (const float radius : {1.f, 3.f}) {
            SCOPED_TRACE(std::string(name) + " radius " + std::to_string(radius));
            auto dense = vov_test::copy_image(*original);
            auto sparse = vov_test::copy_image(*original);
            const auto lanes = vov::transformation::noise_lanes_here();
            filter(lanes, *dense, vov::g_task_controller_dummy, radius, 8.f, &all);
            filter(lanes, *sparse, vov::g_task_controller_dummy, radius, 8.f, &few);
            int compared = 0;
            // Only the selected pixels are compared, and they must match bit for bit.
            for (int i = 0; i < few.size(); i += 41, ++compared) {
                ASSERT_EQ(sparse->channelb().data()[i], dense->channelb().data()[i]) << i;
                ASSERT_EQ(sparse->channele().data()[i], dense->channele().data()[i]) << i;
                ASSERT_EQ(sparse->channelf().data()[i], dense->channelf().data()[i]) << i;
            }
            EXPECT_FALSE(vov_test::same_image(*dense, *original));
            // Without a mask every group is stored whole, lanes at once: the
            // bits of a mask of ones (no sample of the grain is 0 or
            // negative zero, so the mask's "+ 0 * u" changes nothing).
            auto unmasked = vov_test::copy_image(*original);
            filter(lanes, *unmasked, vov::g_task_controller_dummy, radius, 8.f, nullptr);
            // Must match the all-ones result bit for bit.
            EXPECT_TRUE(vov_test::same_image(*unmasked, *dense));
        }
}

TEST_F(Noise, EightLaneLoopsGiveTheBitsOfThePortableLoops) {
    // Both variants can run only where AVX2 is present. Elsewhere the comparison has nothing to
    // test.
    if (vov::transformation::noise_lanes_here() != vov::transformation::noise_lanes::avx2)
        GTEST_SKIP() << "the processor has no AVX2: only the portable loops run";
    constexpr int kW = 150, kH = 40;
    const auto original = grainy_image(kW, kH);
    _raster_channel<float> mask(kW, kH);
    // Mask values cycle from -0.5 to 1 in quarter steps, covering skipped pixels, blends and a
    // full move.
    for (int i = 0; i < mask.size(); ++i) mask.data()[i] = float(i % 7) * 0.25f - 0.5f;
    const _raster_channel<float>* const masks[] = {&mask, nullptr};
    // Radius 9 reaches too far for shared pair weights.
    for (const auto& [name, filter] : kFiltersWith)
        for (const float radius : {1.f, 3.f, 9.f})
            for (const float sigma : {8.f, 40.f})
                for (const _raster_channel<float>* m : masks) {
                    SCOPED_TRACE(std::string(name) + " radius " + std::to_string(radius) +
                                 " sigma " + std::to_string(sigma) + (m ? " masked" : ""));
                    auto avx2 = vov_test::copy_image(*original);
                    auto portable = vov_test::copy_image(*original);
                    filter(vov::transformation::noise_lanes::avx2, *avx2,
                           vov::g_task_controller_dummy, radius, sigma, m);
                    filter(vov::transformation::noise_lanes::portable, *portable,
                           vov::g_task_controller_dummy, radius, sigma, m);
                    // Every radius, sigma and mask combination must give identical bits on both
                    // loop variants and must change the image.
                    EXPECT_TRUE(vov_test::same_image(*avx2, *portable));
                    EXPECT_FALSE(vov_test::same_image(*avx2, *original));
                }
}

TEST_F(Noise, TinyImagesAreHandled) {
    for (const char* name : kFilters) {
        SCOPED_TRACE(name);
        auto single = vov_test::make_image(1, 1);
        single->channelb().data()[0] = 0.3f;
        const auto before = vov_test::copy_image(*single);
        run(name, *single, _config_params());
        // A single pixel has no neighbours, so it must come back unchanged.
        EXPECT_TRUE(vov_test::same_image(*single, *before));

        // A single row or column.
        for (const auto& [w, h] : {std::pair{1, 9}, std::pair{9, 1}}) {
            auto line = uniform_image(w, h, 0.25f, 0.125f, -0.125f);
            RecordingController ctl;
            run(name, *line, _config_params(), ctl);
            // One progress report per row: a 1 x 9 column gives nine, a 9 x 1 row gives one. The
            // flat line must keep its last pixel exactly.
            EXPECT_EQ(ctl.reports.size(), std::size_t(h));
            EXPECT_EQ(line->channelb().data()[w * h - 1], 0.25f);
            EXPECT_EQ(line->channele().data()[w * h - 1], 0.125f);
        }
    }
}

TEST_F(Noise, DarkPixelsLoseColourLinearlyBelowTheLimit) {
    // B0 1: B = b below 1. Bmon 0.5 * threshold 1 gives T = 0.5.
    struct Case {
        float b;
        float kept;  // fraction of e and f left
    };
    // T is 0.5 * 1 = 0.5. The fraction kept is b / T, capped at 1: b = 0.125 keeps 0.25 of e and
    // f, while b >= 0.5 keeps them all.
    const Case cases[] = {{0.f, 0.f}, {0.125f, 0.25f}, {0.25f, 0.5f}, {0.5f, 1.f}, {0.75f, 1.f}};
    _config_params params;
    params.set_float("nr-dark.Bmon", 0.5f);
    params.set_float("nr-dark.threshold", 1.f);
    // Not read: a mask of the wrong size would be refused.
    _raster_channel<float> wrong(1, 1);
    // This mask is deliberately wrong-sized. The run must succeed anyway, so nr-dark never reads
    // its mask.
    params.set_pointer("nr-dark.mask", &wrong);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.b);
        auto image = uniform_image(3, 2, c.b, 0.2f, -0.1f);
        run("nr-dark", *image, params);
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(image->channele().data()[i], 0.2f * c.kept);
            EXPECT_EQ(image->channelf().data()[i], -0.1f * c.kept);
            EXPECT_EQ(image->channelb().data()[i], c.b);
        }
        // The brightness plane and B0 must stay as they were.
        EXPECT_EQ(image->get_B0(), 1.f);
    }
}

TEST_F(Noise, DarkDefaultsUseTheMonitorWhiteOver128) {
    // T = 1.41637 / 128, about 0.01107.
    const float T = 1.41637f * 0.0078125f;
    auto image = uniform_image(2, 1, 0.f, 0.2f, 0.2f);
    image->channelb().data()[0] = T / 2.f;
    image->channelb().data()[1] = T * 1.01f;
    run("nr-dark", *image, _config_params());
    // A pixel at T / 2 keeps half its colour, 0.1. One just above T keeps e exactly.
    EXPECT_NEAR(image->channele().data()[0], 0.1f, 1e-6f);
    EXPECT_EQ(image->channele().data()[1], 0.2f);
}

}  // namespace
