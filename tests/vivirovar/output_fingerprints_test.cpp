// Fingerprints of the colour conversions and the averaging filters over
// synthetic images, pinned to the bit. The conversions and filters have
// fast paths (folded sample tables, register-accumulated rows, B0 taken
// inside the interpolation, pooled memory); every one of them must give
// exactly what the plain per-element, per-tap code gave when the values
// below were recorded.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "support/debian_profiles.h"
#include "support/fingerprint.h"
#include "vivirovar/average.h"
#include "vivirovar/bitmap_image.h"
#include "vivirovar/cmss/cms.h"
#include "vivirovar/color.h"
#include "vivirovar/colorspace.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/task_controller.h"
#include "vivirovar/transform/impl/geometry.h"

namespace {

using namespace vov;
using image::_bitmap_image_common;
using image::_bitmap_image_meta;
using image::_internal_image;
using plane = image::_raster_channel<float>;

const std::string kAdobeProfile = vov_test::debian_profile("colord/AdobeRGB1998.icc");

// The fingerprint of floats and planes besides bytes.
struct _fingerprint : vov_test::fingerprint {
    using fingerprint::add;
    void add(float v) { add(&v, sizeof v); }
    void add(const plane& p) { add(p.data(), std::size_t(p.size()) * sizeof(float)); }
};

// A small deterministic generator (the same on every standard library).
struct _rng {
    std::uint64_t s;
    std::uint32_t next() {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        return std::uint32_t(s >> 33);
    }
};

// Photograph-like samples: gradients, hard steps, grain, and every code
// value at least once.
template <class T>
std::vector<T> samples(int w, int h, unsigned seed) {
    constexpr std::uint32_t max = sizeof(T) == 1 ? 255u : 65535u;
    std::vector<T> v(std::size_t(w) * h * 3);
    _rng rng{seed};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < 3; ++k) {
                const std::size_t i = (std::size_t(y) * w + x) * 3 + k;
                std::uint32_t base = (std::uint32_t(x) * (k + 2) * max / 700 +
                                      std::uint32_t(y) * (3 - k) * max / 500) % (max + 1);
                if ((x / 37 + y / 23) % 5 == 0) base = max - base;
                const std::uint32_t grain = rng.next() % (max / 16 + 1);
                v[i] = T((base + grain) % (max + 1));
                if (i <= max) v[i] = T(i);
            }
    return v;
}

template <class T>
std::unique_ptr<_bitmap_image_common<T>> bitmap(color::_colorspace* cs, int w, int h,
                                                 const std::vector<T>& px) {
    auto img = std::make_unique<_bitmap_image_common<T>>(new _bitmap_image_meta(w, h, cs));
    std::memcpy(img->get_raster().data(), px.data(), px.size() * sizeof(T));
    return img;
}

