// The legacy iVav decoder: its wavelet, checked against the test encoder,
// and whole images decoded bit for bit.

#include "vivirovar/io/LinLogVav/ivrx_decompressor.h"

#include <gtest/gtest.h>
#include <tbb/task_arena.h>

#include <climits>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <sstream>

#include "support/error_text.h"
#include "support/ivrx_encoder.h"
#include "vivirovar/bitmap_image.h"
#include "vivirovar/color.h"
#include "vivirovar/colorspace.h"
#include "vivirovar/io/Vav_input.h"
#include "vivirovar/io/Vav_output.h"
#include "vivirovar/iobase/basic_types.h"
#include "vivirovar/iobase/tiff_tags.h"
#include "vivirovar/io/LinLogVav/llv64/wavelet2d.h"
#include "vivirovar/zorerror.h"

namespace {

using vov::image::_internal_image;
using vov::image::_internal_image_meta;
using vov::iVav::_compressed_data;
using vov::iVav::_ivrx_decompressor;
using vov_test::IvrxPlanes;

// Smooth planes with noise; `extreme` adds samples at the types' limits,
// where the lifting must wrap.
IvrxPlanes planes(int width, int height, bool extreme = false, unsigned seed = 3) {
    IvrxPlanes p;
    p.width = width;
    p.height = height;
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> noise(-40, 40);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // B gets a 3000 ± 1500 sine pattern plus noise of up to 40; e follows a small diagonal
            // wave and f sits near -20, both with the noise scaled down.
            p.B.push_back(int(3000 + 1500 * std::sin(x * 0.07) * std::cos(y * 0.05)) + noise(rng));
            p.e.push_back(short(30 * std::sin((x + y) * 0.03) + noise(rng) / 8));
            p.f.push_back(short(-20 + noise(rng) / 10));
        }
    if (extreme) {
        std::uniform_int_distribution<std::size_t> at(0, p.B.size() - 1);
        // Fifty rounds each set one B, one e and one f sample to a type limit at random positions
        // that may repeat; f gets SHRT_MIN two times in three.
        for (int k = 0; k < 50; ++k) {
            p.B[at(rng)] = k % 2 ? INT_MAX : INT_MIN;
            p.e[at(rng)] = k % 2 ? SHRT_MAX : SHRT_MIN;
            p.f[at(rng)] = k % 3 ? SHRT_MIN : SHRT_MAX;
        }
    }
    return p;
}

std::unique_ptr<_internal_image> decoded(const _compressed_data& data) {
    // The target starts with a B0 of -1; after decompress it must report the B0 the encoder was
    // given (0.25 in the bit-for-bit test).
    auto image = std::make_unique<_internal_image>(
        new _internal_image_meta(data.m_metalayer.width, data.m_metalayer.height, -1.0f));
    _ivrx_decompressor codec;
    // The codec takes its input by assignment to its _compressed_data base.
    static_cast<_compressed_data&>(codec) = data;
    codec.decompress(image.get(), vov::g_task_controller_dummy);
    return image;
}

// What the decoder must make of the planes.
void expect_mapped(const IvrxPlanes& p, const _internal_image& image, float K, float C) {
    // Expected values multiply by reciprocals and are compared with exact float equality, so the
    // decoder must round the same way to pass.
    const float rK = 1.0f / K, rC = 1.0f / C;
    // e and f are scaled by 1/C and clamped to ±0.96.
    const auto chroma = [rC](short v) { return std::clamp(float(v) * rC, -0.96f, 0.96f); };
    // Mismatches are counted, so a failure reports one number instead of one line per pixel.
    int wrong = 0;
    for (std::size_t i = 0; i < p.B.size(); ++i) {
        // Negative B samples, such as the INT_MIN ones, map to 0.
        const float b = p.B[i] < 0 ? 0.0f : float(p.B[i]) * rK;
        if (image.channelb().data()[i] != b || image.channele().data()[i] != chroma(p.e[i]) ||
            image.channelf().data()[i] != chroma(p.f[i]))
            ++wrong;
    }
    EXPECT_EQ(wrong, 0);
}

