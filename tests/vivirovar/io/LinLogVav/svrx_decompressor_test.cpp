/*
 * Tests _svrx_decompressor end to end. picture builds an image, the test svrx_encode turns it into
 * _compressed_data at a precision, decoder_of copies that into a decoder, and decompress fills a
 * blank image of the same size. Decoded planes must lie within half a quantisation step of the
 * original, match bit for bit across thread counts and recorded fingerprints, and report progress
 * in order ending at 1. Damaged data must fail with the exact text that error_of builds.
 */
#include "vivirovar/io/LinLogVav/svrx_decompressor.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <tbb/task_arena.h>

#include "support/fingerprint.h"
#include "support/recording_controller.h"
#include "support/svrx_encoder.h"
#include "vivirovar/io/LinLogVav/svrx_helper.h"
#include "vivirovar/zorerror.h"

namespace {

using vov::image::_internal_image;
using vov::image::_internal_image_meta;
using vov::iVav::_compressed_data;
using vov::iVav::_svrx_decompressor;

enum class _kind { colour, grey, flat_brightness };

// A picture with smooth gradients, edges and some noise; B0 = 1. Grey: e and
// f are 0; flat brightness: b is the same everywhere.
std::unique_ptr<_internal_image> picture(int width, int height, _kind kind = _kind::colour) {
    const bool grey = kind == _kind::grey, flat = kind == _kind::flat_brightness;
    auto image = std::make_unique<_internal_image>(new _internal_image_meta(width, height, 1.0f));
    unsigned seed = 7;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            seed = seed * 1103515245u + 12345u;
            // Noise in [-0.5, 0.5) comes from one linear congruential draw per pixel.
            const float noise = float((seed >> 16) % 1000) / 1000.0f - 0.5f;
            const std::size_t i = std::size_t(y) * std::size_t(width) + std::size_t(x);
            // b is a sine pattern around 1.5 with a 0.4 step on the right half and small noise,
            // giving smooth areas and an edge.
            image->channelb().data()[i] = flat ? 1.25f : 1.5f + std::sin(float(x) * 0.05f) * std::cos(float(y) * 0.03f) +
                                          (x > width / 2 ? 0.4f : 0.0f) + 0.05f * noise;
            image->channele().data()[i] = grey ? 0.0f : 0.3f * std::sin(float(x + y) * 0.02f);
            image->channelf().data()[i] = grey ? 0.0f : 0.2f * std::cos(float(x) * 0.04f) + 0.02f * noise;
        }
    }
    return image;
}

std::unique_ptr<_internal_image> blank_like(const _compressed_data& data, float B0 = 1.0f) {
    // B0 defaults to the picture's 1; the B0 test passes -1 for an image without one.
    return std::make_unique<_internal_image>(
        new _internal_image_meta(data.m_metalayer.width, data.m_metalayer.height, B0));
}

_svrx_decompressor decoder_of(const _compressed_data& data) {
    _svrx_decompressor codec;
    // Input is handed over by assignment to the _compressed_data base, and the codec is returned
    // by value.
    static_cast<_compressed_data&>(codec) = data;
    return codec;
}

_compressed_data encoded(const _internal_image& image, float precision = 1.0f) {
    _compressed_data data;
    vov_test::svrx_encode(image, precision, data);
    return data;
}

// what, and why where there is one.
std::string error_of(const std::function<void()>& call) {
    try {
        call();
    } catch (const vov::_brxerror& e) {
        // why() is a C string, empty when there is no reason.
        return std::string(e.what()) + (*e.why() ? std::string(": ") + e.why() : std::string());
    } catch (const std::exception& e) {
        return e.what();
    }
    // A call that succeeds yields this text, so the comparison fails with a readable value.
    return "no error";
}

void expect_within_half_a_step(const _internal_image& original, const _internal_image& decoded,
                               float precision) {
    // Step sizes: brightness through brightness_factor of 100 / precision, chroma 100 / precision
    // itself; at precision 1 the e and f bound is 0.5 / 100 = 0.005, plus 1e-5 for float rounding.
    const float s_B = vov::iVav::brightness_factor(100.0f / precision), s_C = 100.0f / precision;
    const std::size_t n = std::size_t(original.get_width()) * std::size_t(original.get_height());
    float worst_b = 0, worst_ef = 0;
    for (std::size_t i = 0; i < n; ++i) {
        worst_b = std::max(worst_b, std::abs(original.channelb().data()[i] - decoded.channelb().data()[i]));
        worst_ef = std::max({worst_ef, std::abs(original.channele().data()[i] - decoded.channele().data()[i]),
                             std::abs(original.channelf().data()[i] - decoded.channelf().data()[i])});
    }
    EXPECT_LE(worst_b, 0.5f / s_B + 1e-5f);
    EXPECT_LE(worst_ef, 0.5f / s_C + 1e-5f);
}