std::string adobe_bytes() {
    std::ifstream in(kAdobeProfile, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

color::_colorspace* adobe_space() {
    color::_colorspace_ICC* space = color::_colorspace_ICC::create(adobe_bytes());
    space->set_state(color::_colorspace::_state(0));
    return space;
}

std::uint64_t fingerprint(const _internal_image& img) {
    _fingerprint f;
    f.add(img.get_B0());
    f.add(img.channelb());
    f.add(img.channele());
    f.add(img.channelf());
    return f.h;
}

template <class T>
std::uint64_t fingerprint(const _bitmap_image_common<T>& img) {
    _fingerprint f;
    f.add(img.get_raster().data(), std::size_t(img.get_raster().size()) * sizeof(T));
    return f.h;
}

class OutputFingerprints : public ::testing::Test {
protected:
    static void SetUpTestSuite() { color::color_init(); }
};

// A bitmap made by `make` (with T samples) into the internal image and back
// into a bitmap of the same kind.
struct ConversionCase {
    const char* name;
    int width, height;
    bool adobe;
    int kind;  // 8, 16 (bits, non-linear sRGB unless adobe), 32 (linear float), -8 (linear 8-bit)
    std::uint64_t to_internal;
    std::uint64_t back;
};

const ConversionCase kConversions[] = {
    {"srgb8 small", 613, 409, false, 8, 0xf4af4e9d251c0a35ull, 0x4ca03e52eca4c54bull},
    {"srgb8 large", 1531, 1031, false, 8, 0x691e4142fe201556ull, 0x66758ebdac3920e0ull},
    {"srgb8 one row", 1777, 1, false, 8, 0xa188d05296def09ull, 0xf3adf6afe095329cull},
    {"linear srgb8", 613, 409, false, -8, 0xf35a69df54560676ull, 0x3954385acf4ec3e4ull},
    {"srgb16", 613, 409, false, 16, 0x41391f47725fbe21ull, 0x6960bb78ab4b5845ull},
    {"linear float", 613, 409, false, 32, 0x7996ea7b1c8845f7ull, 0x449137f83b765d89ull},
    {"adobe8", 613, 409, true, 8, 0xaf758199a76d4fe3ull, 0xbde52883ab73a998ull},
};

template <class T>
void run_conversion(const ConversionCase& c, color::_colorspace* (*space)(const ConversionCase&),
                    const std::vector<T>& px) {
    const cmss::_cmss cms(true);
    std::unique_ptr<_internal_image> img(cms.convert_to_internal(
        bitmap<T>(space(c), c.width, c.height, px).release(), cmss::RI_PERCEPTUAL));
    EXPECT_EQ(fingerprint(*img), c.to_internal) << std::hex << fingerprint(*img);
    auto dest = bitmap<T>(space(c), c.width, c.height, std::vector<T>(px.size()));
    cms.convert_from_internal(*img, *dest, cmss::RI_PERCEPTUAL);
    EXPECT_EQ(fingerprint(*dest), c.back) << std::hex << fingerprint(*dest);
}

color::_colorspace* space_of(const ConversionCase& c) {
    if (c.adobe) return adobe_space();
    return color::_colorspace_sRGB::create(c.kind == 8 || c.kind == 16);
}

void run_conversion_case(const ConversionCase& c) {
    SCOPED_TRACE(c.name);
    switch (c.kind) {
    case 8:
    case -8:
        run_conversion<unsigned char>(c, space_of, samples<unsigned char>(c.width, c.height, 5));
        break;
    case 16:
        run_conversion<unsigned short>(c, space_of, samples<unsigned short>(c.width, c.height, 6));
        break;
    default: {
        const auto bytes = samples<unsigned short>(c.width, c.height, 7);
        std::vector<float> px(bytes.size());
        for (std::size_t i = 0; i < px.size(); ++i)
            px[i] = 3.f * float(bytes[i]) * float(bytes[i]) / 4294836225.f;
        run_conversion<float>(c, space_of, px);
    }
    }
}

TEST_F(OutputFingerprints, ConversionsKeepEveryBit) {
    for (const auto& c : kConversions)
        if (!c.adobe) run_conversion_case(c);
}

TEST_F(OutputFingerprints, ConversionsThroughAProfileKeepEveryBit) {
    if (!std::filesystem::exists(kAdobeProfile)) GTEST_SKIP() << kAdobeProfile << " is not installed";
    for (const auto& c : kConversions)
        if (c.adobe) run_conversion_case(c);
}

// An HDR-like image: b on both sides of 1 (and some black), chromaticity
// within the unit disc, grain on a gradient with hard steps.
std::unique_ptr<_internal_image> geometry_source(int w, int h, unsigned seed) {
    auto img = std::make_unique<_internal_image>(new image::_internal_image_meta(w, h, 0.7f));
    _rng rng{seed};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::size_t i = std::size_t(y) * w + x;
            const float step = ((x / 5 + y / 4) % 3 == 0) ? 1.2f : 0.f;
            img->channelb().data()[i] =
                (x + 2 * y) % 17 == 0 ? 0.f : 0.2f + 0.03f * float(x) + 0.02f * float(y) + step +
                                                  0.3f * float(rng.next() % 1000) / 1000.f;
            img->channele().data()[i] = 0.4f * float(rng.next() % 1000) / 1000.f - 0.2f;
            img->channelf().data()[i] = 0.25f * std::sin(0.37f * float(x) + 0.11f * float(y));
        }
    return img;
}

struct GeometryCase {
    int w, h;
    int to_w, to_h;  // a resize to this size, or
    float angle;     // with to_w == 0, a rotation by this angle
    std::uint64_t expected;
};

const GeometryCase kGeometry[] = {
    {64, 40, 32, 20, 0, 0x9c9b5fa32ca59331ull},           // halving
    {46, 30, 23, 15, 0, 0x8746c6ba9a5e87d7ull},           // halving, rows not whole vectors
    {16, 8, 8, 4, 0, 0xdb795f1b8d484058ull},              // halving, one vector per row
    {2, 2, 1, 1, 0, 0x4bf8713f35ba2ad2ull},               // halving to one pixel
    {46, 31, 23, 31, 0, 0x9cb6fad3b59025fbull},           // halving rows only
    {23, 30, 23, 15, 0, 0xc043fc8211e4acaeull},           // halving columns only
    {37, 23, 18, 11, 0, 0x326571cd5e6f9daaull},           // by a ratio that is no integer
    {37, 23, 55, 34, 0, 0xd5353136b1d81dbfull},           // enlarging by about 150 %
    {40, 26, 60, 39, 0, 0x877c0ce4c2f5b819ull},           // by 150 %: tripled, then halved
    {99, 60, 33, 20, 0, 0xda016e871e3408d9ull},           // to a third
    {64, 40, 16, 10, 0, 0x9420235578b00633ull},           // to a quarter
    {120, 7, 30, 7, 0, 0x99b3a94e4eb515ull},              // along rows only
    {37, 23, 9, 23, 0, 0xd228d292f0ce11aull},
    {5, 3, 15, 9, 0, 0x63cec026f562bd78ull},              // rows shorter than a vector
    {6, 2, 18, 6, 0, 0xe67054083900f7caull},              // one vector of inner samples
    {37, 23, 111, 69, 0, 0x4efcf9dbb6e20e0full},          // tripling
    {37, 23, 400, 23, 0, 0xb031e1629be5c3b7ull},  // subdivided twice along rows, then reduced
    {37, 23, 20, 50, 0, 0xbd0fde5c112c3f3ull},            // narrower and taller
    {37, 23, 37, 23, 0, 0xb4db6fdd45a03c08ull},           // the same size
    {37, 23, 1, 1, 0, 0xc1a75150af8fcabaull},             // to one pixel
    {1, 1, 5, 4, 0, 0x13fae73767fd96bdull},               // from one pixel
    {1, 9, 3, 4, 0, 0x469dbf84ad40b273ull},               // from one column
    {19, 1, 7, 2, 0, 0xd8d3efcc971ced55ull},              // from one row
    {301, 199, 452, 298, 0, 0x96fc7425de893c6eull},
    {301, 199, 150, 99, 0, 0x6e16ad5fc89968e5ull},
    {37, 23, 0, 0, 0.0523599f, 0x384e451f181026eaull},    // 3 degrees
    {64, 40, 0, 0, -0.7f, 0x63c87b3a658ac863ull},
    {37, 23, 0, 0, 2.5f, 0x9ae5ba9dd331145eull},
    {37, 23, 0, 0, 1.5707964f, 0xa3bc4a51e784d147ull},    // on pixel centres
    {1, 1, 0, 0, 0.3f, 0xa305e422ca0a1fbdull},
    {1, 9, 0, 0, 0.4f, 0x31e1b14b24480500ull},
    {19, 1, 0, 0, -0.2f, 0xfb481d125bf70b5bull},
    {301, 199, 0, 0, 0.05f, 0x575b61e62b9d2f82ull},
    {301, 199, 0, 0, -0.05f, 0xef0d3ac9f5451f96ull},
    {300, 200, 0, 0, 0.35f, 0x98f07398f49bcdf4ull},
    {300, 200, 0, 0, -2.9f, 0xa5b9656e4f097786ull},
};

TEST_F(OutputFingerprints, ResizeAndRotationKeepEveryBit) {
    for (const auto& c : kGeometry) {
        SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << " to " << c.to_w << "x" << c.to_h
                                          << " angle " << c.angle);
        auto img = geometry_source(c.w, c.h, 13);
        if (c.to_w)
            transformation::resize_implementation(*img, g_task_controller_dummy, c.to_w, c.to_h);
        else
            transformation::rotate_arbitrary_implementation(*img, g_task_controller_dummy, c.angle);
        EXPECT_EQ(fingerprint(*img), c.expected) << std::hex << "0x" << fingerprint(*img) << "ull";
    }
}