TEST(IvrxWavelet, SchemeSplitsWidthThenHeightDownToTheMiniature) {
    // Expected tiles as left, top, width, height. A dimension of 20 or more is halved and one of
    // 19 or less is not: 100 × 30 halves the width, then the height to 15, then the width twice
    // more. The odd 25 keeps 13 columns on the left, and the last entry is the 13 × 15 miniature
    // at the origin.
    const auto scheme = vov::iVav::wavelet2d_scheme(100, 30);
    const std::vector<std::array<int, 4>> expected = {
        {50, 0, 50, 30}, {0, 15, 50, 15}, {25, 0, 25, 15}, {13, 0, 12, 15}, {0, 0, 13, 15}};
    ASSERT_EQ(scheme.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) {
        const auto& t = scheme[k];
        EXPECT_EQ((std::array<int, 4>{t.left, t.top, t.width, t.height}), expected[k]) << k;
    }
    // 20 × 5 halves only the width, leaving a 10 × 5 miniature; 19 × 19 is the miniature alone.
    const auto narrow = vov::iVav::wavelet2d_scheme(20, 5);
    ASSERT_EQ(narrow.size(), 2u);
    EXPECT_EQ(narrow.front().left, 10);
    EXPECT_EQ(narrow.back().width, 10);
    EXPECT_EQ(vov::iVav::wavelet2d_scheme(19, 19).size(), 1u);
}

TEST(IvrxWavelet, ALineOfEqualLowPassAndZeroDetailsIsFlat) {
    for (int n : {20, 21, 37}) {
        std::vector<int> line(std::size_t(n), 0);
        // The first (n + 1) / 2 samples are low-pass, so the odd lengths 21 and 37 keep the extra
        // sample there.
        for (int k = 0; k < (n + 1) / 2; ++k) line[std::size_t(k)] = 77;
        std::vector<int> work;
        vov::iVav::lift_line_inverse(line.data(), 1, n, work);
        EXPECT_EQ(line, std::vector<int>(std::size_t(n), 77)) << n;
    }
}

TEST(IvrxWavelet, InverseUndoesTheForwardLiftingExactlyEvenWhenItWraps) {
    for (const auto& [w, h] : {std::pair{20, 5}, std::pair{100, 30}, std::pair{257, 131}}) {
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        const IvrxPlanes original = planes(w, h, true);
        IvrxPlanes p = original;
        // The forward transform and shuffle come from the test encoder and the inverse ones from
        // the library; extreme samples make the integer lifting overflow, so both sides must wrap
        // alike.
        vov_test::ivrx_detail::wavelet2d_pack(p.B.data(), w, h);
        vov_test::ivrx_detail::wavelet2d_pack<short>(p.e.data(), w, h);
        auto B = vov_test::ivrx_detail::shuffle2d_pack(p.B.data(), w, h);
        auto e = vov_test::ivrx_detail::shuffle2d_pack<short>(p.e.data(), w, h);
        vov::iVav::shuffle2d_unpack(B.data(), w, h);
        vov::iVav::shuffle2d_unpack<short>(e.data(), w, h);
        // The shuffle's inverse is checked alone first, so a failure points at either the shuffle
        // or the wavelet.
        EXPECT_EQ(B, p.B);
        vov::iVav::wavelet2d_unpack(B.data(), w, h);
        vov::iVav::wavelet2d_unpack<short>(e.data(), w, h);
        EXPECT_EQ(B, original.B);
        EXPECT_EQ(e, original.e);
    }
}

TEST(IvrxDecompressor, DecodesEncodedPlanesBitForBit) {
    vov::color::color_init();
    for (const auto& [w, h, extreme] : {std::tuple{19, 19, false}, std::tuple{20, 5, false},
                                        std::tuple{100, 30, false}, std::tuple{333, 200, false}}) {
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        const IvrxPlanes p = planes(w, h, extreme);
        // K 1000, C 50 and B0 0.25 are the values that expect_mapped and get_B0 check.
        const _compressed_data data = vov_test::ivrx_encode(p, 1000.0f, 50.0f, 0.25f);
        // Only 19 × 19 is small enough to be the miniature alone, with no tiles.
        EXPECT_EQ(data.m_tiles.empty(), w <= 19 && h <= 19);
        const auto image = decoded(data);
        EXPECT_EQ(image->get_B0(), 0.25f);
        expect_mapped(p, *image, 1000.0f, 50.0f);
        std::unique_ptr<_internal_image> one;
        // One thread must yield the same b floats as the default arena.
        tbb::task_arena(1).execute([&] { one = decoded(data); });
        EXPECT_TRUE(std::equal(one->channelb().data(), one->channelb().data() + w * h,
                               image->channelb().data()));
    }
}

TEST(IvrxDecompressor, BrightnessBeyondTheImagesRangeIsClamped) {
    vov::color::color_init();
    IvrxPlanes p = planes(10, 10);
    p.B[0] = INT_MAX;
    // With K = 1, an INT_MAX sample maps far beyond the image's range; the image must stay valid
    // and that pixel must stay below 100.
    const auto image = decoded(vov_test::ivrx_encode(p, 1.0f, 100.0f, 1.0f));
    EXPECT_TRUE(image->is_valid());
    EXPECT_LT(image->channelb().data()[0], 100.0f);
}

