// The plug-in's build of the conversion into the internal image: B0 as
// chosen from the tag or the data (HDR sources too), and errors of a row
// worker reaching the caller as thrown.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "vivirovar/bitmap_image.h"
#include "vivirovar/cmss/cms.h"
#include "vivirovar/color.h"
#include "vivirovar/colorspace.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/meta/meta_adapter_float.h"
#include "vivirovar/zorerror.h"
#include "zuzivu/throwif.h"

namespace {

using namespace vov;
using image::_bitmap_image_common;
using image::_bitmap_image_meta;
using image::_internal_image;

constexpr const char* kSource = "tests/plugin/convert_to_internal";
constexpr int kThrowLine = 4242;

class PluginConvertToInternal : public ::testing::Test {
protected:
    static void SetUpTestSuite() { color::color_init(); }

    static std::unique_ptr<_internal_image> to_internal(image::_generic_image* src) {
        return std::unique_ptr<_internal_image>(
            cmss::_cmss(true).convert_to_internal(src, cmss::RI_PERCEPTUAL));
    }
};

// A linear sRGB float bitmap (HDR) of varied brightness.
_bitmap_image_common<float>* hdr_bitmap(int width, int height) {
    auto* meta = new _bitmap_image_meta(width, height, color::_colorspace_sRGB::create(false));
    auto* img = new _bitmap_image_common<float>(meta);
    float* px = img->get_raster().data();
    for (int i = 0; i < width * height * 3; ++i) px[i] = 0.05f * float(i % 23 + 1);
    return img;
}

// A float bitmap whose row 5 cannot be read.
class FailingBitmap : public _bitmap_image_common<float> {
public:
    using _bitmap_image_common<float>::_bitmap_image_common;
    void read_scan(int row, utils::_autobuf<float>& buf) const override {
        if (row == 5) brxthrowif_impl<_brxerror_runtime>(kSource, kThrowLine, "Row 5 is damaged");
        _bitmap_image_common<float>::read_scan(row, buf);
    }
};

TEST_F(PluginConvertToInternal, HdrSourceKeepsItsB0) {
    auto* tagged = hdr_bitmap(16, 16);
    tagged->get_meta().put_tag(image::get_meta_B0(),
                               image::_meta_tag_write_float::create_tag(0.375f));
    ASSERT_TRUE(tagged->is_hdr());
    EXPECT_EQ(to_internal(tagged)->get_B0(), 0.375f);

    // Without the tag the B0 chosen from the data stays: the same picture
    // tagged with that B0 converts to the same planes and B0.
    const auto chosen = to_internal(hdr_bitmap(16, 16));
    const float B0 = chosen->get_B0();
    auto* again = hdr_bitmap(16, 16);
    again->get_meta().put_tag(image::get_meta_B0(), image::_meta_tag_write_float::create_tag(B0));
    const auto retagged = to_internal(again);
    EXPECT_EQ(retagged->get_B0(), B0);
    EXPECT_EQ(0, std::memcmp(retagged->channelb().data(), chosen->channelb().data(),
                             sizeof(float) * 256));
}

TEST_F(PluginConvertToInternal, RowErrorReachesTheCallerAsThrown) {
    auto* meta = new _bitmap_image_meta(8, 12, color::_colorspace_sRGB::create(false));
    auto* failing = new FailingBitmap(meta);
    std::memset(failing->get_raster().data(), 0, sizeof(float) * 8 * 12 * 3);
    try {
        to_internal(failing);
        ADD_FAILURE() << "no error";
    } catch (const _brxerror_runtime& e) {
        EXPECT_STREQ(e.what(), "Row 5 is damaged");
        // The worker's own error: its where text names the throw site.
        EXPECT_NE(std::string(e.where()).find(std::to_string(kThrowLine)), std::string::npos)
            << e.where();
    }
}

}  // namespace