// Halving an image with samples at the edges of the rules: NaN, infinities,
// signed zeros, negative and tiny brightness, brightness at and past the
// largest finite one, chromaticities on and outside the unit disc.
TEST_F(OutputFingerprints, HalvingKeepsEveryBitOfUnusualSamples) {
    const float kInf = std::numeric_limits<float>::infinity();
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    const float kB[] = {kNaN, kInf, -kInf, -0.f, 0.f, -1.f, 1e-39f, 1.f, 1.0000001f,
                        88.f, 89.5f, 200.f, 0.5f, 2.f, 3.25f};
    const float kC[] = {0.f, -0.f, 0.3f, -0.7f, 1.f, 1.5f, -2.f, kNaN, kInf, 0.95f, 0.1f};
    struct Case {
        int w, h, to_w, to_h;
        std::uint64_t expected;
    };
    const Case kCases[] = {
        {42, 10, 21, 5, 0x6d1632ba88662a6bull},
        {42, 10, 21, 10, 0x462816001c597e2ull},
        {21, 10, 21, 5, 0xd9816b8baa3bc464ull},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << " to " << c.to_w << "x" << c.to_h);
        auto img = geometry_source(c.w, c.h, 29);
        _rng rng{31};
        for (std::size_t i = 0; i < std::size_t(c.w) * c.h; ++i) {
            // About one sample in three unusual, in runs and alone.
            if (rng.next() % 3 != 0) continue;
            img->channelb().data()[i] = kB[rng.next() % std::size(kB)];
            if (rng.next() % 2) img->channele().data()[i] = kC[rng.next() % std::size(kC)];
            if (rng.next() % 2) img->channelf().data()[i] = kC[rng.next() % std::size(kC)];
        }
        transformation::resize_implementation(*img, g_task_controller_dummy, c.to_w, c.to_h);
        // Which of two NaNs a sum passes on follows the compiler's order of
        // the operands: every NaN counts as one.
        for (plane* p : {&img->channelb(), &img->channele(), &img->channelf()})
            for (float* v = p->data(); v != p->data() + p->size(); ++v)
                if (std::isnan(*v)) *v = kNaN;
        EXPECT_EQ(fingerprint(*img), c.expected) << std::hex << "0x" << fingerprint(*img) << "ull";
    }
}