TEST(SvrxDecoder, RebuildsEveryLevelWithinHalfAQuantisationStep) {
    struct Case {
        int width, height;
        float precision;
        _kind kind;
        std::size_t tiles;
    };
    const Case kCases[] = {
        {100, 1000, 1.0f, _kind::colour, 2},  // miniature 12 x 112, tiles 34 x 334, 100 x 1000
        {20, 20, 1.0f, _kind::colour, 0},     // the miniature alone
        {90, 31, 0.2f, _kind::colour, 1},
        {82, 90, 5.0f, _kind::grey, 2},       // one chroma symbol: a zero bit per e and f value
        {300, 250, 1.0f, _kind::flat_brightness, 3},  // brightness filler bits before chroma codes
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        const auto original = picture(c.width, c.height, c.kind);
        const auto data = encoded(*original, c.precision);
        // The tile counts pin how many levels the encoder made for each case.
        ASSERT_EQ(data.m_tiles.size(), c.tiles);
        if (c.kind == _kind::flat_brightness) {
            // Every brightness residual the same: a single-symbol block (20 bytes).
            EXPECT_EQ(data.m_background.codelengthsB.size(), 20u);
        }
        auto decoded = blank_like(data);
        vov_test::RecordingController ctl;
        // RecordingController keeps every progress value the decoder reports.
        decoder_of(data).decompress(decoded.get(), ctl);
        expect_within_half_a_step(*original, *decoded, c.precision);
        ASSERT_FALSE(ctl.reports.empty());
        EXPECT_EQ(ctl.reports.back(), 1.0f);
        // Progress must never go backwards and must end at exactly 1.
        EXPECT_TRUE(std::is_sorted(ctl.reports.begin(), ctl.reports.end()));
    }
}

TEST(SvrxDecoder, UniformImagesCodeOneSymbolPerPlane) {
    auto original = std::make_unique<_internal_image>(new _internal_image_meta(40, 50, 1.0f));
    std::fill_n(original->channelb().data(), 2000, 1.25f);
    std::fill_n(original->channele().data(), 2000, 0.125f);
    const auto data = encoded(*original);
    ASSERT_EQ(data.m_tiles.size(), 1u);
    // One bit per value over three planes, packed in 32-bit words: 3 × 2000 = 6000 bits round up
    // to 188 words, or 752 bytes, so a single-symbol plane still costs a bit per value here.
    EXPECT_EQ(data.m_tiles[0].data.size(), 4u * ((3u * 2000u + 31u) / 32u));
    auto decoded = blank_like(data);
    decoder_of(data).decompress(decoded.get(), vov::g_task_controller_dummy);
    expect_within_half_a_step(*original, *decoded, 1.0f);
}

TEST(SvrxDecoder, GivesTheSameBitsOnAnyNumberOfThreads) {
    const auto data = encoded(*picture(700, 640));
    auto one = blank_like(data), many = blank_like(data);
    const auto codec = decoder_of(data);
    tbb::task_arena(1).execute([&] { codec.decompress(one.get(), vov::g_task_controller_dummy); });
    // Decoding on one thread and on eight must write identical bytes in all three planes.
    tbb::task_arena(8).execute([&] { codec.decompress(many.get(), vov::g_task_controller_dummy); });
    const std::size_t bytes = 700u * 640u * sizeof(float);
    EXPECT_EQ(std::memcmp(one->channelb().data(), many->channelb().data(), bytes), 0);
    EXPECT_EQ(std::memcmp(one->channele().data(), many->channele().data(), bytes), 0);
    EXPECT_EQ(std::memcmp(one->channelf().data(), many->channelf().data(), bytes), 0);
}

