// Images in ICC colour spaces: an 8-bit bitmap tagged with a real profile
// goes into the internal image and comes back in its own space.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "support/debian_profiles.h"
#include "support/files.h"
#include "vivirovar/cmss/icc_fixture.h"
#include "vivirovar/bitmap_image.h"
#include "vivirovar/cmss/cms.h"
#include "vivirovar/color.h"
#include "vivirovar/colorspace.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/zorerror.h"

namespace {

using namespace vov;
using namespace vov::cmss;
using image::_bitmap_image_meta;
using image::_bitmap_image_uint8;

// color_init runs once before any test of the suite, ahead of creating colourspaces or converters.
class CmsIcc : public ::testing::Test {
protected:
    static void SetUpTestSuite() { color::color_init(); }
};

using vov_test::read_file;

// Makes an 8-bit bitmap of the given size whose metadata carries an ICC colourspace built from the
// profile bytes. The same profile serves as both source and destination of the round trip.
std::unique_ptr<_bitmap_image_uint8> tagged(const std::string& profile, int width, int height) {
    auto* meta = new _bitmap_image_meta(width, height, color::_colorspace_ICC::create(profile));
    return std::make_unique<_bitmap_image_uint8>(meta);
}

// Version 4 (colord) and version 2 matrix/TRC profiles; black must stay
// black in both.
TEST_F(CmsIcc, ProfileImagesRoundTripThroughTheInternalImage) {
    // One version 4 and one version 2 profile, so both profile versions take the same round trip.
    for (const std::string& path : {vov_test::debian_profile("colord/AdobeRGB1998.icc"),
                                    vov_test::debian_profile("sRGB.icc")}) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(std::filesystem::exists(path)) << "install colord-data and icc-profiles-free";
        // read_file returns the profile's whole content as a byte string, which
        // _colorspace_ICC::create receives unchanged.
        const std::string profile = read_file(path);
        // Every level of every channel, over a few rows.
        const int width = 256, height = 6;
        auto src = tagged(profile, width, height);
        std::vector<unsigned char> px(std::size_t(width) * height * 3);
        // The sample is (x * (k + 1) + y * 37) % 256; for example x = 10, k = 2, y = 1 gives (30 +
        // 37) % 256 = 67. The y term shifts each row, so the channels and rows do not repeat one
        // another.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int k = 0; k < 3; ++k)
                    px[(std::size_t(y) * width + x) * 3 + k] =
                        static_cast<unsigned char>((x * (k + 1) + y * 37) % 256);
        // The raster is filled as packed rows of width x 3 bytes, the same layout px uses.
        std::memcpy(src->get_raster().data(), px.data(), px.size());

        const _cmss cms(true);
        // The source is handed over with release(). The internal image the call returns is owned
        // by the unique_ptr.
        std::unique_ptr<image::_internal_image> internal(
            cms.convert_to_internal(src.release(), RI_PERCEPTUAL));
        auto back = tagged(profile, width, height);
        cms.convert_from_internal(*internal, *back, RI_PERCEPTUAL);
        // worst is the largest absolute code difference over every sample. At most 1 allows for
        // rounding on the way back to 8 bits.
        int worst = 0;
        for (std::size_t i = 0; i < px.size(); ++i)
            worst = std::max(worst, std::abs(int(back->get_raster().data()[i]) - int(px[i])));
        EXPECT_LE(worst, 1);
    }
}

// Degenerate "para" tone curves refuse the conversion that would run them
// instead of filling images with Inf or NaN (the plug-in's reader has no
// "para").
TEST_F(CmsIcc, DegenerateToneCurvesFailTheConversion) {
    namespace fx = icc_fixture;
    // Replaces only the data of the rTRC tag in the fixture's matrix/TRC tag set, so the green and
    // blue curves stay well behaved.
    auto with_red = [](const std::string& trc) {
        auto tags = fx::matrix_trc_tags();
        for (auto& t : tags)
            if (t.signature == "rTRC") t.data = trc;
        return fx::make_profile(tags);
    };
    // (-x + 0.5)^2.4: NaN into DEF. 0.1^2.2 everywhere: finite into DEF,
    // infinite back.
    const std::string negative_base = with_red(fx::para_tag(1, {2.4, -1, 0.5}));
    const std::string flat = with_red(fx::para_tag(1, {2.2, 0, 0.1}));
    // Both the conversion into the internal image and the conversion back are expected to fail
    // with this exact message.
    const char* const refused = "Bad profile: tone curve gives infinite or undefined values";
    // Returns the message of a _brxerror_runtime, or "no error" when the call returns, so a failed
    // EXPECT_EQ shows what happened. Exceptions of other types are not caught and fail the test.
    auto what_of = [](const std::function<void()>& call) -> std::string {
        try {
            call();
        } catch (const vov::_brxerror_runtime& e) {
            return e.what();
        }
        return "no error";
    };
    // A 2 x 1 image: one reddish pixel (191, 64, 64) and one white pixel, six bytes in all.
    auto image_in = [](const std::string& profile) {
        auto image = tagged(profile, 2, 1);
        const unsigned char px[6] = {191, 64, 64, 255, 255, 255};
        std::memcpy(image->get_raster().data(), px, sizeof px);
        return image;
    };
    const _cmss cms(true);
    // All four rendering intents must refuse, so no intent takes a path that skips the check.
    for (const auto intent : {RI_PERCEPTUAL, RI_RELATIVE_COLORIMETRIC, RI_SATURATION,
                              RI_ABSOLUTE_COLORIMETRIC}) {
        SCOPED_TRACE(intent);
        // The internal image is declared inside the lambda, so anything that does get built is
        // freed there; the expected outcome is that the call throws first.
        EXPECT_EQ(what_of([&] {
                      std::unique_ptr<image::_internal_image> internal(
                          cms.convert_to_internal(image_in(negative_base).release(), intent));
                  }),
                  refused);
        // The flat curve gives finite values on the way in, so this conversion succeeds. Writing
        // its result back into a bitmap tagged with the same profile must then be refused.
        std::unique_ptr<image::_internal_image> internal(
            cms.convert_to_internal(image_in(flat).release(), intent));
        auto back = tagged(flat, 2, 1);
        EXPECT_EQ(what_of([&] { cms.convert_from_internal(*internal, *back, intent); }), refused);
    }
}

}  // namespace