TEST(IvrxDecompressor, SingleSymbolPlanesTakeNoBits) {
    IvrxPlanes p = planes(60, 40);
    // Constant e and f planes each have a single symbol.
    std::fill(p.e.begin(), p.e.end(), short(5));
    std::fill(p.f.begin(), p.f.end(), short(-5));
    const _compressed_data data = vov_test::ivrx_encode(p, 100.0f, 100.0f, 1.0f);
    expect_mapped(p, *decoded(data), 100.0f, 100.0f);
}

TEST(IvrxDecompressor, RefusesDataThatDoesNotFollowTheDecomposition) {
    const _compressed_data good = vov_test::ivrx_encode(planes(100, 30), 100.0f, 100.0f, 1.0f);
    struct Case {
        std::function<void(_compressed_data&)> edit;
        const char* what;
    };
    // Dropping or duplicating the last tile leaves the scheme with tiles over or short, and
    // swapping the first two breaks the predicted width. A wrong miniature width or truncated data
    // fails as well, and K or C at zero, negative, subnormal or infinite values is refused, the
    // last two as read errors.
    const Case cases[] = {
        {[](_compressed_data& d) { d.m_tiles.pop_back(); }, "Assertion '_tiles_info.empty()'"},
        {[](_compressed_data& d) { d.m_tiles.push_back(d.m_tiles.back()); },
         "Assertion '! _tiles_info.empty()'"},
        {[](_compressed_data& d) { std::swap(d.m_tiles[0], d.m_tiles[1]); },
         "Assertion 't.width == _cur_tile.width'"},
        {[](_compressed_data& d) { d.m_background.i32MiniatureWidth = 12; },
         "Assertion 'm_background.i32MiniatureWidth == _cur_tile.width'"},
        {[](_compressed_data& d) { d.m_background.miniature.resize(20); }, "File read error"},
        {[](_compressed_data& d) { d.m_tiles.back().data.resize(8); }, "File read error"},
        {[](_compressed_data& d) { d.m_background.K = 0.0f; },
         "Assertion '( m_K > 0.f ) && ( m_Blin > 0. )'"},
        {[](_compressed_data& d) { d.m_background.C = -1.0f; }, "Assertion 'm_C > 0.f'"},
        {[](_compressed_data& d) { d.m_background.K = 1e-39f; }, "File read error"},
        {[](_compressed_data& d) { d.m_background.C = INFINITY; }, "File read error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each edit starts from a fresh copy of the good data.
        _compressed_data bad = good;
        c.edit(bad);
        EXPECT_EQ(vov_test::what_of([&] { decoded(bad); }), c.what);
    }
}

TEST(IvrxDecompressor, OpensThroughTheVavDriverByItsFormatVersion) {
    vov::color::color_init();
    const IvrxPlanes p = planes(90, 70);
    _compressed_data data = vov_test::ivrx_encode(p, 500.0f, 80.0f, 0.125f);
    vov::image::_bitmap_image_uint8 thumbnail(
        new vov::image::_bitmap_image_meta(2, 2, vov::color::_colorspace_sRGB::create(true)));
    vov::image::_internal_image_meta meta(90, 70, 0.125f);
    // The file is built in memory from the data, thumbnail and meta; its VavFormatVersion tag is
    // then overwritten with 0004, the version metalayer::is_ivrx treats as legacy.
    vov::io::vav_output::_ovrxfile file(data, thumbnail, meta);
    // The writer always stores this build's versions: mark the data legacy.
    for (vov::io::tiff::_tagbase* t : file.get().front()->pseudotags())
        if (auto* lists = dynamic_cast<vov::io::tiff::_tag_ifds*>(t))
            lists->get_ifdlists().front()->front()->find_tag(vov::io::tiff::tags::VavFormatVersion)
                .get_undefined() = "0004";
    std::stringstream bytes;
    // The file is written big-endian into a string stream and then read back as an ordinary Vav
    // file.
    vov::io::basic_types::_writer_be writer(bytes);
    file.save(writer);

    std::istringstream in(bytes.str());
    vov::io::vav_input::_input_vav_factory factory;
    // The factory sees only the bytes, so the legacy version must lead it to this decoder for the
    // planes to match K 500, C 80 and B0 0.125.
    std::unique_ptr<vov::io::_input_file_itf> input(factory.create_file(in));
    std::unique_ptr<vov::image::_generic_image> image(input->create_image(vov::g_task_controller_dummy));
    // A reference dynamic_cast throws std::bad_cast if the image is not an _internal_image.
    const auto& internal = dynamic_cast<const _internal_image&>(*image);
    EXPECT_EQ(internal.get_B0(), 0.125f);
    expect_mapped(p, internal, 500.0f, 80.0f);
}

}  // namespace
