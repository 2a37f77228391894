// Images in ICC colour spaces: an 8-bit bitmap tagged with a real profile
// goes into the internal image and comes back in its own space.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "support/files.h"
#include "vivirovar/bitmap_image.h"
#include "vivirovar/cmss/cms.h"
#include "vivirovar/color.h"
#include "vivirovar/colorspace.h"
#include "vivirovar/internal_image.h"

namespace {

using namespace vov;
using namespace vov::cmss;
using image::_bitmap_image_meta;
using image::_bitmap_image_uint8;

class CmsIcc : public ::testing::Test {
protected:
    static void SetUpTestSuite() { color::color_init(); }
};

using vov_test::read_file;

std::unique_ptr<_bitmap_image_uint8> tagged(const std::string& profile, int width, int height) {
    auto* meta = new _bitmap_image_meta(width, height, color::_colorspace_ICC::create(profile));
    return std::make_unique<_bitmap_image_uint8>(meta);
}

// Version 4 (colord) and version 2 matrix/TRC profiles; black must stay
// black in both.
TEST_F(CmsIcc, ProfileImagesRoundTripThroughTheInternalImage) {
    for (const char* path : {"/usr/share/color/icc/colord/AdobeRGB1998.icc",
                             "/usr/share/color/icc/sRGB.icc"}) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(std::filesystem::exists(path)) << "install colord-data and icc-profiles-free";
        const std::string profile = read_file(path);
        // Every level of every channel, over a few rows.
        const int width = 256, height = 6;
        auto src = tagged(profile, width, height);
        std::vector<unsigned char> px(std::size_t(width) * height * 3);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int k = 0; k < 3; ++k)
                    px[(std::size_t(y) * width + x) * 3 + k] =
                        static_cast<unsigned char>((x * (k + 1) + y * 37) % 256);
        std::memcpy(src->get_raster().data(), px.data(), px.size());

        const _cmss cms(true);
        std::unique_ptr<image::_internal_image> internal(
            cms.convert_to_internal(src.release(), RI_PERCEPTUAL));
        auto back = tagged(profile, width, height);
        cms.convert_from_internal(*internal, *back, RI_PERCEPTUAL);
        int worst = 0;
        for (std::size_t i = 0; i < px.size(); ++i)
            worst = std::max(worst, std::abs(int(back->get_raster().data()[i]) - int(px[i])));
        EXPECT_LE(worst, 1);
    }
}

}  // namespace