// A log-brightness-like plane with steps and grain.
plane filter_source(int w, int h, unsigned seed) {
    plane p(w, h);
    _rng rng{seed};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.row_begin(y)[x] = 1.f + 0.001f * float(x) + 0.002f * float(y) +
                                (((x / 50 + y / 40) % 3 == 0) ? 1.5f : 0.f) +
                                0.1f * float(rng.next() % 1000) / 1000.f;
    return p;
}

plane mask_for(int w, int h) {
    plane m(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) m.row_begin(y)[x] = float((x * 3 + y * 5) % 11) / 8.f - 0.25f;
    return m;
}

struct FilterCase {
    const char* name;
    int kind;  // 0 Gaussian, 1 edge-aware, 2 fast edge-aware
    float radius, sigma, threshold, grid;
    bool masked;
    std::uint64_t expected;        // 517 x 311
    std::uint64_t expected_small;  // 23 x 7, narrower than some kernels
};

const FilterCase kFilters[] = {
    {"gauss 0.3", 0, 0.3f, 0, 0, 0, false, 0x500a24b6bc45c679ull, 0xd3248001ba7ceefdull},
    {"gauss 1", 0, 1.f, 0, 0, 0, false, 0xb83ee8cae81c5717ull, 0x593ae64ed636f36aull},
    {"gauss 3", 0, 3.f, 0, 0, 0, false, 0x266e9e3afeb7f9a9ull, 0xc525145926f96951ull},
    {"gauss 3 masked", 0, 3.f, 0, 0, 0, true, 0x88344ae391c64e18ull, 0xed24a9d0150b156full},
    {"gauss 4.9", 0, 4.9f, 0, 0, 0, false, 0x5574a068e560d80cull, 0xc245fc95ef1668edull},
    {"gauss 7", 0, 7.f, 0, 0, 0, false, 0xd1cc7da4cc5b913bull, 0xcdd068a70f4cced4ull},
    {"gauss 12 masked", 0, 12.f, 0, 0, 0, true, 0x426ba43e0d98b614ull, 0x5f50a5b6732f2ccfull},
    {"gauss 40", 0, 40.f, 0, 0, 0, false, 0xf3d4b08aa621a40ull, 0x495a4dd81caa7032ull},
    {"edge-aware 2", 1, 2.f, 0.5f, 0, 0, false, 0x9924a25b06441326ull, 0xd49e3258036bd834ull},
    {"edge-aware 3 masked", 1, 3.f, 0.3f, 0, 0, true, 0x25de4cf4e881236aull, 0x174c8fee67642916ull},
    // The large window of the reduced plane comes from the grid of levels.
    {"fast edge-aware 50", 2, 50.f, 3.f, 0.1f, 10.f, false, 0x7ddb4b32805876e8ull, 0x3f3c685246d1016cull},
    {"fast edge-aware 8 masked", 2, 8.f, 0.4f, 0.05f, 3.f, true, 0xd753d577992b1214ull, 0x1bc32d883617eb50ull},
};

