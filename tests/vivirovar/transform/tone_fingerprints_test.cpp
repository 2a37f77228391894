// Fingerprints of the tone transformations run by name on a small HDR
// image, pinned to the bit. Their pixel loops have fast paths (eight lanes
// at a time, the vector exp and log); every one of them must give exactly
// what the plain per-pixel code gave when the values below were recorded.

#include <gtest/gtest.h>

#include <immintrin.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/fingerprint.h"
#include "transform_test_support.h"
#include "vivirovar/config_params.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/transform/impl/full_log.h"
#include "vivirovar/transformbase/transform_driver.h"
#include "vivirovar/utils/float_exp_log.h"

namespace {

using vov::image::_internal_image;
using tone_plane = vov::image::_raster_channel<float>;

// A small deterministic generator (the same on every standard library).
struct _tone_rng {
    std::uint64_t s;
    std::uint32_t next() {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        return std::uint32_t(s >> 33);
    }
};

// b on both sides of 1 with steps and grain, a sprinkling of values at the
// ends of the scale (black, subnormal, the smallest normal, just around 1,
// far up the logarithmic part), chromaticity within the unit disc.
std::unique_ptr<_internal_image> tone_source(int w, int h) {
    auto img = std::make_unique<_internal_image>(new vov::image::_internal_image_meta(w, h, 0.4f));
    const float kEnds[] = {0.f, 1e-39f, FLT_MIN, 0.99999994f, 1.f, 1.0000001f, 40.f};
    _tone_rng rng{7};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::size_t i = std::size_t(y) * w + x;
            const float step = ((x / 40 + y / 30) % 3 == 0) ? 1.4f : 0.f;
            float b = 0.05f + 0.008f * float(x) + 0.006f * float(y) + step +
                      0.2f * float(rng.next() % 1000) / 1000.f;
            if (i % 97 == 0) b = kEnds[(i / 97) % std::size(kEnds)];
            img->channelb().data()[i] = b;
            img->channele().data()[i] = 0.3f * float(rng.next() % 1000) / 1000.f - 0.15f;
            img->channelf().data()[i] = 0.2f * std::sin(0.05f * float(x) + 0.03f * float(y));
        }
    return img;
}

tone_plane tone_mask(int w, int h) {
    tone_plane m(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) m.row_begin(y)[x] = float((x * 3 + y * 5) % 11) / 8.f - 0.25f;
    return m;
}

std::uint64_t tone_fingerprint(const _internal_image& img) {
    vov_test::fingerprint f;
    const float B0 = img.get_B0();
    f.add(&B0, sizeof B0);
    for (const tone_plane* p : {&img.channelb(), &img.channele(), &img.channelf()})
        f.add(p->data(), std::size_t(p->size()) * sizeof(float));
    return f.h;
}

struct ToneCase {
    const char* name;
    std::vector<std::pair<const char*, float>> settings;
    bool masked;
    std::uint64_t expected;
};

const ToneCase kTone[] = {
    {"local-contrast", {{"radius", 6.f}, {"gamma", 1.5f}}, false, 0x61f22f53d9e1493bull},
    {"local-contrast", {{"radius", 6.f}, {"gamma", 0.6f}}, true, 0x4bf24dda5142f796ull},
    {"2local-contrast", {{"radius", 12.f}, {"gamma", 1.5f}}, false, 0xd12ddeff614bd96dull},
    {"3local-contrast", {{"radius", 30.f}, {"gamma", 2.5f}}, false, 0xf400b03b69fad4d3ull},
    {"3local-contrast", {{"radius", 0.4f}, {"gamma", 2.5f}, {"sigma", 3.f}},
     true, 0xe785ce30c6fad76dull},
    {"shadow-highlight", {{"shadow", 0.6f}, {"highlight", 1.3f}, {"Binvariant", 1.f}},
     false, 0x7607297f7513a28full},
    {"shadow-highlight", {{"shadow", 1.5f}, {"highlight", 0.7f}, {"Binvariant", 0.5f}},
     true, 0xb1ef5d3ba7ba9782ull},
    {"2shadow-highlight", {{"shadow", 0.6f}, {"highlight", 1.3f}, {"Binvariant", 1.f}},
     false, 0xe426ff782284a8d0ull},
    {"3shadow-highlight2",
     {{"shadow", 0.6f}, {"highlight", 1.3f}, {"shadow-threshold", 0.6f},
      {"highlight-threshold", 2.f}},
     false, 0x1b5d7d4b9155465dull},
    {"shadow-highlight2",
     {{"shadow", 1.f}, {"highlight", 0.5f}, {"shadow-threshold", 0.5f},
      {"highlight-threshold", 1.5f}},
     true, 0xa933e658667f5955ull},
    {"wand-contrast", {}, false, 0x5a3b039bfcfa4035ull},
    {"2wand-contrast", {}, false, 0x884f1d3aab8ab4d6ull},
    {"3wand-contrast", {}, false, 0x87661eb3e1d9da67ull},
    {"wand-highlights", {}, false, 0x5164b58a73687e4eull},
    {"wand-shl", {}, false, 0x4adcfa54d79266caull},
    {"2wand-shl", {}, false, 0x3234ecdadb76abfdull},
    {"3wand-shl", {}, false, 0xf2dfa061a72a6127ull},
    {"chroma", {{"gain", 1.3f}}, false, 0x3760a332f352cbcull},
    {"hue", {{"angle", 10.f}}, true, 0x6e874bdc3176d1ull},
    {"nr-brightness", {{"radius", 2.f}, {"sigma", 20.f}}, false, 0x23e6d8c8d37c497ull},
    {"nr-chromatic", {{"radius", 2.f}, {"sigma", 20.f}}, true, 0x1b9dd5e9994a55dfull},
};