// The decoded planes pinned to the bit, over sizes whose levels end in each
// of the upsizing's three remainders and at several precisions.
TEST(SvrxDecoder, DecodesToTheSameBitsAsRecorded) {
    struct Case {
        int width, height;
        float precision;
        _kind kind;
        std::uint64_t fingerprint;
    };
    const Case kCases[] = {
        {700, 640, 1.0f, _kind::colour, 15874365452952209693ull},
        {1001, 335, 0.1f, _kind::colour, 5106893100994322099ull},
        {302, 907, 5.0f, _kind::grey, 17007445695023359845ull},
        {250, 300, 1.0f, _kind::flat_brightness, 2231834371225302573ull},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        const auto data = encoded(*picture(c.width, c.height, c.kind), c.precision);
        auto decoded = blank_like(data);
        decoder_of(data).decompress(decoded.get(), vov::g_task_controller_dummy);
        const std::size_t bytes = std::size_t(c.width) * std::size_t(c.height) * sizeof(float);
        vov_test::fingerprint print;
        print.add(decoded->channelb().data(), bytes);
        print.add(decoded->channele().data(), bytes);
        print.add(decoded->channelf().data(), bytes);
        // The fingerprint covers b, e and f in that order, so any change in decoding arithmetic,
        // rounding or plane order shows here.
        EXPECT_EQ(print.h, c.fingerprint);
    }
}

TEST(SvrxDecoder, AnImageWithoutB0TakesTheFilesBrightness) {
    const auto data = encoded(*picture(40, 40));
    auto decoded = blank_like(data, -1.0f);
    // The target has no B0 (-1), so decompress must set it from the data, here the encoded
    // picture's 1.
    decoder_of(data).decompress(decoded.get(), vov::g_task_controller_dummy);
    EXPECT_EQ(decoded->get_B0(), 1.0f);
}

TEST(SvrxDecoder, MalformedDataIsRefused) {
    const auto good = encoded(*picture(100, 1000));
    struct Case {
        const char* name;
        std::function<void(_compressed_data&)> damage;
        const char* error;
        // Only the missing-reference case clears the target's B0 too, so neither side offers a
        // reference brightness.
        float B0 = 1.0f;
    };
    // Damage covers tile order and count, miniature size and data length, truncated tile streams,
    // code blocks of the wrong kind, empty or over-subscribed, a precision of 30, a zero Blin and
    // a zero width.
    const Case kCases[] = {
        {"tiles swapped", [](auto& d) { std::swap(d.m_tiles[0], d.m_tiles[1]); },
         "File read error: Tile sizes did not match prediction"},
        {"a tile missing", [](auto& d) { d.m_tiles.erase(d.m_tiles.begin()); },
         "Assertion 'depth == m_tiles.size()'"},
        {"miniature size", [](auto& d) { d.m_background.i32MiniatureWidth += 1; },
         "File read error: Miniature sizes did not match prediction"},
        {"miniature a byte short", [](auto& d) { d.m_background.miniature.pop_back(); },
         "File read error: Miniature data did not match its size"},
        {"miniature a byte long", [](auto& d) { d.m_background.miniature += 'x'; },
         "File read error: Miniature data did not match its size"},
        {"stream cut to a few words", [](auto& d) { d.m_tiles[1].data.resize(64); },
         "File read error: Tile data ended before its last code"},
        {"stream without its last words",
         [](auto& d) { d.m_tiles[1].data.resize(d.m_tiles[1].data.size() - 256); },
         "File read error: Tile data ended before its last code"},
        {"brightness block of the chroma kind",
         [](auto& d) { d.m_background.codelengthsB = d.m_background.codelengthsC; },
         "Assertion 'signature_correct == signature'"},
        {"empty chroma block", [](auto& d) { d.m_background.codelengthsC.clear(); },
         "Assertion 'is.good()'"},
        {"over-subscribed code",
         [](auto& d) {
             std::ostringstream block;
             block << vov::iVav::codelength<short>({{0, 1}, {1, 1}, {2, 1}});
             // Three one-bit codes sum to 3/2: the block is written as a set, but the decoder's
             // is_decodable check refuses it.
             d.m_background.codelengthsC = block.str();
         },
         "Assertion 'is_decodable( lengths )'"},
        {"precision of 30", [](auto& d) { d.m_metalayer.precision = 30.0f; },
         "Assertion 'm_dequant_reciprocal < 1'"},
        {"no reference brightness anywhere", [](auto& d) { d.m_background.Blin = 0.0f; },
         "File read error: The image has no valid reference brightness", -1.0f},
        {"zero size", [](auto& d) { d.m_metalayer.width = 0; },
         "Assertion 'width > 0 && height > 0'"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        _compressed_data data = good;
        c.damage(data);
        // The target keeps the undamaged 100 × 1000 size, so only the data differs between cases.
        auto image = std::make_unique<_internal_image>(new _internal_image_meta(100, 1000, c.B0));
        const auto codec = decoder_of(data);
        EXPECT_EQ(error_of([&] { codec.decompress(image.get(), vov::g_task_controller_dummy); }),
                  c.error);
    }
}

}  // namespace