TEST(OutputFingerprintsFilters, FiltersKeepEveryBit) {
    for (const auto& [w, h, offset] : {std::tuple{517, 311, 0}, std::tuple{23, 7, 1}}) {
        const plane src = filter_source(w, h, 11);
        const plane mask = mask_for(w, h);
        for (const auto& c : kFilters) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(w) + "x" + std::to_string(h));
            std::unique_ptr<plane> out;
            auto& ctl = g_task_controller_dummy;
            switch (c.kind) {
            case 0:
                out = c.masked ? std::make_unique<plane>(image::_gauss_average(src, ctl, c.radius, mask))
                               : std::make_unique<plane>(image::_gauss_average(src, ctl, c.radius));
                break;
            case 1:
                out = c.masked ? std::make_unique<plane>(
                                     image::_advanced_average(src, ctl, c.radius, c.sigma, mask))
                               : std::make_unique<plane>(
                                     image::_advanced_average(src, ctl, c.radius, c.sigma));
                break;
            default:
                out = c.masked ? std::make_unique<plane>(image::_fast_advanced_average(
                                     src, ctl, c.radius, c.sigma, c.threshold, c.grid, mask))
                               : std::make_unique<plane>(image::_fast_advanced_average(
                                     src, ctl, c.radius, c.sigma, c.threshold, c.grid));
            }
            _fingerprint f;
            f.add(*out);
            EXPECT_EQ(f.h, offset == 0 ? c.expected : c.expected_small) << std::hex << f.h;
        }
    }
}

}  // namespace