TEST(ToneFingerprints, ToneTransformationsKeepEveryBit) {
    vov_test::start_transformations();
    const vov::transformation::_transform_driver driver;
    constexpr int kW = 301, kH = 199;
    const tone_plane mask = tone_mask(kW, kH);
    for (const auto& c : kTone) {
        SCOPED_TRACE(std::string(c.name) + (c.masked ? " masked" : ""));
        auto img = tone_source(kW, kH);
        vov::configuration::_config_params params;
        for (const auto& [key, value] : c.settings)
            params.set_float(std::string(c.name) + "." + key, value);
        if (c.masked) params.set_pointer(std::string(c.name) + ".mask", &mask);
        driver.run(c.name, *img, params, vov::g_task_controller_dummy);
        EXPECT_EQ(tone_fingerprint(*img), c.expected)
            << std::hex << "0x" << tone_fingerprint(*img) << "ull";
    }
}

// The eight-lane full-log scale against the one-value form, lane by lane,
// over the ends of both directions: black, subnormals, negatives, values
// around 1, exponents the vector exp leaves to the scalar call, infinities
// and NaN.
[[gnu::target("avx2,fma")]] void full_log_lanes(const vov::transformation::_full_log& scale,
                                                const float* in, float* to, float* from) {
    using vov::transformation::_full_log;
    _mm256_storeu_ps(to, _full_log::to8(_mm256_loadu_ps(in)));
    _mm256_storeu_ps(from, scale.from8(_mm256_loadu_ps(in)));
}

TEST(ToneFingerprints, EightLaneFullLogMatchesOneValue) {
    if (!vov::utils::exp_log_vectorised())
        GTEST_SKIP() << "the processor has no AVX2 and FMA: the eight-lane forms never run";
    constexpr float kInf = std::numeric_limits<float>::infinity();
    const float kValues[] = {0.f,    -0.f,        1e-42f,     FLT_MIN,      2e-38f,    -0.5f,
                             -kInf,  0.25f,       0.99999994f, 1.f,         1.0000001f, 3.5f,
                             -86.f,  -90.f,       -150.f,     -1e30f,       89.f,      90.f,
                             1e30f,  kInf,        std::numeric_limits<float>::quiet_NaN(), 0.7f};
    constexpr int kCount = int(std::size(kValues));
    const vov::transformation::_full_log scale(0.4f);
    for (int first = 0; first < kCount; ++first) {
        // Each value in every lane, beside different neighbours.
        float in[8], to[8], from[8];
        for (int lane = 0; lane < 8; ++lane) in[lane] = kValues[(first + lane * 3) % kCount];
        full_log_lanes(scale, in, to, from);
        for (int lane = 0; lane < 8; ++lane) {
            SCOPED_TRACE(::testing::Message() << "value " << in[lane] << " lane " << lane);
            EXPECT_EQ(std::bit_cast<std::uint32_t>(to[lane]),
                      std::bit_cast<std::uint32_t>(vov::transformation::_full_log::to(in[lane])));
            EXPECT_EQ(std::bit_cast<std::uint32_t>(from[lane]),
                      std::bit_cast<std::uint32_t>(scale.from(in[lane])));
        }
    }
}

}  // namespace
